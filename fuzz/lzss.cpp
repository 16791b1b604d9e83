// LZSS streams from outside, and the encoder's exact round trip.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "resource/codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  uint32_t limit, maxOut;
  std::memcpy(&limit, data, 4);
  std::memcpy(&maxOut, data + 4, 4);
  static mrv::res::LzssRing ring;  // carries over, as in the engine
  mrv::res::LzssDecodeAll(ring, data + 8, size - 8, limit, maxOut % (1u << 20));
  // Whatever the ring holds, encoded data comes back exactly.
  if (size <= 4096) {
    auto packed = mrv::res::LzssEncode(data, size);
    auto back = mrv::res::LzssDecodeAll(ring, packed.data(), packed.size(),
                                        static_cast<uint32_t>(packed.size()), size);
    if (back.size() != size || std::memcmp(back.data(), data, size) != 0) __builtin_trap();
  }
  return 0;
}
