// Data commands.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/lang_util.h"

namespace mrv::test {

// Every row runs as a game of its own, so variables start at 0: "dec %0" alone gives -1. Division
// cuts toward zero and the remainder takes the sign of the dividend: -7 / 2 is -3, -7 mod 3 is -1,
// 7 mod -3 is 1. Sums wrap at 32 bits, and the lowest number divided by -1 stays itself. Angles
// are in degrees and results in thousandths, so sin 30 is 500. len counts Shift_JIS bytes: "字a" is
// 2 + 1 = 3.
TEST(Data, NumericResults) {
  struct Case {
    const char* body;
    // Number of the % variable read after the run. "mov4 %10,..." fills %10 to %13, so its last
    // value is looked for in 13.
    int variable;
    // The lowest value is spelled -2147483647 - 1 in the rows because 2147483648 does not fit an
    // int before the minus is applied.
    int32_t value;
  } cases[] = {
      {"mov4 %10,1,2,3,4", 13, 4},
      {"mov4 %10,1,2,3,4", 10, 1},
      {"mov3 %0,5,%0+1,%1+1", 2, 7},  // stored one after another
      {"mov10 %0,1,2,3,4,5,6,7,8,9,10", 9, 10},
      {"mov %0,7:add %0,-9", 0, -2},
      {"mov %0,7:sub %0,9", 0, -2},
      {"mov %0,7:mul %0,-3", 0, -21},
      {"mov %0,-7:div %0,2", 0, -3},
      {"mov %0,7:mod %0,-3", 0, 1},
      {"mov %0,-7:mod %0,3", 0, -1},
      {"mov %0,0-2147483647-1:div %0,-1", 0, -2147483647 - 1},
      {"mov %0,2147483647:inc %0", 0, -2147483647 - 1},
      {"dec %0", 0, -1},
      {"sin %0,30", 0, 500},
      {"sin %0,-30", 0, -500},
      {"cos %0,90", 0, 0},
      {"cos %0,0", 0, 1000},
      {"tan %0,45", 0, 1000},
      {"sin %0,45", 0, 707},
      {"tan %0,90", 0, -2147483647 - 1},  // beyond 32 bits: held at the end of the range
      {"tan %0,270", 0, -2147483647 - 1},
      {"atoi %0,\" -12abc\"", 0, -12},
      {"atoi %0,\"+7\"", 0, 7},
      {"atoi %0,\"abc\"", 0, 0},
      {"atoi %0,\"99999999999\"", 0, 2147483647},
      {"atoi %0,\"-99999999999\"", 0, -2147483647 - 1},
      {"len %0,\"字a\"", 0, 3},
      {"len %0,\"\"", 0, 0},
      {"cmp %0,\"abc\",\"abd\"", 0, -1},
      {"cmp %0,\"abd\",\"abc\"", 0, 1},
      {"cmp %0,\"abc\",\"abc\"", 0, 0},
      {"cmp %0,\"ab\",\"abc\"", 0, -1},
      {"getversion %0", 0, 272},
      {"mov %0,9:getret %0", 0, 0},
      {"mov ?1[1],4:getret ?1[1]:mov %0,?1[1]", 0, 0},
  };
  for (const auto& c : cases) {
    // The array is declared for every row, though only the last one uses it, because dim is
    // accepted only in the define phase.
    auto g = RunGame(std::string(c.body) + "\nend\n", "dim ?1[2]\n");
    // ASSERT leaves the test at the first script that stops with an error, since the variables of
    // such a run would say nothing about the command.
    ASSERT_EQ(g->result.kind, RunResult::End) << c.body << ": " << g->result.errorMessage;
    EXPECT_EQ(g->Num(c.variable), c.value) << c.body;
  }
}

// Arguments are evaluated in full before the target changes: with $0 = "ab", add $0,"cd"+$0
// appends "cdab" and gives "abcdab". mid counts its start from 0, gives an empty string when the
// start lies past the end, and cuts a length that is too large: "abc",1,99 is "bc".
TEST(Data, StringResults) {
  struct Case {
    const char* body;
    const char* value;  // $0
  } cases[] = {
      {"mov $0,\"ab\"+\"c\"", "abc"},
      {"mov $0,\"ab\":add $0,\"cd\"+$0", "abcdab"},
      {"mov $0,\"ab\":mov $0,$0+$0", "abab"},
      {"itoa $0,-15", "-15"},
      {"itoa2 $0,-15", "－１５"},
      {"itoa2 $0,0", "０"},
      {"mid $0,\"abcdef\",2,3", "cde"},
      {"mid $0,\"abc\",5,2", ""},
      {"mid $0,\"abc\",1,0", ""},
      {"mid $0,\"abc\",1,99", "bc"},
      {"mov $0,\"x\":getret $0", ""},
  };
  for (const auto& c : cases) {
    auto g = RunGame(std::string(c.body) + "\nend\n");
    ASSERT_EQ(g->result.kind, RunResult::End) << c.body << ": " << g->result.errorMessage;
    EXPECT_EQ(g->Str(0), c.value) << c.body;
  }
}

// Doubling a string 40 times would need a terabyte: the append that would
// pass the argument limit of 2047 bytes is refused and the variable kept.
TEST(Data, StringsGrowOnlyToTheArgumentLimit) {
  std::string body = "mov $0,\"a\"\n";
  // The length doubles with each line: 2, 4, 8 and so on up to 1024 after ten of them. The
  // eleventh would make 2048, one byte over the limit, and the run ends there.
  for (int i = 0; i < 40; ++i) body += "add $0,$0\n";
  auto g = RunGame(body + "end\n");
  EXPECT_EQ(g->result.errorCaption, "構文エラー");
  // In UTF-8 the ten characters of the message up to "。" take 30 bytes, so just that sentence is
  // compared and not the quoted string behind it.
  EXPECT_EQ(ErrorText(*g).substr(0, 30), ("文字列が長すぎます。:" + std::string(100, 'a')).substr(0, 30));
  EXPECT_EQ(g->engine->vars.str[0].size(), 1024u);

  // 2000 + 47 bytes is exactly 2047, the longest string allowed; this marks the limit from the
  // other side.
  auto fits = RunGame("mov $0,\"" + std::string(2000, 'b') + "\"\nadd $0,\"" +
                      std::string(47, 'c') + "\"\nlen %0,$0\nend\n");
  EXPECT_EQ(fits->result.kind, RunResult::End) << fits->result.errorMessage;
  EXPECT_EQ(fits->Num(0), 2047);
}

TEST(Data, Movl) {
  // dim names the highest index, so ?1[2][2] holds 3 x 3 numbers and ?2[1] holds two. movl fills
  // the last dimension: ?1[1] is the second row, elements 3 to 5 of the flat list.
  auto g = RunGame("movl ?1[1],7,8,9:movl ?2,1,2\nend\n", "dim ?1[2][2]\ndim ?2[1]\n");
  ASSERT_EQ(g->result.kind, RunResult::End) << g->result.errorMessage;
  const ArrayEntry* a = g->engine->vars.FindArray(1);
  EXPECT_EQ(a->elements, (std::vector<int32_t>{0, 0, 0, 7, 8, 9, 0, 0, 0}));
  EXPECT_EQ(g->engine->vars.FindArray(2)->elements, (std::vector<int32_t>{1, 2}));
  // The row has three places, so a third value is demanded and the missing comma is reported.
  auto few = RunGame("movl ?1[1],7,8\nend\n", "dim ?1[2][2]\n");
  EXPECT_EQ(ErrorText(*few), "コンマが必要なところにコンマが有りません。");
  auto full = RunGame("movl ?1[1][1],7\nend\n", "dim ?1[2][2]\n");
  EXPECT_EQ(ErrorText(*full), "配列の添字指定が間違っています。") << "one index fewer than the dimensions";
}

TEST(Data, Random) {
  // The lowest value so far starts at 99 and the highest at -99, so the first draw replaces both.
  // %10 and %11 follow rnd, %12 and %13 follow rnd2.
  auto g = RunGame(
      "mov %10,99:mov %11,-99:mov %12,99:mov %13,-99\n"
      "for %0=1 to 500\n"
      "rnd %1,6:if %1<%10 mov %10,%1\nif %1>%11 mov %11,%1\n"
      "rnd2 %2,1,6:if %2<%12 mov %12,%2\nif %2>%13 mov %13,%2\n"
      "next\nend\n");
  ASSERT_EQ(g->result.kind, RunResult::End) << g->result.errorMessage;
  // rnd gives 0 to n-1 and rnd2 includes both ends. A given one of six values stays out of 500
  // draws with a chance of (5/6)^500, below 10^-39, so exact ends can be expected of random
  // numbers.
  EXPECT_EQ(g->Num(10), 0);
  EXPECT_EQ(g->Num(11), 5);
  EXPECT_EQ(g->Num(12), 1);
  EXPECT_EQ(g->Num(13), 6);
}

TEST(Data, Split) {
  // "a,b,,c" has four pieces, the third of them empty, for five targets; the one left over reads
  // as empty. Number targets convert their piece, and blanks around a target are allowed, as in ",
  // $5 ,".
  auto g = RunGame("split \"a,b,,c\",\",\",$0,$1,$2,$3,$4\n"
                   "split \"12/x/-3\",\"/\",%0, $5 ,%1\n"
                   "split \"表\\裏\",\"\\\",$6,$7\n"
                   "end\n");
  ASSERT_EQ(g->result.kind, RunResult::End) << g->result.errorMessage;
  EXPECT_EQ(g->Str(0), "a");
  EXPECT_EQ(g->Str(1), "b");
  EXPECT_EQ(g->Str(2), "");
  EXPECT_EQ(g->Str(3), "c");
  EXPECT_EQ(g->Str(4), "");
  EXPECT_EQ(g->Num(0), 12);
  EXPECT_EQ(g->Str(5), "x");
  EXPECT_EQ(g->Num(1), -3);
  // "表" is 0x95 0x5c: its second byte is "\", which does not cut it.
  EXPECT_EQ(g->Str(6), "表");
  EXPECT_EQ(g->Str(7), "裏");
}

TEST(Data, DateTimeAndSettings) {
  // The headless clock starts at 2027-01-01 00:00:00.
  auto g = RunGame("mov3 %10,-1,-1,-1\ndate %0,%1,%2\ntime %10,%11,%12\nend\n",
                   "savenumber 20\nerrorsave\nzenkakko\nversionstr \"My game\",\"(c) me\"\n");
  ASSERT_EQ(g->result.kind, RunResult::End) << g->result.errorMessage;
  // The year is given by its last two digits, while month and day count from 1.
  EXPECT_EQ(g->Num(0), 27);
  EXPECT_EQ(g->Num(1), 1);
  EXPECT_EQ(g->Num(2), 1);
  // The three variables held -1 before, so the zeros of midnight must have been written by the
  // time command.
  EXPECT_EQ(g->Num(10), 0);
  EXPECT_EQ(g->Num(11), 0);
  EXPECT_EQ(g->Num(12), 0);
  Engine& e = *g->engine;
  EXPECT_EQ(e.saveNumber, 20);
  EXPECT_TRUE(e.errorSave);
  EXPECT_TRUE(e.zenkakko);
  EXPECT_EQ(e.versionText[0], "My game");
  EXPECT_EQ(e.versionText[1], "(c) me");
  // A script without these declarations shows the defaults, so the values above are known to come
  // from the commands.
  auto defaults = RunGame("end\n");
  EXPECT_EQ(defaults->engine->saveNumber, 9);
  EXPECT_EQ(defaults->engine->versionText[0], "Miravel Version 2.72");
}

// The wording is compared to the letter, as a player would see it. Some rows rely on a value: in
// "mod %0,%1" the divisor is the untouched %1, which is 0, and "rnd2 %0,5,4" has a range of 4 - 5
// + 1 = 0. itoa2 reports its wrong target under the name of itoa.
TEST(Data, Messages) {
  struct Case {
    const char* body;  // game phase, or a define-phase line after "!"
    const char* caption;
    const char* text;
  } cases[] = {
      {"mov 5,1", "構文エラー", "movの第一引数は数字／文字変数／配列です。"},
      {"mov3 $0,1,2,3", "構文エラー", "mov3の第一引数は数字変数です。"},
      {"mov7 0,1,2,3,4,5,6,7", "構文エラー", "mov7の第一引数は数字変数です。"},
      {"movl %0,1", "エラー", "movlの第一引数は?数字です。"},
      {"add ?1[0],1", "構文エラー", "addの第一引数は数字／文字変数です。"},
      {"add %0,\"text\"", "構文エラー", "数字がくるべきところに数字がありません。"},
      {"sub $0,1", "構文エラー", "subの第一引数は数字変数です。"},
      {"mul $0,1", "構文エラー", "mulの第一引数は数字変数です。"},
      {"div $0,1", "構文エラー", "divの第一引数は数字変数です。"},
      {"mod $0,1", "構文エラー", "modの第一引数は数字変数です。"},
      {"div %0,0", "０除算エラー", "０で除算しました。"},
      {"mod %0,%1", "０除算エラー", "０で剰余演算しました。"},
      {"inc 1", "構文エラー", "incの引数は数字変数です。"},
      {"dec $1", "構文エラー", "decの引数は数字変数です。"},
      {"rnd $0,6", "構文エラー", "rndの第一引数は数字変数です。"},
      {"rnd %0,0", "０除算エラー", "rndの第二引数に０は使えません。"},
      {"rnd2 $0,1,6", "構文エラー", "rnd2の第一引数は数字変数です。"},
      {"rnd2 %0,5,4", "０除算エラー", "rnd2の範囲（最大値－最小値＋１）が０です。"},
      {"sin $0,1", "構文エラー", "sinの第一引数は数字変数です。"},
      {"cos $0,1", "構文エラー", "cosの第一引数は数字変数です。"},
      {"tan $0,1", "構文エラー", "tanの第一引数は数字変数です。"},
      {"itoa %0,1", "構文エラー", "itoaの第一引数は文字変数です。"},
      {"itoa2 %0,1", "構文エラー", "itoaの第一引数は文字変数です。"},
      {"atoi $0,\"1\"", "構文エラー", "atoiの第一引数は数字変数です。"},
      {"len $0,\"1\"", "構文エラー", "lenの第一引数は数字変数です。"},
      {"mid %0,\"abc\",0,1", "構文エラー", "midの第一引数は文字変数です。"},
      {"mid $0,\"abc\",-1,1", "エラー", "midの開始位置と長さに負の数は使えません。"},
      {"mid $0,\"abc\",0,-1", "エラー", "midの開始位置と長さに負の数は使えません。"},
      {"cmp $0,\"a\",\"b\"", "構文エラー", "cmpの第一引数は数字変数です。"},
      {"split \"a,b\",\",,\",$0", "エラー", "splitの分割文字は一文字です"},
      {"split \"a,b\",\"\",$0", "エラー", "splitの分割文字は一文字です"},
      {"split \"a,b\",\",\",?1[0]", "エラー", "splitに指定できるのは数字変数か文字変数です（配列は現在のところ不可）"},
      {"date $0,%1,%2", "構文エラー", "dateの第一引数は数字変数です。"},
      {"date %0,$1,%2", "構文エラー", "dateの第ニ引数は数字変数です。"},
      {"date %0,%1,2", "構文エラー", "dateの第三引数は数字変数です。"},
      {"time $0,%1,%2", "構文エラー", "timeの第一引数は数字変数です。"},
      {"time %0,$1,%2", "構文エラー", "timeの第ニ引数は数字変数です。"},
      {"time %0,%1,2", "構文エラー", "timeの第三引数は数字変数です。"},
      {"getversion $0", "構文エラー", "getversionの第一引数は数字変数です。"},
      {"getret 0", "構文エラー", "getretの第一引数は数字／文字変数／配列です。"},
  };
  for (const auto& c : cases) {
    // ?1 is declared so that rows such as "add ?1[0],1" fail for the kind of their target and not
    // for an unknown array.
    auto g = RunGame(std::string(c.body) + "\nend\n", "dim ?1[2]\n");
    EXPECT_EQ(g->result.errorCaption, c.caption) << c.body;
    EXPECT_EQ(ErrorText(*g), c.text) << c.body;
  }
  // Declarations belong to the define phase, getret to the game phase.
  for (const char* name : {"dim ?1[1]", "intlimit 1,0,1", "numalias a,1", "stralias a,\"\"",
                           "savenumber 3", "errorsave", "zenkakko"}) {
    // Here the lines stand after *start, so each must be refused as an unknown command although
    // the define phase knows it.
    auto g = RunGame(std::string(name) + "\nend\n");
    // The message names the command word alone: "dim ?1[1]" is cut to "dim". For a line without a
    // blank find gives npos and substr keeps all of it.
    std::string word = std::string(name).substr(0, std::string(name).find(' '));
    EXPECT_EQ(ErrorText(*g), "不正な命令\"" + word + "\"です。") << name;
  }
  // A define-phase name beginning with "v" is a voice shortcut in the game.
  auto voice = RunGame("versionstr \"a\",\"b\"\nend\n");
  // The "v" is taken off and the rest of the word becomes the file name, hence "ersionstr.wav".
  EXPECT_EQ(ErrorText(*voice), "ファイルvoice\\ersionstr.wavを開けません。");
  // RunGame puts its body in the game phase, so the whole script is written out to place getret
  // before "game".
  auto getret = RunScript("*define\ngetret %0\ngame\n*start\nend\n");
  EXPECT_EQ(ErrorText(*getret), "不正な命令\"getret\"です。");
}

}  // namespace mrv::test
