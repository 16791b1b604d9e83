// Printing text: line breaking and kinsoku, automatic waits, inline
// controls, ruby, text buttons, vertical writing and the printer commands.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "script/sjis.h"
#include "graphics/surface.h"
#include "support/folder.h"
#include "support/game.h"
#include "text/play.h"

namespace mrv::test {

using ::testing::HasSubstr;

// A window of `cols` x `rows` cells of 20 x 20 at (10, 10), pitch 20 x 24,
// instant printing, no shadow, on a frame covering the screen.
static std::string Window(int cols, int rows) {
  return "setwindow 10,10," + std::to_string(cols) + "," + std::to_string(rows) +
         ",20,20,0,4,0,0,0,#999999,0,0,639,479\n";
}

// Is there text in cell (col, row) of the Window() layout?
static bool Inked(const Game& g, int col, int row) {
  const gfx::TextLayer& l = g.engine->gfx.window.layer;
  for (int y = 10 + row * 24; y < 10 + row * 24 + 20; ++y)
    for (int x = 10 + col * 20; x < 10 + col * 20 + 20; ++x)
      if (l.coverage[static_cast<size_t>(y) * l.width + x]) return true;
  return false;
}

// The cells of rows 0 .. rows-1 as a picture: '#' inked, '.' empty.
static std::string Cells(const Game& g, int cols, int rows) {
  std::string s;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) s += Inked(g, c, r) ? '#' : '.';
    s += '\n';
  }
  return s;
}

