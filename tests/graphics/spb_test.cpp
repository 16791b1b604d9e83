// SPB pictures: the codes and widths, the serpentine walk, the round trip
// through the encoder, and streams that are cut short or unusable.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "graphics/image.h"
#include "support/bits.h"

namespace mrv::test {
namespace {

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
  ASSERT_TRUE(gfx::SpbDecode(b.bytes.data(), b.bytes.size(), s));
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
  ASSERT_TRUE(gfx::SpbDecode(b.bytes.data(), b.bytes.size(), s));
  EXPECT_EQ(At(s, 0, 0).r, 0);
  EXPECT_EQ(At(s, 2, 0).r, 20);
  EXPECT_EQ(At(s, 2, 1).r, 30);  // down, then right to left
  EXPECT_EQ(At(s, 0, 1).g, 50);

  // One pixel wide: every step goes straight down.
  Bits c;
  c.Put(1, 16).Put(3, 16);
  for (int ch = 0; ch < 3; ++ch) c.Put(5, 8).Put(6, 3).Put(6, 8).Put(7, 8).Put(8, 8).Put(9, 8);
  ASSERT_TRUE(gfx::SpbDecode(c.bytes.data(), c.bytes.size(), s));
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
    auto bytes = gfx::SpbEncode(pic);
    gfx::Surface back;
    ASSERT_TRUE(gfx::SpbDecode(bytes.data(), bytes.size(), back));
    for (int y = 0; y < h; ++y)
      EXPECT_EQ(0, std::memcmp(back.Row(y), pic.Row(y), 3 * w)) << w << "x" << h;
    // Cut short: decodes what is there, the rest black, nothing outside.
    bytes.pop_back();
    EXPECT_TRUE(gfx::SpbDecode(bytes.data(), bytes.size(), back));
    EXPECT_EQ(back.Width(), w);
    bytes.resize(4);
    EXPECT_FALSE(gfx::SpbDecode(bytes.data(), bytes.size(), back));
  }
  gfx::Surface s;
  const uint8_t zeroWidth[] = {0, 0, 0, 5, 1, 2, 3};
  EXPECT_FALSE(gfx::SpbDecode(zeroWidth, sizeof zeroWidth, s));
  const uint8_t huge[] = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
  EXPECT_FALSE(gfx::SpbDecode(huge, sizeof huge, s));
  EXPECT_FALSE(gfx::SpbDecode(huge, 3, s));
  EXPECT_TRUE(s.Empty());
}

}  // namespace
}  // namespace mrv::test
