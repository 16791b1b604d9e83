// The backlog: what each page records, the commands that read it, and the
// viewer opened by the wheel, the right click or a selection, with its
// paging by wheel, keys and scroll buttons and its leaving rules.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "graphics/surface.h"
#include "support/folder.h"
#include "support/game.h"
#include "text/play.h"

namespace mrv::test {

using ::testing::HasSubstr;

// A window of 5 x 8 cells of 20 x 20 at (10, 10), pitch 20 x 24, instant
// printing, no shadow.
static const std::string kWindow = "setwindow 10,10,5,8,20,20,0,4,0,0,0,#999999,0,0,639,479\n";

// Each case plays its body in kWindow, whose rows hold five cells, so a sixth character wraps. The
// script copies what it reads from the log into $1, $2 and so on, and page checks into %1, %2 and
// so on, and these are compared once the game has ended.
TEST(Backlog, WhatThePagesHold) {
  struct Case {
    const char* name;
    std::string define, body, events;
    std::vector<std::string> strings;  // $1, $2, ... afterwards (UTF-8)
    std::vector<int> numbers;          // %1, %2, ...
  };
  // Each line is a page of its own that waits for a click, so the five clicks below turn all five.
  const std::string fivePages = "いち\\\nにい\\\nさん\\\nよん\\\nごお\\\n";
  const std::string fiveClicks =
      "600 lclick 1 1\n700 lclick 1 1\n800 lclick 1 1\n900 lclick 1 1\n1000 lclick 1 1";
  // Page numbers count back from the newest. With five pages and a limit of three, page 1 is ごお,
  // page 3 is さん, and page 4 is gone: getlog gives an empty string and checkpage gives 0. A page
  // ended by a backslash has no final line break in the log, whereas text ended by a plain line
  // end keeps one. In the indent case ＡＢＣＤＥ fills the row, so Ｆ goes to the next one behind a
  // single full-width blank, and that blank is part of the text.
  const Case cases[] = {
      {"maxkaisoupage 3 keeps the last three pages", "maxkaisoupage 3\n",
       fivePages + "getlog $1, 1\ngetlog $2, 3\ngetlog $3, 4\ncheckpage %1, 3\ncheckpage %2, 4",
       fiveClicks, {"ごお", "さん", ""}, {1, 0}},
      {"gettext: explicit breaks, not the wraps", "", "ＡＢＣＤＥＦ\nＧＨ\ngettext $1", "",
       {"ＡＢＣＤＥＦ\nＧＨ\n"}, {}},
      {"getlog 0 is the page being printed", "", "あ\\\nい\ngetlog $1, 0\ngetlog $2, 1",
       "600 lclick 1 1", {"い\n", "あ"}, {}},
      {"lookbackoff adds no page", "",
       "lookbackoff\nあ\\\ncheckpage %1, 1\nlookbackon\nい\\\ncheckpage %2, 1",
       "600 lclick 1 1\n700 lclick 1 1", {}, {0, 1}},
      {"lookbackflush empties the log", "", "あ\\\nい\nlookbackflush\ncheckpage %1, 1\ngettext $1",
       "600 lclick 1 1", {""}, {0}},
      {"textclear commits the page", "", "あ\ntextclear\ngetlog $1, 1", "", {"あ\n"}, {}},
      {"ruby stays in getlog and leaves getlogtext", "",
       "rubyon\n(漢字/かんじ)だ\\\ngetlog $1, 1\ngetlogtext $2, 1", "600 lclick 1 1",
       {"(漢字/かんじ)だ", "漢字だ"}, {}},
      {"the indent of a wrapped line is full-width blanks", "", "indent 1\nＡＢＣＤＥＦ\ngettext $1",
       "", {"ＡＢＣＤＥ　Ｆ\n"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = Play(kWindow + c.body, c.events, c.define);
    ExpectEnd(*g);
    // Index 0 belongs to $1, hence the + 1; a case with an empty list checks nothing here.
    for (size_t i = 0; i < c.strings.size(); ++i)
      EXPECT_EQ(g->Str(static_cast<int>(i) + 1), c.strings[i]);
    for (size_t i = 0; i < c.numbers.size(); ++i)
      EXPECT_EQ(g->Num(static_cast<int>(i) + 1), c.numbers[i]);
  }
}

// Index 0 is the page being printed and 1 the page before it, so か comes before あ, and index 2
// lies past the first page and gives an empty string. The `end` before *pre keeps the script from
// running on into the subroutine.
TEST(Backlog, SpeakerNamesOfPretextgosubLines) {
  auto g = Play("[あ]いう\\\n[か]きく\ngettaglog $1, 0\ngettaglog $2, 1\ngettaglog $3, 2\nend\n*pre\nreturn",
                "600 lclick 1 1", "pretextgosub *pre\n");
  ExpectEnd(*g);
  EXPECT_EQ(g->Str(1), "か");
  EXPECT_EQ(g->Str(2), "あ");
  EXPECT_EQ(g->Str(3), "");
}

// A long game keeps the newest names only: its memory stays flat.
TEST(Backlog, SpeakerNamesAreBounded) {
  // The loop prints 1100 pages, and autoclick stands in for the clicks. That count has to stay
  // above kBacklogNames, or the limit would not be reached. Indexes start at 0, so kBacklogNames
  // itself is the first one beyond the names kept.
  auto g = Play("autoclick 1\n*l\n[%0]あ\\\ninc %0\nif %0 < 1100 goto *l\ngettaglog $1, 0\n"
                "gettaglog $2, " + std::to_string(limits::kBacklogNames) + "\nend\n*pre\ngettag $9\nreturn",
                "", "pretextgosub *pre\n");
  ExpectEnd(*g);
  EXPECT_EQ(g->engine->text.backlog.names.size(), static_cast<size_t>(limits::kBacklogNames));
  // The tag is logged as written: the name is the text %0, not the variable's number.
  EXPECT_EQ(g->Str(1), "%0") << "the newest name";
  EXPECT_EQ(g->Str(2), "") << "beyond the names kept";
}

// Each command gets a variable of the wrong kind, or a value that is no colour, and the run must
// stop with an error. The text is matched as a part of the message, which carries more than the
// error text.
TEST(Backlog, BadArguments) {
  struct Case {
    std::string define, body;
    const char* message;
  };
  const Case cases[] = {
      {"", "gettext %1", "gettextの引数は文字変数です。"},
      {"", "getlog %1, 1", "getlogの引数は文字変数です。"},
      {"", "getlogtext %1, 1", "getlogtextの引数は文字変数です。"},
      {"", "gettaglog %1, 1", "gettaglogの引数は文字変数です。"},
      {"", "checkpage $1, 1", "checkpageの第一引数は数字変数です。"},
      {"lookbackcolor 3\n", "", "lookbackcolorのパラメータは#rrggbbの色指定です。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body + c.define);
    auto g = Play(c.body, "", c.define);
    EXPECT_EQ(g->result.kind, RunResult::Error);
    EXPECT_THAT(g->result.errorMessage, HasSubstr(c.message));
  }
}

// ---------------------------------------------------------------------------
// The viewer
// ---------------------------------------------------------------------------

// Four pages of 1, 2, 3 and 4 characters, then a click wait on a fifth of
// 5 characters; the viewer draws in green.
static const std::string kPages =
    kWindow + "Ａ\\\nＡＢ\\\nＡＢＣ\\\nＡＢＣＤ\\\nＸＸＸＸＸ@\ngettimer %0\n";
// The four clicks have turned the four pages by 900 ms, so events from 1000 ms on meet the click
// wait on the fifth page. The final line end lets a case's own events follow directly.
static const std::string kPageClicks = "600 lclick 1 1\n700 lclick 1 1\n800 lclick 1 1\n900 lclick 1 1\n";

// How many cells of the window's first row show text of about 0xRRGGBB.
static int CellsIn(const Game& g, uint32_t colour) {
  // Reads the window's first row from the engine's picture: y 10 to 29, and for cell c the 20
  // columns from x = 10 + 20c. One matching pixel is enough for a cell to count, and `found` then
  // ends both inner loops.
  const gfx::Surface& s = g.engine->gfx.DestSurface;
  int cells = 0;
  for (int c = 0; c < 5; ++c) {
    bool found = false;
    for (int y = 10; y < 30 && !found; ++y)
      for (int x = 10 + c * 20; x < 30 + c * 20 && !found; ++x) {
        const uint8_t* p = s.Row(y) + 3 * x;
        // Pixels are stored blue, green, red, so the colour's lowest byte comes first: 0x00FF00
        // becomes {0, 255, 0}. A channel may be off by up to 47, so green needs a middle byte of
        // at least 208.
        const int want[3] = {int(colour & 0xFF), int(colour >> 8 & 0xFF), int(colour >> 16 & 0xFF)};
        found = std::abs(p[0] - want[0]) < 48 && std::abs(p[1] - want[1]) < 48 &&
                std::abs(p[2] - want[2]) < 48;
      }
    cells += found;
  }
  return cells;
}

// Runs kPages with `events` after the page clicks until `until` ms.
static std::unique_ptr<Game> View(const std::string& events, int64_t until,
                                  const std::string& define = "") {
  // Stopping at `until` leaves the game in the middle of its wait, so the viewer's state and
  // picture can be examined while it is open.
  auto g = std::make_unique<Game>();
  g->Script("*define\nlookbackcolor #00ff00\n" + define + "game\n*start\n" + kPages + "end\n");
  g->Events(kPageClicks + events);
  g->Run(until);
  return g;
}

// The number of green cells tells which page is shown, as page n has n characters. The viewer
// opens on page 4, so PageUp and then Up lead to 3 and 2, and a further PageDown to 3. The key
// held from 1100 to 1590 ms has to move three pages to reach page 1, which takes repeats beyond
// the first press.
TEST(Backlog, TheViewerPagesByWheelAndKeys) {
  struct Case {
    const char* name;
    std::string events;
    int cells;  // green cells at 2000 ms; 0: the viewer has closed
  };
  const Case cases[] = {
      {"wheel up opens the newest page", "1000 wheel 1", 4},
      {"wheel up twice: one page older", "1000 wheel 1\n1100 wheel 1", 3},
      {"the oldest page stays", "1000 wheel 1\n1100 wheel 1\n1200 wheel 1\n1300 wheel 1\n1400 wheel 1", 1},
      {"wheel down goes one page newer", "1000 wheel 1\n1100 wheel 1\n1200 wheel -1", 4},
      {"wheel down at the newest page leaves", "1000 wheel 1\n1100 wheel -1", 0},
      {"wheel down in the click wait does nothing", "1000 wheel -1", 0},
      {"PageUp and Up go back", "1000 wheel 1\n1100 key PageUp\n1200 key Up", 2},
      {"PageDown goes forward", "1000 wheel 1\n1100 key PageUp\n1200 key Up\n1300 key PageDown", 3},
      {"a held key repeats", "1000 wheel 1\n1100 keydown Up\n1590 keyup Up", 1},
      {"Escape leaves", "1000 wheel 1\n1100 key Escape", 0},
      {"a right click leaves", "1000 wheel 1\n1100 rclick 300 300", 0},
      {"a left click beside the buttons leaves", "1000 wheel 1\n1100 lclick 300 300", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = View(c.events, 2000);
    ASSERT_EQ(g->result.kind, RunResult::Timeout) << "the click wait under the viewer still waits";
    EXPECT_EQ(g->engine->text.backlog.viewerOpen, c.cells != 0);
    EXPECT_EQ(CellsIn(*g, 0x00FF00), c.cells);
    if (!c.cells) {
      // The fifth page has five characters in white, so both the colour and the count differ from
      // the log's pages.
      EXPECT_EQ(CellsIn(*g, 0xFFFFFF), 5) << "the window's own page is back";
    }
  }
}

TEST(Backlog, LeavingGoesBackToTheClickWait) {
  // The click at 1100 ms closes the viewer and the one at 1500 ms ends the wait. The script runs
  // gettimer straight after that wait, so %0 shows which of the two let it go on.
  auto g = View("1000 wheel 1\n1100 lclick 300 300\n1500 lclick 300 300", 5000);
  ExpectEnd(*g);
  EXPECT_GE(g->Num(0), 1500 - 505) << "the click that left the viewer did not end the wait";
}

TEST(Backlog, ScrollButtons) {
  // 20 x 20 pictures: up on red, up off blue, down on yellow, down off cyan.
  // The up button lies in the frame's top right corner, the down button in
  // its bottom right corner; each only when there is a page that way.
  const uint32_t colours[4] = {0x0000FF, 0xFF0000, 0x00FFFF, 0xFFFF00};  // 0x00BBGGRR
  // The order matches `colours` and the arguments of lookbackbutton: up on, up off, down on, down
  // off.
  const char* names[4] = {"uon.bmp", "uoff.bmp", "don.bmp", "doff.bmp"};
  const std::string define =
      "lookbackbutton \":c;uon.bmp\", \":c;uoff.bmp\", \":c;don.bmp\", \":c;doff.bmp\"\n"
      "lookbackcolor #00ff00\n";
  struct Case {
    const char* name;
    std::string events;
    uint32_t up, down;  // 0xRRGGBB at (625, 5) and (625, 465); 0: no button there
    int cells;
  };
  // The pointer is moved to 300, 300 after a click so that the buttons show their off pictures;
  // left on a button, it would light it.
  const Case cases[] = {
      {"at the newest page: up off, no down", "1000 wheel 1\n1100 move 300 300", 0x0000FF, 0, 4},
      {"the pointer over up lights it", "1000 wheel 1\n1100 move 625 5", 0xFF0000, 0, 4},
      {"a click on up goes back; down appears", "1000 wheel 1\n1100 lclick 625 5\n1200 move 300 300",
       0x0000FF, 0x00FFFF, 3},
      {"a click on down goes forward again",
       "1000 wheel 1\n1100 lclick 625 5\n1200 lclick 625 465\n1300 move 300 300", 0x0000FF, 0, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = std::make_unique<Game>();
    for (int i = 0; i < 4; ++i) {
      gfx::Surface s;
      s.Create(20, 20, 24);
      // Fill takes 0x00BBGGRR while the cases give 0xRRGGBB, so 0x0000FF here is the red expected
      // as 0xFF0000.
      s.Fill(0, 0, 20, 20, colours[i]);
      // The pictures must be in the folder before Run, as the script names them in its define
      // phase.
      g->dir.Write(names[i], BmpBytes(s));
    }
    g->Script("*define\n" + define + "game\n*start\n" + kPages + "end\n");
    g->Events(kPageClicks + c.events);
    g->Run(2000);
    ASSERT_TRUE(g->engine->text.backlog.viewerOpen);
    auto at = [&](int x, int y) {
      const uint8_t* p = g->engine->gfx.DestSurface.Row(y) + 3 * x;
      return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    };
    EXPECT_EQ(at(625, 5), c.up);
    if (c.down) {
      EXPECT_EQ(at(625, 465), c.down);
    } else {
      // In the cases without a down button the pointer is elsewhere, so a button drawn by mistake
      // would show its off picture, which is cyan.
      EXPECT_NE(at(625, 465), 0x00FFFFu);
    }
    EXPECT_EQ(CellsIn(*g, 0x00FF00), c.cells);
  }
}

TEST(Backlog, TheRightClickAndASelectionOpenTheViewer) {
  // The extra define line gives the right click its use as an opener; the newest page again shows
  // four cells.
  auto rclick = View("1000 rclick 300 300", 2000, "rlookback\n");
  EXPECT_TRUE(rclick->engine->text.backlog.viewerOpen);
  EXPECT_EQ(CellsIn(*rclick, 0x00FF00), 4);

  // This script needs its own text, since View's ends in a click wait instead of a selection. Two
  // pages are turned before the selection waits, so the wheel at 1000 ms opens the viewer on ＡＢ,
  // which makes two green cells.
  auto g = std::make_unique<Game>();
  g->Script("*define\nlookbackcolor #00ff00\ngame\n*start\n" + kWindow +
            "Ａ\\\nＡＢ\\\nselect \"いち\", *a\n*a\nend\n");
  g->Events("600 lclick 1 1\n700 lclick 1 1\n1000 wheel 1");
  g->Run(2000);
  EXPECT_TRUE(g->engine->text.backlog.viewerOpen);
  EXPECT_EQ(CellsIn(*g, 0x00FF00), 2);
}

}  // namespace mrv::test
