#include <algorithm>
#include <cerrno>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/files.h"
#include "platform/lazylibs.h"
#include "platform/platform.h"

namespace mrv {

Key KeyFromName(const std::string& name) {
  static const std::map<std::string, Key> kNames = {
      {"backspace", kKeyBackspace}, {"tab", kKeyTab},           {"return", kKeyReturn},
      {"enter", kKeyReturn},        {"escape", kKeyEscape},     {"space", kKeySpace},
      {"left", kKeyLeft},           {"up", kKeyUp},             {"right", kKeyRight},
      {"down", kKeyDown},           {"pageup", kKeyPageUp},     {"pagedown", kKeyPageDown},
      {"home", kKeyHome},           {"end", kKeyEnd},           {"insert", kKeyInsert},
      {"delete", kKeyDelete},       {"left shift", kKeyShift},  {"right shift", kKeyShift},
      {"shift", kKeyShift},         {"left ctrl", kKeyControl}, {"right ctrl", kKeyControl},
      {"ctrl", kKeyControl},        {"left alt", kKeyAlt},      {"right alt", kKeyAlt},
      {"alt", kKeyAlt},             {"f1", kKeyF1},             {"f2", kKeyF2},
      {"f3", kKeyF3},               {"f4", kKeyF4},             {"f5", kKeyF5},
      {"f6", kKeyF6},               {"f7", kKeyF7},             {"f8", kKeyF8},
      {"f9", kKeyF9},               {"f10", kKeyF10},           {"f11", kKeyF11},
      {"f12", kKeyF12},
  };
  std::string lower;
  for (char c : name) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  if (lower.size() == 1) {
    char c = lower[0];
    if (c >= 'a' && c <= 'z') return static_cast<Key>(c - 32);
    if (c >= '0' && c <= '9') return static_cast<Key>(c);
    if (c == ' ') return kKeySpace;
  }
  auto it = kNames.find(lower);
  return it == kNames.end() ? kKeyNone : it->second;
}

std::vector<uint8_t> BgrBottomUpToRgb(const uint8_t* pixels, int width, int height, int stride) {
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    const uint8_t* src = pixels + static_cast<size_t>(height - 1 - y) * stride;
    uint8_t* dst = rgb.data() + static_cast<size_t>(y) * width * 3;
    for (int x = 0; x < width; ++x) {
      dst[x * 3 + 0] = src[x * 3 + 2];
      dst[x * 3 + 1] = src[x * 3 + 1];
      dst[x * 3 + 2] = src[x * 3 + 0];
    }
  }
  return rgb;
}

namespace {

// libdeflate's calls, once DeflateLibrary() has loaded them.
const DeflateCalls& Deflate() { return *DeflateLibrary(); }

void PutBe32(std::vector<uint8_t>* out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<uint8_t>(v >> shift));
}

// One chunk: length, type, data, CRC of type and data.
void PutChunk(std::vector<uint8_t>* out, const char* type, const uint8_t* data, size_t size) {
  PutBe32(out, static_cast<uint32_t>(size));
  size_t at = out->size();
  out->insert(out->end(), type, type + 4);
  out->insert(out->end(), data, data + size);
  PutBe32(out, static_cast<uint32_t>(Deflate().libdeflate_crc32(0, out->data() + at, size + 4)));
}

struct CompressorFree {
  void operator()(libdeflate_compressor* c) const { Deflate().libdeflate_free_compressor(c); }
};

}  // namespace

