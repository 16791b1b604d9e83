// Layer and command plug-ins and the functions the program exports for
// them, with the example libraries of tests/plugins run in headless games.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "graphics/scene_support.h"
#include "script/sjis.h"
#include "support/game.h"

namespace mrv::test {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

std::string Error(const Game& g) { return g.result.errorCaption + ": " + g.result.errorMessage; }

// A game with the example libraries as "NAME.so" and "echo.so", where the
// script's "square" becomes NAME: the process keeps a library loaded under
// the name it was opened with, and each game wants a fresh one.
std::unique_ptr<Game> PluginGame(const std::string& name, std::string script) {
  auto g = std::make_unique<Game>();
  fs::copy_file(MIRAVEL_PLUGIN_DIR "/layer_square.so", fs::path(g->dir.path()) / (name + ".so"));
  fs::copy_file(MIRAVEL_PLUGIN_DIR "/command_echo.so", fs::path(g->dir.path()) / "echo.so");
  for (size_t at; (at = script.find("square")) != std::string::npos;) script.replace(at, 6, name);
  g->Script(script);
  return g;
}

struct LayerCalls {
  int32_t initialize, draw, timer, finalize;
};

// The calls the game's layer library counted (through the game's own cache).
LayerCalls CallsOf(Game& g, const std::string& name) {
  LayerCalls c{-1, -1, -1, -1};
  auto calls = reinterpret_cast<void (*)(int32_t*)>(
      g.engine->plugins.GetProc(*g.engine, name + ".dll", "LayerSquareCalls"));
  if (calls) calls(&c.initialize);
  return c;
}

}  // namespace

TEST(LayerPlugin, DrawsIntoTheSceneAndTicksWhileTheEngineWaits) {
  auto g = PluginGame(
      "sq_draw",
      "*define\nsetlayer 3,100,\"square.dll/0000ff\"\ngame\n*start\n"
      "bg #000000,1\nlsp 5,\"*3\",0,0\nprint 1\n"
      "layermessage 3,\"where\"\ngetret %1\n"
      "wait 450\nlayermessage 3,\"where\"\ngetret %2\ngetret $2\n"
      "vsp 5,0\nprint 1\nwait 500\nlayermessage 3,\"where\"\ngetret %3\n"
      "vsp 5,1\nprint 1\nend\n");
  g->Run();
  ASSERT_EQ(g->result.kind, RunResult::End) << Error(*g);
  // Ticks at most once per 100 ms of waiting: 450 ms give four.
  EXPECT_EQ(g->Num(2) - g->Num(1), 4 * 16);
  EXPECT_EQ(g->Str(2), "x=" + std::to_string(g->Num(2)));
  EXPECT_EQ(g->Num(3), g->Num(2)) << "a hidden layer does not tick";
  // The last composition drew the square where it is now, in blue.
  const int x = g->Num(3);
  EXPECT_EQ(Shown(*g->platform, x + 8, 208), Rgb(0x0000FF));
  EXPECT_EQ(Shown(*g->platform, x - 8, 208), Rgb(0x000000)) << "drawn where it is now only";
  LayerCalls c = CallsOf(*g, "sq_draw");
  EXPECT_EQ(c.initialize, 1);
  EXPECT_EQ(c.timer, x / 16);
  EXPECT_EQ(c.finalize, 1) << "once when the program ends";
  EXPECT_GE(c.draw, 2);
}

TEST(LayerPlugin, TimerWithIntervalZeroIsNeverCalled) {
  auto g = PluginGame(
      "sq_zero",
      "*define\nsetlayer 31,0,\"square.dll/ff0000\"\ngame\n*start\n"
      "bg #000000,1\nlsp 5,\"*31\",0,0\nprint 1\nwait 1000\nvsp 5,1\nprint 1\nend\n");
  g->Run();
  ASSERT_EQ(g->result.kind, RunResult::End) << Error(*g);
  EXPECT_EQ(CallsOf(*g, "sq_zero").timer, 0);
  EXPECT_EQ(Shown(*g->platform, 8, 208), Rgb(0xFF0000)) << "layer 31 is accepted and drawn";
}

TEST(LayerPlugin, ScriptErrors) {
  struct Case {
    const char* script;
    const char* message;
  } cases[] = {
      {"*define\nsetlayer 32,0,\"square.dll\"\ngame\n*start\nend\n", "レイヤ番号が不正です"},
      {"*define\nsetlayer -1,0,\"square.dll\"\ngame\n*start\nend\n", "レイヤ番号が不正です"},
      // A library that cannot be loaded is no error until a message is sent.
      {"*define\nsetlayer 2,0,\"missing.dll/x\"\ngame\n*start\nlayermessage 2,\"a\"\nend\n",
       "そのレイヤにはメッセージ関数がありません。"},
      {"*define\ngame\n*start\nlayermessage 7,\"a\"\nend\n",
       "そのレイヤにはメッセージ関数がありません。"},
      // The layer library has no command entry point.
      {"*define\ngame\n*start\nexec_dll \"square.dll/x\"\nend\n", "exec_dllへのDLL指定が不正です"},
      {"*define\ngame\n*start\nexec_dll \"/echo.dll\"\nend\n", "exec_dllへのDLL指定が不正です"},
  };
  for (const Case& c : cases) {
    auto g = PluginGame("sq_errors", c.script);
    g->Run();
    EXPECT_EQ(g->result.kind, RunResult::Error) << c.script;
    EXPECT_EQ(g->result.errorCaption, "エラー") << c.script;
    EXPECT_THAT(g->result.errorMessage, HasSubstr(c.message)) << c.script;
  }
}

