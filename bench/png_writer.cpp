// The PNG writer against libdeflate's level 1 (rows unfiltered, as the
// writer before it did) on the same pictures: frames of the demo in the
// order it presents them, so the writer codes each against the one before
// as --frames does. Prints the time a frame takes, the ratio of the times
// (median of interleaved rounds, with the lowest and highest round) and of
// the files' sizes, and how much of the writer's time is taking the
// picture (comparing its rows with the last and copying the changed ones).
//
// usage: bench_png_writer [FRAMES_DIR [ROUNDS]]
// Without a folder the demo is played headless with its events and
// --frames into a temporary folder first. Three stretches of 80 frames are
// used (the title's fade, the middle, the end), 220 MB of pictures.
#include <libdeflate.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/png_writer.h"
#include "timing.h"

namespace fs = std::filesystem;

namespace {

constexpr int kStretch = 80;

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> bgr;  // bottom-up, as the engine presents it
};

bool Read(const std::string& path, Picture* p) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
  img.format = PNG_FORMAT_BGR;
  p->width = static_cast<int>(img.width);
  p->height = static_cast<int>(img.height);
  p->bgr.resize(PNG_IMAGE_SIZE(img));
  return png_image_finish_read(&img, nullptr, p->bgr.data(), -p->width * 3, nullptr) != 0;
}

// What the writer before did: RGB rows each after a filter byte of 0,
// libdeflate's zlib stream at level 1, the data chunk's CRC.
size_t Libdeflate(libdeflate_compressor* c, const Picture& p, std::vector<uint8_t>& raw, std::vector<uint8_t>& out) {
  const size_t rowBytes = static_cast<size_t>(p.width) * 3 + 1;
  raw.resize(rowBytes * p.height);
  for (int y = 0; y < p.height; ++y) {
    uint8_t* d = raw.data() + y * rowBytes;
    *d++ = 0;
    const uint8_t* s = p.bgr.data() + static_cast<size_t>(p.height - 1 - y) * p.width * 3;
    for (int x = 0; x < p.width; ++x, s += 3, d += 3) {
      d[0] = s[2];
      d[1] = s[1];
      d[2] = s[0];
    }
  }
  out.resize(libdeflate_zlib_compress_bound(c, raw.size()));
  const size_t n = libdeflate_zlib_compress(c, raw.data(), raw.size(), out.data(), out.size());
  volatile uint32_t crc = libdeflate_crc32(0, out.data(), n);
  (void)crc;
  return n + 57;  // signature, header, chunk frames, end
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder = argc > 1 ? argv[1] : "";
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;
  fs::path made;
  if (folder.empty()) {
    made = fs::temp_directory_path() / ("miravel-bench-png-" + std::to_string(getpid()));
    fs::create_directories(made);
    fs::copy(fs::path(MIRAVEL_SOURCE_DIR) / "examples" / "demo", made / "demo", fs::copy_options::recursive);
    folder = (made / "frames").string();
    const std::string cmd = std::string(MIRAVEL_BINARY) + " --headless --max-ms 600000 --events " +
                            (made / "demo" / "events.txt").string() + " --frames " + folder + " " +
                            (made / "demo").string() + " 2>/dev/null";
    std::printf("playing the demo with --frames ...\n");
    if (std::system(cmd.c_str()) != 0) std::printf("the demo's run ended with an error\n");
  }
  std::vector<std::string> names;
  for (const auto& f : fs::directory_iterator(folder)) names.push_back(f.path());
  std::sort(names.begin(), names.end());
  if (names.size() < 3 * kStretch) {
    std::printf("%s holds %zu frames, fewer than %d\n", folder.c_str(), names.size(), 3 * kStretch);
    return 1;
  }
  std::vector<Picture> frames;
  for (size_t start : {size_t{0}, names.size() / 2, names.size() - kStretch})
    for (size_t i = start; i < start + kStretch; ++i) {
      frames.emplace_back();
      if (!Read(names[i], &frames.back())) {
        std::printf("cannot read %s\n", names[i].c_str());
        return 1;
      }
    }
  if (!made.empty()) fs::remove_all(made);
  const int n = static_cast<int>(frames.size());

  mrv::PngWriter writer, taker;
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(1);
  std::vector<uint8_t> raw, out;
  size_t ours = 0, theirs = 0;
  auto encode = [&](int i) {
    const Picture& p = frames[i];
    writer.Take(p.bgr.data(), p.width, p.height, p.width * 3, mrv::RowOrder::BgrBottomUp);
    ours += writer.Encode().size();
  };
  auto deflate = [&](int i) { theirs += Libdeflate(compressor, frames[i], raw, out); };
  auto take = [&](int i) {
    const Picture& p = frames[i];
    taker.Take(p.bgr.data(), p.width, p.height, p.width * 3, mrv::RowOrder::BgrBottomUp);
  };
  encode(n - 1);  // the first round begins after a whole other picture, as every later one does
  const Paired time = PairedRounds(rounds, n, encode, deflate);
  const double oursPerFrame = static_cast<double>(ours) / (rounds * n);
  const double theirsPerFrame = static_cast<double>(theirs) / (rounds * n);
  std::printf("%d frames of %dx%d, %d rounds\n", n, frames[0].width, frames[0].height, rounds);
  std::printf("time a frame: writer %.0f us, libdeflate level 1 %.0f us, ratio %.3f (rounds %.3f-%.3f)\n", time.a,
              time.b, time.ratio, time.low, time.high);
  std::printf("size a frame: writer %.0f bytes, libdeflate level 1 %.0f bytes, ratio %.3f\n", oursPerFrame,
              theirsPerFrame, oursPerFrame / theirsPerFrame);
  const Paired share = PairedRounds(rounds, n, take, encode);
  std::printf("taking the picture (compare, copy the changed rows): %.0f us, %.3f of the writer's time\n", share.a,
              share.ratio);
  libdeflate_free_compressor(compressor);
  return 0;
}
