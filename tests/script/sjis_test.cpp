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

}  // namespace mrv::test
