// Clearing and copying large blocks page by page: the result is always that
// of memset and memcpy, whichever pages were written before.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/memory.h"

namespace mrv::test {

namespace {

constexpr size_t kBig = 640 * 480 * 3;  // a picture's block, well over the paged size

// A calloc'd block with the bytes at `dirty` (offsets) set to their offset's low byte + 1.
ZeroedBlock Block(size_t size, const std::vector<size_t>& dirty) {
  ZeroedBlock b;
  EXPECT_TRUE(b.Reset(size));
  for (size_t at : dirty) b.data()[at] = static_cast<uint8_t>(at + 1);
  return b;
}

bool AllZero(const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (p[i]) return false;
  return true;
}

}  // namespace

TEST(Memory, CopyBytesGivesWhatMemcpyGives) {
  struct Case {
    const char* what;
    size_t size;
    std::vector<size_t> fromDirty, toDirty;
    size_t toOffset;  // the destination starts this far into its block
  };
  const Case cases[] = {
      {"both fresh", kBig, {}, {}, 0},
      {"a written destination under pages of zeros", kBig, {}, {0, 5000, 300000, kBig - 1}, 0},
      {"some source pages written", kBig, {17, 4096 * 7, 400001, kBig - 2}, {}, 0},
      {"written pages on both sides, apart", kBig, {10, 200000}, {9000, 600000, kBig - 3}, 0},
      {"pages that do not line up", kBig, {3, 123456}, {77, 500000}, 1},
      {"a small block", 1000, {1, 999}, {500}, 0},
  };
  for (const Case& c : cases) {
    ZeroedBlock from = Block(c.size, c.fromDirty);
    ZeroedBlock to = Block(c.size + c.toOffset, c.toDirty);
    CopyBytes(to.data() + c.toOffset, from.data(), c.size);
    EXPECT_EQ(std::memcmp(to.data() + c.toOffset, from.data(), c.size), 0) << c.what;
  }
}

TEST(Memory, ACopiedBlockHoldsTheSameBytesApart) {
  const ZeroedBlock from = Block(kBig, {5, 4096 * 30, kBig - 1});
  ZeroedBlock copy = from;
  ASSERT_EQ(copy.size(), kBig);
  EXPECT_EQ(std::memcmp(copy.data(), from.data(), kBig), 0);
  copy[5] = 0;
  EXPECT_EQ(from[5], 6) << "the copy has storage of its own";
  const ZeroedBlock empty;
  copy = empty;
  EXPECT_TRUE(copy.empty());
}

TEST(Memory, ZeroBytesClearsEveryByteAndOnlyThose) {
  for (size_t start : {size_t{0}, size_t{1}, size_t{4095}}) {
    ZeroedBlock b = Block(kBig, {0, 1, 4095, 4096, 250000, kBig - 2, kBig - 1});
    const size_t size = kBig - start - 1;
    ZeroBytes(b.data() + start, size);
    EXPECT_TRUE(AllZero(b.data() + start, size)) << start;
    EXPECT_EQ(b.data()[kBig - 1], static_cast<uint8_t>(kBig - 1 + 1)) << "the byte after stays";
    if (start > 0) {
      EXPECT_EQ(b.data()[0], 1) << "the byte before stays";
    }
  }
}

}  // namespace mrv::test
