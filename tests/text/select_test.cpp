// Choices: select, selgosub and selnum with the pointer, the arrow keys and
// Enter, their item lists, the colours of the lit item, the right click and
// the custom selection, on the virtual clock.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "script/sjis.h"
#include "support/game.h"
#include "text/play.h"

namespace mrv::test {

using ::testing::HasSubstr;

// A window of 10 x 8 cells of 20 x 20 at (10, 10), pitch 20 x 24, instant
// printing, no shadow; the items of a selection begin at the text row.
static const std::string kWindow = "setwindow 10,10,10,8,20,20,0,4,0,0,0,#999999,0,0,639,479\n";

// The middle of cell (col, row) of that window, as event arguments.
static std::string Cell(int col, int row) {
  return std::to_string(10 + col * 20 + 10) + " " + std::to_string(10 + row * 24 + 10);
}

// Three items on rows 0 .. 2 leading to *a, *b, *c, which store 1, 2, 3 in %0.
static const std::string kThree =
    "select \"いち\", *a, \"に\", *b, \"さん\", *c\n"
    "*a\nmov %0, 1\ngoto *done\n*b\nmov %0, 2\ngoto *done\n*c\nmov %0, 3\n*done\n";

TEST(Select, HowAnItemIsChosen) {
  struct Case {
    const char* name;
    std::string events;
    int chosen;  // %0
  };
  const Case cases[] = {
      {"a click on the third row", "1000 lclick " + Cell(1, 2), 3},
      {"the pointer on the second and Enter", "1000 move " + Cell(0, 1) + "\n1200 key Return", 2},
      {"Space on the item under the pointer", "1000 move " + Cell(1, 0) + "\n1200 key Space", 1},
      {"a click beside the items chooses nothing",
       "1000 lclick " + Cell(5, 1) + "\n1500 lclick " + Cell(0, 1), 2},
      {"a click below the items chooses nothing",
       "1000 lclick " + Cell(0, 3) + "\n1500 lclick " + Cell(0, 0), 1},
      {"Down from nothing lights the first", "1000 key Down\n1200 key Return", 1},
      {"Up from nothing lights the last", "1000 key Up\n1200 key Return", 3},
      {"Down wraps from the last to the first",
       "1000 move " + Cell(0, 2) + "\n1200 key Down\n1400 key Return", 1},
      {"Up moves from the second to the first",
       "1000 move " + Cell(0, 1) + "\n1200 key Up\n1400 key Return", 1},
      {"Enter with nothing lit chooses nothing", "1000 key Return\n1300 lclick " + Cell(0, 2), 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = Play(kWindow + kThree, c.events);
    ExpectEnd(*g);
    EXPECT_EQ(g->Num(0), c.chosen);
  }
}

TEST(Select, ArrowKeysHeldMoveEvery125Ms) {
  // Down held for 300 ms from the first item: one step at once, one at 125
  // and one at 250 ms: from "いち" through "に", "さん" and back to "いち".
  auto g = Play(kWindow + kThree,
                "1000 move " + Cell(0, 0) + "\n1100 keydown Down\n1390 keyup Down\n1500 key Return");
  ExpectEnd(*g);
  EXPECT_EQ(g->Num(0), 1);
}

TEST(Select, ItemListsAcrossLinesAndEmptyItems) {
  struct Case {
    const char* name;
    std::string body;
    std::string events;
    int chosen;  // %0
  };
  const std::string targets = "\n*a\nmov %0, 1\nend\n*b\nmov %0, 2\nend\n*c\nmov %0, 3\nend\n";
  const Case cases[] = {
      {"a comma at the line end continues the list",
       "select \"いち\", *a,\n   \"に\", *b,\n\n\"さん\", *c" + targets, "1000 lclick " + Cell(0, 2), 3},
      {"a line beginning with a comma continues it",
       "select \"いち\", *a\n  , \"に\", *b\n  , \"さん\", *c" + targets, "1000 lclick " + Cell(0, 1), 2},
      {"an empty item is left out", "mov $1, \"\"\nselect $1, *a, \"に\", *b, \"さん\", *c" + targets,
       "1000 lclick " + Cell(0, 0), 2},
      {"selnum stores the index of the item in its list",
       "selnum %0, \"\", \"に\", \"さん\"\nend", "1000 lclick " + Cell(0, 1), 2},
      {"selnum's list may continue as well", "selnum %0, \"いち\",\n \"に\"\nend",
       "1000 lclick " + Cell(0, 1), 1},
      {"the items begin at the text position", "あいう\nselect \"いち\", *a, \"に\", *b" + targets,
       "1000 lclick " + Cell(0, 2), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = Play(kWindow + c.body, c.events);
    ExpectEnd(*g);
    EXPECT_EQ(g->Num(0), c.chosen);
  }
}

TEST(Select, SelgosubReturnsAfterTheSelection) {
  auto g = Play(kWindow + "selgosub \"いち\", *a, \"に\", *b\nmov %1, 9\nend\n*a\nmov %0, 1\nreturn\n"
                          "*b\nmov %0, 2\nreturn",
                "1000 lclick " + Cell(0, 1));
  ExpectEnd(*g);
  EXPECT_EQ(g->Num(0), 2);
  EXPECT_EQ(g->Num(1), 9);
}

TEST(Select, ThePageEndsWithTheChoice) {
  auto g = Play(kWindow + "あいう\nselect \"いち\", *a\n*a", "1000 lclick " + Cell(0, 1));
  ExpectEnd(*g);
  const text::Backlog& b = g->engine->text.backlog;
  EXPECT_EQ(b.currentPage, "");
  ASSERT_EQ(b.pages.size(), 1u);
  EXPECT_EQ(SjisToUtf8(b.pages[0]), "あいう\n");
  EXPECT_EQ(g->engine->text.window.row, 0);
}

// Is there a pixel of exactly colour 0xRRGGBB in text row `row` of kWindow?
static bool RowHas(const Game& g, int row, uint32_t colour) {
  const gfx::Surface& s = g.engine->gfx.DestSurface;
  for (int y = 10 + row * 24; y < 10 + row * 24 + 20; ++y)
    for (int x = 10; x < 10 + 4 * 20; ++x) {
      const uint8_t* p = s.Row(y) + 3 * x;
      if ((uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]) == colour) return true;
    }
  return false;
}

TEST(Select, TheItemUnderThePointerIsLit) {
  // White items on a white frame tint, the lit one green; the run ends
  // while the selection waits.
  const std::string define = "selectcolor #ff0000, #00ff00\n";
  auto g = std::make_unique<Game>();
  g->Script("*define\n" + define + "game\n*start\n" +
            "setwindow 10,10,10,8,20,20,0,4,0,0,0,#ffffff,0,0,639,479\n" + kThree);
  g->Events("1000 move " + Cell(0, 0) + "\n1200 move " + Cell(1, 1));
  g->Run(1500);
  ASSERT_EQ(g->result.kind, RunResult::Timeout);
  EXPECT_TRUE(RowHas(*g, 0, 0xFF0000));
  EXPECT_FALSE(RowHas(*g, 0, 0x00FF00)) << "the first item went back to normal";
  EXPECT_TRUE(RowHas(*g, 1, 0x00FF00));
  EXPECT_FALSE(RowHas(*g, 1, 0xFF0000));
  EXPECT_TRUE(RowHas(*g, 2, 0xFF0000));
}

TEST(Select, ThePointerMessageLightsTheItemAtOnceUnlessModeZerin) {
  // The pointer rests on the second row before the selection: Enter alone
  // chooses it; with mode_zerin nothing is lit until the pointer moves.
  const std::string body = kWindow + "click\n" + kThree;
  const std::string events = "600 lclick " + Cell(0, 1) + "\n1000 key Return\n1500 lclick " + Cell(0, 2);
  auto lit = Play(body, events);
  ExpectEnd(*lit);
  EXPECT_EQ(lit->Num(0), 2);
  auto zerin = Play(body, events, "mode_zerin\n");
  ExpectEnd(*zerin);
  EXPECT_EQ(zerin->Num(0), 3);
}

TEST(Select, RightClickRunsTheRightClickRoutineAndTheSelectionAgain) {
  auto g = Play(kWindow + kThree + "end\n*menu\ninc %5\nreturn",
                "1000 rclick " + Cell(0, 0) + "\n1500 rclick 1 1\n2000 lclick " + Cell(0, 2), "rgosub *menu\n");
  ExpectEnd(*g);
  EXPECT_EQ(g->Num(5), 2);
  EXPECT_EQ(g->Num(0), 3);
}

TEST(Select, BadItemLists) {
  std::string many = "select ";
  for (int i = 0; i < 51; ++i) many += std::string(i ? ", " : "") + "\"あ\", *a";
  struct Case {
    const char* name;
    std::string body;
    const char* message;
  };
  const Case cases[] = {
      {"51 items", many + "\n*a", "selectの選択肢は50個までです。"},
      {"selnum into a string variable", "selnum $0, \"あ\"", "selnumの第一引数は数値変数です。"},
      {"only empty items", "select \"\", *a\n*a", "selectの選択肢がすべて空です。"},
      {"a missing label", "select \"あ\"", "コンマが必要なところにコンマが有りません。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = Play(c.body);
    EXPECT_EQ(g->result.kind, RunResult::Error);
    EXPECT_THAT(g->result.errorMessage, HasSubstr(c.message));
  }
}

TEST(Select, CustomSelection) {
  // csel jumps to *customsel, which prints the items itself, puts buttons
  // over them with cselbtn and ends with cselgoto.
  const std::string body = kWindow +
                           "csel \"いち\", *a, \"にに\", *b\nend\n"
                           "*customsel\ngetcselnum %1\ngetcselstr $1, 1\n"
                           "いち\nにに\ncselbtn 0, 1, 10, 10\ncselbtn 1, 2, 10, 34\n"
                           "btnwait2 %2\ncselgoto %2 - 1\n"
                           "*a\nmov %0, 1\nend\n*b\nmov %0, 2\nend";
  auto g = Play(body, "1000 lclick 45 40");
  ExpectEnd(*g);
  EXPECT_EQ(g->Num(1), 2);
  EXPECT_EQ(g->Str(1), "にに");
  EXPECT_EQ(g->Num(2), 2);
  EXPECT_EQ(g->Num(0), 2);
  EXPECT_EQ(g->engine->text.backlog.currentPage, "") << "cselgoto ends the page";
  EXPECT_EQ(g->engine->text.backlog.pages.size(), 1u);
  EXPECT_FALSE(g->engine->text.savePointsOn) << "csel turns save points off";
  const text::Button& b = g->engine->text.buttonTable.entries.at(1);
  EXPECT_EQ(b.right - b.x + 1, 4 * 20 / 2) << "4 bytes of text: half a pitch each";
  EXPECT_EQ(b.bottom - b.y + 1, 24);

  auto bad = Play(kWindow + "csel \"いち\", *a\n*customsel\ncselgoto 1\n*a");
  EXPECT_EQ(bad->result.kind, RunResult::Error);
  EXPECT_THAT(bad->result.errorMessage, HasSubstr("cselgoto"));
}

}  // namespace mrv::test
