// Image tags from scripts: the tag grammar.
#include <cstddef>
#include <cstdint>
#include <string>

#include "graphics/image.h"

// Parses the input as an image tag and traps if an accepted tag has inconsistent cells, durations
// or file name.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1024) return 0;
  mrv::gfx::ImageTag t;
  const std::string tag(reinterpret_cast<const char*>(data), size);
  if (mrv::gfx::ParseImageTag(tag, &t) == mrv::gfx::TagError::None) {
    if (t.cellCount < 1 || t.file.size() > size) __builtin_trap();
    // At -1 the durations are per cell, one for each.
    if (t.cellDuration == -1 && t.cellDurations.size() != static_cast<size_t>(t.cellCount)) __builtin_trap();
  }
  return 0;
}
