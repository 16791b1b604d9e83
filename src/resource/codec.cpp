/*
 * Packs and unpacks bytes as a bit stream of items: a 1 bit and a literal byte, or a 0 bit, an
 * 8-bit ring position and a 4-bit length less 2 for a copy of 2 to 17 bytes. Decoder and encoder
 * both put each output byte into a 256-byte ring from position 239 on, so their positions stay in
 * step. LzssDecodeAll drives an LzssDecoder to the stream's end, while the ring belongs to the
 * caller and outlives it.
 */
#include "resource/codec.h"

#include <algorithm>
#include <cstring>

#include "resource/bits.h"

namespace mrv::res {

// ---------------------------------------------------------------------------
// LZSS
// ---------------------------------------------------------------------------

LzssDecoder::LzssDecoder(LzssRing& ring, const uint8_t* src, size_t size, uint32_t limit)
    : ring_(ring), p_(src), end_(src + std::min<size_t>(size, limit)) {
  // Building a decoder already changes the caller's ring, so a second one on the same ring must
  // wait until the first has finished.
  std::memset(ring_.bytes, 0x20, 239);
}

// Tops the bit buffer up to at least 57 bits while bytes remain.
bool LzssDecoder::Refill() {
  if (end_ - p_ >= 8) {
    // Bits past the counted ones are the stream's own next bits, so a
    // later refill ORs the same values in again.
    bits_ |= LoadBe64(p_) >> count_;
    // Counts whole bytes only: with 12 bits held, 51 >> 3 takes 6 bytes and leaves 60 counted.
    const int bytes = (63 - count_) >> 3;
    p_ += bytes;
    count_ += bytes * 8;
    return true;
  }
  while (count_ <= 56 && p_ < end_) {
    bits_ |= static_cast<uint64_t>(*p_++) << (56 - count_);
    count_ += 8;
  }
  return count_ > 0;
}

size_t LzssDecoder::Run(uint8_t* out, size_t cap) {
  if (done_) return 0;
  uint8_t* ring = ring_.bytes;
  uint8_t w = write_;
  size_t n = 0;
  // 17 is the longest copy, so one test per item keeps the writes below inside out.
  while (cap - n >= 17) {
    if (count_ < 13) Refill();
    if (count_ < 9) {
      done_ = true;
      break;
    }
    if (bits_ >> 63) {
      const uint8_t c = static_cast<uint8_t>(bits_ >> 55);
      bits_ <<= 9;
      count_ -= 9;
      out[n++] = c;
      ring[w++] = c;
      continue;
    }
    if (count_ < 13) {
      done_ = true;
      break;
    }
    // The shift leaves nine bits; the cast cuts off the flag.
    uint8_t from = static_cast<uint8_t>(bits_ >> 55);
    const int len = static_cast<int>((bits_ >> 51) & 15) + 2;
    bits_ <<= 13;
    count_ -= 13;
    // Goes byte by byte because a copy may read what it has just written: from one behind w, it
    // repeats the last byte. Both positions wrap at 256.
    for (int i = 0; i < len; ++i) {
      const uint8_t c = ring[from++];
      ring[w++] = c;
      out[n + i] = c;
    }
    n += len;
  }
  write_ = w;
  return n;
}

std::vector<uint8_t> LzssDecodeAll(LzssRing& ring, const uint8_t* src, size_t size, uint32_t limit,
                                   size_t maxOut) {
  LzssDecoder dec(ring, src, size, limit);
  // No stream yields more than 17 bytes for every 9 bits it holds.
  const size_t in = std::min<size_t>(size, limit);
  // Nine bytes are 72 bits, at most 8 whole items. The bound keeps a huge maxOut from causing a
  // huge allocation.
  const size_t bound = in / 9 * 8 * 17 + 8 * 17 + 17;
  std::vector<uint8_t> out(std::min(maxOut, bound) + 17);
  size_t n = 0;
  while (!dec.Done()) {
    size_t got = dec.Run(out.data() + n, out.size() - n);
    n += got;
    if (got == 0 && !dec.Done()) break;
    if (out.size() - n < 17) break;
  }
  // Past the kept part the stream still runs through the ring.
  uint8_t scratch[4096];
  while (!dec.Done()) {
    size_t got = dec.Run(scratch, sizeof scratch);
    const size_t keep = n < maxOut ? std::min(got, maxOut - n) : 0;
    if (n + keep > out.size()) out.resize(n + keep);
    std::memcpy(out.data() + n, scratch, keep);
    n += keep;
  }
  out.resize(std::min(n, maxOut));
  return out;
}

std::vector<uint8_t> LzssEncode(const uint8_t* data, size_t size) {
  uint8_t ring[256];
  bool known[256];
  std::memset(ring, 0x20, sizeof ring);
  // Positions 239..255 count as unknown until this stream writes them.
  for (int i = 0; i < 256; ++i) known[i] = i < 239;
  uint8_t w = 239;
  BitWriter out;
  size_t pos = 0;
  while (pos < size) {
    const int maxLen = static_cast<int>(std::min<size_t>(17, size - pos));
    int bestLen = 0, bestFrom = 0;
    if (maxLen >= 2) {
      for (int from = 0; from < 256 && bestLen < maxLen; ++from) {
        int len = 0;
        for (; len < maxLen; ++len) {
          const uint8_t q = static_cast<uint8_t>(from + len);
          // With w at 239 and from at 238, the second byte has q 239 and ahead 0, so it is
          // compared with data[pos], which the copy will have written by then.
          const int ahead = static_cast<uint8_t>(q - w);  // written earlier in this copy?
          uint8_t v;
          if (ahead < len) v = data[pos + ahead];
          else if (known[q]) v = ring[q];
          else break;
          if (v != data[pos + len]) break;
        }
        if (len > bestLen) {
          bestLen = len;
          bestFrom = from;
        }
      }
    }
    int take = 1;
    // A copy of two costs 13 bits against 18 for two literals.
    if (bestLen >= 2) {
      out.Put(0, 1);
      out.Put(static_cast<uint32_t>(bestFrom), 8);
      out.Put(static_cast<uint32_t>(bestLen - 2), 4);
      take = bestLen;
    } else {
      out.Put(1, 1);
      out.Put(data[pos], 8);
    }
    for (int i = 0; i < take; ++i) {
      ring[w] = data[pos + i];
      known[w] = true;
      ++w;
    }
    pos += static_cast<size_t>(take);
  }
  // The padding is at most 7 bits, too few for an item, so the decoder stops there.
  return out.Finish();
}

}  // namespace mrv::res
