#include "resource/codec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "support/bits.h"

namespace mrv::test {
namespace {

using res::LzssDecodeAll;
using res::LzssEncode;
using res::LzssRing;

std::string Decode(LzssRing& ring, const std::vector<uint8_t>& s, uint32_t limit, size_t maxOut = 1 << 20) {
  auto out = LzssDecodeAll(ring, s.data(), s.size(), limit, maxOut);
  return std::string(out.begin(), out.end());
}

// --- LZSS ------------------------------------------------------------------------

TEST(Lzss, RingRules) {
  LzssRing ring;
  // Initial spaces, then an overlapping copy of what the copy itself writes.
  Bits b;
  b.Copy(0, 3).Literal('a').Copy(242, 5);  // 242 = 239 + 3: where the 'a' went
  EXPECT_EQ(Decode(ring, b.bytes, 100), "   aaaaaa");

  // The stored size cuts the stream: an item without all its bits is dropped.
  Bits c;
  c.Literal('x').Literal('y').Literal('z');
  EXPECT_EQ(Decode(ring, c.bytes, 2), "x");
  EXPECT_EQ(Decode(ring, c.bytes, 0), "");
  // Output past the decoded size is dropped.
  EXPECT_EQ(Decode(ring, c.bytes, 100, 2), "xy");

  // Positions 239..255 carry over: zero before anything wrote them, then
  // whatever the previous decoding left.
  LzssRing fresh;
  Bits d;
  d.Copy(250, 2);
  EXPECT_EQ(Decode(fresh, d.bytes, 100), std::string(2, '\0'));
  Bits e;
  for (int i = 0; i < 17; ++i) e.Literal(static_cast<uint8_t>('A' + i));  // fills 239..255
  Decode(fresh, e.bytes, 100);
  EXPECT_EQ(Decode(fresh, d.bytes, 100), "LM");
}

TEST(Lzss, EncoderRoundTripsWhateverTheRingHeld) {
  std::mt19937 rng(11);
  std::string text;
  for (int i = 0; i < 100; ++i) text += "line " + std::to_string(rng() % 50) + ": the quick brown fox\n";
  std::string randomBytes(5000, '\0');
  for (char& c : randomBytes) c = static_cast<char>(rng());
  const std::string cases[] = {"", "a", "  ", std::string(1000, 'z'), text, randomBytes,
                               "abcabcabcabcabcabcabcabcabcabcabcabcabcabc"};
  for (const std::string& data : cases) {
    auto packed = LzssEncode(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    LzssRing clean, dirty;
    for (int i = 239; i < 256; ++i) dirty.bytes[i] = static_cast<uint8_t>(i);
    EXPECT_EQ(Decode(clean, packed, static_cast<uint32_t>(packed.size())), data) << data.size();
    EXPECT_EQ(Decode(dirty, packed, static_cast<uint32_t>(packed.size())), data) << data.size();
  }
  auto packed = LzssEncode(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  EXPECT_LT(packed.size(), text.size() / 3);
}

}  // namespace
}  // namespace mrv::test
