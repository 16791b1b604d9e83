// The plug-in library cache and the random generator.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "engine/engine.h"
#include "script/plugins.h"
#include "script/random.h"
#include "support/game.h"

namespace mrv::test {

namespace fs = std::filesystem;

TEST(PluginLibraryCache, LoadsOnceAndCachesFailures) {
  TempDir dir;
  fs::copy_file("/lib/x86_64-linux-gnu/libm.so.6", fs::path(dir.path()) / "mymath.so");
  HeadlessPlatform platform;
  AllowLibraries(platform, dir.path());
  GameEngine e(platform);
  e.gameFolder = dir.path();
  PluginLibraryCache cache;
  // "x.dll" is also looked for as "x.so" in the game folder.
  void* f = cache.GetProc(e, "mymath.dll", "cos");
  EXPECT_NE(f, nullptr);
  EXPECT_EQ(cache.GetProc(e, "mymath.dll", "no_such_function"), nullptr);
  EXPECT_EQ(cache.GetProc(e, "missing.dll", "cos"), nullptr);
  // A failed load is remembered: the library appearing later is not loaded.
  fs::copy_file("/lib/x86_64-linux-gnu/libm.so.6", fs::path(dir.path()) / "missing.so");
  AllowLibraries(platform, dir.path());
  EXPECT_EQ(cache.GetProc(e, "missing.dll", "cos"), nullptr);
  // Names compare exactly: another spelling is another entry.
  EXPECT_NE(cache.GetProc(e, "missing.so", "cos"), nullptr);
}

// A plug-in runs its code with the player's rights: the player is asked
// once per game and library, a refusal loads nothing, and a file that is no
// library of this system (a Windows DLL) is not asked about.
TEST(PluginLibraryCache, AsksThePlayerOncePerLibrary) {
  TempDir dir;
  for (const char* name : {"yes.so", "no.so", "win.so"})
    fs::copy_file("/lib/x86_64-linux-gnu/libm.so.6", fs::path(dir.path()) / name);
  dir.Write("win.dll", std::string("MZ\x90\0\x03\0\0\0", 8));
  HeadlessPlatform platform;
  std::vector<ScriptedEvent> events;
  std::string error;
  ASSERT_TRUE(ParseEventScript("0 answer yes\n0 answer no\n0 answer yes\n", &events, &error));
  platform.AddEvents(events);
  GameEngine e(platform);
  e.gameFolder = dir.path();
  PluginLibraryCache cache;
  EXPECT_NE(cache.GetProc(e, "yes.so", "cos"), nullptr);
  EXPECT_EQ(cache.GetProc(e, "no.so", "cos"), nullptr);
  EXPECT_NE(cache.GetProc(e, "win.dll", "cos"), nullptr) << "the .so beside the DLL";
  PluginLibraryCache nextRun;  // the answers are remembered: nothing more is asked
  EXPECT_NE(nextRun.GetProc(e, "yes.so", "cos"), nullptr);
  EXPECT_EQ(nextRun.GetProc(e, "no.so", "cos"), nullptr);
  const auto& asked = platform.Messages();
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_NE(asked[0].text.find("プラグインを読み込もうとしています"), std::string::npos) << asked[0].text;
  EXPECT_NE(asked[0].text.find("yes.so"), std::string::npos);
  EXPECT_NE(asked[1].text.find("no.so"), std::string::npos);
  EXPECT_NE(asked[2].text.find("win.so"), std::string::npos);
}

TEST(PluginLibraryCache, HoldsAtMost256Libraries) {
  TempDir dir;
  HeadlessPlatform platform;
  GameEngine e(platform);
  e.gameFolder = dir.path();
  PluginLibraryCache cache;
  for (int i = 0; i < 256; ++i) cache.GetProc(e, "none" + std::to_string(i) + ".dll", "f");
  fs::copy_file("/lib/x86_64-linux-gnu/libm.so.6", fs::path(dir.path()) / "late.so");
  AllowLibraries(platform, dir.path());
  EXPECT_EQ(cache.GetProc(e, "late.so", "cos"), nullptr) << "a full cache loads nothing more";
}

// Every kind of plug-in comes through the cache: a name that leaves the
// game folder fails like a missing library, even when the file exists.
TEST(PluginLibraryCache, LoadsOnlyFromInsideTheGameFolder) {
  TempDir root;
  const std::string game = root.path() + "/game", outside = root.path() + "/outside";
  for (const std::string& file : {game + "/in.so", game + "/sub/deep.so", outside + "/x.so"}) {
    fs::create_directories(fs::path(file).parent_path());
    fs::copy_file("/lib/x86_64-linux-gnu/libm.so.6", file);
  }
  struct Case {
    std::string name;
    bool loads;
  } cases[] = {
      {"in.so", true},
      {"sub/deep.so", true},
      {"sub/../in.so", true},
      {game + "/in.so", true},
      {outside + "/x.so", false},
      {"../outside/x.so", false},
      {"sub/../../outside/x.so", false},
      {game + "/../outside/x.so", false},
      {"/lib/x86_64-linux-gnu/libm.so.6", false},
  };
  HeadlessPlatform platform;
  AllowLibraries(platform, game);
  GameEngine e(platform);
  e.gameFolder = game;
  PluginLibraryCache cache;
  for (const Case& c : cases) EXPECT_EQ(cache.GetProc(e, c.name, "cos") != nullptr, c.loads) << c.name;
}

TEST(Random, LinearCongruentialSequence) {
  Random r;
  r.Seed(1);
  EXPECT_EQ(r.Next(), 41);
  EXPECT_EQ(r.Next(), 18467);
  EXPECT_EQ(r.Next(), 6334);
  r.Seed(0xFFFFFFFFu);
  for (int i = 0; i < 1000; ++i) {
    int v = r.Next();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, 32767);
  }
}

}  // namespace mrv::test
