// "kidoku.dat" from outside: the read flags.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "persist/persist.h"

// Decodes the input into zeroed flags, their number set by its first byte.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> flags(size > 0 ? data[0] * 7u : 0u, 0);
  const std::vector<uint8_t> bytes(data, data + size);
  mrv::persist::DecodeReadFlags(bytes, flags);
  // With 14 flags and 3 bytes, the last 11 must stay 0.
  for (size_t i = 0; i < flags.size(); ++i)
    if (flags[i] != (i < bytes.size() ? bytes[i] : 0)) __builtin_trap();
  return 0;
}
