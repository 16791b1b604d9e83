#include <png.h>

#include <cstdio>
#include <cstring>
#include <map>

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

bool WritePng(const std::string& path, const uint8_t* rgb, int width, int height) {
  if (width <= 0 || height <= 0) return false;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 3);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y)
    png_write_row(png, const_cast<png_bytep>(rgb + static_cast<size_t>(y) * width * 3));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

}  // namespace mrv
