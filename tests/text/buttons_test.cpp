// Buttons: the button table of every kind, the button wait's results for
// clicks, keys, the wheel, timeouts, the hover range and the area limit,
// the transparent hit test in each mode, and the bad definitions.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "graphics/surface.h"
#include "support/folder.h"
#include "support/game.h"
#include "text/play.h"

namespace mrv::test {

using ::testing::HasSubstr;

// Picture buttons 1 at (0, 0) and 3 at (100, 0), 50 x 50 each.
static const std::string kTwoButtons = "btndef clear\nbtn 1, 0, 0, 50, 50, 0, 0\nbtn 3, 100, 0, 50, 50, 0, 0\n";

TEST(Buttons, ClickResultsAndTheTableAfterwards) {
  // A click beside every button gives 0 and keeps the buttons; a click on
  // button 3 gives 3 and empties the table.
  auto g = Play(kTwoButtons + "btnwait %0\nbtnwait %1\nmov %2, 9",
                "1000 lclick 75 25\n1500 lclick 120 49");
  ExpectEnd(*g);
  EXPECT_EQ(g->Num(0), 0);
  EXPECT_EQ(g->Num(1), 3);
  EXPECT_TRUE(g->engine->text.buttonTable.entries.empty());

  // btnwait2 keeps the table after a button; edges count; the last defined
  // button lies on top.
  auto keep = Play(kTwoButtons + "btn 7, 40, 0, 20, 20, 0, 0\nbtnwait2 %0\nbtnwait2 %1\nbtnwait2 %2",
                   "1000 lclick 149 49\n1500 lclick 45 10\n2000 lclick 45 30");
  ExpectEnd(*keep);
  EXPECT_EQ(keep->Num(0), 3);
  EXPECT_EQ(keep->Num(1), 7);
  EXPECT_EQ(keep->Num(2), 1);
  EXPECT_EQ(keep->engine->text.buttonTable.entries.size(), 3u);
}

TEST(Buttons, EveryWayAWaitEnds) {
  struct Case {
    const char* name;
    std::string setup;  // before btnwait2 %0 (after the two buttons)
    std::string events;
    int result;
    int lo = 0, hi = 1 << 30;  // getbtntimer afterwards
    std::string define = "";
  };
  const Case cases[] = {
      {"a right click", "", "1000 rclick 10 10", -1},
      {"a timeout", "btntime 3000\n", "", -2, 3000, 3000},
      {"a timeout with usewheel", "btntime 3000\n", "", -5, 3000, 3000, "usewheel\n"},
      {"btntimer is btntime", "btntimer 700\n", "", -2, 700, 700},
      {"btntime2 without a voice", "btntime2 700\n", "", -2, 700, 700},
      {"a click before the timeout", "btntime 3000\n", "1505 lclick 10 10", 1, 1000, 1010},
      {"the wheel up without usewheel does nothing", "btntime 1000\n", "800 wheel 1", -2},
      {"the wheel up with usewheel", "", "800 wheel 1", -2, 0, 1 << 30, "usewheel\n"},
      {"the wheel down with usewheel", "", "800 wheel -1", -3, 0, 1 << 30, "usewheel\n"},
      {"btnarea -400: below y 400", "btnarea -400\n", "800 move 10 399\n900 move 10 401", -4},
      {"btnarea 300: above y 300", "btnarea 300\n", "800 move 10 300\n900 move 10 299", -4},
      {"getmouseover: onto button 3 in 2..4", "getmouseover 2, 4\n", "800 move 120 10", 3},
      {"getmouseover: button 1 outside 2..4", "getmouseover 2, 4\nbtntime 1000\n", "800 move 10 10", -2},
      {"maskbtn 1 puts button 1 to sleep", "maskbtn 1\n", "800 lclick 10 10", 0},
      {"maskbtn 0 leaves button 1 awake", "maskbtn 0\n", "800 lclick 10 10", 1},
      {"btndown: pressing the button clicks", "btndown 1\n", "800 lclick 110 10", 3},
      {"Enter over a button clicks it", "", "800 move 110 10\n900 key Return", 3},
      {"Space gives -11", "", "800 move 110 10\n900 key Space", -11},
      {"with spclclk Space clicks", "spclclk\n", "800 move 110 10\n900 key Space", 3},
      {"Escape with useescspc", "", "800 key Escape", -10, 0, 1 << 30, "useescspc\n"},
      {"Escape over a button with escoutcursor moves the pointer away", "escoutcursor 600, 400\n",
       "800 move 10 10\n900 key Escape\n1000 key Escape", -10, 0, 1 << 30, "useescspc\n"},
      {"getskipoff: skip mode turned on", "getskipoff\n", "800 menu 40006", -60},
      {"getskipoff: auto mode turned on", "getskipoff\n", "800 menu 40019", -61},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = Play(kTwoButtons + c.setup + "btnwait2 %0\nisdown %4\ngetbtntimer %1\ngetmousepos %2, %3",
                  c.events, c.define);
    ExpectEnd(*g);
    EXPECT_EQ(g->Num(0), c.result);
    EXPECT_GE(g->Num(1), c.lo);
    EXPECT_LE(g->Num(1), c.hi);
    if (c.setup.find("escoutcursor") != std::string::npos) {
      EXPECT_EQ(g->Num(2), 600);
      EXPECT_EQ(g->Num(3), 400);
    }
    // With btndown the wait ends while the button is still down.
    EXPECT_EQ(g->Num(4), c.setup.find("btndown") != std::string::npos ? 1 : 0);
  }
}

TEST(Buttons, EveryKeyOptionsCode) {
  struct Case {
    const char* option;
    const char* key;
    int code;
  };
  const Case cases[] = {
      {"getpage", "PageUp", -12},   {"getpageup", "PageUp", -12}, {"getpage", "PageDown", -13},
      {"getinsert", "Insert", -50}, {"getzxc", "Z", -51},         {"getzxc", "X", -52},
      {"getzxc", "C", -53},         {"getenter", "Return", -19},  {"gettab", "Tab", -20},
      {"getfunction", "F1", -21},   {"getfunction", "F12", -32},  {"getcursor", "Up", -40},
      {"getcursor", "Right", -41},  {"getcursor", "Down", -42},   {"getcursor", "Left", -43},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " " + c.key);
    const std::string body = kTwoButtons + "btntime 1500\n";
    const std::string events = std::string("900 move 300 300\n1000 key ") + c.key;
    auto with = Play(body + c.option + "\nbtnwait2 %0", events);
    ExpectEnd(*with);
    EXPECT_EQ(with->Num(0), c.code);
    // Without the option the key is nothing to the wait (Enter over no
    // button is a click on nothing).
    auto without = Play(body + "btnwait2 %0", events);
    ExpectEnd(*without);
    EXPECT_EQ(without->Num(0), std::string(c.key) == "Return" ? 0 : -2);
  }
  // btndef takes the key options back.
  auto g = Play(kTwoButtons + "getenter\nbtndef clear\nbtntime 1500\nbtnwait2 %0",
                "900 move 300 300\n1000 key Return");
  ExpectEnd(*g);
  EXPECT_EQ(g->Num(0), 0);
}

