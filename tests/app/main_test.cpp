// The program's command line: the command reference, help, version, the dump.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "app/tools/tools.h"
#include "script/sjis.h"
#include "support/folder.h"

namespace mrv::test {

// Runs the program; its exit status, and what it wrote to stdout and stderr.
static Ran RunProgram(const std::string& args) { return Shell(std::string(MIRAVEL_BINARY) + " " + args); }

TEST(CommandLine, HelpVersionAndUnknownOptions) {
  Ran help = RunProgram("--help");
  EXPECT_EQ(help.status, 0);
  // rfind with position 0 can match only at the very start, so this tests a prefix.
  EXPECT_EQ(help.out.rfind("usage: miravel", 0), 0u);
  for (const char* word : {"--headless", "--events", "--dump", "--screenshot", "--frames",
                           "--audio-out", "--max-ms", "--list-commands", "--version", "check",
                           "new", "miravel-pack", "miravel-scramble"})
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  EXPECT_EQ(help.err, "");

  Ran version = RunProgram("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("miravel ", 0), 0u);
  EXPECT_NE(version.out.find("(revision "), std::string::npos);

  Ran unknown = RunProgram("--frobnicate");
  // A usage error has its own status, 2, and leaves stdout empty, so output redirected to a file
  // is not mixed with the message.
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.out, "");
  EXPECT_EQ(unknown.err, "miravel: unknown option --frobnicate (see miravel --help)\n");

  Ran list = RunProgram("--list-commands");
  EXPECT_EQ(list.status, 0);
  EXPECT_TRUE(list.out == tools::CommandReference());
}

TEST(CommandLine, DumpHoldsTheLinesAsAssembledAndAsShown) {
  TempDir dir;
  // The script is stored as Shift_JIS while the dump is compared as UTF-8. "lines" keeps the whole
  // markup; "text" loses the colour, the reading そら, the wait !w10 and the speed !s0, which leaves
  // 空だ.
  dir.Write("0.txt", Utf8ToSjis("*define\ngame\n*start\nrubyon\n#ff0000(空/そら)!w10だ!s0\nend\n"));
  Ran r = RunProgram("--headless --dump " + dir.path() + "/d.json " + dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  std::string dump = dir.Read("d.json");
  EXPECT_NE(dump.find("\"lines\": [\"#ff0000(空/そら)!w10だ!s0\"],\n  \"text\": [\"空だ\"]\n}"),
            std::string::npos) << dump;
}

// A script file given in place of its folder (as a file manager opens one)
// plays the game of that folder.
TEST(CommandLine, AScriptFilePlaysItsFolder) {
  TempDir dir;
  dir.Write("game/0.txt", "*define\ngame\n*start\nmov %3,7\nend\n");
  Ran r = RunProgram("--headless --dump " + dir.path() + "/d.json " + dir.path() + "/game/0.txt");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(dir.Read("d.json").find("\"numeric\": {\"3\": 7}"), std::string::npos) << dir.Read("d.json");
}

// The man page is written by hand: it must name every option --help names.
TEST(CommandLine, ManPageNamesEveryOptionOfTheHelp) {
  std::string man = ReadAll(std::string(MIRAVEL_SOURCE_DIR) + "/docs/miravel.1");
  std::string help = RunProgram("--help").out;
  int options = 0;
  // Two blanks before the dashes select the options; one mentioned after a single blank in running
  // text is passed over.
  for (size_t p = help.find("  --"); p != std::string::npos; p = help.find("  --", p + 1)) {
    // The search starts behind the two blanks. If nothing follows the name, end is npos and substr
    // takes the rest of the help.
    size_t end = help.find_first_of(" \n", p + 2);
    std::string option = help.substr(p + 2, end - p - 2);  // "--headless"
    std::string roff;
    // The page writes each hyphen as "\-", so "--max-ms" is looked up as "\-\-max\-ms".
    for (char c : option) roff += c == '-' ? std::string("\\-") : std::string(1, c);
    EXPECT_NE(man.find(roff), std::string::npos) << option << " is not in docs/miravel.1";
    ++options;
  }
  // Without a minimum, a change in the help's layout could make the loop find nothing and the test
  // still pass.
  EXPECT_GE(options, 9);
  for (const char* tool : {"\\-\\-help", "miravel check", "miravel new", "miravel\\-pack",
                           "miravel\\-scramble"})
    EXPECT_NE(man.find(tool), std::string::npos) << tool;
}

// The headless document's table of options has a row for each option of the
// help, and the man page and that document name every verb of an events file.
TEST(CommandLine, HeadlessDocAndManPageNameEveryOptionAndEventVerb) {
  const std::string doc = ReadAll(std::string(MIRAVEL_SOURCE_DIR) + "/docs/headless.md");
  const std::string man = ReadAll(std::string(MIRAVEL_SOURCE_DIR) + "/docs/miravel.1");
  const std::string help = RunProgram("--help").out;
  for (size_t p = help.find("  --"); p != std::string::npos; p = help.find("  --", p + 1)) {
    const std::string option = help.substr(p + 2, help.find_first_of(" \n", p + 2) - p - 2);
    EXPECT_NE(doc.find("| `" + option), std::string::npos) << option << " has no row in docs/headless.md";
  }
  for (const char* verb : {"lclick", "rclick", "move", "wheel", "key", "keydown", "keyup", "text",
                           "menu", "answer", "close", "choose", "button", "debugstep", "debugclose"}) {
    EXPECT_NE(doc.find(std::string("`") + verb), std::string::npos) << verb << " in docs/headless.md";
    EXPECT_NE(man.find(std::string("\\fB") + verb + "\\fR"), std::string::npos) << verb << " in docs/miravel.1";
  }
  EXPECT_NE(man.find("\\fBinput\\fR"), std::string::npos);
}

}  // namespace mrv::test

namespace mrv::test {

// SIGTERM ends a headless run as a close does: the temporary folder and the
// lock file go with it, and the dump is written.
TEST(Signals, SigtermEndsAHeadlessRunCleanly) {
  TempDir tmp, run, game;
  chmod(run.path().c_str(), 0700);
  game.Write("0.txt", "*define\ngame\n*start\n*l\ngoto *l\n");
  const std::string dump = tmp.path() + "/d.json";
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setenv("TMPDIR", tmp.path().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", run.path().c_str(), 1);
    execl(MIRAVEL_BINARY, MIRAVEL_BINARY, "--headless", "--dump", dump.c_str(), game.path().c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  auto entries = [](const std::string& dir) {
    int n = 0;
    for (const auto& f : std::filesystem::directory_iterator(dir)) n += f.path().filename() != "d.json";
    return n;
  };
  // Until the run has its lock and its temporary folder (the loop never ends).
  for (int i = 0; i < 1000 && (entries(run.path()) == 0 || entries(tmp.path()) == 0); ++i) usleep(10000);
  ASSERT_EQ(entries(run.path()), 1);
  ASSERT_EQ(entries(tmp.path()), 1);
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(entries(run.path()), 0) << "the lock file is removed";
  EXPECT_EQ(entries(tmp.path()), 0) << "the temporary folder is removed";
  EXPECT_NE(ReadAll(dump).find("\"exit\": \"close\""), std::string::npos);
}

}  // namespace mrv::test

namespace mrv::test {

// Every output is checked before the game starts: a path that cannot be
// written is refused with its option and path, and nothing of it is left.
TEST(CommandLine, OutputsThatCannotBeWrittenAreRefusedFirst) {
  TempDir dir;
  dir.Write("game/0.txt", "*define\ngame\n*start\nend\n");
  dir.Write("afile", "x");
  const std::string game = dir.path() + "/game";
  struct Case {
    std::string option, path, why;
  } cases[] = {
      {"--screenshot", "/nonexistent/x.png", "No such file or directory"},
      {"--dump", "/nonexistent/d.json", "No such file or directory"},
      {"--audio-out", "/nonexistent/a.wav", "No such file or directory"},
      {"--frames", "/nonexistent/d", "No such file or directory"},
      {"--dump", dir.path(), "it is a folder"},
      {"--frames", dir.path() + "/afile", "it is not a folder"},
      {"--frames", "/proc/self/frames", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option + " " + c.path);
    Ran r = RunProgram("--headless " + c.option + " " + c.path + " " + game);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("miravel: cannot write " + c.option + " " + c.path + ": " + c.why, 0), 0u) << r.err;
  }
  EXPECT_FALSE(std::filesystem::exists("/nonexistent"));
  // A folder for frames is made when its parent exists.
  EXPECT_EQ(RunProgram("--headless --frames " + dir.path() + "/frames " + game).status, 0);
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "/frames"));
  // A folder nobody may write in (not for root, who may write anywhere).
  if (geteuid() != 0) {
    std::filesystem::create_directory(dir.path() + "/ro");
    std::filesystem::permissions(dir.path() + "/ro", std::filesystem::perms::owner_read |
                                                         std::filesystem::perms::owner_exec);
    Ran ro = RunProgram("--headless --frames " + dir.path() + "/ro " + game);
    EXPECT_EQ(ro.status, 2);
    EXPECT_NE(ro.err.find("Permission denied"), std::string::npos) << ro.err;
  }
}

// A write that fails after the start is told, and the run does not pass.
TEST(CommandLine, AWriteThatFailsLaterMakesTheRunFail) {
  TempDir dir;
  dir.Write("0.txt", "*define\ngame\n*start\nend\n");
  for (const char* option : {"--dump", "--audio-out", "--screenshot"}) {
    SCOPED_TRACE(option);
    Ran r = RunProgram(std::string("--headless ") + option + " /dev/full " + dir.path());
    EXPECT_EQ(r.status, 4);
    EXPECT_NE(r.err.find("/dev/full"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
  }
  TempDir loop;
  loop.Write("0.txt", "*define\ngame\n*start\n*l\ngoto *l\n");
  EXPECT_EQ(RunProgram("--headless --max-ms 100 --dump /dev/full " + loop.path()).status, 4)
      << "a failed output outweighs the time limit";
  // The dump may go to a pipe or a terminal.
  Ran out = RunProgram("--headless --dump /dev/stdout " + dir.path());
  EXPECT_EQ(out.status, 0) << out.err;
  EXPECT_EQ(out.out.rfind("{\n  \"exit\": \"end\"", 0), 0u) << out.out;
}

TEST(CommandLine, AFolderWithoutAScriptSaysWhatWasLookedFor) {
  TempDir dir;
  dir.Write("readme.txt", "no game here");
  Ran r = RunProgram("--headless " + dir.path());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "miravel: no script in " + dir.path() +
                       " (looked for 0.txt ... 99.txt, 00.txt ... 09.txt, mrscene.zat, mrscene.dat)\n");
  // Any slot of the loader makes a game.
  dir.Write("7.txt", "*define\ngame\n*start\nend\n");
  EXPECT_EQ(RunProgram("--headless " + dir.path()).status, 0);
}

}  // namespace mrv::test
