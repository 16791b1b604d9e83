#include "platform/memory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace mrv {

namespace {

// Below a few pages a system call costs more than the writes.
constexpr size_t kPagedFrom = 64 * 1024;

size_t PageSize() {
  static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return page;
}

// Which of `count` pages from the page at `first` were never populated: the
// kernel's page map has neither a page nor a swapped-out copy for them, so
// they read as zero. False when the map cannot be read.
bool NeverWritten(uintptr_t first, size_t count, std::vector<bool>* out) {
  static const int map = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
  if (map < 0) return false;
  std::vector<uint64_t> entries(count);
  const auto bytes = static_cast<ssize_t>(count * sizeof(uint64_t));
  const auto at = static_cast<off_t>(first / PageSize() * sizeof(uint64_t));
  if (pread(map, entries.data(), static_cast<size_t>(bytes), at) != bytes) return false;
  out->resize(count);
  constexpr uint64_t kPresent = uint64_t{1} << 63, kSwapped = uint64_t{1} << 62;
  for (size_t i = 0; i < count; ++i) (*out)[i] = (entries[i] & (kPresent | kSwapped)) == 0;
  return true;
}

}  // namespace

void ZeroBytes(void* p, size_t size) {
  const size_t page = PageSize();
  auto* bytes = static_cast<uint8_t*>(p);
  const auto start = reinterpret_cast<uintptr_t>(bytes);
  const uintptr_t first = (start + page - 1) & ~(page - 1);
  const uintptr_t last = (start + size) & ~(page - 1);
  if (size < kPagedFrom || last <= first ||
      madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED) != 0) {
    std::memset(p, 0, size);
    return;
  }
  // Private anonymous pages dropped this way read as zero from now on; the
  // parts of the first and last page that are not wholly inside are written.
  std::memset(bytes, 0, first - start);
  std::memset(reinterpret_cast<void*>(last), 0, start + size - last);
}

void CopyBytes(void* to, const void* from, size_t size) {
  const size_t page = PageSize();
  auto* dst = static_cast<uint8_t*>(to);
  const auto* src = static_cast<const uint8_t*>(from);
  const auto start = reinterpret_cast<uintptr_t>(src);
  const uintptr_t first = (start + page - 1) & ~(page - 1);
  const uintptr_t last = (start + size) & ~(page - 1);
  // Page by page only when the pages of both lie alike.
  std::vector<bool> fromUnused, toUnused;
  const size_t count = last > first ? (last - first) / page : 0;
  if (size < kPagedFrom || count == 0 || (reinterpret_cast<uintptr_t>(dst) - start) % page != 0 ||
      !NeverWritten(first, count, &fromUnused)) {
    std::memcpy(to, from, size);
    return;
  }
  const size_t head = first - start;
  const uintptr_t toFirst = reinterpret_cast<uintptr_t>(dst) + head;
  bool toChecked = false;
  std::memcpy(dst, src, head);
  for (size_t i = 0; i < count; ++i) {
    const size_t at = head + i * page;
    if (!fromUnused[i]) {
      std::memcpy(dst + at, src + at, page);
      continue;
    }
    // A page of zeros: written only where the destination may hold others.
    if (!toChecked) {
      toChecked = true;
      if (!NeverWritten(toFirst, count, &toUnused)) toUnused.assign(count, false);
    }
    if (!toUnused[i]) std::memset(dst + at, 0, page);
  }
  const size_t tail = head + count * page;
  std::memcpy(dst + tail, src + tail, size - tail);
}

}  // namespace mrv
