// Transitions and screen effects run by scripts on the virtual clock: how
// long each type takes, what the window and DestSurface show afterwards,
// the effect settings, the effect library and the errors.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>

#include "graphics/scene_support.h"

namespace mrv::test {
namespace {

namespace fs = std::filesystem;

// Caption and message together, so a script that fails unexpectedly shows its reason in the test
// output.
std::string Error(const Game& g) { return g.result.errorCaption + ": " + g.result.errorMessage; }

// A 64 x 48 mask with dark columns on the left.
void WriteMask(const TempDir& dir) {
  // The grey level is four times the column, from 0 at the left to 252 at column 63, and is the
  // same in every row.
  WriteBmp(dir, "mask.bmp", 64, 48, [](int x, int) {
    const uint32_t v = static_cast<uint32_t>(x * 4);
    return v << 16 | v << 8 | v;
  });
}

// Runs `body` after a red screen was shown and a green one composed but not
// yet shown; %0 receives the ms the body took.
std::unique_ptr<Game> AfterRedThenGreen(const std::string& body, const std::string& define = "",
                                        const std::string& events = "") {
  auto g = std::make_unique<Game>();
  WriteMask(g->dir);
  // Extra definitions go before "game", which ends the define section. The timer is reset after
  // both backgrounds, so %0 holds the time of the body alone.
  g->Script("*define\n" + define + "game\n*start\nbg #ff0000,1\nbg #00ff00,0\nresettimer\n" +
            body + "\ngettimer %0\nend\n");
  // Input events have to be in place before the script runs.
  if (!events.empty()) g->Events(events);
  g->Run();
  return g;
}

TEST(Transition, EveryTypeTakesItsTimeAndEndsOnTheNewPicture) {
  struct Case {
    const char* print;
    int ms;   // frames x budget, plus the 30 ms pause
  } cases[] = {
      // An instant frame shown by the next command after the red one, with
      // no time between them: the time a real frame takes.
      {"print 1", static_cast<int>(kFrameMs)},
      {"print 2,800", 16 * 50 + 30},
      {"print 3,800", 16 * 50 + 30},
      {"print 4,800", 16 * 50 + 30},
      {"print 5,800", 16 * 50 + 30},
      {"print 6,960", 49 * 20 + 30},   // k = 0, 24 .. 1152 <= 1169
      {"print 7,960", 49 * 20 + 30},
      {"print 8,840", 43 * 20 + 30},   // k = 0 .. 1008 <= 1009
      {"print 9,840", 43 * 20 + 30},
      {"print 10,1000", 254 * 3 + 30}, // 255 levels, 3 ms after each but the last
      {"print 11,800", 80 * 10 + 30},
      {"print 12,800", 80 * 10 + 30},
      {"print 13,800", 80 * 10 + 30},
      {"print 14,800", 80 * 10 + 30},
      {"print 15,2560,\"mask.bmp\"", 254 * 10 + 30},
      {"print 17,1000", 6 * 100 + 30},
      {"print 18,5120,\"mask.bmp\"", 511 * 10 + 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.print);
    auto g = AfterRedThenGreen(c.print);
    ASSERT_EQ(g->result.kind, RunResult::End) << Error(*g);
    EXPECT_EQ(g->Num(0), c.ms);
    for (auto [x, y] : {std::pair{0, 0}, {639, 479}, {320, 240}, {17, 400}}) {
      EXPECT_EQ(Shown(*g->platform, x, y), Rgb(0x00FF00)) << x << "," << y;
      EXPECT_EQ(At(g->engine->gfx.DestSurface, x, y), Rgb(0x00FF00));
    }
    EXPECT_EQ(g->engine->gfx.dirty.right, 0) << "the transition consumed the dirty rectangle";
  }
}

TEST(Transition, MosaicOutAndHoldKeepTheOldPicture) {
  for (const char* print : {"print 16,1000", "print 90,1000"}) {
    SCOPED_TRACE(print);
    auto g = AfterRedThenGreen(print);
    ASSERT_EQ(g->result.kind, RunResult::End) << Error(*g);
    // Character 6 is the first digit of the type: '1' for 16, with 6 frames of 100 ms, and '9' for
    // 90, with 10.
    EXPECT_EQ(g->Num(0), print[6] == '1' ? 6 * 100 + 30 : 10 * 100 + 30);
    EXPECT_EQ(Shown(*g->platform, 320, 240), Rgb(0xFF0000));
    // Both types leave the new picture pending, so a later print still has it to show.
    EXPECT_EQ(g->engine->gfx.dirty.right, 639) << "the whole screen stays to be shown";
  }
  // Type 17 picks up where 16 stopped and ends on the composed green.
  auto g = AfterRedThenGreen("print 16,1000\nprint 17,1000");
  EXPECT_EQ(Shown(*g->platform, 320, 240), Rgb(0x00FF00));
}

TEST(Transition, PartOfTheScreen) {
  // Only the marked bar area changes; a cross-fade of it ends exact.
  auto g = AfterRedThenGreen("bar 0,10,100,100,20,10,10,#0000ff\nprint 10,300");
  ASSERT_EQ(g->result.kind, RunResult::End) << Error(*g);
  // The bar starts at (100, 100) and is 20 x 10, so this point lies in its middle.
  EXPECT_EQ(Shown(*g->platform, 110, 105), Rgb(0x0000FF));
  EXPECT_EQ(Shown(*g->platform, 300, 300), Rgb(0x00FF00)) << "the green screen was dirty as well";
  // The first print shows the green screen and empties the dirty rectangle, leaving only the bar's
  // area for the second.
  auto h = AfterRedThenGreen("print 1\nbar 0,10,100,100,20,10,10,#0000ff\nprint 2,160");
  EXPECT_EQ(Shown(*h->platform, 110, 105), Rgb(0x0000FF));
  EXPECT_EQ(h->engine->gfx.dirty.right, 0);
}

TEST(Transition, DefinitionsAndDirectForm) {
  struct Case {
    const char* define;
    const char* print;
    int ms;
  } cases[] = {
      {"effect 5,10,1000\n", "print 5", 254 * 3 + 30},
      {"effect 5,1\n", "print 5", static_cast<int>(kFrameMs)},
      {"effect 255,2,160\n", "print 255", 160 + 30},
      {"effect 9,18,512,\"mask.bmp\"\n", "print 9", 511 + 30},
      {"effectblank 0\n", "print 2,160", 160},
      {"", "print 0", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.print);
    auto g = AfterRedThenGreen(c.print, c.define);
    ASSERT_EQ(g->result.kind, RunResult::End) << Error(*g);
    EXPECT_EQ(g->Num(0), c.ms);
  }
  // print 0 shows nothing and keeps the dirty rectangle for later.
  auto g = AfterRedThenGreen("print 0");
  EXPECT_EQ(Shown(*g->platform, 320, 240), Rgb(0xFF0000));
  EXPECT_EQ(g->engine->gfx.dirty.right, 639);
}

TEST(Transition, SpeedModesAndSkipping) {
  struct Case {
    const char* body;
    const char* events;
    int ms;
    const char* define = "";
  } cases[] = {
      {"seteffectspeed 1\nresettimer\nprint 10,1000", "", 254 * 1 + 30},
      {"seteffectspeed 2\nresettimer\nprint 10,1000", "", static_cast<int>(kFrameMs)},
      {"seteffectspeed 1\nresettimer\nprint 2,320", "", 160 + 30},
      // Skipping: an eighth of the duration, or at once after effectcut.
      {"wait 1\nresettimer\nprint 2,1280", "0 keydown Left Ctrl\n", 160 + 30},
      {"wait 1\nresettimer\nprint 2,1280", "0 keydown Left Ctrl\n", 0, "effectcut\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    auto g = AfterRedThenGreen(c.body, c.define, c.events);
    ASSERT_EQ(g->result.kind, RunResult::End) << Error(*g);
    EXPECT_EQ(g->Num(0), c.ms);
    EXPECT_EQ(Shown(*g->platform, 320, 240), Rgb(0x00FF00));
  }
  auto g = RunScript("*define\ngame\n*start\nseteffectspeed 2\ngeteffectspeed %3\nend\n");
  EXPECT_EQ(g->Num(3), 2);
}

TEST(Transition, ScriptErrors) {
  struct Case {
    const char* define;
    const char* body;
    const char* caption;
    // An empty message is found in any text, so the load error is checked by its caption alone.
    const char* message;
  } cases[] = {
      {"", "print 7", "エラー", "未定義のエフェクトを使いました"},
      {"", "print 300", "エラー", "未定義のエフェクトを使いました"},
      {"", "print -1", "エラー", "未定義のエフェクトを使いました"},
      {"", "print 19,100", "エラー", "不正なエフェクト番号です。EFFECT命令をチェックしてください。"},
      {"effect 1,2,100\n", "", "パラメータエラー", "effect命令の第一パラメータは2～255です。"},
      {"effect 256,2,100\n", "", "パラメータエラー", "effect命令の第一パラメータは2～255です。"},
      {"", "geteffectspeed 3", "構文エラー", "geteffectspeedの第一引数は数字変数です。"},
      {"", "print 15,100,\"nomask.bmp\"", "ロードエラー", ""},
      {"", "print 99,100,\"nolib.dll/x\"", "エラー", "エフェクトに指定したDLLが不正です"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    // The two effect cases have an empty body because the bad number already stops the script in
    // the define section.
    auto g = AfterRedThenGreen(c.body, c.define);
    ASSERT_EQ(g->result.kind, RunResult::Error);
    EXPECT_EQ(g->result.errorCaption, c.caption);
    EXPECT_NE(g->result.errorMessage.find(c.message), std::string::npos) << Error(*g);
  }
}

TEST(Transition, EffectLibrary) {
  auto g = std::make_unique<Game>();
  // The file is stored as fx.so although the script asks for fx.dll; the engine has to match the
  // two names.
  fs::copy_file(MIRAVEL_PLUGIN_DIR "/effect_plugin.so", fs::path(g->dir.path()) / "fx.so");
  g->Script(
      "*define\ngame\n*start\nbg #ff0000,1\nbg #00ff00,0\nresettimer\n"
      "print 99,700,\"fx.dll/wipe 3\"\ngettimer %0\n"
      "bar 0,1,10,20,30,40,1,#0000ff\nprint 99,50,\"fx.dll\"\nend\n");
  g->Run();
  ASSERT_EQ(g->result.kind, RunResult::End) << Error(*g);
  // The 700 ms given to the library do not advance the virtual clock.
  EXPECT_EQ(g->Num(0), 30) << "only the pause: the library takes its own time";
  EXPECT_EQ(Shown(*g->platform, 320, 240), Rgb(0x00FF00));
  // Opening a library that is already loaded returns the same instance, so its record of the
  // engine's calls can be read here. The game must still be alive at this point.
  void* lib = dlopen((g->dir.path() + "/fx.so").c_str(), RTLD_NOW);
  ASSERT_NE(lib, nullptr);
  auto last = reinterpret_cast<int (*)(char*, int32_t*, int32_t*)>(dlsym(lib, "LastEffectCall"));
  ASSERT_NE(last, nullptr);
  char params[256];
  int32_t rect[4], duration;
  // Two print 99 commands ran. The values returned belong to the second, which names no parameters
  // and 50 ms.
  EXPECT_EQ(last(params, rect, &duration), 2);
  EXPECT_STREQ(params, "") << "no slash: no parameters";
  EXPECT_EQ(duration, 50);
  // The bar at (10, 20), 30 wide and 40 high, arrives as left, top, right, bottom. Right and
  // bottom are exclusive here: 10 + 30 = 40 and 20 + 40 = 60, unlike the engine's dirty rectangle,
  // whose right edge is 639 for a full screen.
  EXPECT_EQ(rect[0], 10);
  EXPECT_EQ(rect[1], 20);
  EXPECT_EQ(rect[2], 40);
  EXPECT_EQ(rect[3], 60);
  // The library painted the bottom row; outside the rectangle that stays.
  EXPECT_EQ(Shown(*g->platform, 0, 479), Rgb(0x00FF00)) << "the window shows the rectangle only";
  // The library writes straight into DestSurface, so its pixels can differ there from what the
  // window shows.
  EXPECT_EQ(At(g->engine->gfx.DestSurface, 0, 479), Rgb(0x555555));
  dlclose(lib);

  // No library is copied into this game's folder, and the script still ends normally.
  auto s = AfterRedThenGreen("seteffectspeed 2\nprint 99,700,\"fx.dll/x\"");
  EXPECT_EQ(s->result.kind, RunResult::End) << "speed mode 2 shows at once without the library";
  EXPECT_EQ(Shown(*s->platform, 320, 240), Rgb(0x00FF00));
}

TEST(Transition, FramesReachTheWindowOneByOne) {
  auto count = [](const std::string& print) {
    Game g;
    TempDir frames;
    g.options.framesDir = frames.path();
    g.Script("*define\ngame\n*start\nbg #ff0000,1\nbg #00ff00," + print + "\nend\n");
    g.Run();
    return std::distance(fs::directory_iterator(frames.path()), fs::directory_iterator{});
  };
  // Sixteen steps of 10 ms, each its own picture; the last is the finished
  // scene, which shares its file with the presentations after it.
  EXPECT_EQ(count("2,160") - count("1"), 15);
  EXPECT_EQ(count("4,160") - count("1"), 15);
}

TEST(ScreenEffects, ShakesFlashAndPanorama) {
  struct Case {
    const char* body;
    int ms;
    uint32_t shown;
  } cases[] = {
      {"quake 2,1000", 1000, 0xFF0000},  // ten steps of 100 ms, the picture back in place
      {"quakex 2,320", 320, 0xFF0000},   // 2 passes of 16 frames of 10 ms
      {"quakey 3,480", 480, 0xFF0000},
      {"quakex 0,500", 0, 0xFF0000},
      {"flushout 270", 280, 0xFFFFFF},   // 28 frames of 10 ms, then white
      {"yugami 270", 280, 0xFFFFFF},
      {"panoramatest", static_cast<int>(kFrameMs), 0x00FF00},  // the composed scene, drawn into the window only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    auto g = AfterRedThenGreen(c.body);
    ASSERT_EQ(g->result.kind, RunResult::End) << Error(*g);
    EXPECT_EQ(g->Num(0), c.ms);
    EXPECT_EQ(Shown(*g->platform, 320, 240), Rgb(c.shown));
    EXPECT_EQ(Shown(*g->platform, 0, 0), Rgb(c.shown));
  }
  auto f = AfterRedThenGreen("flushout 27");
  EXPECT_EQ(At(f->engine->gfx.DestSurface, 5, 5), Rgb(0xFFFFFF));
  EXPECT_EQ(At(f->engine->gfx.BGSurface, 5, 5), Rgb(0xFFFFFF));
  auto p = AfterRedThenGreen("panoramatest");
  EXPECT_EQ(At(p->engine->gfx.DestSurface, 5, 5), Rgb(0xFF0000)) << "DestSurface is not changed";
  EXPECT_EQ(p->engine->gfx.dirty.right, 639);
}

}  // namespace
}  // namespace mrv::test
