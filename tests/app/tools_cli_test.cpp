// Every program and tool: --help on standard output with status 0, --version,
// a wrong command line refused with status 2, and counts in words.
#include <sys/wait.h>

#include <string>

#include <gtest/gtest.h>

#include "support/folder.h"

namespace mrv::test {
namespace {

// The paths are std::string so that the table below can append arguments with +; MIRAVEL_TOOL_DIR
// has to be a string literal, since it is joined to the tool's name by literal concatenation.
const std::string kMiravel = MIRAVEL_BINARY;
const std::string kPack = MIRAVEL_TOOL_DIR "/miravel-pack";
const std::string kScramble = MIRAVEL_TOOL_DIR "/miravel-scramble";

TEST(Tools, HelpVersionAndWrongUsage) {
  struct Tool {
    std::string command, name, usage, wrong;
  };
  // For check and new, the bare subcommand is itself the wrong usage: it names no folder.
  const Tool tools[] = {
      {kMiravel, "miravel", "usage: miravel ", kMiravel + " --frobnicate"},
      {kMiravel + " check", "miravel check", "usage: miravel check ", kMiravel + " check"},
      {kMiravel + " new", "miravel new", "usage: miravel new ", kMiravel + " new"},
      {kPack, "miravel-pack", "usage: miravel-pack ", kPack + " frobnicate"},
      {kScramble, "miravel-scramble", "usage: miravel-scramble ", kScramble + " frobnicate ."},
  };
  for (const Tool& t : tools) {
    SCOPED_TRACE(t.name);
    for (const char* help : {" --help", " -h"}) {
      Ran r = Shell(t.command + help);
      EXPECT_EQ(r.status, 0);
      // rfind with position 0 can match only at the start, so nothing may be printed before the
      // usage line.
      EXPECT_EQ(r.out.rfind(t.usage, 0), 0u) << r.out;
      EXPECT_EQ(r.err, "");
    }
    Ran v = Shell(t.command + " --version");
    EXPECT_EQ(v.status, 0);
    // A subcommand gives its full name here, so "miravel check" has to begin its line with
    // "miravel check ", not just "miravel ".
    EXPECT_EQ(v.out.rfind(t.name + " " MIRAVEL_VERSION_TEXT " (revision ", 0), 0u) << v.out;
    EXPECT_EQ(v.out.back(), '\n');
    EXPECT_EQ(v.err, "");
    Ran wrong = Shell(t.wrong);
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(wrong.out, "");
    EXPECT_NE(wrong.err, "");
  }
}

TEST(Tools, CountsAreSpelledForOneAndMany) {
  TempDir one, two;
  one.Write("0.txt", "*define\ngame\n*start\nend\n");
  two.Write("0.txt", "*define\ngame\n*start\n");
  two.Write("1.txt", "end\n");
  Ran a = Shell(kScramble + " pack " + one.path());
  EXPECT_EQ(a.status, 0) << a.err;
  // The comma after "file" makes this fail on "1 script files, ", and the colon before the count
  // rules out "11 script file, ".
  EXPECT_NE(a.out.find(": 1 script file, "), std::string::npos) << a.out;
  Ran b = Shell(kScramble + " pack " + two.path());
  EXPECT_EQ(b.status, 0) << b.err;
  EXPECT_NE(b.out.find(": 2 script files, "), std::string::npos) << b.out;
}

}  // namespace
}  // namespace mrv::test
