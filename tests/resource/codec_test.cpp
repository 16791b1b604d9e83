#include "resource/codec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "graphics/surface.h"

namespace mrv::test {
namespace {

using res::LzssDecodeAll;
using res::LzssEncode;
using res::LzssRing;

// Builds a bit stream, most significant bit first.
struct Bits {
  std::vector<uint8_t> bytes;
  int n = 0;
  Bits& Put(uint32_t v, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
      if (n % 8 == 0) bytes.push_back(0);
      if ((v >> i) & 1) bytes.back() |= static_cast<uint8_t>(0x80 >> (n % 8));
      ++n;
    }
    return *this;
  }
  Bits& Literal(uint8_t c) { return Put(1, 1).Put(c, 8); }
  Bits& Copy(uint8_t from, int len) { return Put(0, 1).Put(from, 8).Put(static_cast<uint32_t>(len - 2), 4); }
};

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

// --- SPB -------------------------------------------------------------------------

struct Px {
  int b, g, r;
  bool operator==(const Px&) const = default;
};
Px At(const gfx::Surface& s, int x, int y) {
  const uint8_t* p = s.Row(y) + 3 * x;
  return {p[0], p[1], p[2]};
}

TEST(Spb, CodesAndWidths) {
  // 5 x 1: blue uses 2-bit deltas (d 1 = +1, 2 = -1, 3 = +2, 0 = stay),
  // green k = 0 (stays for four pixels), red w = 8 (absolute values).
  Bits b;
  b.Put(5, 16).Put(1, 16);
  b.Put(100, 8).Put(7, 3).Put(1, 1).Put(1, 2).Put(2, 2).Put(3, 2).Put(0, 2);
  b.Put(7, 8).Put(0, 3);
  b.Put(0, 8).Put(6, 3).Put(10, 8).Put(20, 8).Put(30, 8).Put(40, 8);
  gfx::Surface s;
  ASSERT_TRUE(res::SpbDecode(b.bytes.data(), b.bytes.size(), s));
  ASSERT_EQ(s.Width(), 5);
  const Px want[] = {{100, 7, 0}, {101, 7, 10}, {100, 7, 20}, {102, 7, 30}, {102, 7, 40}};
  for (int x = 0; x < 5; ++x) EXPECT_EQ(At(s, x, 0), want[x]) << x;
}

TEST(Spb, SerpentineWalkAndShortGroups) {
  // 3 x 2, absolute values 0, 10, 20 ... in walk order; the second group
  // runs past the last pixel (its extra values are dropped).
  Bits b;
  b.Put(3, 16).Put(2, 16);
  for (int c = 0; c < 3; ++c) {
    b.Put(0, 8);
    for (int g = 0; g < 2; ++g) {
      b.Put(6, 3);
      for (int i = 0; i < 4; ++i) b.Put(static_cast<uint32_t>(10 * (1 + 4 * g + i)), 8);
    }
  }
  gfx::Surface s;
  ASSERT_TRUE(res::SpbDecode(b.bytes.data(), b.bytes.size(), s));
  EXPECT_EQ(At(s, 0, 0).r, 0);
  EXPECT_EQ(At(s, 2, 0).r, 20);
  EXPECT_EQ(At(s, 2, 1).r, 30);  // down, then right to left
  EXPECT_EQ(At(s, 0, 1).g, 50);

  // One pixel wide: every step goes straight down.
  Bits c;
  c.Put(1, 16).Put(3, 16);
  for (int ch = 0; ch < 3; ++ch) c.Put(5, 8).Put(6, 3).Put(6, 8).Put(7, 8).Put(8, 8).Put(9, 8);
  ASSERT_TRUE(res::SpbDecode(c.bytes.data(), c.bytes.size(), s));
  EXPECT_EQ(At(s, 0, 2), (Px{7, 7, 7}));
}

TEST(Spb, RoundTripAndBadStreams) {
  std::mt19937 rng(5);
  for (auto [w, h] : {std::pair{1, 1}, {1, 7}, {6, 1}, {13, 9}, {64, 3}}) {
    gfx::Surface pic;
    ASSERT_TRUE(pic.Create(w, h, 24));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < 3 * w; ++x)  // smooth with jumps: every code width occurs
        pic.Row(y)[x] = static_cast<uint8_t>(x * 3 + y + (rng() % 5 == 0 ? rng() : rng() % 3));
    auto bytes = res::SpbEncode(pic);
    gfx::Surface back;
    ASSERT_TRUE(res::SpbDecode(bytes.data(), bytes.size(), back));
    for (int y = 0; y < h; ++y)
      EXPECT_EQ(0, std::memcmp(back.Row(y), pic.Row(y), 3 * w)) << w << "x" << h;
    // Cut short: decodes what is there, the rest black, nothing outside.
    bytes.pop_back();
    EXPECT_TRUE(res::SpbDecode(bytes.data(), bytes.size(), back));
    EXPECT_EQ(back.Width(), w);
    bytes.resize(4);
    EXPECT_FALSE(res::SpbDecode(bytes.data(), bytes.size(), back));
  }
  gfx::Surface s;
  const uint8_t zeroWidth[] = {0, 0, 0, 5, 1, 2, 3};
  EXPECT_FALSE(res::SpbDecode(zeroWidth, sizeof zeroWidth, s));
  const uint8_t huge[] = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
  EXPECT_FALSE(res::SpbDecode(huge, sizeof huge, s));
  EXPECT_FALSE(res::SpbDecode(huge, 3, s));
  EXPECT_TRUE(s.Empty());
}

}  // namespace
}  // namespace mrv::test
