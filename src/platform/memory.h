// Memory the machine hands out lazily: large zeroed blocks whose pages cost
// nothing until they are written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

namespace mrv {

// Sets `size` bytes at `p` (memory from malloc, calloc or new) to zero. The
// whole pages inside the range are given back to the system instead of
// written, so they read as zero and cost nothing until they are written
// again: clearing a large picture nobody has drawn on touches no memory.
// Falls back to memset where that is not possible.
void ZeroBytes(void* p, size_t size);

// Copies `size` bytes from `from` to `to` (both from malloc, calloc or new,
// not overlapping), as memcpy does. A whole page of `from` that has never
// been written reads as zero and is not read; when the page of `to` under it
// has never been written either it is left so. Copying a large picture
// nobody has drawn on into a fresh one touches no memory.
void CopyBytes(void* to, const void* from, size_t size);

// A block of bytes from calloc: zero, its pages untouched until written.
// A copy is made with CopyBytes (pages never written stay untouched) and
// throws std::bad_alloc when there is no memory for it.
class ZeroedBlock {
 public:
  ZeroedBlock() = default;
  ZeroedBlock(ZeroedBlock&&) noexcept = default;
  ZeroedBlock& operator=(ZeroedBlock&&) noexcept = default;
  ZeroedBlock(const ZeroedBlock& other) { *this = other; }
  ZeroedBlock& operator=(const ZeroedBlock& other) {
    if (this == &other) return *this;
    if (!Reset(other.size_)) throw std::bad_alloc();
    if (size_) CopyBytes(data(), other.data(), size_);
    return *this;
  }

  uint8_t* data() { return bytes_.get(); }
  const uint8_t* data() const { return bytes_.get(); }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  uint8_t& operator[](size_t i) { return bytes_[i]; }
  uint8_t operator[](size_t i) const { return bytes_[i]; }
  // A fresh zero block of `size` bytes (none for 0); false when there is no memory.
  bool Reset(size_t size) {
    bytes_.reset(size ? static_cast<uint8_t*>(std::calloc(size, 1)) : nullptr);
    size_ = bytes_ ? size : 0;
    return size_ == size;
  }

 private:
  struct Free {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  std::unique_ptr<uint8_t[], Free> bytes_;
  size_t size_ = 0;
};

}  // namespace mrv