// A 40 x 20 sprite picture: the left half red, the right half the key
// magenta, which is also the top-right pixel; in Alpha mode 80 x 20 with its
// mask (black = opaque) beside it.
static void SpritePictures(const Game& g) {
  gfx::Surface s;
  s.Create(40, 20, 24);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) {
      uint8_t* p = s.Row(y) + 3 * x;
      bool ink = x < 20 && y > 0;
      p[0] = ink ? 0 : 255;
      p[1] = 0;
      p[2] = 255;
    }
  g.dir.Write("p.bmp", BmpBytes(s));
  gfx::Surface a;
  a.Create(80, 20, 24);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) {
      uint8_t* p = a.Row(y) + 3 * x;
      p[2] = 255;
      uint8_t* m = a.Row(y) + 3 * (x + 40);
      m[0] = m[1] = m[2] = x < 20 ? 0 : 255;
    }
  g.dir.Write("pa.bmp", BmpBytes(a));
}

TEST(Buttons, TheTransparentHitTestInEachMode) {
  struct Case {
    const char* tag;
    bool clearPartTransparent;  // with transbtn, the right half is not hit
  };
  const Case cases[] = {
      {":c;p.bmp", false},  // copy: nothing is transparent
      {":l;p.bmp", true},   // the top-left pixel's colour
      {":r;p.bmp", true},   // the top-right pixel's colour
      {":#ff00ff;p.bmp", true},
      {":a;pa.bmp", true},  // the mask above 240
  };
  for (const Case& c : cases) {
    for (bool trans : {false, true}) {
      SCOPED_TRACE(std::string(c.tag) + (trans ? " with transbtn" : ""));
      auto g = std::make_unique<Game>();
      SpritePictures(*g);
      g->Script(std::string("*define\ngame\n*start\nlsp 10, \"") + c.tag +
                "\", 100, 100\nprint 1\nbtndef clear\n" + (trans ? "transbtn\n" : "") +
                "spbtn 10, 5\nbtnwait2 %0\nbtnwait2 %1\nend\n");
      g->Events("1000 lclick 130 110\n1500 lclick 105 110");
      g->Run();
      ExpectEnd(*g);
      EXPECT_EQ(g->Num(0), trans && c.clearPartTransparent ? 0 : 5);
      EXPECT_EQ(g->Num(1), 5);
    }
  }
}

