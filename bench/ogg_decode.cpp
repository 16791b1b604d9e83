// Decoding a 3-minute OGG for a channel (decoded whole into the mixer's
// format), against a bare libvorbisfile decode of the same file, and
// streaming it as music through FFmpeg. The file is made here with FFmpeg's
// Vorbis encoder. Peak memory is measured in a fresh process per decoder.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "sound/decode.h"
#include "support/audio.h"

using namespace mrv::snd;

// Resident memory now, in KB.
static long CurrentKb() {
  long pages = 0, resident = 0;
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (f) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

static long PeakKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

static Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs one decoder on the file in this process; prints "<ms> <peak KB above baseline> <frames>".
static int Child(const char* which, const char* path) {
  Bytes file = ReadFile(path);
  long base = CurrentKb();
  auto t0 = std::chrono::steady_clock::now();
  int64_t frames = 0;
  if (!std::strcmp(which, "channel")) {
    Pcm pcm;
    DecodeOgg(file, &pcm);
    frames = pcm.Frames();
  } else if (!std::strcmp(which, "vorbisfile")) {
    // The reference: libvorbisfile's own decode loop, output thrown away.
    OggVorbis_File vf;
    FILE* f = std::fopen(path, "rb");
    if (ov_open(f, &vf, nullptr, 0) != 0) return 1;
    char buf[65536];
    int link;
    long n;
    while ((n = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &link)) > 0) frames += n / 4;
    ov_clear(&vf);
  } else {
    AudioReader reader;
    std::string error;
    if (!reader.OpenFile(path, &error)) return 1;
    int16_t block[2 * 4096];
    int n;
    while ((n = reader.Read(block, 4096)) > 0) frames += n;
  }
  auto t1 = std::chrono::steady_clock::now();
  std::printf("%.1f %ld %lld\n", std::chrono::duration<double, std::milli>(t1 - t0).count(),
              PeakKb() - base, static_cast<long long>(frames));
  return 0;
}

struct Result {
  double ms = 0;
  long kb = 0;
  long long frames = 0;
};

static Result Run(const char* self, const char* which, const std::string& path) {
  int pipefd[2];
  if (pipe(pipefd) != 0) std::exit(1);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipefd[1], 1);
    execl(self, self, "--child", which, path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipefd[1]);
  char line[256] = {};
  ssize_t got = read(pipefd[0], line, sizeof line - 1);
  close(pipefd[0]);
  waitpid(pid, nullptr, 0);
  Result r;
  if (got > 0) std::sscanf(line, "%lf %ld %lld", &r.ms, &r.kb, &r.frames);
  return r;
}

int main(int argc, char** argv) {
  if (argc == 4 && !std::strcmp(argv[1], "--child")) return Child(argv[2], argv[3]);

  constexpr int kSeconds = 180;
  std::fprintf(stderr, "encoding %d s of stereo sound as OGG...\n", kSeconds);
  std::vector<int16_t> pcm = mrv::test::Tone(kSeconds * 44100, 2, 44100, 330, 6000);
  uint32_t x = 1;
  for (auto& v : pcm) {  // music-like: a tone with noise over it
    x = x * 1664525 + 1013904223;
    v = static_cast<int16_t>(v + static_cast<int16_t>(x >> 16) / 6);
  }
  std::string ogg = mrv::test::Encode("libvorbis", "ogg", pcm, 2, 44100);
  pcm.clear();
  pcm.shrink_to_fit();
  std::string path = "/tmp/miravel-bench-" + std::to_string(getpid()) + ".ogg";
  std::ofstream(path, std::ios::binary).write(ogg.data(), static_cast<std::streamsize>(ogg.size()));

  Result ref = Run(argv[0], "vorbisfile", path);
  Result channel = Run(argv[0], "channel", path);
  Result stream = Run(argv[0], "stream", path);
  std::remove(path.c_str());

  double pcmMb = kSeconds * 44100.0 * 4 / (1024 * 1024);
  std::printf("OGG decode: %d s stereo 44100 Hz, file %.1f MB, PCM %.1f MB\n", kSeconds,
              ogg.size() / (1024.0 * 1024), pcmMb);
  auto show = [&](const char* what, const Result& r) {
    std::printf("  %-34s %7.0f ms  (%5.0fx real time, %.2fx the reference)  peak +%6.1f MB  %lld frames\n",
                what, r.ms, kSeconds * 1000.0 / r.ms, r.ms / ref.ms, r.kb / 1024.0, r.frames);
  };
  show("reference: bare ov_read loop", ref);
  show("channel: DecodeOgg (whole, in memory)", channel);
  show("music: FFmpeg stream (4096 frames)", stream);
  std::printf("  channel peak memory / PCM size: %.2f\n", channel.kb / 1024.0 / pcmMb);
  return 0;
}
