// Cursor files from outside (`mousecursor`): .cur, .ico and .ani.
#include <cstddef>
#include <cstdint>

#include "text/cursor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mrv::text::PointerImage img;
  if (mrv::text::DecodePointerFile(data, size, &img) &&
      img.rgba.size() != static_cast<size_t>(img.width) * img.height * 4)
    __builtin_trap();
  return 0;
}
