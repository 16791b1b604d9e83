// `miravel new`: the game it writes passes the lint and plays to its end.
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/tools/tools.h"
#include "script/sjis.h"
#include "support/folder.h"

namespace mrv::test {

using ::testing::HasSubstr;

static int Tool(int (*main)(int, char**), std::vector<std::string> words) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  int status = main(static_cast<int>(argv.size()), argv.data());
  testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  return status;
}

// In either encoding: the same game, which checks clean and plays to its end.
TEST(NewGame, WritesAGameThatChecksCleanAndPlaysToItsEnd) {
  std::string bodies[2];
  for (const bool sjis : {false, true}) {
    SCOPED_TRACE(sjis ? "Shift-JIS" : "UTF-8");
    TempDir dir;
    const std::string game = dir.path() + "/mygame";
    std::vector<std::string> words = {"miravel", "new", game};
    if (sjis) words.insert(words.begin() + 2, "--shift-jis");
    ASSERT_EQ(Tool(tools::NewGameMain, words), 0);
    const std::string script = ReadAll(game + "/0.txt");
    if (sjis) {
      EXPECT_NE(script.substr(0, 3), "\xEF\xBB\xBF");
      EXPECT_EQ(Utf8ToSjis(SjisToUtf8(script)), script);
      EXPECT_NE(SjisToUtf8(script), script) << "the Japanese text is in Shift-JIS";
      bodies[1] = SjisToUtf8(script);
    } else {
      EXPECT_EQ(script.substr(0, 3), "\xEF\xBB\xBF");  // UTF-8, marked
      bodies[0] = script.substr(3);
    }
    // Past the lines that name the encoding, the scripts are the same.
    for (std::string& b : bodies) b = b.substr(std::min(b.size(), b.find(";Every command")));
    EXPECT_EQ(Tool(tools::CheckMain, {"miravel", "check", game}), 0);

    auto play = [&](const std::string& events) {
      std::string cmd = std::string(MIRAVEL_BINARY) + " --headless --events " + events +
                        " --max-ms 120000 --dump " + dir.path() + "/d.json " + game + " >/dev/null 2>&1";
      int status = std::system(cmd.c_str());
      EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
      return ReadAll(dir.path() + "/d.json");
    };
    // Its events: the title menu's first button, a save from the right-click
    // menu, the text, the choice's second item, the ending.
    std::string dump = play(game + "/events.txt");
    EXPECT_THAT(dump, HasSubstr("\"exit\": \"end\""));
    EXPECT_THAT(dump, HasSubstr("\"風が木々をゆらしている。\", \"～　おわり　～\"]"));
    EXPECT_TRUE(std::filesystem::exists(game + "/save1.dat"));

    // "つづきから" loads slot 1 and goes on from its page; the first item this time.
    dir.Write("load.txt",
              "1000 move 300 245\n1500 lclick 300 245\n2500 move 300 210\n3000 lclick 300 210\n"
              "3500 move 242 280\n4000 lclick 242 280\n6000 lclick 320 240\n8000 lclick 320 240\n"
              "10000 lclick 320 240\n11000 move 65 332\n11500 lclick 65 332\n"
              "14000 lclick 320 240\n17000 lclick 320 240\n");
    dump = play(dir.path() + "/load.txt");
    EXPECT_THAT(dump, HasSubstr("\"exit\": \"end\""));
    EXPECT_THAT(dump, HasSubstr("\"text\": [\"あおい「はじめまして。"));
    EXPECT_THAT(dump, HasSubstr("\"波の音がきこえる。\", \"～　おわり　～\"]"));

    // A folder that holds something is left alone.
    EXPECT_EQ(Tool(tools::NewGameMain, words), 1);
  }
  EXPECT_FALSE(bodies[0].empty());
  EXPECT_EQ(bodies[0], bodies[1]);
  EXPECT_EQ(Tool(tools::NewGameMain, {"miravel", "new"}), 2);
  EXPECT_EQ(Tool(tools::NewGameMain, {"miravel", "new", "--latin1", "x"}), 2);
}

}  // namespace mrv::test
