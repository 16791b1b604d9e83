// The bundled demo, played headless with its events file from the title to
// its `end`: every scene is reached and the music is heard where it plays.
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "script/sjis.h"
#include "support/audio.h"
#include "support/folder.h"

namespace fs = std::filesystem;

namespace mrv::test {

TEST(Demo, PlaysEveryScene) {
  // A copy of the game folder, so what a run writes (global variables, read
  // flags, settings) stays out of the source tree and no other run shares it.
  const fs::path source = fs::path(MIRAVEL_SOURCE_DIR) / "examples" / "demo";
  ASSERT_TRUE(fs::exists(source / "arc.mra")) << "the build packs the demo's pictures into "
                                              << source / "arc.mra";
  TempDir dir;
  const fs::path game = fs::path(dir.path()) / "demo";
  fs::copy(source, game, fs::copy_options::recursive);
  for (const char* written : {"gloval.sav", "kidoku.dat", "envdata"}) fs::remove(game / written);

  const std::string dump = dir.path() + "/d.json", sound = dir.path() + "/a.wav";
  std::string cmd = std::string(MIRAVEL_BINARY) + " --headless --events " +
                    (game / "events.txt").string() + " --dump " + dump + " --audio-out " + sound +
                    " " + game.string() + " 2>" + dir.path() + "/err";
  int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  std::string json = ReadAll(dump);
  ASSERT_EQ(WEXITSTATUS(status), 0) << ReadAll(dir.path() + "/err") << json;
  EXPECT_NE(json.find("\"exit\": \"end\""), std::string::npos) << json;
  // The title's first button was chosen.
  EXPECT_NE(json.find("\"numeric\": {\"0\": 1"), std::string::npos) << json;

  // A line of each scene with text, as the player saw it, in the order played.
  size_t at = json.find("\"text\": [");
  ASSERT_NE(at, std::string::npos) << json;
  for (const char* line : {"「葵です。今日は丘の上まで歩きましょう。」",
                           "「花です。お弁当も、ちゃんと持ってきましたよ。」",
                           "「澪です……遅れてごめんなさい！」", "三人は、星が出るのを待ちました。",
                           "「見て、流れ星！」", "「願いごとを決めた？」", "「きっと、また来ようね。」",
                           // the slot saved at the choice's page is loaded from the menu
                           "「願いごとを決めた？」", "「それは欲張りだなあ。」"}) {
    size_t found = json.find(line, at);
    ASSERT_NE(found, std::string::npos) << "not reached in order: " << line << "\n" << json;
    at = found + 1;
  }
  EXPECT_TRUE(fs::exists(game / "save1.dat"));

  // Sound wherever music plays: every second of the title's MIDI waltz, the
  // intro and loop of the morning, the movie and the waltz again at the end.
  Capture c = Capture::Read(sound);
  struct Span {
    const char* what;
    int fromMs, toMs;
  };
  for (const Span& span : {Span{"title (MIDI)", 1000, 4000}, Span{"morning (intro, loop)", 5000, 24000},
                           Span{"movie", 31500, 34500}, Span{"ending (MIDI)", 38000, 60000}}) {
    for (int ms = span.fromMs; ms < span.toMs; ms += 1000)
      EXPECT_GT(c.Rms(ms, ms + 1000), 300) << span.what << " is silent at " << ms << " ms";
  }
}

}  // namespace mrv::test

namespace mrv::test {

// The demo's script is written in UTF-8; the game folder's Shift-JIS 0.txt,
// made from it by the build, says the same: no character was lost or changed.
TEST(Demo, ShiftJisScriptSaysWhatItsUtf8SourceSays) {
  std::string utf8 = ReadAll(std::string(MIRAVEL_SOURCE_DIR) + "/examples/demo-script/0.txt");
  ASSERT_EQ(utf8.compare(0, 3, "\xEF\xBB\xBF"), 0) << "the source keeps its UTF-8 mark";
  utf8.erase(0, 3);
  const std::string sjis = ReadAll(std::string(MIRAVEL_SOURCE_DIR) + "/examples/demo/0.txt");
  EXPECT_EQ(SjisToUtf8(sjis), utf8);
  EXPECT_NE(sjis, utf8) << "the game folder's script is Shift-JIS";
}

}  // namespace mrv::test
