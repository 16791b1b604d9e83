// Bit streams for decoder fixtures, most significant bit first, built
// apart from the encoders under test.
#pragma once

#include <cstdint>
#include <vector>

namespace mrv::test {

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
  // LZSS items: a literal byte, a copy of `len` bytes from ring position `from`.
  Bits& Literal(uint8_t c) { return Put(1, 1).Put(c, 8); }
  Bits& Copy(uint8_t from, int len) { return Put(0, 1).Put(from, 8).Put(static_cast<uint32_t>(len - 2), 4); }
};

}  // namespace mrv::test
