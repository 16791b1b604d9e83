// Waiting for the player: click and timed waits, skip and auto mode, traps
// and the input commands, on the virtual clock.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "graphics/surface.h"
#include "support/folder.h"
#include "support/game.h"
#include "text/play.h"
#include "text/cursor.h"

namespace mrv::test {

using ::testing::HasSubstr;

// Runs `body` as the game (after "resettimer") with the given events and
// returns the game; %0 .. %9 hold what the body stored.
// The game phase starts at 505 ms of the virtual clock.
constexpr int kStart = 505;

TEST(Waits, HowEachWaitEnds) {
  struct Case {
    const char* name;
    const char* body;
    std::string events;
    int lo, hi;  // gettimer after the wait
  };
  const Case cases[] = {
      {"click ends on a left click", "click", "1500 lclick 10 10", 995, 1005},
      {"click ignores a right click", "click", "1200 rclick 10 10\n1500 lclick 1 1", 995, 1005},
      {"click ends on Enter", "click", "1300 key Return", 795, 805},
      {"click ends on Space", "click", "1300 key Space", 795, 805},
      {"wait is not shortened by a click", "wait 1000", "700 lclick 5 5", 1000, 1004},
      {"wait ends when Enter is released", "wait 1000", "805 keydown Return\n905 keyup Return", 400,
       404},
      {"delay ends on a click", "delay 1000", "805 lclick 5 5", 300, 304},
      {"delay ends on the skip key", "delay 1000", "805 keydown Left Ctrl", 300, 304},
      {"delay runs out", "delay 250", "", 250, 254},
      {"the skip key passes a click wait", "click", "600 keydown Left Ctrl", 95, 105},
      {"autoclick ends click waits by itself", "autoclick 500\nclick", "700 lclick 1 1", 500, 505},
      {"waittimer waits from resettimer", "wait 100\nwaittimer 400", "", 400, 402},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = Play(std::string(c.body) + "\ngettimer %0", c.events);
    ExpectEnd(*g);
    EXPECT_GE(g->Num(0), c.lo);
    EXPECT_LE(g->Num(0), c.hi);
  }
}

TEST(Waits, SkipModeFromTheMenuAndItsEnd) {
  // Menu item 40006 turns skip mode on: click waits pass at once. A click
  // only ends skip mode; the next click wait needs its own click.
  auto g = Play("click\nisskip %1\ngettimer %0\nwait 800\nisskip %2\nclick\ngettimer %3",
                "600 menu 40006\n1000 lclick 1 1\n1700 lclick 1 1");
  ExpectEnd(*g);
  EXPECT_EQ(g->Num(1), 1);
  EXPECT_LE(g->Num(0), 105);
  EXPECT_EQ(g->Num(2), 0) << "the click during the wait ended skip mode";
  EXPECT_GE(g->Num(3), 1700 - kStart);
  EXPECT_LE(g->Num(3), 1700 - kStart + 5);
}

TEST(Waits, AutoModeEndsClickWaitsAfterItsDelay) {
  auto g = Play("click\nisskip %1\ngettimer %0\nclick\ngettimer %2\nwait 2000\nclick\ngettimer %3",
                "600 menu 40019\n1500 lclick 1 1\n3500 lclick 1 1", "automode_time 300\n");
  ExpectEnd(*g);
  EXPECT_EQ(g->Num(1), 2);
  EXPECT_GE(g->Num(0), 300);
  EXPECT_LE(g->Num(0), 310);
  EXPECT_GE(g->Num(2) - g->Num(0), 300) << "every click wait in auto mode waits the delay";
  // The click at 1500 only turned auto mode off: the last wait needs a click.
  EXPECT_GE(g->Num(3), 3500 - kStart);
}

TEST(Waits, SkipoffAndIsskip) {
  auto g = Play("wait 200\nisskip %0\nskipoff\nisskip %1", "600 menu 40006");
  ExpectEnd(*g);
  EXPECT_EQ(g->Num(0), 1);
  EXPECT_EQ(g->Num(1), 0);
}

TEST(Waits, LrclickTellsLeftFromRight) {
  auto g = Play("lrclick\ngettimer %0", "900 rclick 3 4");
  ExpectEnd(*g);
  EXPECT_EQ(g->engine->ret.number, 0);
  auto h = Play("lrclick", "900 lclick 3 4");
  ExpectEnd(*h);
  EXPECT_EQ(h->engine->ret.number, 1);
}

TEST(Waits, ClickPositionsAndPointer) {
  auto g = Play("clickpos %0, %1\nclickclear\nclickpos %2, %3\ngetmousepos %4, %5\nwait 10\nisdown %6",
                "700 lclick 30 40\n800 rclick 7 8\n900 lclick 50 60\n950 move 11 12");
  ExpectEnd(*g);
  EXPECT_EQ(g->Num(0), 30);
  EXPECT_EQ(g->Num(1), 40);
  EXPECT_EQ(g->Num(2), 50) << "the right click at 800 does not end clickpos";
  EXPECT_EQ(g->Num(3), 60);
  EXPECT_EQ(g->Num(4), 50);
  EXPECT_EQ(g->Num(6), 0);
}

TEST(Waits, ClickValueVariable) {
  auto g = Play("lr_trap_value %3\nwait 500\nlr_trap_value %4\nwait 500",
                "700 rclick 1 1\n800 lclick 1 1\n1100 lclick 1 1");
  ExpectEnd(*g);
  EXPECT_EQ(g->Num(3), -1) << "armed once: the later left click does not change it";
  EXPECT_EQ(g->Num(4), 1);
}

TEST(Traps, ClickTrapJumpsAndStops) {
  // trap: the click during the wait fires the trap before the next statement.
  auto g = Play("trap *caught\nwait 1000\ngettimer %1\nend\n*caught\ngettimer %0", "800 lclick 1 1");
  ExpectEnd(*g);
  EXPECT_GE(g->Num(0), 1000);
  EXPECT_EQ(g->Num(1), 0) << "the statement after the wait is not reached";

  // r_trap ignores the left button.
  auto r = Play("r_trap *caught\nwait 300\nwait 300\ngettimer %1\nend\n*caught\ngettimer %0",
                "700 lclick 1 1\n1000 rclick 1 1");
  ExpectEnd(*r);
  EXPECT_GE(r->Num(0), 600);
  EXPECT_EQ(r->Num(1), 0);

  // stop: the click is remembered; resume jumps at once.
  auto t = Play("trap *caught\ntrap stop\nwait 500\ngettimer %1\ntrap resume\nend\n*caught\ngettimer %0",
                "700 lclick 1 1");
  ExpectEnd(*t);
  EXPECT_GE(t->Num(1), 500) << "stopped: the statement after the wait runs";
  EXPECT_GE(t->Num(0), 500) << "resume jumps to the label";

  // trap off: nothing happens.
  auto o = Play("trap *caught\ntrap off\nwait 500\ngettimer %1\nend\n*caught\ngettimer %0",
                "700 lclick 1 1");
  ExpectEnd(*o);
  EXPECT_GE(o->Num(1), 500);
  EXPECT_EQ(o->Num(0), 0);
}

TEST(Traps, Trap2FiresInSkipModeAndTimertrap) {
  auto g = Play("trap2 *caught\nwait 500\ngettimer %1\nend\n*caught\ngettimer %0", "700 menu 40006");
  ExpectEnd(*g);
  EXPECT_GE(g->Num(0), 500);
  EXPECT_EQ(g->Num(1), 0);

  auto t = Play("timertrap *due, 300\nwait 200\nwait 200\ngettimer %1\nend\n*due\ngettimer %0");
  ExpectEnd(*t);
  EXPECT_GE(t->Num(0), 400);
  EXPECT_LE(t->Num(0), 410);
  EXPECT_EQ(t->Num(1), 0);
}

TEST(Waits, ArgumentErrors) {
  struct Case {
    const char* body;
    const char* caption;
    const char* message;
  };
  const Case cases[] = {
      {"gettimer $0", "構文エラー", "gettimerの引数は数字変数です。"},
      {"isskip 3", "構文エラー", "isskipの引数は数字変数です。"},
      {"isdown $1", "構文エラー", "isdownの引数は数字変数です。"},
      {"getcursorpos %0, $1", "構文エラー", "getcurposの第１，２引数は数字変数です。"},
      {"setcursor 2, \"a.bmp\", 0, 0", "エラー", "カーソルは０（通常）と１（クリック消去用）です。"},
      {"trap sideways", "エラー",
       "trap命令のパラメータは、offもしくは*ラベル名もしくはstopもしくはresumeです。"},
      {"timertrap later", "エラー",
       "timertrap命令の第一パラメータは、offもしくは*ラベル名もしくはstopもしくはresumeです。"},
      {"mousecursor on", "エラー", "mousecursorのパラメータは、offかファイル名です。"},
      {"mousecursor \"none.cur\"", "エラー", "カーソルファイルが見つかりません。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    auto g = Play(c.body);
    EXPECT_EQ(g->result.kind, RunResult::Error);
    EXPECT_EQ(g->result.errorCaption, c.caption);
    EXPECT_THAT(g->result.errorMessage, HasSubstr(c.message));
  }
}

// ---------------------------------------------------------------------------
// Pointer files
// ---------------------------------------------------------------------------

static void Put16(std::string* s, int v) {
  s->push_back(static_cast<char>(v & 0xFF));
  s->push_back(static_cast<char>(v >> 8 & 0xFF));
}
static void Put32(std::string* s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s->push_back(static_cast<char>(v >> (8 * i) & 0xFF));
}

// A 4 x 4 one-bit cursor with its hot spot at (1, 2): the left half black,
// the right half white, the bottom row transparent.
static std::string MakeCursor() {
  std::string dib;
  Put32(&dib, 40);
  Put32(&dib, 4);
  Put32(&dib, 8);
  Put16(&dib, 1);
  Put16(&dib, 1);
  for (int i = 0; i < 6; ++i) Put32(&dib, 0);
  Put32(&dib, 0x000000);  // palette 0 black
  Put32(&dib, 0xFFFFFF);  // palette 1 white
  for (int y = 0; y < 4; ++y) Put32(&dib, 0x30);         // XOR rows: 0011 (bits 7..4)
  Put32(&dib, 0xF0);                                      // AND, bottom row (stored first): clear
  for (int y = 1; y < 4; ++y) Put32(&dib, 0x00);
  std::string cur;
  Put16(&cur, 0);
  Put16(&cur, 2);
  Put16(&cur, 1);
  cur.push_back(4);
  cur.push_back(4);
  cur.push_back(2);
  cur.push_back(0);
  Put16(&cur, 1);
  Put16(&cur, 2);
  Put32(&cur, static_cast<uint32_t>(dib.size()));
  Put32(&cur, 22);
  return cur + dib;
}

TEST(Pointer, DecodesCursorFilesAndRefusesBrokenOnes) {
  std::string cur = MakeCursor();
  text::PointerImage img;
  ASSERT_TRUE(text::DecodePointerFile(reinterpret_cast<const uint8_t*>(cur.data()), cur.size(), &img));
  EXPECT_EQ(img.width, 4);
  EXPECT_EQ(img.height, 4);
  EXPECT_EQ(img.hotX, 1);
  EXPECT_EQ(img.hotY, 2);
  auto px = [&](int x, int y) { return &img.rgba[(static_cast<size_t>(y) * 4 + x) * 4]; };
  EXPECT_EQ(px(0, 0)[0], 0);
  EXPECT_EQ(px(0, 0)[3], 255);
  EXPECT_EQ(px(3, 0)[0], 255);
  EXPECT_EQ(px(0, 3)[3], 0) << "the AND mask clears the bottom row";

  // Every truncation is refused without reading past the end.
  for (size_t n = 0; n < cur.size(); ++n) {
    std::vector<uint8_t> part(cur.begin(), cur.begin() + static_cast<long>(n));
    text::PointerImage p;
    bool ok = text::DecodePointerFile(part.data(), part.size(), &p);
    if (n < cur.size() - 16) {
      EXPECT_FALSE(ok) << n;
    }
  }
}

TEST(Pointer, MousecursorSetsAndClearsThePlatformPointer) {
  Game g;
  g.Script("*define\ngame\n*start\nmousecursor \"hand.cur\"\nwait 10\nend\n");
  g.dir.Write("hand.cur", MakeCursor());
  g.Run();
  ExpectEnd(g);
  EXPECT_EQ(g.platform->PointerImage().size(), 4u * 4 * 4);

  Game h;
  h.Script("*define\ngame\n*start\nmousecursor \"hand.cur\"\nmousecursor off\nend\n");
  h.dir.Write("hand.cur", MakeCursor());
  h.Run();
  ExpectEnd(h);
  EXPECT_TRUE(h.platform->PointerImage().empty());
}

// ---------------------------------------------------------------------------
// The wait cursors
// ---------------------------------------------------------------------------

// A three-cell cursor picture of 8 x 8 cells: red, green and blue squares
// on the black key colour of its top-left pixel.
static std::string CursorPicture() {
  gfx::Surface s;
  s.Create(24, 8, 24);
  s.Fill(0, 0, 24, 8, 0x000000);
  s.Fill(2, 2, 6, 6, 0x0000FF);   // 0x00BBGGRR: red
  s.Fill(10, 2, 14, 6, 0x00FF00);
  s.Fill(18, 2, 22, 6, 0xFF0000);
  return BmpBytes(s);
}

// The colour at (x, y) of what the window shows, as 0xRRGGBB.
static uint32_t Shown(const Game& g, int x, int y) {
  const gfx::Surface& d = g.engine->gfx.DestSurface;
  const uint8_t* p = d.Row(y) + 3 * x;
  return static_cast<uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
}

TEST(Cursor, ClickCursorFollowsThePenAndAnimates) {
  // "あ" at the first cell (21, 16); the pen is then at (47, 16). The cursor
  // sits 4, 2 from the pen; its cells change every 100 ms, back and forth.
  auto run = [](int64_t maxMs, const std::string& events) {
    auto g = std::make_unique<Game>();
    g->dir.Write("cur.bmp", CursorPicture());
    g->Script("*define\ngame\n*start\ntextspeed 0\nsetcursor 0, \":l/3,100,2;cur.bmp\", 4, 2\nあ@\nend\n");
    g->Events(events);
    g->Run(maxMs);
    return g;
  };
  const int cx = 47 + 4 + 3, cy = 16 + 2 + 3;  // inside the square of the cell
  auto first = run(560, "");
  EXPECT_EQ(first->result.kind, RunResult::Timeout);
  EXPECT_EQ(Shown(*first, cx, cy), 0xFF0000u);
  EXPECT_EQ(Shown(*first, 47 + 4, 16 + 2), 0u) << "the key colour is transparent";
  auto second = run(680, "");
  EXPECT_EQ(Shown(*second, cx, cy), 0x00FF00u);
  auto third = run(790, "");
  EXPECT_EQ(Shown(*third, cx, cy), 0x0000FFu);
  auto back = run(890, "");
  EXPECT_EQ(Shown(*back, cx, cy), 0x00FF00u) << "loop mode 2 goes back";
  auto done = run(60000, "900 lclick 1 1");
  ExpectEnd(*done);
  EXPECT_EQ(Shown(*done, cx, cy), 0u) << "the picture under the cursor comes back";
}

TEST(Cursor, MissingCursorPicturesAreHarmless) {
  auto g = Play("setcursor 1, \"nothing.bmp\", 0, 0\nclick", "700 lclick 1 1");
  ExpectEnd(*g);
  EXPECT_EQ(g->engine->text.wait.cursors[1].surface.Width(), 2);
}

TEST(Waits, SpwaitWaitsForTheCellAnimation) {
  struct Case {
    const char* name;
    const char* tag;
    std::string events;
    int lo, hi;
  };
  const Case cases[] = {
      {"one-shot: the last cell, then one more cell", ":l/3,100,1;cur.bmp", "", 300, 315},
      {"looping: the last cell held for its time", ":l/3,100,0;cur.bmp", "", 300, 315},
      {"back and forth: until cell 0 again", ":l/3,100,2;cur.bmp", "", 400, 415},
      {"a click ends it", ":l/3,100,2;cur.bmp", "705 lclick 1 1", 200, 205},
      {"no stepping: nothing to wait for", ":l/3,100,3;cur.bmp", "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = std::make_unique<Game>();
    g->dir.Write("cur.bmp", CursorPicture());
    g->Script(std::string("*define\ngame\n*start\nlsp 5, \"") + c.tag +
              "\", 0, 0\nprint 1\nresettimer\nspwait 5\ngettimer %0\nend\n");
    g->Events(c.events);
    g->Run();
    ExpectEnd(*g);
    EXPECT_GE(g->Num(0), c.lo);
    EXPECT_LE(g->Num(0), c.hi);
  }
}

}  // namespace mrv::test
