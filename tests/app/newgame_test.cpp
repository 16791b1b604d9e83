// `miravel new`: the game it writes passes the lint and plays to its end.
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/tools/tools.h"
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

TEST(NewGame, WritesAGameThatChecksCleanAndPlaysToItsEnd) {
  TempDir dir;
  const std::string game = dir.path() + "/mygame";
  ASSERT_EQ(Tool(tools::NewGameMain, {"miravel", "new", game}), 0);
  EXPECT_EQ(ReadAll(game + "/0.txt").substr(0, 3), "\xEF\xBB\xBF");  // UTF-8, marked
  EXPECT_EQ(Tool(tools::CheckMain, {"miravel", "check", game}), 0);

  std::string cmd = std::string(MIRAVEL_BINARY) + " --headless --events " + game +
                    "/events.txt --max-ms 120000 --dump " + dir.path() + "/d.json " + game +
                    " >/dev/null 2>&1";
  int status = std::system(cmd.c_str());
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
  std::string dump = ReadAll(dir.path() + "/d.json");
  EXPECT_THAT(dump, HasSubstr("\"exit\": \"end\""));
  // The title menu's first button, the text, the choice's second item, the ending.
  EXPECT_THAT(dump, HasSubstr("\"numeric\": {\"0\": 1}"));
  EXPECT_THAT(dump, HasSubstr("\"風が木々をゆらしている。\", \"～　おわり　～\"]"));

  // A folder that holds something is left alone.
  EXPECT_EQ(Tool(tools::NewGameMain, {"miravel", "new", game}), 1);
  EXPECT_EQ(Tool(tools::NewGameMain, {"miravel", "new"}), 2);
}

}  // namespace mrv::test
