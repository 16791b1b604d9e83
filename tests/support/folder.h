// Test support: a game folder, with an engine that
// is set up but not running, for calling subsystem functions directly; and
// pictures made in the test.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "platform/headless/headless.h"
#include "support/game.h"

namespace mrv::test {

struct Folder {
  TempDir dir;
  HeadlessPlatform platform;
  GameEngine e{platform};
  Folder();
  ~Folder();
  void Write(const std::string& name, const std::string& bytes) const { dir.Write(name, bytes); }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    dir.Write(name, std::string(bytes.begin(), bytes.end()));
  }
};

// The bytes of a BMP file of `s` (24-bit or palettised).
std::string BmpBytes(const gfx::Surface& s);
// A w x h 24-bit picture whose pixel (x, y) is (b, g, r) = (x, y, x + y).
void Gradient(gfx::Surface& s, int w, int h);
// The bytes of a JPEG file of a w x h mid-grey picture.
std::string JpegBytes(int w, int h);
// Reads a whole file.
std::string ReadAll(const std::string& path);

}  // namespace mrv::test