TEST(Printer, LineBreakingAndKinsoku) {
  struct Case {
    const char* name;
    std::string setup;
    const char* text;
    const char* cells;  // 5 columns, 3 rows
    int column, row;    // the position after the line
  };
  const Case cases[] = {
      {"a full line adds no empty line", "", "ＡＢＣＤＥ", "#####\n.....\n.....\n", 0, 1},
      {"a short line ends with a line break", "", "ＡＢ", "##...\n.....\n.....\n", 0, 1},
      {"。 may not begin a line: う moves along", "", "ＡＢＣＤう。",
       "####.\n##...\n.....\n", 0, 2},
      {"「 may not end a line", "", "ＡＢＣＤ「あ」", "####.\n###..\n.....\n", 0, 2},
      {"kinsoku off keeps the plain wrap", "kinsoku off\n", "ＡＢＣＤう。",
       "#####\n#....\n.....\n", 0, 2},
      {"indent after an automatic wrap", "indent 2\n", "ＡＢＣＤＥＦ", "#####\n..#..\n.....\n", 0, 2},
      {"a line ending in / continues", "", "ＡＢ/\nＣ", "###..\n.....\n.....\n", 0, 1},
      {"blanks are ignored", "", "Ａ \tＢ", "##...\n.....\n.....\n", 0, 1},
      {"locate moves the pen", "locate 3,1\n", "Ａ", ".....\n...#.\n.....\n", 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = Play(Window(5, 3) + c.setup + c.text);
    ExpectEnd(*g);
    EXPECT_EQ(Cells(*g, 5, 3), c.cells);
    EXPECT_EQ(g->engine->text.window.column, c.column);
    EXPECT_EQ(g->engine->text.window.row, c.row);
  }
}

TEST(Printer, AutomaticWaitsOfClickstr) {
  // Each click wait takes one of the clicks; %0 tells how many were taken.
  struct Case {
    const char* name;
    const char* chars;
    const char* text;
    int waits;
  };
  const Case cases[] = {
      {"after 。", "。", "です。……", 1},
      {"not before another click character", "。…", "です。……", 1},
      {"！？ waits once, after ？", "！？", "あ！？い", 1},
      {"_ cancels the automatic wait", "。", "あ_。い", 0},
      {"_ cancels an @ too", "。", "あ_@い", 0},
      {"an @ right after saves the automatic one", "。", "あ。@い", 1},
      {"two sentences wait twice", "。", "あ。い。", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = Play(Window(20, 5) + c.text + "\ngettimer %0",
                  "1000 lclick 1 1\n2000 lclick 1 1\n3000 lclick 1 1",
                  "clickstr \"" + std::string(c.chars) + "\", 0\n");
    ExpectEnd(*g);
    int waits = g->Num(0) < 1000 - 505 ? 0 : g->Num(0) < 2000 - 505 ? 1 : g->Num(0) < 3000 - 505 ? 2 : 3;
    EXPECT_EQ(waits, c.waits) << g->Num(0);
  }
}

TEST(Printer, ClickCharacterInTheLastRowsIsAPageWait) {
  auto g = Play(Window(20, 3) + "あ\nい\nう。\ngettimer %0", "1000 lclick 1 1", "clickstr \"。\", 1\n");
  ExpectEnd(*g);
  const text::TextState& t = g->engine->text;
  EXPECT_EQ(t.window.row, 0) << "the page was cleared";
  ASSERT_EQ(t.backlog.pages.size(), 1u);
  EXPECT_EQ(SjisToUtf8(t.backlog.pages[0]), "あ\nい\nう。");
}

TEST(Printer, PageWaitCommitsAndClears) {
  auto g = Play(Window(20, 3) + "あい\\\nう", "1000 lclick 1 1");
  ExpectEnd(*g);
  const text::TextState& t = g->engine->text;
  ASSERT_EQ(t.backlog.pages.size(), 1u);
  EXPECT_EQ(SjisToUtf8(t.backlog.pages[0]), "あい");
  EXPECT_EQ(SjisToUtf8(t.backlog.currentPage), "う\n");
  EXPECT_EQ(Cells(*g, 3, 2), "#..\n...\n");
}

TEST(Printer, ClickskippageShowsThePageUpToItsEnd) {
  // Slow text; one click during the first line ends every delay and every
  // "@" up to the "\", which still waits.
  auto g = Play("textspeed 100\nあいう@えお@\nかき\\\ngettimer %0", "700 lclick 1 1\n3000 lclick 1 1",
                "clickskippage\n");
  ExpectEnd(*g);
  EXPECT_GE(g->Num(0), 3000 - 505);
  EXPECT_LE(g->Num(0), 3000 - 505 + 10);
  EXPECT_FALSE(g->engine->text.skippingToPageEnd) << "the page wait ends the skip";
}

TEST(Printer, CharacterDelaysAndInstantMode) {
  // 20 ms a character from the default speed; instant at 0.
  auto slow = Play("あいうえお\ngettimer %0");
  ExpectEnd(*slow);
  EXPECT_GE(slow->Num(0), 100);
  auto fast = Play("textspeed 0\nあいうえお\ngettimer %0");
  ExpectEnd(*fast);
  EXPECT_LE(fast->Num(0), 2);
  // The player's choice: speed -1 takes the normal entry of defaultspeed.
  auto choice = Play("textspeeddefault\nあいうえお\ngettimer %0", "", "defaultspeed 100, 50, 0\n");
  ExpectEnd(*choice);
  EXPECT_GE(choice->Num(0), 250);
  // Inline speed changes.
  auto inline_ = Play("!s0あいう!s30え!sdお");
  ExpectEnd(*inline_);
  EXPECT_EQ(inline_->engine->text.window.speed, -1);

  // Instant mode shows the window once and the line at its end: few frames.
  for (const char* speed : {"0", "20"}) {
    Game g;
    TempDir frames;
    g.options.framesDir = frames.path();
    g.Script(std::string("*define\ngame\n*start\ntextspeed ") + speed + "\nあいうえお\nend\n");
    g.Run();
    ExpectEnd(g);
    auto n = std::distance(std::filesystem::directory_iterator(frames.path()),
                           std::filesystem::directory_iterator());
    if (std::string(speed) == "0") EXPECT_LE(n, 3);
    else EXPECT_GE(n, 5);
  }
}

TEST(Printer, TimedWaitsInText) {
  struct Case {
    const char* name;
    const char* text;
    std::string events;
    int lo, hi;
  };
  const Case cases[] = {
      {"!w waits", "!w300", "", 300, 310},
      {"!w is not cut by a click", "!w300", "600 lclick 1 1", 300, 310},
      {"!w still waits in skip mode", "!w300", "510 menu 40006", 300, 310},
      {"!d ends on a click", "!d1000", "705 lclick 1 1", 200, 205},
      {"!d ends in skip mode", "!d1000", "705 menu 40006", 200, 205},
      {"Enter ends !w", "!w1000", "705 key Return", 200, 206},
      {"!w reads a variable", "{%3,250}!w%3", "", 250, 260},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = Play(std::string("textspeed 0\n") + c.text + "\ngettimer %0", c.events);
    ExpectEnd(*g);
    EXPECT_GE(g->Num(0), c.lo);
    EXPECT_LE(g->Num(0), c.hi);
  }
}

TEST(Printer, InlineAssignmentsPrintNothing) {
  auto g = Play("{%1,5,$2,テキスト, %3,-7}");
  ExpectEnd(*g);
  EXPECT_EQ(g->Num(1), 5);
  EXPECT_EQ(g->Str(2), "テキスト");
  EXPECT_EQ(g->Num(3), -7);
  EXPECT_EQ(g->engine->text.window.column, 0);
  EXPECT_FALSE(g->engine->gfx.window.visible == 0) << "the window is shown even for no text";
}

TEST(Printer, ColoursAndTheColourTable) {
  auto g = Play("#ff8000あ&5い", "", "");
  ExpectEnd(*g);
  EXPECT_EQ(g->engine->text.window.textRed, 0);  // colour table entries are 0 until set
  auto h = Play("setcolor 5,#102030\n#ff8000あ");
  ExpectEnd(*h);
  const text::TextWindow& w = h->engine->text.window;
  EXPECT_EQ(w.textRed, 0xff);
  EXPECT_EQ(w.textGreen, 0x80);
  EXPECT_EQ(w.textBlue, 0x00);
  auto k = Play("setcolor 5,#102030\n&5あ");
  ExpectEnd(*k);
  EXPECT_EQ(k->engine->text.window.textGreen, 0x20);
}

TEST(Printer, RubyAboveItsBase) {
  auto g = Play("rubyon\n" + Window(10, 3) + "(漢字/かんじ)だ");
  ExpectEnd(*g);
  const text::TextState& t = g->engine->text;
  EXPECT_EQ(SjisToUtf8(t.backlog.currentPage), "(漢字/かんじ)だ\n");
  // With ruby on, the line sits (pitchY - charHeight) lower; the ruby lies in
  // the 4 rows above it, inside the base's span.
  const gfx::TextLayer& l = g->engine->gfx.window.layer;
  int inked = 0;
  for (int y = 10; y < 14; ++y)
    for (int x = 10; x < 50; ++x) inked += l.coverage[static_cast<size_t>(y) * l.width + x] != 0;
  EXPECT_GT(inked, 0);
  int beyond = 0;
  for (int y = 0; y < 14; ++y)
    for (int x = 50; x < 200; ++x) beyond += l.coverage[static_cast<size_t>(y) * l.width + x] != 0;
  EXPECT_EQ(beyond, 0);
}

TEST(Printer, WideRubyCentresItsBase) {
  // Four ruby characters of 10 over one base of 20: the base moves right by
  // half the 20 pixels of padding, and the pad takes one more column.
  auto g = Play("rubyon\n" + Window(10, 3) + "(字/ああああ)ま");
  ExpectEnd(*g);
  const gfx::TextLayer& l = g->engine->gfx.window.layer;
  auto inkedColumns = [&](int x0, int x1) {
    int n = 0;
    for (int y = 14; y < 34; ++y)
      for (int x = x0; x < x1; ++x) n += l.coverage[static_cast<size_t>(y) * l.width + x] != 0;
    return n;
  };
  EXPECT_EQ(inkedColumns(10, 19), 0) << "the base starts 10 pixels in";
  EXPECT_GT(inkedColumns(20, 40), 0);
}

TEST(Printer, TextButtons) {
  auto g = Play("textbtnstart 5\n" + Window(20, 3) + "<はい>と<7いいえ>と<また>");
  ExpectEnd(*g);
  const auto& b = g->engine->text.buttons;
  ASSERT_EQ(b.size(), 3u);
  EXPECT_EQ(b[0].number, 5);
  EXPECT_EQ(b[1].number, 7);
  EXPECT_EQ(b[2].number, 8);
  EXPECT_EQ(SjisToUtf8(b[1].text), "いいえ");
  EXPECT_EQ(b[0].x, 10);
  EXPECT_EQ(b[0].lastX, 10 + 2 * 20 - 1);
  // The link colour, then the normal colour again.
  EXPECT_EQ(g->engine->text.window.textRed, 255);
  EXPECT_EQ(g->engine->text.window.textBlue, 255);

  auto open = Play("<あい\nう");
  ExpectEnd(*open);
  EXPECT_EQ(open->engine->text.window.textBlue, 255) << "an unclosed button ends with its line";

  auto s = Play("<あ>\ngettextbtnstr $1, 1\ngettextbtnstr $2, 9\ntextexbtn 1, \"x\"");
  ExpectEnd(*s);
  EXPECT_EQ(s->Str(1), "あ");
  EXPECT_EQ(s->Str(2), "");
  EXPECT_EQ(s->engine->text.buttons[0].extra, "x");
}

TEST(Printer, VerticalWriting) {
  // Lines run top to bottom and follow each other from right to left.
  auto g = Play("setwindow 10,10,4,5,20,20,4,0,0,0,0,#999999,0,0,639,479\ntateyoko 1\nあい\nう");
  ExpectEnd(*g);
  const gfx::TextLayer& l = g->engine->gfx.window.layer;
  auto inked = [&](int x0, int y0) {
    for (int y = y0; y < y0 + 20; ++y)
      for (int x = x0; x < x0 + 20; ++x)
        if (l.coverage[static_cast<size_t>(y) * l.width + x]) return true;
    return false;
  };
  const int right = 10 + 3 * 24;
  EXPECT_TRUE(inked(right, 10));
  EXPECT_TRUE(inked(right, 30));
  EXPECT_TRUE(inked(right - 24, 10));
  EXPECT_FALSE(inked(10, 10));

  // tateyoko in the middle of a page waits for the next page.
  auto m = Play("あ\ntateyoko 1\nい");
  ExpectEnd(*m);
  EXPECT_EQ(m->engine->text.window.vertical, 0);
  EXPECT_EQ(m->engine->text.window.verticalNext, 1);
}

TEST(Printer, CommandsOfThePrinter) {
  auto g = Play(Window(10, 5) + "あ\nbr\nい\ngetnextline %1, %2\nputtext \"う\"\ntextcommit\ntextclear\nispage %3");
  ExpectEnd(*g);
  EXPECT_EQ(g->Num(1), 10);
  EXPECT_EQ(g->Num(2), 4 * 24 + 10);
  const text::TextState& t = g->engine->text;
  ASSERT_EQ(t.backlog.pages.size(), 1u);
  EXPECT_EQ(SjisToUtf8(t.backlog.pages[0]), "あ\n\nい\nう\n");
  EXPECT_EQ(t.window.row, 0);
  EXPECT_EQ(Cells(*g, 3, 1), "...\n");

  auto k = Play("kidokumode 0", "",
                "setkinsoku \"ア\", \"イ\"\naddkinsoku \"ウ\", \"エ\"\nlinepage\nlinepage2 2\n");
  ExpectEnd(*k);
  EXPECT_EQ(SjisToUtf8(k->engine->text.kinsokuStart), "アウ");
  EXPECT_EQ(SjisToUtf8(k->engine->text.kinsokuEnd), "イエ");
  EXPECT_FALSE(k->engine->text.kidokuOn);
  EXPECT_TRUE(k->engine->text.linePage);
  EXPECT_EQ(k->engine->text.linePage2Lines, 2);
}

TEST(Printer, SkipModeRefusedAtUnreadText) {
  // With read flags, the menu's skip item does nothing at an unread statement.
  auto g = Play("click\nisskip %1", "700 menu 40006\n900 lclick 1 1", "kidokuskip\n");
  ExpectEnd(*g);
  EXPECT_EQ(g->Num(1), 0);
}

TEST(Printer, Errors) {
  struct Case {
    std::string body;
    const char* caption;
    const char* message;
  };
  const Case cases[] = {
      {"textmode 0\n@\\\nあ", "エラー！", "textmodeが非表示設定なのに文字を書こうとしました。"},
      {"あ/い", "構文エラー", "表示文中の、/の次は改行文字でなければなりません。"},
      {"{%1}", "構文エラー", "表示文中の{}の指定が間違っています。"},
      {"{#1,2}", "構文エラー", "表示文中の{}の指定が間違っています。"},
      {Window(3, 2) + "あ\nい\nう", "エラー！", "文字が枠をはみ出してしまいました。"},
      {"setwindow 625,10,5,5,20,20,0,4,0,0,0,#999999,0,0,639,479\nあ", "エラー！",
       "文字がウィンドウからはみ出ました"},
      {"kinsoku maybe", "構文エラー", "kinsoku命令にはonかoffを指定してください。"},
      {"ispage $1", "構文エラー", "ispageの引数は数字変数です。"},
      {"getnextline %1, 2", "構文エラー", "getnextlineの第１，２引数は数字変数です。"},
      {"gettextbtnstr %1, 2", "構文エラー", "gettextbtnstrの第１引数は文字変数です。"},
      {"#12345gあ", "構文エラー", "カラー指定が間違っています。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    auto g = Play(c.body);
    EXPECT_EQ(g->result.kind, RunResult::Error);
    EXPECT_EQ(g->result.errorCaption, c.caption);
    EXPECT_THAT(g->result.errorMessage, HasSubstr(c.message));
  }
}

TEST(Printer, BadBytesNeverCrash) {
  // An unpaired lead byte, codes without a character, a user-defined
  // character the font lacks, single bytes pairing up: nothing breaks.
  Game g;
  std::string script = "*define\ngame\n*start\ntextspeed 0\n";
  script += "\x82\xa0\x85\x40\xf0\x40\x88\x9f" "ab\n";      // あ, an undefined code, a user character, 亜, ab
  script += "\x82\xa0\x82\n";                                // a lead byte alone at the end
  script += "end\n";
  g.dir.Write("0.txt", script);
  g.Run();
  ExpectEnd(g);
  // A line far longer than the window stops with the overflow message.
  Game h;
  std::string longLine(6000, 'x');
  for (size_t i = 0; i < longLine.size(); i += 2) longLine.replace(i, 2, "\x82\xa0");
  h.dir.Write("0.txt", "*define\ngame\n*start\ntextspeed 0\n" + longLine + "\nend\n");
  h.Run();
  EXPECT_EQ(h.result.kind, RunResult::Error);
  EXPECT_THAT(h.result.errorMessage, HasSubstr("文字が枠をはみ出してしまいました。"));
}

// ---------------------------------------------------------------------------
// The text-gosub handshake and the right-click routine
// ---------------------------------------------------------------------------

TEST(Printer, TextGosubHandshake) {
  struct Case {
    const char* name;
    std::string define, text;
    const char* cells;   // 5 columns, 2 rows
    int calls, pages;    // routine calls, and how many were page waits
  };
  const Case cases[] = {
      {"the line goes on after texec and return", "", "ＡＢ@ＣＤ", "####.\n.....\n", 1, 0},
      {"an @ at the line end breaks the line", "", "ＡＢ@\nＣＤ", "##...\n##...\n", 1, 0},
      {"a page wait clears the page", "", "ＡＢ\\ＣＤ", "##...\n.....\n", 1, 1},
      {"the automatic wait hands over too", "clickstr \"。\", 0\n", "ＡＢ。ＣＤ", "#####\n.....\n", 1, 0},
      {"after an expansion, the same character of the script", "clickstr \"。\", 0\n",
       "$9ＡＢ。ＣＤ", "#####\n#....\n", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = std::make_unique<Game>();
    g->Script("*define\ntextgosub *tg\n" + c.define + "game\n*start\ntextspeed 0\nmov $9, \"Ｚ\"\n" +
              Window(5, 3) + c.text + "\nend\n*tg\ninc %1\nispage %3\nadd %2, %3\ntexec\nreturn\n");
    g->Run();
    ExpectEnd(*g);
    EXPECT_EQ(Cells(*g, 5, 2), c.cells);
    EXPECT_EQ(g->Num(1), c.calls);
    EXPECT_EQ(g->Num(2), c.pages);
  }
}

TEST(Printer, RightClickRoutineRedoesTheWait) {
  auto g = std::make_unique<Game>();
  g->Script("*define\nrgosub *rc\ngame\n*start\nresettimer\nあ@い\ngettimer %0\nend\n"
            "*rc\ninc %1\nreturn\n");
  g->Events("1000 rclick 5 5\n2000 lclick 5 5");
  g->Run();
  ExpectEnd(*g);
  EXPECT_EQ(g->Num(1), 1);
  EXPECT_GE(g->Num(0), 2000 - 505) << "the click wait was entered again";
}

TEST(Printer, PictureFrame) {
  Game g;
  gfx::Surface frame;
  frame.Create(100, 50, 24);
  frame.Fill(0, 0, 100, 50, 0x204060);
  g.dir.Write("frame.bmp", BmpBytes(frame));
  g.Script("*define\ngame\n*start\ntextspeed 0\n"
           "setwindow 20,20,3,2,20,20,0,0,0,0,0,\":c;frame.bmp\",10,12\nあ\nend\n");
  g.Run();
  ExpectEnd(g);
  const text::TextWindow& w = g.engine->text.window;
  EXPECT_EQ(w.frameColor, -1);
  EXPECT_EQ(w.frameRight, 10 + 100 - 1);
  EXPECT_EQ(w.frameBottom, 12 + 50 - 1);
  const uint8_t* p = g.engine->gfx.DestSurface.Row(60) + 3 * 100;
  EXPECT_EQ(p[0], 0x20);  // Fill takes 0x00BBGGRR
  EXPECT_EQ(p[1], 0x40);
  EXPECT_EQ(p[2], 0x60);
}

}  // namespace mrv::test

namespace mrv::test {

// What the player saw of each line: markup gone, ruby as its base, the
// assignments and text buttons' brackets gone; `lines` keeps the line as
// handed to the printer.
TEST(Printer, ShownTextOfEachLine) {
  auto g = Play("rubyon\n" + Window(20, 4) +
                "#ff0000赤い!w100(漢字/かんじ)!s0です!sd@\n"
                "{%1,5}&2<1ボタン>と_ね\\\n"
                "puttext \"ぷっと\"\n",
                "+500 key Return\n+500 key Return\n+500 key Return\n");
  ExpectEnd(*g);
  const Engine& e = *g->engine;
  ASSERT_EQ(e.shownLines.size(), 3u);
  EXPECT_EQ(e.shownLines[0], "赤い漢字です");
  EXPECT_EQ(e.shownLines[1], "ボタンとね");
  EXPECT_EQ(e.shownLines[2], "ぷっと");
  ASSERT_GE(e.printedLines.size(), 1u);
  EXPECT_EQ(e.printedLines[0], "#ff0000赤い!w100(漢字/かんじ)!s0です!sd@");
}


// Single-byte characters are drawn two to a cell, and the dump's text is
// what the cells showed: blanks the printer passed over are not there, a
// blank drawn as the second of a pair is, a wait or a "」" a pair took is
// drawn as a glyph (or nothing, for a lead byte alone).
TEST(Printer, SingleBytePairsFillOneCellEach) {
  struct Case {
    const char* line;
    const char* shown;
    const char* cells;  // row 0 of a 14-column window
  } cases[] = {
      {"「Hello, world! 12 points」", "「Hello,world!12points」", "############.."},
      {"「ABC", "「ABC", "###..........."},
      {"「OK! 3 stars」\\", "「OK3 starsv\\", "#######......."},
      {"「Say yes@", "「Say yes@", "#####........."},
      {"日本語とEnglish text", "日本語とEnglish text", "##########...."},
      // A ruby over three cells of half-width pairs ("o " ends the base).
      {"(Tokyo /とうきょう)です", "Tokyo です", "#####........."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    auto g = Play(Window(14, 2) + c.line + "\n");
    ExpectEnd(*g);
    ASSERT_EQ(g->engine->shownLines.size(), 1u) << c.line;
    EXPECT_EQ(g->engine->shownLines[0], c.shown) << c.line;
    EXPECT_EQ(Cells(*g, 14, 1), std::string(c.cells) + "\n") << c.line;
  }
}

}  // namespace mrv::test
