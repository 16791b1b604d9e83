#include "platform/memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace mrv {

void ZeroBytes(void* p, size_t size) {
  // Below a few pages the system call costs more than the writes.
  constexpr size_t kPagedFrom = 64 * 1024;
  static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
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

}  // namespace mrv
