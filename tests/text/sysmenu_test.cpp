// The system menu: the right-click modes, the menu and its actions, the save
// and load screens with their slot lines, the yes/no question, systemcall,
// and the message boxes and input dialogs answered by `answer` events.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <utime.h>

#include <ctime>
#include <sstream>

#include "graphics/surface.h"
#include "script/sjis.h"
#include "support/folder.h"
#include "support/audio.h"
#include "support/game.h"
#include "text/play.h"
#include "text/text.h"

namespace mrv::test {

using ::testing::HasSubstr;

namespace {

// The menu window's default metrics on a 640 x 480 screen: cells of 26 x 26,
// pitch 26 x 28.
constexpr int kPitchX = 26, kPitchY = 28;

// The middle of the first cell of a text drawn at pen (x, y), as event arguments.
std::string At(int x, int y) { return std::to_string(x + 13) + " " + std::to_string(y + 13); }

// Item i of a menu of n items whose widest name has `cells` characters.
std::string MenuItem(int n, int i, int cells) {
  return At((640 - cells * kPitchX) / 2, (480 - n * kPitchY) / 2 + i * kPitchY);
}

// Slot line `slot` of a screen of `count` slots whose lines have `cells` characters.
std::string SlotAt(int count, int slot, int cells) {
  const int step = std::min(kPitchY, 480 / (count + 2));
  return At((640 - cells * kPitchX) / 2, (480 - (count + 2) * step) / 2 + (slot + 1) * step);
}

// The answers of a question of `rows` rows.
std::string Yes(int rows) { return At(320 - 4 * kPitchX, (480 - (rows + 2) * kPitchY) / 2 + (rows + 1) * kPitchY); }
std::string No(int rows) { return At(320 + kPitchX, (480 - (rows + 2) * kPitchY) / 2 + (rows + 1) * kPitchY); }

std::vector<std::string> Shown(const Game& g) {
  std::vector<std::string> out;
  for (const ShownMessage& m : g.platform->Messages()) out.push_back(m.caption + "|" + m.text);
  return out;
}

// Sets the time a file in the game folder was last written (local time).
void Touch(const Game& g, const std::string& name, int month, int day, int hour, int minute) {
  g.dir.Write(name, "x");
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_isdst = -1;
  const utimbuf times{std::mktime(&t), std::mktime(&t)};
  ASSERT_EQ(utime((g.dir.path() + "/" + name).c_str(), &times), 0);
}

// A page in the window, then a click wait; %1 is the time the wait ended
// (the game phase begins at about 500 ms).
const std::string kWait = "あ@\ngettimer %1\n";

}  // namespace

TEST(SystemMenu, WhatARightClickDoesInAClickWait) {
  struct Case {
    const char* name;
    std::string define, body, events;
    int routineRan;    // %2
    int endedAfter;    // %1 is at least this
  };
  const std::string routine = "*rc\nmov %2, 1\nreturn\n";
  const Case cases[] = {
      {"off until a command sets a mode", "", kWait, "1000 rclick 5 5\n1500 lclick 5 5", 0, 900},
      {"roff", "rmenu \"セーブ\", save\nroff\n", kWait, "1000 rclick 5 5\n1500 lclick 5 5", 0, 900},
      {"rgosub: the routine's return waits again", "rgosub *rc\n", kWait + "end\n" + routine,
       "1000 rclick 5 5\n1500 lclick 5 5", 1, 900},
      {"rgosub with rmode 0", "rgosub *rc\n", "rmode 0\n" + kWait + "end\n" + routine,
       "1000 rclick 5 5\n1500 lclick 5 5", 0, 900},
      {"the menu stays until it is cancelled, then the wait goes on", "rmenu \"セーブ\", save\n",
       kWait, "1000 rclick 5 5\n1500 lclick 5 5\n2000 rclick 5 5\n2500 lclick 5 5", 0, 1900},
      {"Escape opens and closes the menu", "rmenu \"セーブ\", save\n", kWait,
       "1000 key Escape\n1500 key Escape\n2000 lclick 5 5", 0, 1400},
      {"rmode 0 keeps the menu shut", "rmenu \"セーブ\", save\n", "rmode 0\n" + kWait,
       "1000 rclick 5 5\n1500 lclick 5 5", 0, 900},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = Play(c.body, c.events, c.define);
    ExpectEnd(*g);
    EXPECT_EQ(g->Num(2), c.routineRan);
    EXPECT_GE(g->Num(1), c.endedAfter);
    EXPECT_LT(g->Num(1), c.endedAfter + 200);
  }
}

TEST(SystemMenu, SaveAnsweredNoShowsTheMenuAgain) {
  // Save, slot 1, "いいえ": the menu is back, and its end item ends the game
  // before the text goes on.
  const std::string slot1 = SlotAt(9, 1, 17);
  auto g = Play(kWait + "mov %0, 1\n",
                "1000 rclick 5 5\n1500 lclick " + MenuItem(2, 0, 3) + "\n2000 lclick " + slot1 +
                    "\n2500 lclick " + No(2) + "\n3000 lclick " + MenuItem(2, 1, 3) +
                    "\n3500 lclick " + Yes(1),
                "rmenu \"セーブ\", save, \"終了\", end\n");
  ExpectEnd(*g);
  EXPECT_EQ(g->Num(0), 0) << "the text did not go on";
  EXPECT_EQ(g->Num(1), 0);
}

TEST(SystemMenu, ActionsFromTheMenu) {
  struct Case {
    const char* name;
    std::string item;       // the keyword of the menu's only item
    std::string events;     // after the right click at 1000 and the item at 1500
    int endedAfter;         // %1 (the click wait) is at least this; 0: not checked; -1: never ended
    int starts;             // %300: how often the game phase started
  };
  // A page in the backlog (a click at 700 ends its wait), then the click wait.
  const std::string body = "add %300, 1\nい\\\n" + kWait + "mov %0, 1\n";
  const std::string item = "700 lclick 5 5\n1000 rclick 5 5\n1500 lclick " + MenuItem(1, 0, 3) + "\n";
  const std::string again = "\n3000 lclick 5 5\n3500 lclick 5 5";  // the waits after a reset
  const Case cases[] = {
      {"lookback: the viewer leaves on a click, the wait stays", "lookback",
       "2000 lclick 5 5\n2500 lclick 5 5", 1900, 1},
      {"lookback2 as well", "lookback2", "2000 lclick 5 5\n2500 lclick 5 5", 1900, 1},
      {"windowerase: a click brings the window back", "windowerase",
       "2000 lclick 5 5\n2500 lclick 5 5", 1900, 1},
      {"windowerase: Escape too", "windowerase", "2000 key Escape\n2500 lclick 5 5", 1900, 1},
      {"skip: the wait ends", "skip", "", 900, 1},
      {"reset answered yes starts the game again", "reset", "2000 lclick " + Yes(1) + again, 0, 2},
      {"reset answered no shows the menu, cancelled", "reset",
       "2000 lclick " + No(1) + "\n2500 rclick 5 5\n3000 lclick 5 5", 2400, 1},
      {"resetdlg answered yes", "resetdlg", "1600 answer yes" + again, 0, 2},
      {"resetdlg answered no", "resetdlg", "1600 answer no\n2500 rclick 5 5\n3000 lclick 5 5", 2400, 1},
      {"end answered yes", "end", "2000 lclick " + Yes(1), -1, 1},
      {"a right click cancels the question", "end",
       "2000 rclick 5 5\n2500 rclick 5 5\n3000 lclick 5 5", 2400, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = Play(body, item + c.events, "rmenu \"項目名\", " + c.item + "\n");
    ExpectEnd(*g);
    EXPECT_EQ(g->Num(300), c.starts);
    EXPECT_EQ(g->Num(0), c.endedAfter < 0 ? 0 : 1);
    if (c.endedAfter > 0) {
      EXPECT_GE(g->Num(1), c.endedAfter);
      EXPECT_LT(g->Num(1), c.endedAfter + 300);
    }
  }
}

TEST(SystemMenu, SaveAndLoadThroughTheScreens) {
  // Saved into slot 1 on the first page, loaded on the second: the first
  // page comes again. Both questions take two rows.
  const std::string slot1 = SlotAt(9, 1, 17);
  auto g = Play("あ@\nい@\nmov %0, 1\n",
                "1000 rclick 5 5\n1500 lclick " + MenuItem(2, 0, 3) + "\n2000 lclick " + slot1 +
                    "\n2500 lclick " + Yes(2) + "\n3000 lclick 5 5\n3500 rclick 5 5\n4000 lclick " +
                    MenuItem(2, 1, 3) + "\n4500 lclick " + slot1 + "\n5000 lclick " + Yes(2) +
                    "\n5500 lclick 5 5\n6000 lclick 5 5",
                "rmenu \"セーブ\", save, \"ロード\", load\n");
  ExpectEnd(*g);
  EXPECT_EQ(g->Num(0), 1);
  EXPECT_THAT(g->engine->printedLines, ::testing::ElementsAre("あ@", "い@", "あ@", "い@"));
  EXPECT_THAT(SjisToUtf8(text::SlotLine(*g->engine, 1)), ::testing::Not(HasSubstr("－")));
}

TEST(SystemMenu, ASelectionGoesOnAfterTheMenu) {
  // The menu opened from a selection and cancelled: the items are still
  // there and a click on the second chooses it.
  const std::string window = "setwindow 10,10,10,8,20,20,0,4,0,0,0,#999999,0,0,639,479\n";
  auto g = Play(window + "select \"いち\", *a, \"に\", *b\n*a\nmov %0, 1\nend\n*b\nmov %0, 2\nend",
                "1000 rclick 300 300\n1500 rclick 300 300\n2000 lclick 20 44",
                "rmenu \"セーブ\", save\n");
  ExpectEnd(*g);
  EXPECT_EQ(g->Num(0), 2);
}

TEST(SystemMenu, ClickVoicesWhenTheWaitsEnd) {
  // A click ends "@" at 1000 and "\\" at 2000; the two sounds differ in level.
  auto g = std::make_unique<Game>();
  g->options.audioOut = g->dir.path() + "/out.wav";
  g->dir.Write("c.wav", Wav(Constant(44100 / 5, 2, 3000), 2, 44100));
  g->dir.Write("p.wav", Wav(Constant(44100 / 5, 2, 12000), 2, 44100));
  g->Script("*define\nclickvoice \"c.wav\", \"p.wav\"\ngame\n*start\nあ@い\\\nwait 500\nend\n");
  g->Events("1000 lclick 5 5\n2000 lclick 5 5");
  g->Run();
  ExpectEnd(*g);
  const Capture c = Capture::Read(g->options.audioOut);
  EXPECT_LT(c.Rms(600, 990), 1);
  const double click = c.Rms(1020, 1150), page = c.Rms(2020, 2150);
  EXPECT_GT(click, 100);
  EXPECT_GT(page, 3 * click);
  EXPECT_LT(c.Rms(1300, 1900), 1);
}

TEST(SystemMenu, WindowEraseHidesTheWindowAndItsSprites) {
  // A white scene under the window's grey tint, a black chip sprite 7 at
  // (100, 100) and a black sprite 3 at (200, 200); the picture while the
  // window is erased (the run stops at 1500) and after a click at 1500.
  struct Case {
    const char* name;
    std::string define;
    int64_t stopAt;
    uint8_t scene, chip, low;  // the red of the picture at (300, 300), (100, 100), (200, 200)
  };
  const Case cases[] = {
      {"erased", "", 1500, 255, 255, 0},
      {"erased with mode_tovi", "mode_tovi\n", 1500, 255, 255, 255},
      {"back after a click", "", 3000, 153, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = std::make_unique<Game>();
    gfx::Surface black;
    black.Create(8, 8, 24);
    g->dir.Write("b.bmp", BmpBytes(black));
    g->Script("*define\nwindowchip 7\n" + c.define +
              "game\n*start\nbg white, 1\nlsp 7, \":c;b.bmp\", 100, 100\nlsp 3, \":c;b.bmp\", 200, 200\n"
              "textspeed 0\nあ\nsystemcall windowerase\nwait 500\nend\n");
    g->Events("1500 lclick 5 5");
    g->Run(c.stopAt);
    int w, h;
    const std::vector<uint8_t> rgb = g->platform->CurrentPicture(&w, &h);
    auto red = [&](int x, int y) { return rgb[(static_cast<size_t>(y) * w + x) * 3]; };
    EXPECT_EQ(red(300, 300), c.scene);
    EXPECT_EQ(red(102, 102), c.chip);
    EXPECT_EQ(red(202, 202), c.low);
    if (c.stopAt > 2000) {
      ExpectEnd(*g);
      EXPECT_EQ(g->engine->gfx.sprites[7].visible, 1);
    }
  }
}

TEST(SystemMenu, AnimatedSpritesStandStillUnderTheMenu) {
  // A grey sprite of two cells changing every 50 ms on a white scene: under
  // the menu's grey tint (0x999999) it stays tinted while the menu is open,
  // and animates again once the menu is closed.
  auto g = std::make_unique<Game>();
  gfx::Surface grey;
  grey.Create(16, 8, 24);
  grey.Fill(0, 0, 16, 8, 0xC8C8C8);
  g->dir.Write("g.bmp", BmpBytes(grey));
  g->Script("*define\nrmenu \"セーブ\", save\ngame\n*start\nbg white, 1\n"
            "lsp 5, \":c/2,50,0;g.bmp\", 20, 20\nprint 1\n" + kWait + "end\n");
  g->Events("1000 rclick 5 5");
  g->Run(3000);
  int w, h;
  const std::vector<uint8_t> rgb = g->platform->CurrentPicture(&w, &h);
  auto red = [&](int x, int y) { return rgb[(static_cast<size_t>(y) * w + x) * 3]; };
  EXPECT_EQ(red(300, 5), 153);   // the tinted scene
  EXPECT_NEAR(red(22, 22), 200 * 153 / 255, 1);
}

TEST(SystemMenu, SlotLinesLineUp) {
  auto g = std::make_unique<Game>();
  g->Script("*define\nsavenumber 12\ngame\n*start\nend\n");
  Touch(*g, "save1.dat", 3, 5, 7, 9);
  Touch(*g, "save12.dat", 12, 31, 23, 59);
  g->Run();
  ExpectEnd(*g);
  Engine& e = *g->engine;
  EXPECT_EQ(SjisToUtf8(text::SlotLine(e, 1)), "しおり　１　　３月　５日　７時０９分");
  EXPECT_EQ(SjisToUtf8(text::SlotLine(e, 2)), "しおり　２　－－－－－－－－－－－－");
  EXPECT_EQ(SjisToUtf8(text::SlotLine(e, 11)), "しおり１１　－－－－－－－－－－－－");
  EXPECT_EQ(SjisToUtf8(text::SlotLine(e, 12)), "しおり１２　１２月３１日２３時５９分");
  for (int slot = 1; slot <= 12; ++slot) EXPECT_EQ(text::SlotLine(e, slot).size(), 36u) << slot;
  e.saveNumber = 9;
  EXPECT_EQ(SjisToUtf8(text::SlotLine(e, 1)), "しおり１　　３月　５日　７時０９分")
      << "no blank while every number has one digit";
}

TEST(SystemMenu, LoadScreenOffersOnlyWrittenSlots) {
  // Slot 1 is empty: a click on it does nothing; the right click leaves.
  auto g = std::make_unique<Game>();
  g->Script("*define\nrmenu \"ロード\", load\ngame\n*start\nresettimer\n" + kWait + "end\n");
  g->Events("1000 rclick 5 5\n1500 lclick " + MenuItem(1, 0, 3) + "\n2000 lclick " +
            SlotAt(9, 1, 17) + "\n2500 rclick 5 5\n3000 lclick 5 5");
  g->Run();
  ExpectEnd(*g);
  EXPECT_GE(g->Num(1), 2400);
  EXPECT_LT(g->Num(1), 2600);
}

TEST(SystemMenu, Systemcall) {
  struct Case {
    const char* name;
    std::string body, events;
    std::vector<int> numbers;  // %0, %300
  };
  const Case cases[] = {
      {"automode", "systemcall automode\nisskip %0", "", {2, 1}},
      {"skip", "systemcall skip\nisskip %0", "", {1, 1}},
      {"resetdlg yes", "if %300 < 2 systemcall resetdlg", "600 answer yes", {0, 2}},
      {"resetdlg no", "if %300 < 2 systemcall resetdlg", "600 answer no", {0, 1}},
      {"reset in the menu window", "if %300 < 2 systemcall reset", "1000 lclick " + Yes(1), {0, 2}},
      {"rmenu opens the menu; its item runs", "systemcall rmenu\nisskip %0",
       "1000 lclick " + MenuItem(1, 0, 2), {1, 1}},
      {"windowerase waits for a click", "あ\nsystemcall windowerase\ngettimer %0",
       "1500 lclick 5 5", {990, 1}},
      {"savedlg takes a text; answered no", "systemcall savedlg, \"題\"\nmov %0, 7",
       "1000 lclick " + SlotAt(9, 1, 17) + "\n1500 lclick " + No(2), {7, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = Play("add %300, 1\n" + c.body, c.events, "rmenu \"飛ぶ\", skip\n");
    ExpectEnd(*g);
    if (c.numbers[0] >= 900) {
      EXPECT_GE(g->Num(0), c.numbers[0]);
      EXPECT_LT(g->Num(0), c.numbers[0] + 200);
    } else {
      EXPECT_EQ(g->Num(0), c.numbers[0]);
    }
    EXPECT_EQ(g->Num(300), c.numbers[1]);
  }
}

TEST(SystemMenu, ArgumentErrors) {
  struct Case {
    const char* name;
    std::string define, body;
    const char* message;
  };
  std::string many = "rmenu ";
  for (int i = 0; i < 51; ++i) many += std::string(i ? ", " : "") + "\"a\", skip";
  const Case cases[] = {
      {"rmenu with an unknown keyword", "rmenu \"a\", skip, \"b\", jump\n", "",
       "rmenu命令へのパラメータが間違っています。"},
      {"rmenu takes no systemcall-only keyword", "rmenu \"a\", savedlg\n", "",
       "rmenu命令へのパラメータが間違っています。"},
      {"rmenu with 51 items", many + "\n", "", "rmenuの項目は50個までです。"},
      {"systemcall with an unknown keyword", "", "systemcall jump",
       "systemcall命令へのパラメータが間違っています。"},
      {"systemcall takes no menu-only keyword", "", "systemcall lookback2",
       "systemcall命令へのパラメータが間違っています。"},
      {"menuselectcolor without #", "menuselectcolor #ffffff, white, #000000\n", "",
       "menuselectcolorのパラメータが違います。"},
      {"yesnobox into a string", "", "yesnobox $0, \"a\", \"b\"", "yesnoboxの引数は数字変数です。"},
      {"inputstr into a number", "", "inputstr %0, \"a\", 10, 0", "inputstrの第一引数は文字変数です。"},
      {"input into a number", "", "input %0, \"a\", \"b\", 10, 0", "inputの第一引数は文字変数です。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = Play(c.body, "", c.define);
    EXPECT_EQ(g->result.kind, RunResult::Error);
    EXPECT_THAT(g->result.errorMessage, HasSubstr(c.message));
  }
}

TEST(Dialogs, MessageBoxesAnswered) {
  struct Case {
    const char* name;
    std::string body, answer;
    int value;  // %0
  };
  const Case cases[] = {
      {"yesnobox yes", "yesnobox %0, \"続けますか？\", \"確認\"", "yes", 1},
      {"yesnobox no", "yesnobox %0, \"続けますか？\", \"確認\"", "no", 0},
      {"okcancelbox ok", "okcancelbox %0, \"続けますか？\", \"確認\"", "ok", 1},
      {"okcancelbox cancel", "okcancelbox %0, \"続けますか？\", \"確認\"", "cancel", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = Play("mov %0, 5\n" + c.body, "1000 answer " + c.answer);
    ExpectEnd(*g);
    EXPECT_EQ(g->Num(0), c.value);
    EXPECT_THAT(Shown(*g), ::testing::ElementsAre("確認|続けますか？"));
  }
  auto g = Play("mesbox \"こんにちは\", \"題\"\ngettimer %0", "2000 answer ok");
  ExpectEnd(*g);
  EXPECT_GE(g->Num(0), 1400) << "the box waits for its answer";
  EXPECT_THAT(Shown(*g), ::testing::ElementsAre("題|こんにちは"));
  auto unanswered = Play("mesbox \"こんにちは\", \"題\"");
  EXPECT_EQ(unanswered->result.kind, RunResult::Timeout);
}

TEST(Dialogs, InputAskedAgainUntilTheTextFits) {
  struct Case {
    const char* name;
    std::string body, answers;
    std::vector<std::string> shown;  // the dialogs and boxes, in order
    std::string text;                // $0 (or %0 as text)
  };
  const std::string s = "文字列入力|名前";
  const std::string n = "数値入力|数";
  // Each message box is closed with "ok" before the dialog comes back.
  const Case cases[] = {
      {"too long, then short enough", "inputstr $0, \"名前\", 4, 0", "abcde\nok\nあい",
       {s, "文字列入力|文字列が長すぎます。", s}, "あい"},
      {"half-width with fullWidth", "inputstr $0, \"名前\", 10, 1", "aあ\nok\nｱ\nok\nあい",
       {s, "文字列入力|全て全角文字で入力してください。", s, "文字列入力|全て全角文字で入力してください。", s},
       "あい"},
      {"input keeps its default on ok", "input $0, \"名前\", \"太郎\", 10, 1, 0, 0, 100, 20", "ok",
       {s}, "太郎"},
      {"cancel leaves the variable", "mov $0, \"元\"\ninputstr $0, \"名前\", 10, 0", "cancel", {s},
       "元"},
      {"a number", "inputnum %0, \"数\"\nitoa $0, %0", "-42", {n}, "-42"},
      {"not a number, then one", "inputnum %0, \"数\"\nitoa $0, %0", "12a\nok\n+\nok\n+7",
       {n, "数値入力|数値を入力してください。", n, "数値入力|数値を入力してください。", n}, "7"},
      {"beyond the variables' range", "inputnum %0, \"数\"\nitoa $0, %0", "2147483648\nok\n-2147483648",
       {n, "数値入力|数値を入力してください。", n}, "-2147483648"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string events;
    std::istringstream lines(c.answers);
    for (std::string a; std::getline(lines, a);) events += "1000 answer " + a + "\n";
    auto g = Play(c.body, events);
    ExpectEnd(*g);
    EXPECT_EQ(g->Str(0), c.text);
    EXPECT_EQ(Shown(*g), c.shown);
  }
}

}  // namespace mrv::test
