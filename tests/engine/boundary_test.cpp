// The game folder is the boundary: what a script, a save or "envdata" names
// is looked for inside it only, special files are never read, and nothing
// is written through a link that leads out.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "persist/persist.h"
#include "script/sjis.h"
#include "support/game.h"

namespace mrv::test {
namespace {

namespace fs = std::filesystem;

// A game folder beside a folder outside it that holds what a hostile game
// would reach for.
struct Outside {
  Game g;
  TempDir out;
  Outside() {
    out.Write("secret.txt", "SECRET");
    out.Write("secret.ini", "[s]\r\nk=SECRET\r\n");
    out.Write("victim.txt", "keep me");
    fs::create_symlink(out.path(), g.dir.path() + "/ld");
    for (const char* f : {"secret.txt", "secret.ini", "victim.txt", "made.txt", "made.csv", "made.bmp"})
      fs::create_symlink(out.path() + "/" + f, g.dir.path() + "/l-" + f);
  }
  // How a case names the file `f` of the folder outside.
  std::string Name(const std::string& way, const std::string& f) const {
    if (way == "absolute") return out.path() + "/" + f;
    if (way == "climb") return "..\\" + fs::path(out.path()).filename().string() + "\\" + f;
    if (way == "link to a folder") return "ld\\" + f;
    return "l-" + f;  // a link to the file
  }
  RunResult& Run(const std::string& body) {
    g.Script("*define\ngame\n*start\n" + body + "\nend\n");
    return g.Run();
  }
};

const char* kWays[] = {"absolute", "climb", "link to a folder", "link to a file"};

TEST(Boundary, ScriptFileCommandsAreRefusedOutside) {
  for (const char* way : kWays) {
    Outside o;
    auto name = [&](const char* f) { return "\"" + o.Name(way, f) + "\""; };
    RunResult& r = o.Run("readfile $0," + name("secret.txt") + "\n"
                         "fileexist %0," + name("secret.txt") + "\n"
                         "getini $1," + name("secret.ini") + ",\"s\",\"k\"\n"
                         "filecreate " + name("made.txt") + "\n"
                         "fileremove " + name("victim.txt") + "\n"
                         "savescreenshot " + name("made.bmp"));
    ASSERT_EQ(r.kind, RunResult::End) << way << ": " << r.errorMessage;
    EXPECT_EQ(o.g.Str(0), "") << way << ": readfile";
    EXPECT_EQ(o.g.Num(0), 0) << way << ": fileexist";
    EXPECT_EQ(o.g.Str(1), "") << way << ": getini";
    EXPECT_FALSE(fs::exists(o.out.path() + "/made.txt")) << way << ": filecreate";
    EXPECT_FALSE(fs::exists(o.out.path() + "/made.bmp")) << way << ": savescreenshot";
    EXPECT_EQ(o.out.Read("victim.txt"), "keep me") << way << ": fileremove";
    for (const char* mode : {"r", "w"}) {
      const char* file = *mode == 'r' ? "secret.txt" : "made.csv";
      RunResult& c = o.Run("csvopen " + name(file) + ",\"" + mode + "\"\ncsvwrite \"x\"\ncsvclose");
      EXPECT_EQ(c.kind, RunResult::Error) << way << ": csvopen " << mode;
      EXPECT_EQ(c.errorMessage.rfind("csvファイルが開けません。", 0), 0u) << way << ": csvopen " << mode;
    }
    EXPECT_FALSE(fs::exists(o.out.path() + "/made.csv")) << way;
  }
  // The same commands inside the folder, links that stay inside included.
  Outside o;
  o.g.dir.Write("sub/in.txt", "inside");
  fs::create_symlink("sub", o.g.dir.path() + "/in-dir");
  RunResult& r = o.Run("readfile $0,\"in-dir\\in.txt\"\nfileexist %0,\"SUB\\IN.TXT\"\n"
                       "filecreate \"in-dir\\new.txt\"\nreadfile $1,\"sub\\..\\sub\\in.txt\"");
  ASSERT_EQ(r.kind, RunResult::End) << r.errorMessage;
  EXPECT_EQ(o.g.Str(0), "inside");
  EXPECT_EQ(o.g.Num(0), 1);
  EXPECT_EQ(o.g.Str(1), "inside");
  EXPECT_TRUE(fs::exists(o.g.dir.path() + "/sub/new.txt"));
}

// Special files: a device and a FIFO are never read (a read of /dev/zero
// would never end, an open of a FIFO without a writer never return).
TEST(Boundary, SpecialFilesAreNeverRead) {
  Outside o;
  ASSERT_EQ(mkfifo((o.g.dir.path() + "/f.bmp").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((o.g.dir.path() + "/f.csv").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", o.g.dir.path() + "/zero.txt");
  RunResult& r = o.Run("readfile $0,\"/dev/zero\"\nreadfile $1,\"f.bmp\"\nreadfile $2,\"zero.txt\"\n"
                       "fileexist %0,\"f.bmp\"\ngetini $3,\"f.csv\",\"s\",\"k\"");
  ASSERT_EQ(r.kind, RunResult::End) << r.errorMessage;
  EXPECT_EQ(o.g.Str(0) + o.g.Str(1) + o.g.Str(2) + o.g.Str(3), "");
  EXPECT_EQ(o.g.Num(0), 0);
  for (const char* name : {"/dev/zero", "f.csv"}) {
    RunResult& c = o.Run(std::string("csvopen \"") + name + "\",\"r\"\ncsvread $0");
    EXPECT_EQ(c.errorMessage.rfind("csvファイルが開けません。", 0), 0u) << name;
  }
  RunResult& bg = o.Run("bg \"f.bmp\",1");
  EXPECT_EQ(bg.kind, RunResult::Error);
  EXPECT_NE(bg.errorMessage.find("f.bmp"), std::string::npos) << bg.errorMessage;
}

// The script itself: a FIFO is an error, not a hang; a link leading out is
// no script.
TEST(Boundary, TheScriptIsAFileOfTheFolder) {
  {
    Game g;
    ASSERT_EQ(mkfifo((g.dir.path() + "/0.txt").c_str(), 0600), 0);
    EXPECT_EQ(g.Run().kind, RunResult::Error);
  }
  Outside o;
  o.out.Write("0.txt", "*define\ngame\n*start\nmov %0,1\nend\n");
  fs::create_symlink(o.out.path() + "/0.txt", o.g.dir.path() + "/0.txt");
  EXPECT_EQ(o.g.Run().kind, RunResult::Error);
  EXPECT_EQ(o.g.Num(0), 0);
}

// A save given by someone else names pictures outside, devices and FIFOs:
// loading it reads none of them.
TEST(Boundary, NamesInASaveFromElsewhere) {
  Outside o;
  o.out.Write("pic.bmp", "not read");
  ASSERT_EQ(mkfifo((o.g.dir.path() + "/f.bmp").c_str(), 0600), 0);
  o.g.dir.Write("bg.bmp", std::string("BM") + std::string(60, '\0'));
  ASSERT_EQ(o.Run("mov %1,1\nsavegame 1").kind, RunResult::End) << o.g.result.errorMessage;
  const std::string saved = o.g.dir.Read("save1.dat");
  ASSERT_NE(saved.find(std::string("black\0", 6)), std::string::npos);
  for (const std::string& name : {std::string("/dev/zero"), std::string("f.bmp"), o.Name("climb", "pic.bmp"),
                                  o.Name("link to a folder", "pic.bmp"), o.Name("absolute", "pic.bmp")}) {
    std::string edited = saved;
    edited.replace(edited.find(std::string("black\0", 6)), 5, name);
    o.g.dir.Write("save2.dat", edited);
    o.g.events.clear();
    o.g.Events("0 answer ok\n");
    RunResult& r = o.Run("loadgame 2");
    EXPECT_NE(r.kind, RunResult::Timeout) << name;
    if (r.kind == RunResult::Error) {
      EXPECT_NE(r.errorMessage.find("開けません"), std::string::npos) << name << ": " << r.errorMessage;
    }
  }
}

// "envdata" shipped with a game names the save folder: one that leads out is
// not taken, the saves stay in the game folder, and the engine says so once.
TEST(Boundary, ASaveFolderOutsideIsRefused) {
  for (const char* way : {"climb", "absolute", "link to a folder"}) {
    Outside o;
    persist::Environment env;
    env.saveDir = std::string(way) == "climb"      ? std::string("..\\..\\..\\escape")
                  : std::string(way) == "absolute" ? o.out.path()
                                                   : std::string("ld");
    const std::vector<uint8_t> bytes = persist::EncodeEnvironment(env);
    o.g.dir.Write("envdata", std::string(bytes.begin(), bytes.end()));
    o.g.Events("100 answer ok\n1000 lclick 100 100\n2000 lclick 100 100\n");
    testing::internal::CaptureStderr();
    o.g.Script("*define\nglobalon\ngame\n*start\nmov %300,7\nsavegame 1\n"
               "if %301 == 0 mov %301,1:definereset\nend\n");
    RunResult& r = o.g.Run();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(r.kind, RunResult::Error) << way << ": " << r.errorMessage;
    EXPECT_TRUE(fs::exists(o.g.dir.path() + "/save1.dat")) << way;
    EXPECT_TRUE(fs::exists(o.g.dir.path() + "/gloval.sav")) << way;
    EXPECT_FALSE(fs::exists(o.out.path() + "/save1.dat")) << way;
    EXPECT_FALSE(fs::exists(fs::path(o.g.dir.path()).parent_path().parent_path() / "escape")) << way;
    size_t count = 0;
    for (size_t at = said.find("outside the game folder"); at != std::string::npos;
         at = said.find("outside the game folder", at + 1))
      ++count;
    EXPECT_EQ(count, 1u) << way << ": " << said;
  }
  // A save folder inside is taken.
  Outside o;
  fs::create_directory(o.g.dir.path() + "/saves");
  o.g.Script("*define\nsavedir \"saves\"\ngame\n*start\nsavegame 2\nend\n");
  ASSERT_EQ(o.g.Run().kind, RunResult::End) << o.g.result.errorMessage;
  EXPECT_TRUE(fs::exists(o.g.dir.path() + "/saves/save2.dat"));
}

TEST(Boundary, TheDebugLogNeverWritesThroughALinkOut) {
  Outside o;
  fs::create_symlink(o.out.path() + "/victim.txt", o.g.dir.path() + "/debuglog.txt");
  o.g.Script("*define\ncreatedebugwindow\ngame\n*start\ndebuglog 1\nmov %0,1\ndebuglog 0\nend\n");
  ASSERT_EQ(o.g.Run().kind, RunResult::End) << o.g.result.errorMessage;
  EXPECT_EQ(o.out.Read("victim.txt"), "keep me");
}

}  // namespace
}  // namespace mrv::test
