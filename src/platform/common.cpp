/*
 * Turns key names into key codes and bitmap rows into RGB, saves frames as PNG files and settles
 * what the player permits. A frame goes from Write through the PNG coder into file_ and waits
 * there, with its times first_ to last_, until a different picture, Flush or the destructor makes
 * Close put it on disk. open_ tells whether one is waiting.
 */
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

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
  // A letter takes its capital's code, so "a" (97) gives 65; a digit keeps its own, so "7" gives
  // 55. Apart from the space, other single characters fall through to the table, which has no such
  // names, and give kKeyNone.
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
    // stride is the byte distance between source rows, padding included, while the result is
    // packed. With height 3, y = 0 reads row 2.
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

FrameWriter::FrameWriter(std::string folder) : folder_(std::move(folder)) {
  // Without a folder there is no coder. Write uses png_ unchecked, so it may be called only when a
  // folder was given.
  if (!folder_.empty()) png_ = std::make_unique<PngWriter>();
}

FrameWriter::~FrameWriter() { Close(); }

void FrameWriter::Close() {
  if (!open_) return;
  open_ = false;
  char name[80];
  const auto first = static_cast<unsigned long long>(first_);
  const auto last = static_cast<unsigned long long>(last_);
  // With number_ at 2, a picture seen only at 40 ms becomes 000003_000000040ms.png; one seen from
  // 40 to 120 becomes 000003_000000040ms-000000120ms.png.
  if (first == last) std::snprintf(name, sizeof name, "/%06d_%09llums.png", ++number_, first);
  else std::snprintf(name, sizeof name, "/%06d_%09llums-%09llums.png", ++number_, first, last);
  const std::string path = folder_ + name;
  // The first failure is told at once, the count at the end.
  if ((file_.empty() || !WriteOutputFile(path, file_.data(), file_.size())) && failures_++ == 0)
    std::fprintf(stderr, "miravel: cannot write the frame %s: %s\n", path.c_str(), std::strerror(errno));
}

void FrameWriter::Flush() { Close(); }

void FrameWriter::Write(uint64_t ms, const uint8_t* pixels, int width, int height, int stride) {
  // The picture is coded as it comes (only its changed rows cost much) and
  // written once the next different one closes its span of times.
  if (!png_->Take(pixels, width, height, stride, RowOrder::BgrBottomUp) && open_) {
    // Equal pictures at 0, 16 and 33 ms stretch one frame to 0-33 without encoding it again.
    last_ = ms;
    return;
  }
  // Must come before file_ is replaced, as it writes the previous frame's bytes.
  Close();
  file_ = png_->Encode();
  open_ = true;
  first_ = last_ = ms;
}

bool Platform::PlayerAllows(const std::string& game, const std::string& what,
                            const std::string& question) {
  bool allowed = false;
  // A remembered refusal counts as an answer too, so the question is not put again.
  if (!RememberedPermission(game, what, &allowed)) {
    allowed = AskPermission(question);
    RememberPermission(game, what, allowed);
  }
  if (!allowed) std::fprintf(stderr, "miravel: not allowed by the player: %s\n", what.c_str());
  return allowed;
}

}  // namespace mrv