TEST(Buttons, SpriteAndExtendedButtonsLightTheirSprites) {
  // Sprite 10 has two cells; the sprite button shows cell 1 while the pointer
  // is over it. The extended button over sprite 20 hides sprite 30 while lit,
  // the default action shows it again.
  auto g = std::make_unique<Game>();
  SpritePictures(*g);
  g->Script(
      "*define\ngame\n*start\nlsp 10, \":c/2,0,3;p.bmp\", 100, 100\nlsp 20, \":c;p.bmp\", 300, 100\n"
      "lsp 30, \":c;p.bmp\", 0, 300\nlsp 40, \":c;p.bmp\", 0, 0\ncsp 40\nprint 1\n"
      "btndef clear\ncellcheckspbtn 10, 1\nexbtn 20, 2, \"C30\"\nexbtn_d \"P30\"\n"
      "spbtn 40, 4\ncellcheckspbtn 20, 5\nbtnwait2 %0\n");
  g->Events("1000 move 105 105\n1200 move 305 105");
  g->Run(1100);
  ASSERT_EQ(g->result.kind, RunResult::Timeout);
  const Engine& e = *g->engine;
  EXPECT_EQ(e.gfx.sprites[10].surface.cell, 1);
  EXPECT_EQ(e.gfx.sprites[30].visible, 1);
  EXPECT_EQ(e.text.buttonTable.entries.size(), 2u)
      << "no button over an empty sprite or one of a single cell";
  EXPECT_EQ(e.text.buttonTable.entries[0].right - e.text.buttonTable.entries[0].x + 1, 20)
      << "a cell of the two";

  auto moved = std::make_unique<Game>();
  SpritePictures(*moved);
  moved->Script(
      "*define\ngame\n*start\nlsp 10, \":c/2,0,3;p.bmp\", 100, 100\nlsp 20, \":c;p.bmp\", 300, 100\n"
      "lsp 30, \":c;p.bmp\", 0, 300\nprint 1\n"
      "btndef clear\ncellcheckspbtn 10, 1\nexbtn 20, 2, \"C30\"\nexbtn_d \"P30\"\nbtnwait2 %0\n");
  moved->Events("1000 move 105 105\n1200 move 305 105");
  moved->Run(1300);
  ASSERT_EQ(moved->result.kind, RunResult::Timeout);
  EXPECT_EQ(moved->engine->gfx.sprites[10].surface.cell, 0) << "left: cell 0 again";
  EXPECT_EQ(moved->engine->gfx.sprites[30].visible, 0) << "the extended button's action";
}

TEST(Buttons, PictureButtonsShowTheirRectangleOfTheButtonPicture) {
  auto g = std::make_unique<Game>();
  gfx::Surface pic;
  pic.Create(20, 20, 24);
  pic.Fill(0, 0, 20, 20, 0x00FF00);  // 0x00BBGGRR: green
  g->dir.Write("btn.bmp", BmpBytes(pic));
  g->Script("*define\ngame\n*start\nbtndef \"btn.bmp\"\nbtn 1, 200, 200, 20, 20, 0, 0\nbtnwait %0\n");
  g->Events("1000 move 205 205");
  g->Run(1100);
  ASSERT_EQ(g->result.kind, RunResult::Timeout);
  const uint8_t* p = g->engine->gfx.DestSurface.Row(210) + 3 * 210;
  EXPECT_EQ(p[1], 255);
  EXPECT_EQ(p[0], 0);
}

