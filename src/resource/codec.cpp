#include "resource/codec.h"

#include <algorithm>
#include <cstring>

#include "graphics/surface.h"

namespace mrv::res {

// ---------------------------------------------------------------------------
// Bit writing (MSB first), shared by both encoders
// ---------------------------------------------------------------------------

namespace {

class BitWriter {
 public:
  void Put(uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
      acc_ = static_cast<uint8_t>(acc_ << 1 | ((value >> i) & 1));
      if (++n_ == 8) {
        out_.push_back(acc_);
        acc_ = 0;
        n_ = 0;
      }
    }
  }
  // Pads the last byte with zero bits.
  std::vector<uint8_t> Finish() {
    if (n_) out_.push_back(static_cast<uint8_t>(acc_ << (8 - n_)));
    n_ = 0;
    acc_ = 0;
    return std::move(out_);
  }

 private:
  std::vector<uint8_t> out_;
  uint8_t acc_ = 0;
  int n_ = 0;
};

inline uint64_t LoadBe64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return __builtin_bswap64(v);
}

}  // namespace

// ---------------------------------------------------------------------------
// LZSS
// ---------------------------------------------------------------------------

LzssDecoder::LzssDecoder(LzssRing& ring, const uint8_t* src, size_t size, uint32_t limit)
    : ring_(ring), p_(src), end_(src + std::min<size_t>(size, limit)) {
  std::memset(ring_.bytes, 0x20, 239);
}

