// Numeric expressions and the conditions of if / notif.
#include <gtest/gtest.h>

#include "support/lang_util.h"

namespace mrv::test {

// Each expression is run through a real script: it is assigned to %0 with mov, and %0 is read back
// after the run, so parsing, evaluation and assignment are tested together.
TEST(Expressions, Values) {
  struct Case {
    const char* expr;
    // The expected value is a 32-bit signed number, as the wrapping cases need: 4294967297 is 2^32
    // + 1 and leaves 1.
    int32_t value;
  } cases[] = {
      {"1+2*3", 7},
      {"(1+2)*3", 9},
      {"7 mod 3", 1},
      {"7 MoD\t3", 1},
      {"-7/2", -3},
      {"-7 mod 2", -1},
      {"2*-3", -3},  // the unary minus is "0 -"
      {"-2*3", -6},
      {"10-2-3", 5},
      {"8/2/2", 2},
      {"2*(3+4)*2", 28},
      {"((2))", 2},
      {"1 + 2 * 3 - 4 / 2", 5},
      {"%1*%2+%%3", 6 * 7 + 6},  // %3 = 1, so %%3 is %1
      {"?1[%3+1]*2", 22},
      {"ten+ten*2", 30},
      {"2147483647+1", -2147483647 - 1},  // wraps
      {"(0-2147483647-1)/(0-1)", -2147483647 - 1},
      {"(0-2147483647-1) mod (0-1)", 0},
      {"4294967297", 1},                  // literals beyond 32 bits wrap too
      {"2()", 2},
  };
  for (const auto& c : cases) {
    // The expressions rely on this setup: %1 is 6, %2 is 7, %3 is 1 and ?1[2] is 11. So ?1[%3+1]*2
    // reads ?1[2] and gives 22, and %1*%2+%%3 gives 42 + 6 = 48. Changing a value here changes the
    // expected results above.
    auto g = RunGame(std::string("mov %1,6:mov %2,7:mov %3,1:mov ?1[2],11\nmov %0,") + c.expr +
                         "\nend\n",
                     "dim ?1[5]\nnumalias ten,10\n");
    // A run that stopped on an error has no result worth comparing, so the first such case ends
    // the whole test; a wrong value below only marks its case and goes on.
    ASSERT_EQ(g->result.kind, RunResult::End) << c.expr << ": " << g->result.errorMessage;
    EXPECT_EQ(g->Num(0), c.value) << c.expr;
  }
}

// An expression has no end mark of its own: the reader stops where nothing can continue it, and
// what follows must still be read as the next argument or command.
TEST(Expressions, EndsAtTheFirstCharacterThatCannotContinue) {
  // 5 then a comma; a letter after an operand; "mod" needs a blank after it.
  auto g = RunGame("mov3 %0, 5 ,6,7\nmov %5,1 mov %6,2\nmov %7,3:mov %8,4\nend\n");
  ASSERT_EQ(g->result.kind, RunResult::End) << g->result.errorMessage;
  EXPECT_EQ(g->Num(0), 5);
  EXPECT_EQ(g->Num(1), 6);
  // The blank and the "m" after the 1 could begin "mod", but the word is "mov", so the expression
  // ends there and the second mov runs without a colon before it.
  EXPECT_EQ(g->Num(5), 1);
  EXPECT_EQ(g->Num(6), 2);
  EXPECT_EQ(g->Num(8), 4);
  // Were "mod" matched without looking at the next character, this would read as 7 mod x. Instead
  // the expression ends at 7 and the whole word is taken as a command; being a number alias does
  // not make it one.
  auto m = RunGame("mov %0,7 modx\n", "numalias modx,1\n");
  EXPECT_EQ(ErrorText(*m), "不正な命令\"modx\"です。") << "\"modx\" is no operator";
}

TEST(Expressions, Errors) {
  struct Case {
    const char* expr;
    // The caption is checked apart from the text because it differs by kind of error: a missing
    // number, a division by zero and a malformed expression each carry their own.
    const char* caption;
    const char* text;
  } cases[] = {
      {"(1+2", "エラー", "式のカッコの対応が間違っています"},
      {"1)", "エラー", "式のカッコの対応が間違っています"},
      {"1)+(2", "エラー", "式が間違っています"},
      {"1+*2", "エラー", "式が間違っています"},
      {"*2", "エラー", "式が間違っています"},
      {"+3", "エラー", "式が間違っています"},
      {"mod 3", "エラー", "式が間違っています"},
      {"1+", "構文エラー", "数字がくるべきところに数字がありません。"},
      {"nothing", "構文エラー", "数字がくるべきところに数字がありません。"},
      {"\"text\"", "構文エラー", "数字がくるべきところに数字がありません。"},
      {"1/0", "０除算エラー", "０で除算しました。"},
      {"1/(%1-%1)", "０除算エラー", "０で除算しました。"},
      {"5 mod 0", "０除算エラー", "０で剰余演算しました。"},
      {"7 mod -3", "０除算エラー", "０で剰余演算しました。"},  // 7 mod 0 - 3
      {"1234567890123456789", "構文エラー", "数字が長すぎます。:123456789012345678"},
      {"%4096", "エラー", "変数番号4096は範囲外です（0～4095）。"},
      {"%-1", "エラー", "変数番号-1は範囲外です（0～4095）。"},
  };
  for (const auto& c : cases) {
    // No variable is set first, and none needs to be: %1-%1 is zero whatever %1 holds.
    auto g = RunGame(std::string("mov %0,") + c.expr + "\nend\n");
    EXPECT_EQ(g->result.errorCaption, c.caption) << c.expr;
    EXPECT_EQ(ErrorText(*g), c.text) << c.expr;
  }
}

// Brackets, array subscripts and chains of % or $ each nest in their own way, so the limit is
// tried on each, in numeric and in string expressions.
TEST(Expressions, NestingBeyondItsLimitIsAnErrorNotACrash) {
  auto repeat = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  // Too deep: each would overflow the stack of the recursive readers.
  const std::string tooDeep[] = {
      "mov %0," + repeat("(", 100000) + "1" + repeat(")", 100000),
      "mov %0," + repeat("?0[", 100000) + "0" + repeat("]", 100000),
      "mov %0," + repeat("%", 30000) + "0",
      "mov $0," + repeat("(", 100000) + "\"a\") \"b\" \"c\"",
      "mov $0,$" + repeat("%", 30000) + "0",
  };
  for (const std::string& line : tooDeep) {
    // The array is declared so that the subscript line has a real ?0 to index and its depth is
    // what fails.
    auto g = RunGame(line + "\nend\n", "dim ?0[3]\n");
    // The lines run to some 400,000 characters; the first 12 are enough to tell the five apart in
    // a failure message.
    EXPECT_EQ(g->result.kind, RunResult::Error) << line.substr(0, 12);
    EXPECT_EQ(g->result.errorCaption, "エラー") << line.substr(0, 12);
    EXPECT_EQ(ErrorText(*g), "式が複雑すぎます。") << line.substr(0, 12);
  }
  // Nesting that real scripts use reads as before, on the first pass and on
  // the kept readings of the later ones.
  auto g = RunGame("mov ?0[1],2:mov ?0[2],1:mov %4,5:mov %5,4\n*l\n"
                   "mov %1," + repeat("(", 40) + "1" + repeat("+1)", 40) + "\n"
                   "mov %2," + repeat("?0[", 20) + "1" + repeat("]", 20) + "\n"
                   "mov %3," + repeat("%", 40) + "4\n"
                   "inc %9:if %9 < 3 goto *l\nend\n",
                   "dim ?0[3]\n");
  // The script loops until %9 reaches 3, so the values below are those left by the third pass.
  ASSERT_EQ(g->result.kind, RunResult::End) << g->result.errorMessage;
  // The innermost 1 has 1 added at each of the 40 brackets.
  EXPECT_EQ(g->Num(1), 41);
  // The 20 lookups swap between 1 and 2, and an even number of them comes back to the starting 1;
  // an odd number would give 2.
  EXPECT_EQ(g->Num(2), 1);  // ?0[1] is 2, ?0[2] is 1, and so on
  EXPECT_EQ(g->Num(3), 4);  // %4 is 5, %5 is 4, and so on
}

// ---------------------------------------------------------------------------
// Conditions
// ---------------------------------------------------------------------------

TEST(Conditions, ComparisonsAndAnd) {
  // `notif` runs the rest of the line only when every condition is false.
  struct Case {
    const char* condition;
    // Two flags are needed because they are not opposites: with %0 = 3 and %1 = 1, "%0>=3 &&
    // %1<>1" is true then false, and neither line runs.
    bool ifRuns, notifRuns;
  } cases[] = {
      {"%0>=3 && %1<>2", true, false},  // %0 = 3, %1 = 1
      {"%0>=3 && %1<>1", false, false},
      {"%0<3 && %1<>1", false, true},
      {"%0>3", false, true},
      {"%0=3", true, false},
      {"%0==3 & %1==1", true, false},
      {"%0!=3", false, true},
      {"%0<=3", true, false},
      {"%0<4", true, false},
      {"1+2 == %0", true, false},
      {"%0 == -3", false, true},
      {"-3 < %0", true, false},
      {"$0==\"abc\"", true, false},  // $0 = abc
      {"$0==\"ab\"", false, true},
      {"$0>\"ab\"", true, false},  // a prefix sorts first
      {"\"b\">$0", true, false},
      {"$0+\"d\"==\"abcd\"", true, false},
      {"$0<>\"abc\"", false, true},
      {"\"あ\">\"z\"", true, false},  // bytes compare unsigned (0x82 0xa0)
      {"10==ten", true, false},
      {"TEN==10", true, false},
      {"lchk *passed", true, false},
      {"lchk *never", false, true},
      {"fchk \"bg\\a.bmp\"", false, true},
  };
  for (const auto& c : cases) {
    // The script passes *passed at its start and ends before *never, which gives lchk one label of
    // each sort. Two commands follow the if, to show that the condition governs both of them.
    auto g = RunGame(std::string("*passed\nmov %0,3:mov %1,1:mov $0,\"abc\"\nif ") + c.condition +
                         " mov %9,1:mov %8,1\nnotif " + c.condition + " mov %7,1\nend\n*never\nend\n",
                     "numalias ten,10\n");
    ASSERT_EQ(g->result.kind, RunResult::End) << c.condition << ": " << g->result.errorMessage;
    EXPECT_EQ(g->Num(9), c.ifRuns ? 1 : 0) << c.condition;
    EXPECT_EQ(g->Num(8), c.ifRuns ? 1 : 0) << c.condition << ": the whole rest of the line";
    EXPECT_EQ(g->Num(7), c.notifRuns ? 1 : 0) << "notif " << c.condition;
  }
}

// All four combinations are tried, since notif is not the plain negation of the joined condition:
// with 1 and 0 the "&&" is false, yet the goto must not run.
TEST(Conditions, NotifNeedsEveryConditionFalse) {
  for (int a = 0; a < 2; ++a)
    for (int b = 0; b < 2; ++b) {
      // The end before *c keeps the script from running on into the label, so %5 becomes 1 only
      // through the goto.
      auto g = RunGame("mov %0," + std::to_string(a) + ":mov %1," + std::to_string(b) +
                       "\nnotif %0==1 && %1==1 goto *c\nend\n*c\nmov %5,1\nend\n");
      EXPECT_EQ(g->Num(5), a == 0 && b == 0 ? 1 : 0) << a << b;
    }
}

TEST(Conditions, Errors) {
  struct Case {
    const char* script;  // game phase, or a whole script when it has *define
    const char* text;
  } cases[] = {
      {"if %0 ! 1 end\n", "if条件式が間違っています。"},
      {"if %0 # 1 end\n", "if条件式が間違っています。"},
      {"if flag==1 end\n", "if条件式が間違っています。"},  // a word beginning with "f"
      {"if lchx *a end\n", "if条件式が間違っています。"},
      {"*define\nif fchk \"a.bmp\" mov %0,1\ngame\n*start\nend\n", "fchk条件式は、定義ブロックでは使えません。"},
      {"*define\nnotif lchk *start mov %0,1\ngame\n*start\nend\n", "lchk条件式は、定義ブロックでは使えません。"},
  };
  for (const auto& c : cases) {
    std::string s = c.script;
    // A script that begins with *define is run whole, because its condition has to stand in the
    // definition block; the others are game lines and get the alias they use.
    auto g = s.rfind("*define", 0) == 0 ? RunScript(s) : RunGame(s, "numalias flag,1\n");
    EXPECT_EQ(g->result.errorCaption, "エラー") << c.script;
    EXPECT_EQ(ErrorText(*g), c.text) << c.script;
  }
  // The same alias is accepted on the right of the operator; it is as the first word of a
  // condition that its "f" makes it an error above.
  auto ok = RunGame("if 1==flag mov %0,1\nend\n", "numalias flag,1\n");
  EXPECT_EQ(ok->Num(0), 1) << ok->result.errorMessage;
}

}  // namespace mrv::test
