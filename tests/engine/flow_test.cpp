// Control flow: jumps, subroutines, loops, skips, "~" marks and the hooks.
#include <gtest/gtest.h>

#include "support/lang_util.h"
#include "script/error.h"
#include "script/sjis.h"

namespace mrv::test {

TEST(Flow, ForLoops) {
  struct Case {
    const char* body;
    int32_t trace, counter;  // %2 (digits of the loop values), %0 afterwards
  } cases[] = {
      {"for %0=1 to 3\nmul %2,10:add %2,%0\nnext", 123, 4},
      {"for %0=3 to 1 step -1\nmul %2,10:add %2,%0\nnext", 321, 0},
      {"for %0=1 to 7 step 3\nmul %2,10:add %2,%0\nnext", 147, 10},
      {"for %0=5 to 1\nmul %2,10:add %2,%0\nnext", 0, 5},  // not entered
      {"for %0=1 to 3:mul %2,10:add %2,%0:next", 123, 4},  // a body on the same line
      {"mov %1,2\nfor %0=%1*2 to %1+3\nmul %2,10:add %2,%0\nnext", 45, 6},
      {"for %0 = 1 TO 2\nmul %2,10:add %2,%0\nnext", 12, 3},
  };
  for (const auto& c : cases) {
    auto g = RunGame(std::string(c.body) + "\nend\n");
    ASSERT_EQ(g->result.kind, RunResult::End) << c.body << ": " << g->result.errorMessage;
    EXPECT_EQ(g->Num(2), c.trace) << c.body;
    EXPECT_EQ(g->Num(0), c.counter) << c.body;
    EXPECT_EQ(g->engine->stack.depth, 0) << c.body;
  }
}

TEST(Flow, BreakAndTheForwardSearch) {
  // break leaves the inner loop only, continuing after the first next.
  auto g = RunGame(
      "for %0=1 to 3\nfor %1=1 to 3\nif %1==2 break\nadd %5,1\nnext\nadd %6,1\nnext\n"
      "for %0=1 to 3\nif %0==2 break *out\nnext\n*out\nmov %7,%0\n"
      // The search is by statements: a "next" after ":" counts, "nextx" does not.
      "for %0=5 to 1\nnextx:mov %8,1:next\nmov %9,1\nend\n",
      "numalias nextx,0\n");
  ASSERT_EQ(g->result.kind, RunResult::End) << g->result.errorMessage;
  EXPECT_EQ(g->Num(5), 3);
  EXPECT_EQ(g->Num(6), 3);
  EXPECT_EQ(g->Num(7), 2);
  EXPECT_EQ(g->Num(8), 0) << "skipped to after the first next";
  EXPECT_EQ(g->Num(9), 1);
  EXPECT_EQ(g->engine->stack.depth, 0);
}

TEST(Flow, Subroutines) {
  auto g = RunGame(
      "gosub *a:mov %1,%0\n"
      "gosub *b\n*back\nmov %3,1\n"
      "gosub *c\nmov %4,1\nend\n"
      "*a\nmov %0,5\nreturn\n"
      "*b\nreturn *back\n"
      "*c\nnoreturn\nmov %5,1\nend\n");
  ASSERT_EQ(g->result.kind, RunResult::End) << g->result.errorMessage;
  EXPECT_EQ(g->Num(1), 5) << "the rest of the gosub line runs after the return";
  EXPECT_EQ(g->Num(3), 1);
  EXPECT_EQ(g->Num(4), 0) << "noreturn made *c ordinary code";
  EXPECT_EQ(g->Num(5), 1);
  EXPECT_EQ(g->engine->stack.depth, 0);
}

TEST(Flow, StackErrors) {
  struct Case {
    const char* body;
    const char* text;
  } cases[] = {
      {"return", "returnとgosub文が正しく対応していません。"},
      {"gosub *a\nend\n*a\nfor %0=1 to 2\nreturn", "returnとgosub文が正しく対応していません。"},
      {"noreturn", "noreturnとgosub文が正しく対応していません。"},
      {"for %0=1 to 2\nnoreturn", "noreturnとgosub文が正しく対応していません。"},
      {"next", "next文とfor文が正しく対応していません。"},
      {"gosub *a\nend\n*a\nnext", "next文とfor文が正しく対応していません。"},
      {"break", "break文とfor文が正しく対応していません。"},
      {"*a\ngosub *a", "gosub文のせいでスタックが溢れました。"},
      {"*a\nfor %0=1 to 2\ngoto *a", "for文のせいでスタックが溢れました。"},
  };
  for (const auto& c : cases) {
    auto g = RunGame(std::string(c.body) + "\nend\n");
    EXPECT_EQ(g->result.errorCaption, "スタックエラー") << c.body;
    EXPECT_EQ(ErrorText(*g), c.text) << c.body;
  }
  // 1000 nested gosubs fit; 250 open loops (4 entries each) fit.
  auto deep = RunGame("*a\nadd %0,1\nif %0<=1000 gosub *a\nend\n");
  EXPECT_EQ(deep->result.kind, RunResult::End) << deep->result.errorMessage;
  EXPECT_EQ(deep->engine->stack.depth, 1000);
  auto loops = RunGame("*a\nadd %0,1\nif %0>250 end\nfor %1=1 to 2\ngoto *a\n");
  EXPECT_EQ(loops->result.kind, RunResult::End) << loops->result.errorMessage;
  EXPECT_EQ(loops->engine->stack.depth, 1000);
}

TEST(Flow, ForSyntax) {
  for (const char* body : {"for 0=1 to 2", "for %0 1 to 2", "for %0=1 too 2", "for %0=1 to 3 stop 1"}) {
    auto g = RunGame(std::string(body) + "\nnext\nend\n");
    EXPECT_EQ(g->result.errorCaption, "構文エラー") << body;
    EXPECT_EQ(ErrorText(*g), "for文の書式が違います。for %変数番号=数字 to 数字 (step 数字)です。") << body;
  }
}

TEST(Flow, Tablegoto) {
  struct Case {
    int32_t n;
    int32_t landed;
  } cases[] = {{0, 10}, {2, 12}, {-1, 10}, {1, 11}};
  for (const auto& c : cases) {
    auto g = RunGame("mov %0," + std::to_string(c.n) +
                     "\ntablegoto %0,*l0,*l1,*l2\n*l0\nmov %1,10\nend\n*l1\nmov %1,11\nend\n*l2\nmov %1,12\nend\n");
    EXPECT_EQ(g->Num(1), c.landed) << c.n << ": " << g->result.errorMessage;
  }
  auto beyond = RunGame("tablegoto 3,*l0,*l1\nend\n*l0\n*l1\nend\n");
  EXPECT_EQ(ErrorText(*beyond), "コンマが必要なところにコンマが有りません。");
}

TEST(Flow, JumpMarks) {
  // The scans go character by character: the second byte of "ミ" (0x83 0x7e)
  // is no "~".
  auto g = RunGame(
      "jumpf\nmov %1,1\n;ミ in a comment\nmov %2,1:~:mov %3,1\n"
      "if %4==0 mov %4,1:jumpb\nmov %5,%4\nend\n");
  ASSERT_EQ(g->result.kind, RunResult::End) << g->result.errorMessage;
  EXPECT_EQ(g->Num(1), 0);
  EXPECT_EQ(g->Num(2), 0);
  EXPECT_EQ(g->Num(3), 1) << "continues just after the ~";
  EXPECT_EQ(g->Num(5), 1) << "jumpb went back to the same ~ once";

  auto ahead = RunGame("jumpf\nミ\nend\n");
  EXPECT_EQ(ahead->result.errorCaption, "エラー");
  EXPECT_EQ(ErrorText(*ahead), "jumpf命令が~を見つけられませんでした。");
  auto behind = RunScript("*define\ngame\n*start\n;ミ\njumpb\n");
  EXPECT_EQ(ErrorText(*behind), "jumpb命令が~を見つけられませんでした。");
}

TEST(Flow, Skip) {
  auto g = RunGame(
      "skip 2:mov %1,1\nmov %2,1\nmov %3,1\n"
      "skip 0:mov %4,1\n"
      "add %5,1\nif %5<3 skip -1\n"
      "end\n");
  ASSERT_EQ(g->result.kind, RunResult::End) << g->result.errorMessage;
  EXPECT_EQ(g->Num(1), 0);
  EXPECT_EQ(g->Num(2), 0);
  EXPECT_EQ(g->Num(3), 1);
  EXPECT_EQ(g->Num(4), 1);
  EXPECT_EQ(g->Num(5), 3) << "skip -1 runs the previous line again";

  // The first line is a valid target; before it, or past the end, is not.
  auto first = RunScript("goto *done\n*define\ngame\n*start\nskip -4\n*done\nmov %1,1\nend\n");
  EXPECT_EQ(first->Num(1), 1) << first->result.errorMessage;
  for (const char* body : {"skip -5", "skip 1000"}) {
    auto g2 = RunGame(std::string(body) + "\nend\n");
    EXPECT_EQ(g2->result.errorCaption, "構文エラー") << body;
    EXPECT_EQ(ErrorText(*g2), "SKIPがスクリプトの範囲を飛び出しました。") << body;
  }
}

TEST(Flow, LabelexistResetEnd) {
  auto g = RunGame(
      "labelexist %1,*Start:labelexist %2,*nowhere:mov %3,5:labelexist %%3,\"*l\"\n"
      "if %300==1 goto *l\nmov %300,1:mov %9,1\nreset\n*l\nend\nmov %8,1\n");
  ASSERT_EQ(g->result.kind, RunResult::End) << g->result.errorMessage;
  EXPECT_EQ(g->Num(1), 1);
  EXPECT_EQ(g->Num(2), 0);
  EXPECT_EQ(g->Num(5), 1);
  EXPECT_EQ(g->Num(9), 0) << "reset cleared the local variables";
  EXPECT_EQ(g->Num(8), 0) << "end ends the run";

  auto e = RunGame("labelexist 1,*start\n");
  EXPECT_EQ(e->result.errorCaption, "エラー");
  EXPECT_EQ(ErrorText(*e), "labelexistの第一引数は数字変数です。");
  auto phase = RunGame("end\n", "reset\n");
  EXPECT_EQ(ErrorText(*phase), "不正な命令\"reset\"です。");
}

// ---------------------------------------------------------------------------
// Hooks
// ---------------------------------------------------------------------------

TEST(Hooks, PretextgosubAndTags) {
  auto g = RunGame(
      "こんにちは\n"
      "[Alice/3]はい\n"
      "【Bob/ 7 】やあ\n"
      "end\n"
      "*pre\nadd %0,1\ngettag $1,%1,$2\nmov $3,$1\nreturn\n",
      "pretextgosub *pre\nzenkakko\n");
  ASSERT_EQ(g->result.kind, RunResult::End) << g->result.errorMessage;
  std::vector<std::string> lines = {"こんにちは", "はい", "やあ"};
  EXPECT_EQ(g->engine->printedLines, lines) << "each line once, after its hook returns";
  EXPECT_EQ(g->Num(0), 3);
  EXPECT_EQ(g->Str(3), "Bob");
  EXPECT_EQ(g->Num(1), 7);
  EXPECT_EQ(g->Str(2), "") << "the tag was used up";
  EXPECT_EQ(SjisToUtf8(g->engine->script.text.substr(g->engine->script.text.find("Bob") - 2, 11)),
            "[[Bob/ 7 ]]") << "the 【】 tag was rewritten in place";

  // Reading only the first field returns to the position after it.
  auto part = RunGame("[Alice/3]はい\nend\n*pre\ngettag $1\nreturn\n", "pretextgosub *pre\n");
  EXPECT_EQ(part->engine->printedLines, std::vector<std::string>{"/3]はい"});
  // Without gettag the routine returns to the "[", which then prints with
  // its text: the hook does not run again on the tag it returned to.
  auto none = RunGame("[Alice]はい\nend\n*pre\nadd %0,1\nif %0>2 end\nreturn\n", "pretextgosub *pre\n");
  EXPECT_EQ(none->Num(0), 1);
  EXPECT_EQ(none->engine->printedLines, std::vector<std::string>{"[Alice]はい"});

  auto bad = RunGame("[a]x\nend\n*pre\ngettag ?1\nreturn\n", "pretextgosub *pre\n");
  EXPECT_EQ(ErrorText(*bad), "gettag指定が間違っています。");
  // gettag outside a hook: no tag, every target empty.
  auto outside = RunGame("mov $0,\"x\":mov %0,4\ngettag $0,%0\nend\n");
  EXPECT_EQ(outside->Str(0), "");
  EXPECT_EQ(outside->Num(0), 0);
}

TEST(Hooks, FrameAtTheFirstByteIsAGosubFrame) {
  // A text line at offset 0 under pretextgosub pushes position 0: return
  // accepts it, next does not take it for a loop. (With textgosub the "@"
  // ends the line, and the rest of it is a statement.)
  std::string script =
      "テキスト@goto *done\n*define\npretextgosub *pre\ntextgosub *t\ngame\n*start\nskip -6\n"
      "*done\nend\n*t\nreturn\n*pre\n";
  auto ret = RunScript(script + "add %0,1\nreturn\n");
  EXPECT_EQ(ret->result.kind, RunResult::End) << ret->result.errorMessage;
  EXPECT_EQ(ret->Num(0), 1);
  EXPECT_EQ(ret->engine->printedLines, std::vector<std::string>{"テキスト@"});
  auto next = RunScript(script + "next\n");
  EXPECT_EQ(ErrorText(*next), "next文とfor文が正しく対応していません。");
}

TEST(Hooks, CommandsAndCalls) {
  auto g = RunGame("end\n*t\n*l\n*r\n",
                   "textgosub *t\nloadgosub *l\nrgosub *r\n");
  ASSERT_EQ(g->result.kind, RunResult::End) << g->result.errorMessage;
  Engine& e = *g->engine;
  EXPECT_TRUE(e.hooks.text);
  EXPECT_EQ(e.hooks.textLabel, "t");
  EXPECT_TRUE(e.hooks.load);
  EXPECT_EQ(e.hooks.loadLabel, "l");
  EXPECT_TRUE(e.hooks.rclick);
  EXPECT_EQ(e.rightClickMode, 2);

  // The calls push a gosub frame and jump; a full stack is each hook's own error.
  struct Call {
    void (*call)(Engine&);
    const char* text;
  } calls[] = {
      {[](Engine& en) { CallTextGosub(en, 7); }, "textgosub処理のせいでスタックが溢れました。"},
      {[](Engine& en) { CallLoadGosub(en, 7); }, "gosub文のせいでスタックが溢れました。"},
      {[](Engine& en) { CallRightClickGosub(en, 7, '@'); }, "rgosub処理のせいでスタックが溢れました。"},
  };
  for (const auto& c : calls) {
    e.stack.depth = 0;
    c.call(e);
    EXPECT_EQ(e.stack.depth, 1);
    EXPECT_EQ(e.stack.entries[0], 7);
    e.stack.depth = limits::kCallStack;
    try {
      c.call(e);
      ADD_FAILURE() << c.text;
    } catch (const ScriptError& err) {
      EXPECT_EQ(err.caption, "スタックエラー");
      EXPECT_EQ(err.message.substr(0, err.message.find('\n')), c.text);
    }
  }
  // The right-click frame's mark goes with the frame.
  e.stack.depth = 0;
  CallRightClickGosub(e, 7, '\\');
  EXPECT_EQ(e.hooks.rclickFrame, 0);
  EXPECT_EQ(e.hooks.rclickWait, '\\');
}

TEST(Hooks, RightClickMarkGoesWithItsFrame) {
  // A routine's own return inside the right-click routine keeps the mark;
  // the right-click routine's return takes it (and enters the wait again).
  auto g = RunGame("end\n*r\ngosub *s\nend\n*s\nreturn\n*r2\nreturn\n", "rgosub *r\n");
  Engine& e = *g->engine;
  auto run = [&] {
    try {
      RunStatements(e, false);
    } catch (const RunEnd&) {
    }
  };
  e.stack.depth = 0;
  CallRightClickGosub(e, e.labels.Find("start")->position, '@');
  run();
  EXPECT_EQ(e.hooks.rclickFrame, 0);
  EXPECT_EQ(e.hooks.rclickWait, '@');
  EXPECT_EQ(e.stack.depth, 1);
  e.cursor = e.labels.Find("r2")->position;
  run();
  EXPECT_EQ(e.hooks.rclickFrame, -1);
  EXPECT_EQ(e.hooks.rclickWait, 0);
  EXPECT_EQ(e.stack.depth, 0);
}

}  // namespace mrv::test
