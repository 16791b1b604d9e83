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
#include "platform/platform.h"
#include "platform/png_writer.h"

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

// Pictures waiting for the writer (about 1 MB each) before Write waits.
constexpr size_t kFrameQueue = 16;

// One picture and the span of times it was shown.
struct FrameWriter::Job {
  uint64_t first = 0, last = 0;   // virtual ms of its first and last presentation
  int width = 0, height = 0;
  std::vector<uint8_t> rows;      // bottom-up BGR rows of width * 3 bytes
  std::vector<uint8_t> differ;    // per row: differs from the picture before (the others are stale)
  std::string path;               // set when the span is closed
};

// The pictures go to one thread in the order they were shown: its PNG
// writer codes each picture against the one before, so only the rows that
// changed cost much. Jobs go back to a pool, their rows kept for the next.
struct FrameWriter::Queue {
  std::mutex lock;
  std::condition_variable changed;
  std::deque<std::unique_ptr<Job>> jobs;
  std::vector<std::unique_ptr<Job>> spare;
  bool closing = false;
  bool busy = false;  // a job taken by the thread and not yet written
  std::atomic<int> failures{0};
  std::thread worker;

  void Work() {
    PngWriter png;
    std::unique_lock<std::mutex> held(lock);
    for (;;) {
      changed.wait(held, [&] { return closing || !jobs.empty(); });
      if (jobs.empty()) return;
      std::unique_ptr<Job> job = std::move(jobs.front());
      jobs.pop_front();
      busy = true;
      changed.notify_all();  // room in the queue
      held.unlock();
      const std::span<const uint8_t> file =
          png.Encode(job->rows.data(), job->width, job->height, job->width * 3, RowOrder::BgrBottomUp,
                     job->differ.data());
      // The first failure is told at once, the count at the end.
      if ((file.empty() || !WriteOutputFile(job->path, file.data(), file.size())) && failures++ == 0)
        std::fprintf(stderr, "miravel: cannot write the frame %s: %s\n", job->path.c_str(), std::strerror(errno));
      held.lock();
      spare.push_back(std::move(job));
      busy = false;
      changed.notify_all();
    }
  }
};

FrameWriter::FrameWriter(std::string folder) : folder_(std::move(folder)) {
  if (folder_.empty()) return;
  queue_ = std::make_unique<Queue>();
  queue_->worker = std::thread([q = queue_.get()] { q->Work(); });
}

FrameWriter::~FrameWriter() {
  if (!queue_) return;
  Close();
  {
    std::lock_guard<std::mutex> held(queue_->lock);
    queue_->closing = true;
  }
  queue_->changed.notify_all();
  queue_->worker.join();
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
  queue_->changed.wait(held, [&] { return queue_->jobs.empty() && !queue_->busy; });
}

int FrameWriter::Failures() const { return queue_ ? queue_->failures.load() : 0; }

void FrameWriter::Write(uint64_t ms, const uint8_t* pixels, int width, int height, int stride) {
  // Each row is compared with the last picture's; only the rows that
  // differ are copied, into the last picture and into the job (its other
  // rows are left from whatever picture the job held before).
  const size_t rowBytes = static_cast<size_t>(width) * 3;
  const bool sameSize = width == lastWidth_ && height == lastHeight_;
  if (!sameSize) {
    last_.resize(rowBytes * static_cast<size_t>(height));
    lastWidth_ = width;
    lastHeight_ = height;
  }
  differ_.assign(static_cast<size_t>(height), sameSize ? 0 : 1);
  bool any = !sameSize || !open_;
  for (int y = 0; sameSize && y < height; ++y)
    if (std::memcmp(last_.data() + y * rowBytes, pixels + static_cast<size_t>(y) * stride, rowBytes) != 0)
      differ_[y] = 1, any = true;
  if (!any) {
    open_->last = ms;
    return;
  }
  Close();
  if (queue_) {
    std::lock_guard<std::mutex> held(queue_->lock);
    if (!queue_->spare.empty()) {
      open_ = std::move(queue_->spare.back());
      queue_->spare.pop_back();
    }
  }
  if (!open_) open_ = std::make_unique<Job>();
  open_->first = open_->last = ms;
  open_->width = width;
  open_->height = height;
  open_->rows.resize(rowBytes * static_cast<size_t>(height));  // no work when the spare had the size
  open_->differ = differ_;
  for (int y = 0; y < height; ++y) {
    if (!differ_[y]) continue;
    const uint8_t* from = pixels + static_cast<size_t>(y) * stride;
    std::memcpy(last_.data() + y * rowBytes, from, rowBytes);
    std::memcpy(open_->rows.data() + y * rowBytes, from, rowBytes);
  }
}

bool Platform::PlayerAllows(const std::string& game, const std::string& what,
                            const std::string& question) {
  bool allowed = false;
  if (!RememberedPermission(game, what, &allowed)) {
    allowed = AskPermission(question);
    RememberPermission(game, what, allowed);
  }
  if (!allowed) std::fprintf(stderr, "miravel: not allowed by the player: %s\n", what.c_str());
  return allowed;
}

}  // namespace mrv
