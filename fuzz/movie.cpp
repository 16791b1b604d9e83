// Movie files from outside: the container and codec path of the movie
// decoder. The first byte chooses the size the pictures are scaled to; the
// rest is the file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "graphics/movie.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The decoder reads files on disk, as the engine gives it.
  static const std::string path = [] {
    char name[] = "/tmp/miravel-fuzz-movie-XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    return std::string(name);
  }();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data + 1, 1, size - 1, f);
  std::fclose(f);
  const int width = 1 + (data[0] & 15) * 8, height = 1 + (data[0] >> 4) * 6;
  mrv::gfx::MovieDecoder d;
  std::string error;
  if (!d.Open(path, width, height, &error)) return 0;
  mrv::gfx::Surface picture;
  if (!picture.Create(width, height, 24)) return 0;
  for (int i = 0; i < 4096 && d.Step(); ++i) {
    while (!d.frames.empty()) d.Convert(d.TakeFrame(), &picture);
    if (d.BytesAhead() != 0 || d.sound.size() % 2) __builtin_trap();
    d.sound.clear();
  }
  return 0;
}