std::vector<uint8_t> EncodePng(const uint8_t* pixels, int width, int height, int stride, bool bgrBottomUp) {
  // Level 1 is several times faster than zlib's default and still packs the
  // flat areas of a game picture well. Rows go unfiltered: on game pictures
  // the long runs of equal pixels pack faster than the differences of a
  // filter do, at about the same size.
  if (!DeflateLibrary()) return {};
  static thread_local std::unique_ptr<libdeflate_compressor, CompressorFree> compressor(
      Deflate().libdeflate_alloc_compressor(1));
  if (width <= 0 || height <= 0 || !compressor) return {};
  const size_t rowBytes = static_cast<size_t>(width) * 3 + 1;
  std::vector<uint8_t> raw(rowBytes * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    uint8_t* dst = raw.data() + static_cast<size_t>(y) * rowBytes;
    *dst++ = 0;  // filter type None
    if (bgrBottomUp) {
      const uint8_t* src = pixels + static_cast<size_t>(height - 1 - y) * stride;
      for (int x = 0; x < width; ++x, src += 3, dst += 3) {
        dst[0] = src[2];
        dst[1] = src[1];
        dst[2] = src[0];
      }
    } else {
      std::memcpy(dst, pixels + static_cast<size_t>(y) * stride, rowBytes - 1);
    }
  }
  std::vector<uint8_t> packed(Deflate().libdeflate_zlib_compress_bound(compressor.get(), raw.size()));
  size_t packedSize = Deflate().libdeflate_zlib_compress(compressor.get(), raw.data(), raw.size(), packed.data(),
                                               packed.size());
  if (!packedSize) return {};
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> out(kSignature, kSignature + 8);
  out.reserve(packedSize + 64);
  std::vector<uint8_t> header;
  PutBe32(&header, static_cast<uint32_t>(width));
  PutBe32(&header, static_cast<uint32_t>(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter method, no interlace
  PutChunk(&out, "IHDR", header.data(), header.size());
  PutChunk(&out, "IDAT", packed.data(), packedSize);
  PutChunk(&out, "IEND", nullptr, 0);
  return out;
}

static bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  return !bytes.empty() && WriteOutputFile(path, bytes.data(), bytes.size());
}

bool WritePng(const std::string& path, const uint8_t* rgb, int width, int height) {
  return WriteFile(path, EncodePng(rgb, width, height, width * 3, false));
}

// Encoding threads of the frame writer: a few cores keep up with a game that
// presents every 10 ms; more would take cores from other programs.
constexpr unsigned kFrameWorkers = 4;
// Pictures waiting for a worker (about 1 MB each) before Write waits.
constexpr size_t kFrameQueue = 16;

// One picture and the span of times it was shown.
struct FrameWriter::Job {
  uint64_t first = 0, last = 0;   // virtual ms of its first and last presentation
  int width = 0, height = 0;
  std::vector<uint8_t> rows;      // bottom-up BGR rows of width * 3 bytes
  std::string path;               // set when the span is closed
};

struct FrameWriter::Queue {
  std::mutex lock;
  std::condition_variable changed;
  std::deque<std::unique_ptr<Job>> jobs;
  bool closing = false;
  int busy = 0;  // jobs taken by a worker and not yet written
  std::atomic<int> failures{0};
  std::vector<std::thread> workers;

  void Work() {
    std::unique_lock<std::mutex> held(lock);
    for (;;) {
      changed.wait(held, [&] { return closing || !jobs.empty(); });
      if (jobs.empty()) return;
      std::unique_ptr<Job> job = std::move(jobs.front());
      jobs.pop_front();
      ++busy;
      changed.notify_all();  // room in the queue
      held.unlock();
      const int w = job->width;
      // The first failure is told at once, the count at the end.
      if (!WriteFile(job->path, EncodePng(job->rows.data(), w, job->height, w * 3, true)) && failures++ == 0)
        std::fprintf(stderr, "miravel: cannot write the frame %s: %s\n", job->path.c_str(), std::strerror(errno));
      job.reset();
      held.lock();
      --busy;
      changed.notify_all();
    }
  }
};

FrameWriter::FrameWriter(std::string folder) : folder_(std::move(folder)) {
  if (folder_.empty()) return;
  queue_ = std::make_unique<Queue>();
  unsigned n = std::clamp(std::thread::hardware_concurrency() / 2, 1u, kFrameWorkers);
  for (unsigned i = 0; i < n; ++i) queue_->workers.emplace_back([q = queue_.get()] { q->Work(); });
}

FrameWriter::~FrameWriter() {
  if (!queue_) return;
  Close();
  {
    std::lock_guard<std::mutex> held(queue_->lock);
    queue_->closing = true;
  }
  queue_->changed.notify_all();
  for (std::thread& t : queue_->workers) t.join();
}

void FrameWriter::Close() {
  if (!open_) return;
  char name[80];
  const auto first = static_cast<unsigned long long>(open_->first);
  const auto last = static_cast<unsigned long long>(open_->last);
  if (first == last) std::snprintf(name, sizeof name, "/%06d_%09llums.png", ++number_, first);
  else std::snprintf(name, sizeof name, "/%06d_%09llums-%09llums.png", ++number_, first, last);
  open_->path = folder_ + name;
  std::unique_lock<std::mutex> held(queue_->lock);
  queue_->changed.wait(held, [&] { return queue_->jobs.size() < kFrameQueue; });
  queue_->jobs.push_back(std::move(open_));
  queue_->changed.notify_all();
}

void FrameWriter::Flush() {
  if (!queue_) return;
  Close();
  std::unique_lock<std::mutex> held(queue_->lock);
  queue_->changed.wait(held, [&] { return queue_->jobs.empty() && queue_->busy == 0; });
}

int FrameWriter::Failures() const { return queue_ ? queue_->failures.load() : 0; }

void FrameWriter::Write(uint64_t ms, const uint8_t* pixels, int width, int height, int stride) {
  const size_t rowBytes = static_cast<size_t>(width) * 3;
  bool same = open_ && width == open_->width && height == open_->height;
  for (int y = 0; same && y < height; ++y)
    same = std::memcmp(open_->rows.data() + y * rowBytes, pixels + static_cast<size_t>(y) * stride, rowBytes) == 0;
  if (same) {
    open_->last = ms;
    return;
  }
  Close();
  open_ = std::make_unique<Job>();
  open_->first = open_->last = ms;
  open_->width = width;
  open_->height = height;
  open_->rows.resize(rowBytes * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y)
    std::memcpy(open_->rows.data() + y * rowBytes, pixels + static_cast<size_t>(y) * stride, rowBytes);
}

}  // namespace mrv
