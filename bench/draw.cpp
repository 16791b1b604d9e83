// Draw of a 640 x 480 Alpha picture onto a 640 x 480 picture, in
// nanoseconds per pixel, against memcpy of the same bytes; checked
// bit-exact against a plain loop over the MulTable formula.
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "graphics/surface.h"
#include "timing.h"

using mrv::gfx::MulTable;

int main() {
  const int w = 640, h = 480;
  mrv::gfx::Surface src, dst, ref;
  src.Create(2 * w, h, 24);
  dst.Create(w, h, 24);
  ref.Create(w, h, 24);
  std::mt19937 rng(3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < 6 * w; ++x) src.Row(y)[x] = static_cast<uint8_t>(rng());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < 3 * w; ++x) dst.Row(y)[x] = static_cast<uint8_t>(rng());
  src.mode = mrv::gfx::Alpha;
  std::memcpy(ref.bitmap.bits, dst.bitmap.bits, dst.bitmap.imageSize);

  // One draw, against the reference loop.
  src.Draw(dst, nullptr, 0, 0);
  for (int y = 0; y < h; ++y) {
    const uint8_t* s = src.Row(y);
    uint8_t* d = ref.Row(y);
    for (int x = 0; x < w; ++x) {
      const int o = 255 - s[3 * (x + w)];
      for (int c = 0; c < 3; ++c) d[3 * x + c] = static_cast<uint8_t>(MulTable[s[3 * x + c]][o] + MulTable[d[3 * x + c]][255 - o]);
    }
  }
  const bool exact = std::memcmp(dst.bitmap.bits, ref.bitmap.bits, dst.bitmap.imageSize) == 0;

  const double draw = SecondsPerRun([&] { src.Draw(dst, nullptr, 0, 0); });
  std::vector<uint8_t> a(static_cast<size_t>(3) * w * h), b(a.size());
  const double copy = SecondsPerRun([&] {
    std::memcpy(b.data(), a.data(), a.size());
    asm volatile("" : : "r"(b.data()) : "memory");
  });
  const double pixels = double(w) * h;
  std::printf("Draw (Alpha) 640x480: %.2f ns/pixel; memcpy of the same bytes: %.2f ns/pixel; ratio draw/memcpy %.1f; %s\n",
              draw * 1e9 / pixels, copy * 1e9 / pixels, draw / copy, exact ? "bit-exact" : "NOT EXACT");
  return exact ? 0 : 1;
}