// Tops the bit buffer up to at least 57 bits while bytes remain.
bool LzssDecoder::Refill() {
  if (end_ - p_ >= 8) {
    // Bits past the counted ones are the stream's own next bits, so a
    // later refill ORs the same values in again.
    bits_ |= LoadBe64(p_) >> count_;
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
    uint8_t from = static_cast<uint8_t>(bits_ >> 55);
    const int len = static_cast<int>((bits_ >> 51) & 15) + 2;
    bits_ <<= 13;
    count_ -= 13;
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
  return out.Finish();
}

// ---------------------------------------------------------------------------
// SPB
// ---------------------------------------------------------------------------

namespace {

// MSB-first reader; past the end it gives zero bits and remembers it.
class BitReader {
 public:
  BitReader(const uint8_t* p, size_t size) : p_(p), end_(p + size) {}
  // Tops the buffer up to at least 57 bits while bytes remain.
  void Refill() {
    if (end_ - p_ >= 8) {
      bits_ |= LoadBe64(p_) >> count_;
      const int bytes = (63 - count_) >> 3;
      p_ += bytes;
      count_ += bytes * 8;
      return;
    }
    while (count_ <= 56 && p_ < end_) {
      bits_ |= static_cast<uint64_t>(*p_++) << (56 - count_);
      count_ += 8;
    }
  }
  int Count() const { return count_; }
  // n (1..32) bits the caller knows are buffered.
  uint32_t Take(int n) {
    const uint32_t v = static_cast<uint32_t>(bits_ >> (64 - n));
    bits_ <<= n;
    count_ -= n;
    return v;
  }
  uint32_t Get(int n) {
    if (!n) return 0;
    if (count_ < n) Refill();
    if (count_ < n) {
      overrun_ = true;
      count_ = n;  // the missing bits are zero
    }
    return Take(n);
  }
  bool Overrun() const { return overrun_; }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
  uint64_t bits_ = 0;
  int count_ = 0;
  bool overrun_ = false;
};

// One group's value width from its code: 0, 1 .. 2, 3 .. 8.
template <class Next>
inline int GroupWidth(uint32_t k, Next next) {
  return k == 0 ? 0 : k < 7 ? static_cast<int>(k) + 2 : static_cast<int>(next()) + 1;
}

// The next value of the running v from w bits d.
inline uint32_t Step(uint32_t v, int w, uint32_t d) {
  if (w == 8) return d;
  return d & 1 ? v + (d + 1) / 2 : v - d / 2;
}

// Decodes one channel's values in walk order into out[0 .. n). False when
// the stream ran out (the rest stays as it was).
bool DecodeChannel(BitReader& in, uint8_t* out, uint64_t n) {
  uint32_t v = in.Get(8);
  out[0] = static_cast<uint8_t>(v);
  uint64_t i = 1;
  // Whole groups while the buffer holds the longest one (3 + 1 + 4 x 8 bits).
  while (n - i >= 4) {
    if (in.Count() < 36) in.Refill();
    if (in.Count() < 36) break;
    const int w = GroupWidth(in.Take(3), [&] { return in.Take(1); });
    for (int k = 0; k < 4; ++k) {
      if (w) v = Step(v, w, in.Take(w));
      out[i + static_cast<uint64_t>(k)] = static_cast<uint8_t>(v);
    }
    i += 4;
  }
  // The rest bit by bit; a last group may run past the picture.
  while (i < n) {
    const int w = GroupWidth(in.Get(3), [&] { return in.Get(1); });
    for (int k = 0; k < 4; ++k) {
      if (w) v = Step(v, w, in.Get(w));
      if (i < n) out[i++] = static_cast<uint8_t>(v);
    }
    if (in.Overrun()) return false;
  }
  return !in.Overrun();
}

// The serpentine walk: the top row left to right, the next right to left ...
struct Walk {
  int w, x = 0, y = 0, dir = 1;
  explicit Walk(int width) : w(width) {}
  void Step() {
    const int nx = x + dir;
    if (nx >= 0 && nx < w) {
      x = nx;
    } else {
      ++y;
      dir = -dir;
    }
  }
};

inline int BitsFor(uint32_t d) { return d ? 32 - __builtin_clz(d) : 0; }

}  // namespace

bool SpbDecode(const uint8_t* src, size_t size, gfx::Surface& out) {
  out.Release();
  BitReader in(src, size);
  const int w = static_cast<int>(in.Get(16));
  const int h = static_cast<int>(in.Get(16));
  if (in.Overrun() || w == 0 || h == 0) return false;
  // Every channel needs 8 bits and at least 3 bits for every 4 pixels
  // after the first: a stream with under half of that is not a picture.
  const uint64_t pixels = uint64_t(w) * uint64_t(h);
  const uint64_t least = 3 * (8 + (pixels - 1 + 3) / 4 * 3);
  if (uint64_t(size) * 8 - 32 < least / 2) return false;
  if (!out.Create(w, h, 24)) return false;

  // Each channel in walk order, then laid out along the serpentine rows.
  std::vector<uint8_t> walk(pixels);
  for (int c = 0; c < 3; ++c) {
    std::fill(walk.begin(), walk.end(), 0);
    const bool whole = DecodeChannel(in, walk.data(), pixels);
    for (int y = 0; y < h; ++y) {
      const uint8_t* from = walk.data() + uint64_t(y) * w;
      uint8_t* row = out.Row(y) + c;
      if (y % 2 == 0)
        for (int x = 0; x < w; ++x) row[3 * x] = from[x];
      else
        for (int x = 0; x < w; ++x) row[3 * (w - 1 - x)] = from[x];
    }
    if (!whole) break;  // the rest stays black
  }
  return true;
}

std::vector<uint8_t> SpbEncode(const gfx::Surface& picture) {
  const int w = picture.Width(), h = picture.Height();
  BitWriter out;
  out.Put(static_cast<uint32_t>(w), 16);
  out.Put(static_cast<uint32_t>(h), 16);
  const uint64_t pixels = uint64_t(w) * uint64_t(h);
  for (int c = 0; c < 3; ++c) {
    uint32_t v = picture.Row(0)[c];
    out.Put(v, 8);
    Walk walk(w);
    uint64_t left = pixels - 1;
    while (left > 0) {
      uint8_t target[4] = {};
      uint32_t code[4] = {};
      const int n = static_cast<int>(std::min<uint64_t>(4, left));
      for (int i = 0; i < n; ++i) {
        walk.Step();
        target[i] = picture.Row(walk.y)[3 * walk.x + c];
      }
      // The smallest width that reaches each target from the running value.
      int bits = 0;
      uint32_t run = v;
      for (int i = 0; i < n; ++i) {
        const int delta = static_cast<int8_t>(static_cast<uint8_t>(target[i] - run));
        code[i] = delta > 0 ? uint32_t(2 * delta - 1) : uint32_t(-2 * delta);
        bits = std::max(bits, BitsFor(code[i]));
        run = target[i];
      }
      if (bits > 7) bits = 8;
      if (bits == 0) {
        out.Put(0, 3);
      } else if (bits <= 2) {
        out.Put(7, 3);
        out.Put(static_cast<uint32_t>(bits - 1), 1);
      } else {
        out.Put(static_cast<uint32_t>(bits - 2), 3);
      }
      for (int i = 0; i < 4; ++i) {
        if (bits == 8) {
          v = i < n ? target[i] : 0;
          out.Put(v, 8);
        } else if (bits) {
          const uint32_t d = i < n ? code[i] : 0;
          out.Put(d, bits);
          v = d & 1 ? v + (d + 1) / 2 : v - d / 2;
        }
      }
      left -= static_cast<uint64_t>(n);
    }
  }
  return out.Finish();
}

}  // namespace mrv::res
