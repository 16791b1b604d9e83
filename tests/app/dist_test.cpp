// `miravel-pack dist`: a folder and a tarball a player unpacks anywhere and
// plays, which plays the game as its source folder does.
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "script/sjis.h"
#include "support/folder.h"

namespace fs = std::filesystem;

namespace mrv::test {
namespace {

const std::string kPack = MIRAVEL_TOOL_DIR "/miravel-pack";

// The value of "key": in the dump, up to the end of its line.
std::string DumpLine(const std::string& dump, const std::string& key) {
  const size_t at = dump.find("\"" + key + "\":");
  return at == std::string::npos ? "" : dump.substr(at, dump.find('\n', at) - at);
}

TEST(Dist, TheDemoUnpackedElsewherePlaysAsFromItsFolder) {
  TempDir work;
  const fs::path source = fs::path(MIRAVEL_SOURCE_DIR) / "examples" / "demo";
  fs::copy(source, work.path() + "/demo", fs::copy_options::recursive);
  for (const char* written : {"gloval.sav", "kidoku.dat", "envdata", "save1.dat"})
    fs::remove(work.path() + "/demo/" + written);
  fs::copy(work.path() + "/demo", work.path() + "/ref", fs::copy_options::recursive);
  const Ran made = Shell(kPack + " dist " + work.path() + "/demo " + work.path() + "/out/mygame");
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_NE(made.out.find("also as mygame.tar.gz"), std::string::npos) << made.out;
  for (const char* f : {"play", "demo.desktop", "README", "icon.png", "engine/miravel", "engine/miravel-sdl.so",
                        "demo/0.txt", "demo/arc.mra", "demo/bgm/loop.ogg"})
    EXPECT_TRUE(fs::is_regular_file(work.path() + "/out/mygame/" + f)) << f;

  // Unpacked from the tarball into a folder of its own and started from
  // elsewhere, the launcher plays the game to its end.
  fs::create_directories(work.path() + "/unpacked");
  ASSERT_EQ(Shell("tar -C " + work.path() + "/unpacked -xzf " + work.path() + "/out/mygame.tar.gz").status, 0);
  const std::string dist = work.path() + "/unpacked/mygame";
  const Ran played = Shell("cd / && " + dist + "/play --headless --events " + dist + "/demo/events.txt --dump " +
                           work.path() + "/d.json");
  EXPECT_EQ(played.status, 0) << played.err;
  const Ran ref = Shell(std::string(MIRAVEL_BINARY) + " --headless --events " + work.path() + "/ref/events.txt --dump " +
                        work.path() + "/r.json " + work.path() + "/ref");
  ASSERT_EQ(ref.status, 0) << ref.err;
  const std::string d = ReadAll(work.path() + "/d.json"), r = ReadAll(work.path() + "/r.json");
  EXPECT_NE(d.find("\"exit\": \"end\""), std::string::npos) << d;
  for (const char* key : {"numeric", "string", "lines", "text", "time_ms"})
    EXPECT_EQ(DumpLine(d, key), DumpLine(r, key)) << key;

  // The README names what to install and how to play.
  const std::string readme = ReadAll(dist + "/README");
  for (const char* word : {"./play", "sudo apt install", "libsdl2-2.0-0", "fonts-ipafont-gothic", "--add-to-menu"})
    EXPECT_NE(readme.find(word), std::string::npos) << word;
}

// Loose pictures go into a new archive when the script reads archives, the
// script is scrambled with -s, the title comes from the caption, and the
// desktop entry the launcher adds to the menu points at the folder.
TEST(Dist, ArchivesPicturesScramblesTheScriptAndNamesTheGame) {
  TempDir work;
  gfx::Surface pic;
  Gradient(pic, 64, 48);
  work.Write("g/pic/a.bmp", BmpBytes(pic));
  work.Write("g/0.txt", Utf8ToSjis("*define\ncaption \"小さな旅\":mra\ngame\n*start\nbg \"pic\\a.bmp\",1\nmov %1,5\nend\n"));
  work.Write("g/save1.dat", "a player's save");
  // The folder's name holds what a desktop entry must escape.
  const std::string out = work.path() + "/out dir $1";
  const Ran made = Shell(kPack + " dist -s " + work.path() + "/g '" + out + "'");
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_TRUE(fs::is_regular_file(out + "/g/arc.mra"));
  EXPECT_TRUE(fs::is_regular_file(out + "/g/mrscene.dat"));
  for (const char* gone : {"g/pic/a.bmp", "g/0.txt", "g/save1.dat"})
    EXPECT_FALSE(fs::exists(out + "/" + gone)) << gone;

  auto shot = [&](const std::string& game, const std::string& png) {
    const Ran r = Shell(std::string(MIRAVEL_BINARY) + " --headless --screenshot " + png + " " + game);
    EXPECT_EQ(r.status, 0) << r.err;
    return ReadAll(png);
  };
  EXPECT_EQ(shot("'" + out + "/g'", work.path() + "/b.png"), shot(work.path() + "/g", work.path() + "/a.png"));
  // The picture is read from the new archive and from nowhere else.
  fs::remove(out + "/g/arc.mra");
  const Ran without = Shell(std::string(MIRAVEL_BINARY) + " --headless '" + out + "/g'");
  EXPECT_EQ(without.status, 1);
  EXPECT_NE(without.err.find("pic\\a.bmp"), std::string::npos) << without.err;

  const std::string desktop = ReadAll(out + "/g.desktop");
  EXPECT_NE(desktop.find("\nName=小さな旅\n"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("\nExec=sh -c \"exec \\\\\"\\\\$(dirname \\\\\"\\\\$0\\\\\")/play\\\\\"\" %k\n"),
            std::string::npos) << desktop;
  const Ran added = Shell("XDG_DATA_HOME=" + work.path() + "/data '" + out + "/play' --add-to-menu");
  ASSERT_EQ(added.status, 0) << added.err;
  const std::string entry = ReadAll(work.path() + "/data/applications/miravel-g.desktop");
  EXPECT_NE(entry.find("\nExec=\"" + work.path() + "/out dir \\\\$1/play\"\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nIcon=" + out + "/icon.png\n"), std::string::npos) << entry;
  EXPECT_EQ(Shell("XDG_DATA_HOME=" + work.path() + "/data '" + out + "/play' --remove-from-menu").status, 0);
  EXPECT_FALSE(fs::exists(work.path() + "/data/applications/miravel-g.desktop"));
}

TEST(Dist, RefusesAndLeavesEverythingAsItWas) {
  TempDir work;
  work.Write("g/0.txt", "*define\ngame\n*start\nend\n");
  work.Write("busy/keep", "mine");
  work.Write("notgame/readme", "x");
  struct Case {
    std::string args, message;
  } cases[] = {
      {"g busy", "already exists and is not an empty folder"},
      {"notgame out", "is not a game folder"},
      {"g g/out", "lies inside the game folder"},
      {"g", "usage: miravel-pack"},
  };
  for (const Case& c : cases) {
    const Ran r = Shell("cd " + work.path() + " && " + kPack + " dist " + c.args);
    EXPECT_NE(r.status, 0) << c.args;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
  }
  EXPECT_EQ(work.Read("busy/keep"), "mine");
  for (const char* never : {"out", "out.tar.gz", "g/out", "busy.tar.gz"})
    EXPECT_FALSE(fs::exists(work.path() + "/" + never)) << never;
}

}  // namespace
}  // namespace mrv::test
