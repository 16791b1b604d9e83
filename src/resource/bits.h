// Bit streams read and written most significant bit first, shared by the
// archive entry encodings (LZSS here, the SPB pictures in graphics).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace mrv::res {

// The big-endian 64-bit value at p.
inline uint64_t LoadBe64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return __builtin_bswap64(v);
}

// MSB-first writer.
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

}  // namespace mrv::res
