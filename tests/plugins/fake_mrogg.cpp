// A channel plug-in for the tests: it takes files whose names end in
// ".plug" and entries of MRA archives, plays nothing, and writes every call it gets to the file
// named by MROGG_LOG.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct Device {
  int32_t rate, channels, bits;
};

bool playing[100];

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Log(const char* format, ...) {
  const char* log = std::getenv("MROGG_LOG");
  FILE* f = log ? std::fopen(log, "a") : nullptr;
  if (!f) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(f, format, args);
  va_end(args);
  std::fputc('\n', f);
  std::fclose(f);
}

}  // namespace

extern "C" {

void Initialize(const Device* d) { Log("Initialize %d %d %d", d->rate, d->channels, d->bits); }
void Finalize() { Log("Finalize"); }

uint8_t Open(int32_t channel, const char* path, uint32_t offset, uint32_t size) {
  size_t n = std::strlen(path);
  bool mine = n > 5 && (std::strcmp(path + n - 5, ".plug") == 0 || std::strcmp(path + n - 4, ".mra") == 0);
  Log("Open %d %s %u %u -> %d", channel, path, offset, size, mine);
  return mine ? 1 : 0;
}

void Close(int32_t channel) {
  Log("Close %d", channel);
  playing[channel % 100] = false;
}

void Play(int32_t channel, int32_t loop) {
  Log("Play %d %d", channel, loop);
  playing[channel % 100] = true;
}

int32_t IsPlaying(int32_t channel) { return playing[channel % 100] ? 1 : 0; }

void Volume(int32_t channel, int32_t decibels) { Log("Volume %d %d", channel, decibels); }

}  // extern "C"
