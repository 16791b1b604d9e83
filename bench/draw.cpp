// Draw of a 640 x 480 Alpha picture onto a 640 x 480 picture, in
// nanoseconds per pixel, against copying the bytes it reads and writes (the
// source with its alpha half, and the destination) with memcpy, in paired
// rounds; checked bit-exact against a plain loop over the MulTable formula.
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

  // The anchor moves every byte the draw must touch: both halves of the
  // source and the destination, each copied once.
  std::vector<uint8_t> srcCopy(static_cast<size_t>(src.bitmap.imageSize));
  std::vector<uint8_t> dstCopy(static_cast<size_t>(dst.bitmap.imageSize));
  const Paired p = PairedRounds(
      21, 200, [&](int) { src.Draw(dst, nullptr, 0, 0); },
      [&](int) {
        std::memcpy(srcCopy.data(), src.bitmap.bits, srcCopy.size());
        std::memcpy(dstCopy.data(), dst.bitmap.bits, dstCopy.size());
        asm volatile("" : : "r"(srcCopy.data()), "r"(dstCopy.data()) : "memory");
      });
  const double pixels = double(w) * h;
  std::printf("Draw (Alpha) 640x480: %.2f ns/pixel; memcpy of its source and destination: %.2f ns/pixel; "
              "ratio draw/memcpy %.2f [%.2f - %.2f] (median of 21 paired rounds); %s\n",
              p.a * 1e3 / pixels, p.b * 1e3 / pixels, p.ratio, p.low, p.high,
              exact ? "bit-exact" : "NOT EXACT");
  return exact ? 0 : 1;
}
