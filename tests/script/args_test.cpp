// The argument readers, driven directly on a script text.
#include <gtest/gtest.h>

#include "script/error.h"
#include "script/args.h"
#include "script/sjis.h"
#include "support/game.h"

namespace mrv::test {

namespace {

// Sets up an engine whose script is just the given text, without running it. Each reader call
// continues at e.cursor, where the last one stopped, so the order of calls in a test follows the
// text. platform must be declared before e, because members are built in that order and e is
// constructed from it.
struct Reader {
  HeadlessPlatform platform;
  GameEngine e{platform};
  explicit Reader(const std::string& utf8) { SetScriptText(&e.script, Utf8ToSjis(utf8)); }
  std::string Rest() const { return e.script.text.substr(static_cast<size_t>(e.cursor), e.script.length - e.cursor); }
};

// Runs a reader and returns "caption: first line of the message", or "" if it succeeded.
template <typename F>
std::string ErrorOf(F f) {
  try {
    f();
  } catch (const ScriptError& err) {
    // With no line feed in the message, find gives npos and substr keeps the whole message.
    return err.caption + ": " + err.message.substr(0, err.message.find('\n'));
  }
  return "";
}

}  // namespace

TEST(Readers, BlanksAndCommas) {
  Reader r("  mov   %0 ,  5 x");
  std::string name;
  // ReadToken skips the blanks after the name and returns the character it finds there without
  // consuming it: the '%' is still there for ReadNumberTerm.
  EXPECT_EQ(ReadToken(r.e, &name), '%');
  EXPECT_EQ(name, "mov");
  EXPECT_EQ(ReadNumberTerm(r.e), 0);
  ExpectComma(r.e);
  EXPECT_EQ(ReadNumberTerm(r.e), 5);
  // The blank after the 5 is gone too, so readers leave the cursor on the next significant
  // character.
  EXPECT_EQ(r.Rest(), "x");
  EXPECT_EQ(ErrorOf([&] { ExpectComma(r.e); }),
            "構文エラー: コンマが必要なところにコンマが有りません。");
}

TEST(Readers, Tokens) {
  Reader r("Ab_9c+ _x 9a");
  std::string t;
  EXPECT_EQ(ReadToken(r.e, &t), '+');
  EXPECT_EQ(t, "ab_9c");
  // The '+' was only peeked at, so the test steps over it by hand before the next name.
  ++r.e.cursor;
  ReadToken(r.e, &t);
  EXPECT_EQ(t, "_x");
  ReadToken(r.e, &t);
  EXPECT_EQ(t, "") << "a digit does not start a name";
  // 255 name characters are one too many; the message quotes the first 254.
  Reader longName(std::string(255, 'q'));
  EXPECT_EQ(ErrorOf([&] { ReadToken(longName.e, &t); }),
            "命令エラー: 長すぎるトークンです:" + std::string(254, 'q'));
}

TEST(Readers, NumberTerms) {
  Reader r("%%1 -42 +7 123456789012345678 %5");
  r.e.vars.num[1] = 7;
  r.e.vars.num[7] = -3;
  r.e.vars.num[5] = 11;
  // %1 holds 7, so %%1 is %7, which holds -3.
  EXPECT_EQ(ReadNumberTerm(r.e), -3) << "%%1 reads the variable numbered by %1";
  EXPECT_EQ(ReadNumberTerm(r.e), -42);
  EXPECT_EQ(ReadNumberTerm(r.e), 7);
  ReadNumberTerm(r.e);  // 18 digits are read; the value wraps to 32 bits
  // Reading 11 here shows that the long literal was consumed to its last digit.
  EXPECT_EQ(ReadNumberTerm(r.e), 11);

  // The 19th digit is the one refused, and the message quotes the 18 before it.
  Reader digits("1234567890123456789");
  EXPECT_EQ(ErrorOf([&] { ReadNumberTerm(digits.e); }),
            "構文エラー: 数字が長すぎます。:123456789012345678");
  Reader none("abc");
  EXPECT_EQ(ErrorOf([&] { ReadNumberTerm(none.e); }),
            "構文エラー: 数字がくるべきところに数字がありません。");
  Reader outside("%4096");
  EXPECT_NE(ErrorOf([&] { ReadNumberTerm(outside.e); }), "");
  // The minus sign is accepted after the %, so this fails on the range of variable numbers, not on
  // syntax.
  Reader negative("%-1");
  EXPECT_NE(ErrorOf([&] { ReadNumberTerm(negative.e); }), "");
}

TEST(Readers, Aliases) {
  // A name may be both a numeric and a string alias: the reader decides.
  auto g = RunScript("*define\nnumalias both,12\nstralias both,\"文字\"\ngame\n*start\n"
                     "mov %0,both:mov $0,both\nend\n");
  // The same word gives 12 where mov needs a number and the text where it needs a string.
  EXPECT_EQ(g->result.kind, RunResult::End) << g->result.errorMessage;
  EXPECT_EQ(g->Num(0), 12);
  EXPECT_EQ(g->Str(0), "文字");
}

TEST(Readers, Strings) {
  Reader r("\"abc\"+$1+\"def\" \"a,b;c\"  +  \"d\" $%2 nope");
  r.e.vars.str[1] = "-";
  r.e.vars.num[2] = 3;
  r.e.vars.str[3] = "three";
  std::string s;
  ReadStringExpr(r.e, &s);
  // The expression ends at the blank after "def" because no + follows it; the next call starts at
  // the second literal.
  EXPECT_EQ(s, "abc-def");
  ReadStringExpr(r.e, &s);
  // Inside quotes the comma and semicolon are plain text, and blanks around the + do not end the
  // expression.
  EXPECT_EQ(s, "a,b;cd");
  ReadStringExpr(r.e, &s);
  // %2 is 3, so $%2 is $3.
  EXPECT_EQ(s, "three");
  EXPECT_EQ(ErrorOf([&] { ReadStringExpr(r.e, &s); }),
            "構文エラー: 文字列が来るべきところに文字列がありません。");

  Reader feed("\"ab\ncd\"");
  EXPECT_EQ(ErrorOf([&] { ReadStringTerm(feed.e, &s); }), "構文エラー: 文字列中に改行が有ります。");
  // Running out of text before the closing quote gives the same error as a line feed inside the
  // literal.
  Reader unterminated("\"abc");
  EXPECT_EQ(ErrorOf([&] { ReadStringTerm(unterminated.e, &s); }),
            "構文エラー: 文字列中に改行が有ります。");
  // 2046 bytes is the longest literal accepted. A value coming from a variable may have one byte
  // more, as checked below.
  Reader fits("\"" + std::string(2046, 'x') + "\"");
  ReadStringTerm(fits.e, &s);
  EXPECT_EQ(s.size(), 2046u);
  Reader tooLong("\"" + std::string(2047, 'x') + "\"");
  EXPECT_EQ(ErrorOf([&] { ReadStringTerm(tooLong.e, &s); }).substr(0, 40),
            ("構文エラー: 文字列が長すぎます。:" + std::string(100, 'x')).substr(0, 40));
  // Each half fits by itself; it is the joined 3000 bytes that are refused.
  Reader joinTooLong("\"" + std::string(1500, 'x') + "\"+\"" + std::string(1500, 'y') + "\"");
  EXPECT_NE(ErrorOf([&] { ReadStringExpr(joinTooLong.e, &s); }), "");

  // A variable's value is a string argument too (csvread or gettag can store more).
  Reader variable("$1 $2");
  variable.e.vars.str[1] = std::string(2047, 'v');
  variable.e.vars.str[2] = std::string(2048, 'w');
  ReadStringTerm(variable.e, &s);
  EXPECT_EQ(s.size(), 2047u);
  EXPECT_EQ(ErrorOf([&] { ReadStringTerm(variable.e, &s); }).substr(0, 40),
            ("構文エラー: 文字列が長すぎます。:" + std::string(100, 'w')).substr(0, 40));
}

TEST(Readers, LogConditions) {
  Reader r("(\"cg\\a.bmp\") \"seen\" \"new\" [*ending1] \"cleared\" \"not yet\" (\"x\" \"y\"");
  persist::AddName(r.e.persist.labelLog, "ending1");
  std::string s;
  ReadStringTerm(r.e, &s);
  // The file name in parentheses is not in the log, so the second of the two strings is the value.
  // Both strings are consumed, leaving the cursor at the next condition.
  EXPECT_EQ(s, "new");
  ReadStringTerm(r.e, &s);
  // ending1 was added to the label log above, so the bracketed form picks its first string.
  EXPECT_EQ(s, "cleared");
  // The closing parenthesis is missing after "x".
  EXPECT_EQ(ErrorOf([&] { ReadStringTerm(r.e, &s); }),
            "エラー: ファイル文字列指定は(\"ファイル名\")という形式です。");
}

TEST(Readers, Labels) {
  Reader r("*Next \"*Other\" $0 \"plain\"");
  r.e.vars.str[0] = "*a b";
  std::string l;
  ReadLabel(r.e, &l);
  // The star is consumed but is not part of the returned name.
  EXPECT_EQ(l, "Next") << "the case is kept in both forms; jumps compare in lower case";
  ReadLabel(r.e, &l);
  EXPECT_EQ(l, "Other");
  ReadLabel(r.e, &l);
  EXPECT_EQ(l, "a b") << "a label string is not limited to name characters";
  // A string can stand for a label only if it begins with a star.
  EXPECT_EQ(ErrorOf([&] { ReadLabel(r.e, &l); }),
            "実行時エラー: ラベル名を指定すべきところで文字列が代わりに指定されましたが、"
            "文字列の先頭が*ではありません。");
  Reader none("5");
  EXPECT_EQ(ErrorOf([&] { ReadLabel(none.e, &l); }),
            "構文エラー: ラベル名が来るべきところにラベル名が来ませんでした。");
}

TEST(Readers, ColoursAndDigits) {
  Reader r("");
  // The six digits come without the leading #, and both letter cases are accepted.
  EXPECT_EQ(ParseColour(r.e, "75fe1B"), 0x75fe1b);
  EXPECT_EQ(ErrorOf([&] { ParseColour(r.e, "75fe1"); }),
            "構文エラー: カラー指定が間違っています。HTMLと同じ形式（例：#75fe1b）で指定してください。");
  int pos = 1;
  // Reading starts at pos, not at the start of the text, and pos ends just after the last digit:
  // from 1, the four digits 0042 move it to 5. Leading zeros do not make the number octal.
  EXPECT_EQ(ParseDigits(r.e, "x0042y", &pos), 42);
  EXPECT_EQ(pos, 5);
  pos = 0;
  EXPECT_EQ(ErrorOf([&] { ParseDigits(r.e, "1234567890123456789", &pos); }),
            "構文エラー: 数字が長すぎます。:123456789012345678");
}

TEST(Readers, VariableTargetsAndStores) {
  Reader r("%7 , $3 ,5");
  // The result is the variable's number, 7, not its value; StoreNumber later takes that number as
  // its target.
  const int n = ReadNumVar(r.e, "no");
  EXPECT_EQ(n, 7);
  // This only looks: the comma is still there for ExpectComma.
  EXPECT_TRUE(CommaFollows(r.e));
  ExpectComma(r.e);
  EXPECT_EQ(ReadStrVar(r.e, "no"), 3);
  StoreNumber(r.e, n, 12);
  EXPECT_EQ(r.e.vars.num[7], 12);
  ExpectComma(r.e);
  EXPECT_EQ(ErrorOf([&] { ReadNumVar(r.e, "want a number"); }), "構文エラー: want a number");
  // The optional third argument replaces the default caption of the error.
  EXPECT_EQ(ErrorOf([&] { ReadStrVar(r.e, "want a string", "エラー"); }), "エラー: want a string");
  Reader big("%4096");
  EXPECT_NE(ErrorOf([&] { ReadNumVar(big.e, "no"); }), "") << "beyond the variables";
}

TEST(Readers, RangesColoursAndArgumentEnds) {
  Reader r("-1 , 100, #0a0B0c , \"#FFFFFF\" : x");
  EXPECT_EQ(ErrorOf([&] { ReadNumberIn(r.e, 0, 100, "out"); }), "エラー: out");
  // The refused -1 had already been consumed, so this call starts at the comma, takes it and then
  // reads 100.
  EXPECT_EQ(ReadNextNumber(r.e), 100);
  ExpectComma(r.e);
  EXPECT_EQ(ReadColour(r.e), 0x0a0b0c);
  ExpectComma(r.e);
  EXPECT_FALSE(AtArgumentsEnd(r.e));
  EXPECT_EQ(ReadColour(r.e), 0xFFFFFF) << "a string holding the colour";
  // The colon that separates statements counts as the end of the arguments and is left unread.
  EXPECT_TRUE(AtArgumentsEnd(r.e));
  EXPECT_EQ(r.Rest(), ": x");

  const std::string colourError =
      "構文エラー: カラー指定が間違っています。HTMLと同じ形式（例：#75fe1b）で指定してください。";
  Reader text("\"red\"");
  EXPECT_EQ(ErrorOf([&] { ReadColour(text.e); }), colourError);
  Reader shortHex("#12345");
  EXPECT_EQ(ErrorOf([&] { ReadColourLiteral(shortHex.e, "no"); }), colourError);
  // ReadColour takes a quoted colour like this one, but ReadColourLiteral refuses any string and
  // reports the caller's text.
  Reader noHash("\"#123456\"");
  EXPECT_EQ(ErrorOf([&] { ReadColourLiteral(noHash.e, "literal only"); }), "構文エラー: literal only");
}

TEST(Readers, GlyphMetrics) {
  // width, height, spacing x, spacing y[, speed], bold, shadow
  Reader window("16, 18, 2, 4, 30, 1, 0 x");
  // The pitches are sums of size and spacing: 16 + 2 = 18 across and 18 + 4 = 22 down. The flag
  // says that a speed field is present.
  GlyphMetrics m = ReadGlyphMetrics(window.e, true);
  EXPECT_EQ(m.charWidth, 16);
  EXPECT_EQ(m.charHeight, 18);
  EXPECT_EQ(m.pitchX, 18);
  EXPECT_EQ(m.pitchY, 22);
  EXPECT_EQ(m.speed, 30);
  EXPECT_EQ(m.bold, 1);
  EXPECT_EQ(m.shadow, 0);
  EXPECT_EQ(window.Rest(), "x");
  Reader sprite("20, 20, -2, 0, 0, 1");
  m = ReadGlyphMetrics(sprite.e, false);
  // Spacing may be negative: 20 - 2 = 18. Without the speed field, speed is 0 and the last two
  // numbers are bold and shadow.
  EXPECT_EQ(m.pitchX, 18);
  EXPECT_EQ(m.speed, 0);
  EXPECT_EQ(m.shadow, 1);
  Reader cut("20, 20, 0");
  EXPECT_EQ(ErrorOf([&] { ReadGlyphMetrics(cut.e, false); }),
            "構文エラー: コンマが必要なところにコンマが有りません。");
}

}  // namespace mrv::test