// A script naming a library outside its folder, by an absolute path, by
// climbing out or through a link leading out, gets the load error; the same
// library inside is called.
TEST(CommandPlugin, OnlyTheGamesOwnLibrariesAreCalled) {
  auto g = PluginGame("sq_outside", "");
  const std::string outside = g->dir.path() + "/../" + fs::path(g->dir.path()).filename().string() +
                              "-outside";
  fs::create_directories(outside);
  fs::copy_file(MIRAVEL_PLUGIN_DIR "/command_echo.so", outside + "/echo.so");
  const std::string climbing = "../" + fs::path(outside).filename().string() + "/echo.so";
  fs::create_symlink(outside + "/echo.so", g->dir.path() + "/linked.so");
  for (const std::string& name : {fs::canonical(outside).string() + "/echo.so", climbing,
                                  std::string("linked.dll")}) {
    g->Script("*define\ngame\n*start\nexec_dll \"" + name + "/1 x\"\nend\n");
    g->Run();
    EXPECT_EQ(g->result.errorMessage.substr(0, g->result.errorMessage.find('\n')),
              "exec_dllへのDLL指定が不正です")
        << name;
  }
  g->Script("*define\ngame\n*start\nexec_dll \"echo.dll/2 keep\"\ngetret %1\nend\n");
  EXPECT_EQ(g->Run().kind, RunResult::End) << Error(*g);
  EXPECT_EQ(g->Num(1), 6);
  fs::remove_all(outside);
}

TEST(CommandPlugin, FillsTheReturnValueAndShowsTheWindowOnOne) {
  auto g = PluginGame(
      "sq_ret",
      "*define\ngame\n*start\nbg #00ff00,1\n"
      "exec_dll \"echo.dll/2 keep\"\ngetret %1\ngetret $1\n"
      "exec_dll \"echo.dll\"\ngetret %2\ngetret $2\n"
      "exec_dll \"echo.dll/1 show/me\"\ngetret %3\ngetret $3\nend\n");
  g->Events("0 lclick 1 1\n");
  g->Run();
  ASSERT_EQ(g->result.kind, RunResult::End) << Error(*g);
  EXPECT_EQ(g->Str(1), "2 keep");
  EXPECT_EQ(g->Num(1), 6);
  EXPECT_EQ(g->Str(2), "") << "no slash: empty parameters";
  EXPECT_EQ(g->Num(2), 0);
  EXPECT_EQ(g->Str(3), "1 show/me") << "split at the first slash only";
  // The plug-in painted the window's picture red; only a result of 1 shows it.
  EXPECT_EQ(Shown(*g->platform, 320, 240), Rgb(0xFF0000));
  EXPECT_FALSE(g->engine->gfx.movie.paintSuppressed);
}

TEST(CommandPlugin, ResultOtherThanOneLeavesTheWindowAlone) {
  auto g = PluginGame("sq_one", "*define\ngame\n*start\nbg #00ff00,1\nexec_dll \"echo.dll/2\"\nend\n");
  g->Run();
  ASSERT_EQ(g->result.kind, RunResult::End) << Error(*g);
  EXPECT_EQ(Shown(*g->platform, 320, 240), Rgb(0x00FF00));
}

TEST(PluginExports, PicturesFontsAndPainting) {
  auto g = PluginGame(
      "sq_pic",
      "*define\nsetlayer 0,0,\"square.dll\"\ngame\n*start\n"
      "layermessage 0,\"dib pic.bmp\"\ngetret %1\ngetret $1\n"
      "layermessage 0,\"font\"\ngetret %3\ngetret $3\n"
      "layermessage 0,\"fill\"\nend\n");
  WriteBmp(g->dir, "pic.bmp", 30, 20, [](int, int y) { return y == 19 ? 0x0000C8u : 0u; });
  g->Run();
  ASSERT_EQ(g->result.kind, RunResult::End) << Error(*g);
  EXPECT_EQ(g->Num(1), 30 * 10000 + 20);
  EXPECT_EQ(g->Str(1), "200") << "the rows are a copy, bottom row first (blue byte)";
  EXPECT_EQ(g->Str(3), "ＭＳ ゴシック");
  EXPECT_EQ(g->Num(3), -7) << "a face missing from the font list leaves the index";
  EXPECT_EQ(Shown(*g->platform, 0, 0), Rgb(0x0000FF)) << "DrawFill then MrvlRefreshWindow";
}

TEST(PluginExports, ALoadErrorInsideAPluginEndsTheRunAfterItReturns) {
  auto g = PluginGame(
      "sq_err",
      "*define\nsetlayer 0,0,\"square.dll\"\ngame\n*start\n"
      "layermessage 0,\"dib none.bmp\"\nmov %9,1\nend\n");
  g->Run();
  EXPECT_EQ(g->result.kind, RunResult::Error);
  EXPECT_EQ(g->Num(9), 0);
  EXPECT_EQ(CallsOf(*g, "sq_err").finalize, 1) << "Finalize also runs when an error ends the program";
}

TEST(PluginExports, DoEventsTellsALongPluginThatTheProgramEnds) {
  auto g = PluginGame(
      "sq_ev",
      "*define\nsetlayer 0,0,\"square.dll\"\ngame\n*start\n"
      "layermessage 0,\"events\"\nmov %9,1\nend\n");
  g->Events("100 close\n100 answer yes\n");
  g->Run();
  EXPECT_EQ(g->result.kind, RunResult::Close);
  EXPECT_EQ(g->Num(9), 0);
  EXPECT_EQ(CallsOf(*g, "sq_ev").finalize, 1);
}

}  // namespace mrv::test
