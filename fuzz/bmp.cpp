// BMP data from outside, then every drawing routine over the picture.
#include <cstddef>
#include <cstdint>

#include "graphics/surface.h"

// Loads the input after four control bytes as a BMP and draws it scaled, rotated and skewed onto a
// small surface.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  mrv::gfx::Surface s;
  if (!s.LoadBmpMemory(data + 4, size - 4)) return 0;
  // The 64-bit product keeps the size test itself from overflowing.
  if (int64_t{s.Width()} * s.Height() > (1 << 20)) return 0;
  s.mode = data[0] % 6;
  s.cellCount = data[1] % 5;
  s.cell = data[2] % 7;
  // Odd bytes give -1, even ones their own value, 0 to 254.
  s.alpha = data[3] % 2 ? -1 : data[3];
  s.premultiplied = data[0] >> 7;
  mrv::gfx::Surface d;
  d.Create(40, 30, 24);
  mrv::gfx::Rect clip{-5, 3, 100, 20};
  s.Draw(d, &clip, static_cast<int8_t>(data[1]) / 4, static_cast<int8_t>(data[2]) / 4);
  s.DrawRotated(d, 20, 15, 50 + data[1], 50 + data[2], data[3] * 3);
  s.DrawAffine(d, 20, 15, 700 + data[1], data[2], -static_cast<int>(data[3]), 900);
  mrv::gfx::GradientFill(s, 1, 2, 3, 4, 5, 6, 0, 0, 0, 9);
  d.Blit(-3, -3, 50, 50, s, 1, 1);
  return 0;
}
