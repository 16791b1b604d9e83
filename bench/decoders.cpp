// LZSS and SPB decoding throughput (MB/s of output) against zlib's inflate
// of the same data in the same run.
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "graphics/surface.h"
#include "timing.h"
#include "graphics/image.h"
#include "resource/codec.h"

double InflateSeconds(const std::vector<uint8_t>& raw) {
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6);
  std::vector<uint8_t> out(raw.size());
  return SecondsPerRun([&] {
    uLongf n = static_cast<uLongf>(out.size());
    uncompress(out.data(), &n, packed.data(), packedSize);
  });
}

// A picture with smooth areas, edges and some noise, as game art has.
void Picture(mrv::gfx::Surface& s, int w, int h) {
  std::mt19937 rng(1);
  s.Create(w, h, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = s.Row(y) + 3 * x;
      const bool edge = ((x / 40) + (y / 30)) % 2;
      p[0] = static_cast<uint8_t>((edge ? x : 255 - x) / 3 + rng() % 3);
      p[1] = static_cast<uint8_t>((edge ? y : x + y) / 4 + rng() % 3);
      p[2] = static_cast<uint8_t>(edge ? 200 : 40 + rng() % 2);
    }
}

int main() {
  mrv::gfx::Surface pic;
  Picture(pic, 640, 480);
  std::vector<uint8_t> raw(pic.bitmap.bits, pic.bitmap.bits + pic.bitmap.imageSize);
  const double mb = raw.size() / 1e6;

  // LZSS of the picture's bytes (what an LZSS-packed BMP entry holds).
  const auto lz = mrv::res::LzssEncode(raw.data(), raw.size());
  mrv::res::LzssRing ring;
  std::vector<uint8_t> check;
  const double lzssSeconds = SecondsPerRun([&] {
    check = mrv::res::LzssDecodeAll(ring, lz.data(), lz.size(), static_cast<uint32_t>(lz.size()), raw.size());
  });
  if (check != raw) std::printf("LZSS ROUND TRIP FAILED\n");
  const double zlibSeconds = InflateSeconds(raw);
  std::printf("LZSS decode: %.0f MB/s, zlib inflate: %.0f MB/s, ratio LZSS/zlib %.2f (packed %.0f%% vs input)\n",
              mb / lzssSeconds, mb / zlibSeconds, zlibSeconds / lzssSeconds, 100.0 * lz.size() / raw.size());

  // SPB of the same picture.
  const auto spb = mrv::gfx::SpbEncode(pic);
  mrv::gfx::Surface back;
  const double spbSeconds = SecondsPerRun([&] { mrv::gfx::SpbDecode(spb.data(), spb.size(), back); });
  if (std::memcmp(back.bitmap.bits, pic.bitmap.bits, raw.size()) != 0) std::printf("SPB ROUND TRIP FAILED\n");
  std::printf("SPB decode: %.0f MB/s, zlib inflate: %.0f MB/s, ratio SPB/zlib %.2f (packed %.0f%% vs input)\n",
              mb / spbSeconds, mb / zlibSeconds, zlibSeconds / spbSeconds, 100.0 * spb.size() / raw.size());
  return 0;
}