TEST(Buttons, TableOperations) {
  // delbtn moves button 1 out of reach; spbtn2 replaces button 5; btncancel
  // drops the last ones.
  auto g = std::make_unique<Game>();
  SpritePictures(*g);
  g->Script(
      "*define\ngame\n*start\nlsp 10, \":c;p.bmp\", 100, 100\nlsp 11, \":c;p.bmp\", 200, 200\nprint 1\n"
      "btndef clear\nbtn 1, 0, 0, 50, 50, 0, 0\nspbtn 10, 5\nspbtn2 11, 5\ndelbtn 1\n"
      "btnwait2 %0\nbtnwait2 %1\nbtn 8, 0, 0, 5, 5, 0, 0\nbtn 9, 0, 0, 5, 5, 0, 0\nbtncancel 2\n"
      "getbtntimer %2\nend\n");
  g->Events("1000 lclick 10 10\n1500 lclick 205 205");
  g->Run();
  ExpectEnd(*g);
  EXPECT_EQ(g->Num(0), 0);
  EXPECT_EQ(g->Num(1), 5);
  EXPECT_EQ(g->engine->text.buttonTable.entries.size(), 2u);
  EXPECT_EQ(g->engine->text.buttonTable.entries[0].x, 999);
}

TEST(Buttons, TextButtonsOfThePage) {
  // A text button of the page counts in textbtnwait, not in btnwait.
  const std::string window = "setwindow 10,10,10,8,20,20,0,4,0,0,0,#999999,0,0,639,479\n";
  auto g = Play(window + "<7ボタン>@\nbtndef clear\nbtntime 1000\nbtnwait2 %0\ntextbtnwait %1\n"
                         "tbtnwait %2\ntextbtnwait %3",
                "600 lclick 1 1\n1700 lclick 30 20\n2500 lclick 30 20\n");
  ExpectEnd(*g);
  EXPECT_EQ(g->Num(0), -2);
  EXPECT_EQ(g->Num(1), 7);
  EXPECT_EQ(g->Num(3), 0) << "tbtnwait forgot the page's text buttons";
}

TEST(Buttons, BadDefinitions) {
  std::string many = "btndef clear\nfor %0 = 1 to 513\nbtn %0, 0, 0, 1, 1, 0, 0\nnext";
  struct Case {
    const char* name;
    std::string body;
    std::string message;
  };
  const Case cases[] = {
      {"a 513th button", many, "ボタン定義がオーバーフローしました。btndef命令は適切に使われていますか？"},
      {"a malformed action", "exbtn 10, 1, \"C1Q\"", "拡張ボタン指定が間違っています：C1Q"},
      {"a sound action without its parenthesis", "exbtn_d \"S1,(a.wav\"",
       "拡張ボタン指定が間違っています：S1,(a.wav"},
      {"btnwait into a label", "btnwait *a", "btnwaitの第一引数は数字変数です。"},
      {"textbtnwait into a number", "textbtnwait 3", "textbtnwaitの第一引数は数字変数です。"},
      {"getbtntimer into a number", "getbtntimer 3", "getbtntimerの第一引数は数字変数です。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = Play(c.body);
    EXPECT_EQ(g->result.kind, RunResult::Error);
    EXPECT_THAT(g->result.errorMessage, HasSubstr(c.message));
  }
  auto cleared = Play("btndef clear\nfor %0 = 1 to 512\nbtn %0, 0, 0, 1, 1, 0, 0\nnext\nbtndef clear\n"
                      "btn 1, 0, 0, 1, 1, 0, 0");
  ExpectEnd(*cleared);
}

}  // namespace mrv::test

namespace mrv::test {
namespace {

// `blt` copies from the picture `btndef` loaded, straight into the window.
TEST(Buttons, BltCopiesFromTheButtonPicture) {
  Game g;
  gfx::Surface s;
  s.Create(8, 8, 24);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      uint8_t* p = s.Row(y) + 3 * x;
      p[0] = 0x30;  // blue, green, red
      p[1] = 0x20;
      p[2] = 0x10;
    }
  g.dir.Write("b.bmp", BmpBytes(s));
  g.Script("*define\ngame\n*start\nbtndef \"b.bmp\"\nblt 100,50,8,8,0,0\nend\n");
  g.Run();
  ASSERT_EQ(g.result.kind, RunResult::End) << g.result.errorMessage;
  int w, h;
  std::vector<uint8_t> rgb = g.platform->CurrentPicture(&w, &h);
  const uint8_t* q = &rgb[3 * (static_cast<size_t>(53) * w + 103)];
  EXPECT_EQ(q[0], 0x10);
  EXPECT_EQ(q[1], 0x20);
  EXPECT_EQ(q[2], 0x30);
}

}  // namespace
}  // namespace mrv::test
