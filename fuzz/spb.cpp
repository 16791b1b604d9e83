// SPB pictures from outside, and the encoder's exact round trip.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "graphics/surface.h"
#include "graphics/image.h"

// Decodes the input as SPB, sends the picture through the encoder and back, and traps if a pixel
// changed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mrv::gfx::Surface s;
  if (!mrv::gfx::SpbDecode(data, size, s)) return 0;
  if (int64_t{s.Width()} * s.Height() > 65536) return 0;
  auto bytes = mrv::gfx::SpbEncode(s);
  mrv::gfx::Surface back;
  if (!mrv::gfx::SpbDecode(bytes.data(), bytes.size(), back)) __builtin_trap();
  // Three bytes per pixel are compared, so padding at a row's end does not count.
  for (int y = 0; y < s.Height(); ++y)
    if (std::memcmp(s.Row(y), back.Row(y), 3 * static_cast<size_t>(s.Width())) != 0) __builtin_trap();
  return 0;
}
