// The LZSS entry encoding of the archives (kind 2): the decoder and the
// encoder the archive tool uses. The SPB picture encoding (kind 1) is
// graphics' (graphics/image.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mrv::res {

// --- LZSS ----------------------------------------------------------------------

// The 256-byte history ring. Positions 0..238 are reset to spaces at the
// start of every decoding; 239..255 keep what the previous decoding left.
struct LzssRing {
  uint8_t bytes[256] = {};
};

// Decodes an LZSS stream step by step. The source is the first
// min(size, limit) bytes of `src`; an item whose bits run past them is
// dropped and ends the decoding.
class LzssDecoder {
 public:
  LzssDecoder(LzssRing& ring, const uint8_t* src, size_t size, uint32_t limit);
  // Decodes items into out[0..cap) while a whole item still fits; returns
  // the bytes written. Zero once the stream has ended (or cap < 17).
  size_t Run(uint8_t* out, size_t cap);
  bool Done() const { return done_; }

 private:
  bool Refill();
  LzssRing& ring_;
  const uint8_t* p_;
  const uint8_t* end_;
  uint64_t bits_ = 0;    // left-aligned bit buffer
  int count_ = 0;        // valid bits in bits_
  uint8_t write_ = 239;  // ring write position
  bool done_ = false;
};

// Decodes the whole stream; output beyond maxOut is dropped (the ring still
// sees it).
std::vector<uint8_t> LzssDecodeAll(LzssRing& ring, const uint8_t* src, size_t size, uint32_t limit,
                                   size_t maxOut);

// Encodes `data` so that LzssDecodeAll gives it back exactly, whatever the
// ring held before (copies only read ring bytes the stream itself defines).
std::vector<uint8_t> LzssEncode(const uint8_t* data, size_t size);

}  // namespace mrv::res
