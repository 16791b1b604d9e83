// The compiled-in CP932 tables against the C library's converter.
#include <gtest/gtest.h>
#include <iconv.h>

#include "script/sjis.h"

namespace mrv::test {

namespace {

// What iconv makes of one two-byte code: its code point, or 0.
uint32_t IconvChar(iconv_t cd, int lead, int trail) {
  char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  uint32_t out = 0;
  char* ip = in;
  char* op = reinterpret_cast<char*>(&out);
  size_t il = 2, ol = 4;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  return iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || ol != 0 ? 0 : out;
}

TEST(Sjis, EveryTwoByteCodeAgreesWithIconvBothWays) {
  iconv_t cd = iconv_open("UTF-32LE", "CP932");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  int known = 0;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsSjisLead(static_cast<uint8_t>(lead))) continue;
    for (int trail = 0x00; trail <= 0xFF; ++trail) {
      uint32_t want = trail >= 0x40 && trail <= 0xFC && trail != 0x7F ? IconvChar(cd, lead, trail) : 0;
      uint16_t code = static_cast<uint16_t>(lead << 8 | trail);
      ASSERT_EQ(SjisCharToUnicode(code), want) << std::hex << code;
      if (!want) continue;
      ++known;
      // Back to CP932: this code, or a lower one with the same character.
      std::string back = Utf8ToSjis(SjisToUtf8(std::string{static_cast<char>(lead), static_cast<char>(trail)}));
      ASSERT_EQ(back.size(), 2u) << std::hex << code;
      int backCode = static_cast<uint8_t>(back[0]) << 8 | static_cast<uint8_t>(back[1]);
      ASSERT_LE(backCode, code);
      ASSERT_EQ(IconvChar(cd, back[0] & 0xFF, back[1] & 0xFF), want);
    }
  }
  iconv_close(cd);
  EXPECT_GT(known, 7000);
  // A character with two codes goes back to the lower one (≒ is 81E0 and 8790).
  EXPECT_EQ(Utf8ToSjis("≒"), "\x81\xE0");
  EXPECT_EQ(Utf8ToSjis("ｱ"), "\xB1");
  EXPECT_EQ(Utf8ToSjis("\xF0\x9F\x98\x80"), "?");  // not in CP932
}

}  // namespace


// How a script file without the UTF-8 mark is read, and where that was
// decided: the first decisive byte, not the end of the file.
TEST(Sjis, EncodingOfAnUnmarkedFile) {
  const std::string ascii(100000, 'a');
  const std::string jp = Utf8ToSjis("「こんにちは」\n");
  struct Case {
    const char* what;
    std::string bytes;
    TextEncoding want;
    size_t at;  // SIZE_MAX: not checked
  } cases[] = {
      {"empty", "", TextEncoding::Ascii, 0},
      {"pure ASCII", "*define\ngame\n*start\nHello@\nend\n", TextEncoding::Ascii, 0},
      {"Shift-JIS text: its first kana is no UTF-8", jp, TextEncoding::ShiftJis, 0},
      {"Shift-JIS after ASCII, decided at its first byte", ascii + jp, TextEncoding::ShiftJis,
       ascii.size()},
      // Kana never begin a UTF-8 sequence (0x81-0x83 are continuation bytes).
      {"Shift-JIS kana only", Utf8ToSjis("あいうえおアイウエオ"), TextEncoding::ShiftJis, 0},
      // Level-2 kanji and a kanji or katakana after them can form valid UTF-8
      // (茫然 is E4 A9 91 52, U+4A51 and "R"): Shift-JIS still wins.
      {"Shift-JIS kanji that form valid UTF-8", Utf8ToSjis("mov $0,\"莉子\"\n;茫然\n"),
       TextEncoding::ShiftJis, SIZE_MAX},
      {"UTF-8 text", "「こんにちは」\n", TextEncoding::Utf8, SIZE_MAX},
      {"UTF-8 after ASCII", ascii + "「こんにちは」\n", TextEncoding::Utf8, SIZE_MAX},
      // E3 81 82 E3 81 84 reads as three Shift-JIS characters too.
      {"UTF-8 kana that are valid Shift-JIS", "あい", TextEncoding::Utf8, 6},
      {"UTF-8 English with curly quotes", "\xE2\x80\x9CHi,\xE2\x80\x9D she said.\n",
       TextEncoding::Utf8, SIZE_MAX},
      // C3 A9 is also two half-width katakana (ﾃｩ), but nothing else.
      {"UTF-8 accented letters", "Caf\xC3\xA9 au lait\n", TextEncoding::Utf8, SIZE_MAX},
      {"Shift-JIS half-width katakana that are valid UTF-8 read as UTF-8", "\xC3\xBD",
       TextEncoding::Utf8, 2},
      {"Shift-JIS half-width katakana that are not", "\xC3\xBD\xC4\n", TextEncoding::ShiftJis, 2},
      {"mixed Shift-JIS and UTF-8 lines, Shift-JIS first", jp + "「こんにちは」\n",
       TextEncoding::ShiftJis, 0},
      {"UTF-16 with its mark", std::string("\xFF\xFE*\0d\0", 6), TextEncoding::Neither, 0},
      {"Latin-1", "caf\xE9.\n", TextEncoding::Neither, 3},
      // 「こんにちは」 in EUC-JP reads as Shift-JIS half-width katakana and
      // user-defined characters, with no common character among them.
      {"EUC-JP", ";\xA1\xD6\xA4\xB3\xA4\xF3\xA4\xCB\xA4\xC1\xA4\xCF\xA1\xD7\n",
       TextEncoding::Neither, 1},
      {"Shift-JIS half-width katakana (EUC-shaped, too short to tell)", "\xB1\xB2\xB3\xB4\n",
       TextEncoding::ShiftJis, 0},
  };
  for (const Case& c : cases) {
    EncodingGuess g = GuessEncoding(c.bytes);
    EXPECT_EQ(static_cast<int>(g.encoding), static_cast<int>(c.want)) << c.what;
    if (c.at != SIZE_MAX) {
      EXPECT_EQ(g.at, c.at) << c.what;
    }
  }
}

}  // namespace mrv::test
