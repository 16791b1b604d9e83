// `miravel-pack web`: the General MIDI soundfont is published beside the
// engine only with a game that plays MIDI, loose or from its archive.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/folder.h"

namespace fs = std::filesystem;

namespace mrv::test {
namespace {

int Shell(const std::string& command, std::string* err = nullptr) {
  TempDir logs;
  const int status = std::system((command + " >/dev/null 2>" + logs.path() + "/err").c_str());
  if (err) *err = logs.Read("err");
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
const std::string kPack = MIRAVEL_TOOL_DIR "/miravel-pack";

TEST(WebPack, TheSoundFontGoesOnlyWithMidi) {
  TempDir work;
  // A web build's folder: the files the page needs (their contents do not
  // matter here), the soundfont and its licence.
  for (const char* f : {"index.html", "page.js", "miravel.js", "miravel.wasm", "fonts.conf", "ipag.ttf",
                        "ipag-license.txt", "icon.png", "TimGM6mb.sf2", "TimGM6mb-license.txt"})
    work.Write(std::string("engine/") + f, f);
  work.Write("plain/0.txt", "*define\ngame\n*start\nend\n");
  work.Write("loose/0.txt", "*define\ngame\n*start\nend\n");
  work.Write("loose/bgm/Theme.MID", "MThd");
  work.Write("archived/0.txt", "*define\ngame\n*start\nend\n");
  work.Write("files/bgm/theme.mid", "MThd");
  std::string err;
  ASSERT_EQ(Shell("cd " + work.path() + "/files && " + kPack + " create " + work.path() + "/archived/arc.mra bgm",
                  &err), 0) << err;
  const std::string engine = " -e " + work.path() + "/engine ";
  struct Case {
    const char* game;
    bool midi;
  } cases[] = {{"loose", true}, {"archived", true}, {"plain", false}};
  for (const Case& c : cases) {
    // Each into the same folder: a soundfont left from the game before goes.
    ASSERT_EQ(Shell(kPack + " web" + engine + work.path() + "/" + c.game + " " + work.path() + "/site", &err), 0)
        << c.game << ": " << err;
    EXPECT_EQ(fs::exists(work.path() + "/site/TimGM6mb.sf2"), c.midi) << c.game;
    EXPECT_EQ(fs::exists(work.path() + "/site/TimGM6mb-license.txt"), c.midi) << c.game;
    EXPECT_EQ(work.Read("site/game.json").find("\"soundfont\": \"TimGM6mb.sf2\"") != std::string::npos, c.midi)
        << c.game << ": " << work.Read("site/game.json");
  }

  // A game with MIDI and an engine folder without the soundfont: refused.
  fs::remove(work.path() + "/engine/TimGM6mb.sf2");
  EXPECT_EQ(Shell(kPack + " web" + engine + work.path() + "/loose " + work.path() + "/site2", &err), 1);
  EXPECT_NE(err.find("TimGM6mb.sf2"), std::string::npos) << err;
  EXPECT_EQ(Shell(kPack + " web" + engine + work.path() + "/plain " + work.path() + "/site2", &err), 0) << err;
}

}  // namespace
}  // namespace mrv::test
