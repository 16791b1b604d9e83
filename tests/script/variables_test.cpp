// The variable store: the global border, limits, arrays and aliases.
#include <gtest/gtest.h>

#include "support/lang_util.h"

namespace mrv::test {

// Runs short scripts and reads the result back from the engine, as variables or as the error text.
// RunGame takes the script body first and the lines of the define section second, so intlimit, dim
// and alias definitions are in force before the body starts. Each case in a table gets a game of
// its own, because limits, arrays and aliases would otherwise carry over to the next one.
TEST(Variables, ResetClearsOnlyLocals) {
  // %300 (global) guards the second pass; the reset clears below the border.
  auto g = RunGame(
      "if %300==1 goto *again\n"
      "mov %199,5:mov %200,7:mov $199,\"a\":mov $200,\"b\":mov %300,1\n"
      "reset\n"
      "*again\nend\n");
  ASSERT_EQ(g->result.kind, RunResult::End) << g->result.errorMessage;
  EXPECT_EQ(g->Num(199), 0);
  EXPECT_EQ(g->Num(200), 7);
  EXPECT_EQ(g->Str(199), "");
  EXPECT_EQ(g->Str(200), "b");

  // A first line of ;value10 moves the border from 200 to 10, so the same reset now clears %9 and
  // keeps %10. That line stands before *define, so the whole script is passed.
  auto border = RunScript(";value10\n*define\ngame\n*start\nif %300==1 goto *again\n"
                          "mov %9,1:mov %10,2:mov %300,1\nreset\n*again\nend\n");
  EXPECT_EQ(border->Num(9), 0);
  EXPECT_EQ(border->Num(10), 2);
}

TEST(Variables, Limits) {
  struct Case {
    const char* define;
    const char* body;
    int variable;
    int32_t value;
  } cases[] = {
      {"intlimit 5,0,10\n", "mov %5,20", 5, 10},
      {"intlimit 5,0,10\n", "mov %5,-3", 5, 0},
      {"intlimit 5,0,10\n", "mov %5,7:sub %5,9", 5, 0},
      {"intlimit 5,0,-1\n", "mov %5,20", 5, 20},             // no limits at all
      {"intlimit 5,0,-1\n", "mov %5,-20", 5, -20},
      {"mov %1,6\nintlimit %1,0,9\n", "mov %6,99", 6, 9},     // the variable numbered by %1
      {"intlimit 5,0,10\n", "len %5,\"abcdefghijklmnop\"", 5, 16},  // len stores without limits
      {"intlimit 5,0,10\n", "len %5,\"abcdefghijklmnop\":mov %0,1", 5, 10},  // ... the next store clamps all
      {"intlimit 5,0,10\nintlimit 5,0,-1\n", "mov %5,20", 5, 20},  // limits removed again
      {"intlimit 5,3,1\n", "mov %5,2", 5, 3},                 // above the upper first, then the lower
  };
  // The bounds 0,-1 mean no limits, but an upper bound below the lower is not enough for that: 3,1
  // still clamps. There 2 is above 1 and becomes 1, then is below 3 and becomes 3; the other order
  // would leave 1.
  for (const auto& c : cases) {
    auto g = RunGame(std::string(c.body) + "\nend\n", c.define);
    ASSERT_EQ(g->result.kind, RunResult::End) << c.body << ": " << g->result.errorMessage;
    EXPECT_EQ(g->Num(c.variable), c.value) << c.define << c.body;
  }
}

TEST(Variables, LoopVariableClampedByItsLimit) {
  // 'for %0=1 to 10' with %0 limited to 0..5 never ends by itself.
  auto g = RunGame("for %0=1 to 10\ninc %1\nif %1==20 break\nnext\nend\n", "intlimit 0,0,5\n");
  ASSERT_EQ(g->result.kind, RunResult::End) << g->result.errorMessage;
  // %0 is 5 in the fifth pass, and each later step to 6 is cut back to 5, so the end value 10 is
  // never passed and only the break leaves the loop.
  EXPECT_EQ(g->Num(0), 5);
  EXPECT_EQ(g->Num(1), 20);
}

// The moves stand before the %300 test so that they run again after the reset. The reset clears
// the locals %0 to %2, which would read 0 below if the second pass jumped over the moves.
TEST(Variables, Arrays) {
  auto g = RunGame(
      "mov ?1[2][3],23:mov ?1[0][1],1:mov ?5,55:mov %3,7:mov ?%3[1],71\n"
      "mov %0,?1[2][3]+?1[0][1]:mov %1,?5:mov %2,?7 [1]\n"
      "if %300==1 goto *again\nmov %300,1\nreset\n*again\nend\n",
      "dim ?1[2][3]\ndim ?5\ndim ?7[1]\n");
  ASSERT_EQ(g->result.kind, RunResult::End) << g->result.errorMessage;
  EXPECT_EQ(g->Num(0), 24);
  EXPECT_EQ(g->Num(1), 55);
  EXPECT_EQ(g->Num(2), 71);
  const ArrayEntry* a = g->engine->vars.FindArray(1);
  ASSERT_NE(a, nullptr);
  // A declared subscript is the highest index, not a count: [2][3] gives 3 * 4 = 12 elements.
  EXPECT_EQ(a->elementCount, 12);
  // The last subscript runs fastest, so [2][3] is at 2 * 4 + 3 = 11 and [0][1] at 1.
  EXPECT_EQ(a->elements[11], 23) << "?1[2][3] is the last element";
  EXPECT_EQ(a->elements[1], 1);

  // Twenty dimensions are allowed.
  std::string dims;
  for (int i = 0; i < 20; ++i) dims += "[1]";
  auto twenty = RunGame("mov ?1" + dims + ",5\nend\n", "dim ?1" + dims + "\n");
  EXPECT_EQ(twenty->result.kind, RunResult::End) << twenty->result.errorMessage;
}

TEST(Variables, ArrayErrors) {
  struct Case {
    const char* define;
    const char* body;
    const char* text;
  } cases[] = {
      {"dim ?1[2][3]\n", "mov %0,?1[3][0]", "配列の添字が宣言された範囲を超えています（第1次元 最大値2 指定値3）"},
      {"dim ?1[2][3]\n", "mov ?1[1][4],0", "配列の添字が宣言された範囲を超えています（第2次元 最大値3 指定値4）"},
      {"dim ?1[2][3]\n", "mov %0,?1[0]", "配列の添字指定が間違っています。"},
      {"dim ?1[2][3]\n", "mov %0,?1[0][0][0]", "配列の添字指定が間違っています。"},
      {"dim ?1[2][3]\n", "mov %0,?1[-1][0]", "配列の添字指定が間違っています。"},
      {"dim ?1[2][3]\n", "mov %0,?2[0]", "配列の添字指定が間違っています。"},  // not declared
      {"dim ?1[2][3]\n", "mov %0,?1[0 [0]", "配列変数指定が間違っています。"},
      {"dim ?1[2]\ndim ?1[3]\n", "end", "配列変数の二重宣言です。"},
      {"dim ?1[1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1]\n", "end",
       "配列の次元は20次元までです。"},
      {"dim ?1[-1]\n", "end", "配列の添字指定が間違っています。"},
      {"dim ?1[99999][99999]\n", "end", "配列変数が大きすぎます。"},
      {"dim 1[2]\n", "end", "Dim文の第一引数は~数字です。"},
  };
  // Only a subscript above its maximum gets the message with dimension, maximum and value. A
  // negative one, a wrong number of subscripts and an undeclared array share the general message.
  for (const auto& c : cases) {
    auto g = RunGame(std::string(c.body) + "\nend\n", c.define);
    EXPECT_EQ(g->result.errorCaption, "エラー") << c.define << c.body;
    EXPECT_EQ(ErrorText(*g), c.text) << c.define << c.body;
  }
}

TEST(Variables, FourThousandNinetySixArrays) {
  std::string dims;
  // The numbers run from -100 to 4095 * 7 - 100 = 28565 in steps of 7. -1 is not among them, so
  // the extra dim below fails on the count and not as a second declaration.
  for (int i = 0; i < 4096; ++i) dims += "dim ?" + std::to_string(i * 7 - 100) + "[0]\n";
  auto full = RunGame("mov ?28565[0],3:mov %0,?28565[0]\nend\n", dims);
  ASSERT_EQ(full->result.kind, RunResult::End) << full->result.errorMessage;
  EXPECT_EQ(full->Num(0), 3) << "array numbers are any integers";
  auto over = RunGame("end\n", dims + "dim ?-1[0]\n");
  EXPECT_EQ(ErrorText(*over), "配列変数が多すぎます（最大4096個）。");
}

TEST(Variables, Aliases) {
  auto g = RunGame("mov %0,COUNT+one:mov $0,title:mov %2,both:mov $2,both\nend\n",
                   "mov %1,5\nnumalias count,%1*2\nmov %1,6\nnumalias one,1\n"
                   "stralias title,\"t\"+\"x\"\nnumalias both,3\nstralias both,\"s\"\n");
  ASSERT_EQ(g->result.kind, RunResult::End) << g->result.errorMessage;
  // %1 is 5 when count is defined, so count stays 10 and the sum is 10 + 1; a value taken at use
  // would give 13. COUNT finds it because case is ignored in names.
  EXPECT_EQ(g->Num(0), 11) << "the value is taken once, at the definition";
  EXPECT_EQ(g->Str(0), "tx");
  EXPECT_EQ(g->Num(2), 3) << "a name may be both kinds";
  EXPECT_EQ(g->Str(2), "s");

  struct Case {
    const char* define;
    const char* text;
  } cases[] = {
      {"numalias a,1\nnumalias A,2\n", "数字エイリアスaが二重定義されています。"},
      {"stralias b,\"x\"\nstralias b,\"y\"\n", "文字列エイリアスbが二重定義されています。"},
  };
  for (const auto& c : cases) {
    auto e = RunGame("end\n", c.define);
    EXPECT_EQ(e->result.errorCaption, "エラー");
    EXPECT_EQ(ErrorText(*e), c.text);
  }
  auto unnamed = RunGame("end\n", "numalias ,1\n");
  EXPECT_EQ(ErrorText(*unnamed), "エイリアスの名前がありません。");
}

TEST(Variables, AliasTablesHoldTenThousand) {
  std::string define;
  for (int i = 0; i < 10000; ++i) define += "numalias n" + std::to_string(i) + "," + std::to_string(i) + "\n";
  auto full = RunGame("mov %0,n9999\nend\n", define);
  ASSERT_EQ(full->result.kind, RunResult::End) << full->result.errorMessage;
  EXPECT_EQ(full->Num(0), 9999);
  auto over = RunGame("end\n", define + "numalias more,1\n");
  EXPECT_EQ(ErrorText(*over), "数字エイリアスが多すぎます。");
  std::string strings;
  for (int i = 0; i < 10001; ++i) strings += "stralias s" + std::to_string(i) + ",\"v\"\n";
  auto s = RunGame("end\n", strings);
  EXPECT_EQ(ErrorText(*s), "文字列エイリアスが多すぎます。");
}

TEST(Variables, NumbersOutsideTheTables) {
  struct Case {
    const char* body;
    const char* text;
  } cases[] = {
      {"mov %4096,1", "変数番号4096は範囲外です（0～4095）。"},
      {"mov $4096,\"a\"", "変数番号4096は範囲外です（0～4095）。"},
      {"mov %1,5000:mov %0,%%1", "変数番号5000は範囲外です（0～4095）。"},
      {"mov $0,$-1", "変数番号-1は範囲外です（0～4095）。"},
      {"mov4 %4093,1,2,3,4", "変数番号4096は範囲外です（0～4095）。"},
  };
  // mov4 fills four variables in a row from %4093, so its last store is to 4096. %%1 takes its
  // number from %1, and that number is checked like a written one.
  for (const auto& c : cases) {
    auto g = RunGame(std::string(c.body) + "\nend\n");
    EXPECT_EQ(g->result.errorCaption, "エラー") << c.body;
    EXPECT_EQ(ErrorText(*g), c.text) << c.body;
  }
}

}  // namespace mrv::test
