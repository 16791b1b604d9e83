// A sound conversion plug-in for the tests: `expand` turns a file of raw
// 16-bit stereo 44100 Hz samples into a WAV file.
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

void Put(FILE* f, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((v >> (8 * i)) & 0xFF), f);
}

}  // namespace

extern "C" int expand(const char* source, const char* destination) {
  FILE* in = std::fopen(source, "rb");
  if (!in) return 0;
  std::vector<char> data;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) data.insert(data.end(), buf, buf + n);
  std::fclose(in);
  FILE* out = std::fopen(destination, "wb");
  if (!out) return 0;
  uint32_t bytes = static_cast<uint32_t>(data.size());
  std::fputs("RIFF", out);
  Put(out, 36 + bytes, 4);
  std::fputs("WAVEfmt ", out);
  Put(out, 16, 4);
  Put(out, 1, 2);
  Put(out, 2, 2);
  Put(out, 44100, 4);
  Put(out, 44100 * 4, 4);
  Put(out, 4, 2);
  Put(out, 16, 2);
  std::fputs("data", out);
  Put(out, bytes, 4);
  std::fwrite(data.data(), 1, data.size(), out);
  std::fclose(out);
  return 1;
}
