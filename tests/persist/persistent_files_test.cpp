// The files that outlive a run: their bytes, what a run reads back, and
// what a damaged or cut file gives.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "script/limits.h"
#include "persist/persist.h"
#include "platform/files.h"
#include "script/sjis.h"
#include "support/game.h"

namespace mrv {
namespace {

using test::Game;

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }
std::string Text(const std::vector<uint8_t>& b) { return {b.begin(), b.end()}; }

TEST(PersistentFiles, GlobalsLayoutAndShortFiles) {
  VariableStore v;
  v.border = 4094;
  v.num[4094] = 0x01020304;
  v.str[4094] = "ab";
  v.num[4095] = -1;
  EXPECT_EQ(Text(persist::EncodeGlobals(v)),
            std::string("\x04\x03\x02\x01" "ab\0" "\xff\xff\xff\xff" "\0", 12));
  // Eight bytes of a file for border 200: %200 from four, $200 from the
  // rest up to the end; everything after stays 0 and empty.
  VariableStore r;
  r.num[201] = 7;
  r.str[300] = "x";
  persist::DecodeGlobals(Bytes(std::string("\x05\0\0\0xyzw", 8)), r);
  EXPECT_EQ(r.num[200], 5);
  EXPECT_EQ(r.str[200], "xyzw");
  EXPECT_EQ(r.num[201], 0);
  EXPECT_EQ(r.str[300], "");
  v.border = 4096;
  EXPECT_TRUE(persist::EncodeGlobals(v).empty());
}

TEST(PersistentFiles, EnvironmentFieldsInOrderAndCutFiles) {
  persist::Environment env;
  env.fullScreen = 1;
  env.soundOn = 1;
  env.speedChoice = 2;
  env.fontFace = "IPAGothic";
  env.cdOn = 1;
  env.cdDrive = "Q:";
  env.voiceAttenuation = 10;
  env.effectAttenuation = 20;
  env.musicAttenuation = 30;
  env.ducking = 1;
  env.saveDir = "save";
  env.autoModeDelay = 99999;
  const std::vector<uint8_t> bytes = persist::EncodeEnvironment(env);
  EXPECT_EQ(Text(bytes), std::string("\1\0\0\0" "\1\0\0\0" "\2\0\0\0" "\0\0\0\0" "IPAGothic\0"
                                     "\1\0\0\0" "Q:\0" "\x0a\0\0\0" "\x14\0\0\0" "\x1e\0\0\0"
                                     "\0\0\0\0" "\1\0\0\0" "save\0" "\x9f\x86\x01\0", 62));
  persist::Environment back = persist::DecodeEnvironment(bytes);
  EXPECT_EQ(persist::EncodeEnvironment(back), bytes);
  // Cut after the first field: every later field reads as 0 or empty.
  back = persist::DecodeEnvironment({1, 0, 0, 0});
  EXPECT_EQ(back.fullScreen, 1u);
  EXPECT_EQ(back.soundOn, 0u);
  EXPECT_EQ(back.cdOn, 0u);
  EXPECT_EQ(back.fontFace, "");
}

TEST(PersistentFiles, NameLogNormalisesScramblesAndStops) {
  persist::NameLog log;
  persist::AddName(log, "a/B.bmp");
  persist::AddName(log, "A\\b.BMP");  // the same name
  EXPECT_TRUE(persist::ContainsName(log, "A\\b.BMP"));
  EXPECT_TRUE(persist::ContainsName(log, "a/b.bmp"));
  ASSERT_EQ(log.names, std::vector<std::string>{"A\\B.BMP"});
  const std::vector<uint8_t> bytes = persist::EncodeNameLog(log);
  ASSERT_EQ(bytes.size(), 2u + 2 + 7);
  EXPECT_EQ(Text(bytes).substr(0, 3), "1\n\"");
  EXPECT_EQ(bytes.back(), '"');
  EXPECT_EQ(Text(bytes).find("A\\B.BMP"), std::string::npos);  // scrambled on disk
  persist::NameLog back;
  persist::DecodeNameLog(bytes, back);
  EXPECT_EQ(back.names, log.names);
  // An entry that does not begin with a quote, and those after it, come out empty.
  persist::DecodeNameLog(Bytes("3\nx\"\"\""), back);
  EXPECT_EQ(back.names, (std::vector<std::string>{"", "", ""}));
  for (int i = 0; i < limits::kNameLogEntries + 1; ++i) persist::AddName(log, "n" + std::to_string(i));
  EXPECT_EQ(log.names.size(), static_cast<size_t>(limits::kNameLogEntries));
  EXPECT_TRUE(persist::ContainsName(log, "n9998"));
  EXPECT_FALSE(persist::ContainsName(log, "n9999"));
}

// The global variables survive runs after `globalon`; read flags after
// `kidokuskip`; the settings always.
TEST(PersistentFiles, ARunWritesWhatTheNextReads) {
  Game g;
  g.Script("*define\nglobalon\nkidokuskip\ngame\n*start\nmov %250,42\nmov $251,\"残る\"\n"
           "mov %10,5\nautomode_time 0\nend\n");
  g.Run();
  EXPECT_TRUE(std::filesystem::exists(g.dir.path() + "/gloval.sav"));
  EXPECT_TRUE(std::filesystem::exists(g.dir.path() + "/kidoku.dat"));
  EXPECT_TRUE(std::filesystem::exists(g.dir.path() + "/envdata"));
  g.Script("*define\ngame\n*start\nend\n");
  g.Run();
  EXPECT_EQ(g.Num(250), 42);
  EXPECT_EQ(g.Str(251), "残る");
  EXPECT_EQ(g.Num(10), 0);
  // No `globalon`: the old file is still read but not written again.
  g.Script("*define\ngame\n*start\nmov %250,1\nend\n");
  g.Run();
  g.Script("*define\ngame\n*start\nend\n");
  g.Run();
  EXPECT_EQ(g.Num(250), 42);
}

TEST(PersistentFiles, AFileThatHoldsTheSameBytesIsNotWrittenAgain) {
  Game g;
  g.Script("*define\nglobalon\ngame\n*start\nmov %250,%250+1\nend\n");
  g.Run();
  auto inode = [&](const char* name) {
    struct stat st {};
    stat((g.dir.path() + "/" + name).c_str(), &st);
    return st.st_ino;
  };
  const auto env = inode("envdata"), globals = inode("gloval.sav");
  g.Run();
  EXPECT_EQ(inode("envdata"), env) << "the same settings: left as it was";
  EXPECT_NE(inode("gloval.sav"), globals) << "a changed variable: written anew";
  EXPECT_EQ(g.Num(250), 2);
}

TEST(PersistentFiles, SettingsComeBackFromEnvdata) {
  Game g;
  g.Script("*define\ngame\n*start\nend\n");
  persist::Environment env;
  env.soundOn = 1;
  env.cdOn = 1;
  env.speedChoice = 0;
  env.stopSkipAtUnread = 1;
  env.voiceAttenuation = 40;
  env.saveDir = "saves";
  env.autoModeDelay = 99999;
  const std::vector<uint8_t> bytes = persist::EncodeEnvironment(env);
  g.dir.Write("envdata", Text(bytes));
  g.Run();
  EXPECT_EQ(g.engine->text.speedChoice, 0);
  EXPECT_EQ(g.engine->sound.voiceAttenuation, 40);
  EXPECT_EQ(g.engine->text.wait.autoModeDelay, 0);
  EXPECT_EQ(g.engine->persist.saveDir, "saves");
  // A file cut after its first field turns sound effects and CD audio off.
  g.dir.Write("envdata", std::string("\0\0\0\0", 4));
  g.Run();
  EXPECT_FALSE(g.engine->sound.soundOn);
  EXPECT_FALSE(g.engine->sound.cdOn);
}

// A player who waits more than a second at a click wait has the files
// written then, before the run ends.
TEST(PersistentFiles, AClickWaitOfMoreThanASecondWrites) {
  Game g;
  g.Script("*define\nglobalon\ngame\n*start\nmov %300,9\nclick\nend\n");
  g.Events("2000 close\n");
  g.Run(1600);  // ends by the time limit, but 1100 ms into the wait
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadWholeFile(g.dir.path() + "/gloval.sav", &bytes, limits::kFileBytes));
  EXPECT_EQ(bytes[(300 - 200) * 5], 9);
}

TEST(PersistentFiles, AReadOnlyGameFolderSavesInTheUserDataFolder) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  Game g;
  test::TempDir data;
  setenv("XDG_DATA_HOME", data.path().c_str(), 1);
  g.Script("*define\nglobalon\ngame\n*start\nmov %200,3\nend\n");
  chmod(g.dir.path().c_str(), 0555);
  g.Run();
  chmod(g.dir.path().c_str(), 0755);
  unsetenv("XDG_DATA_HOME");
  const std::string name = g.dir.path().substr(g.dir.path().rfind('/') + 1);
  EXPECT_TRUE(std::filesystem::exists(data.path() + "/miravel/" + name + "/gloval.sav"));
  EXPECT_FALSE(std::filesystem::exists(g.dir.path() + "/gloval.sav"));
}

}  // namespace
}  // namespace mrv
