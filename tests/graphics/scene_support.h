// Helpers of the scene and transition tests: pixels, solid pictures, BMP
// files in a game folder, and an engine with its surfaces but no script.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "graphics/scene_internal.h"
#include "support/game.h"

namespace mrv::test {

struct Px {
  int r, g, b;
  bool operator==(const Px&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Px& p) {
  return os << "(r" << p.r << " g" << p.g << " b" << p.b << ")";
}
inline Px Rgb(uint32_t c) { return {int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF)}; }

inline Px At(const gfx::Surface& s, int x, int y) {
  const uint8_t* p = s.Row(y) + 3 * x;
  return {p[2], p[1], p[0]};
}
inline void Put(gfx::Surface& s, int x, int y, Px c) {
  uint8_t* p = s.Row(y) + 3 * x;
  p[0] = static_cast<uint8_t>(c.b);
  p[1] = static_cast<uint8_t>(c.g);
  p[2] = static_cast<uint8_t>(c.r);
}
// A w x h picture of one colour (0xRRGGBB).
inline void Solid(gfx::Surface& s, int w, int h, uint32_t rgb) {
  ASSERT_TRUE(s.Create(w, h, 24));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) Put(s, x, y, Rgb(rgb));
}
// Pixel of the picture the (headless) window shows now.
inline Px Shown(HeadlessPlatform& p, int x, int y) {
  int w, h;
  std::vector<uint8_t> rgb = p.CurrentPicture(&w, &h);
  const uint8_t* q = &rgb[3 * (static_cast<size_t>(y) * w + x)];
  return {q[0], q[1], q[2]};
}

// Writes a w x h 24-bit BMP whose pixel (x, y) is paint(x, y) (0xRRGGBB).
inline void WriteBmp(const TempDir& dir, const std::string& name, int w, int h,
                     const std::function<uint32_t(int, int)>& paint) {
  gfx::Surface s;
  ASSERT_TRUE(s.Create(w, h, 24));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) Put(s, x, y, Rgb(paint(x, y)));
  ASSERT_TRUE(s.SaveBmp(dir.path() + "/" + name));
}

// An engine whose picture surfaces exist (640 x 480), with no script.
struct SceneFixture : ::testing::Test {
  HeadlessPlatform platform;
  GameEngine e{platform};
  gfx::GraphicsState& g = e.gfx;
  gfx::SceneState& sc = e.gfx.scene;

  SceneFixture() {
    gfx::InitDefaults(e);
    gfx::InitAfterScript(e);
    gfx::ResetGame(e);
  }
  // Puts a solid w x h picture into sprite n at (x, y), shown.
  gfx::Surface& Sprite(int n, int x, int y, int w, int h, uint32_t rgb) {
    gfx::SpriteSlot& s = g.sprites[n];
    s.surface.Reset();
    Solid(s.surface, w, h, rgb);
    s.name = "sprite";
    s.visible = 1;
    s.x = x;
    s.y = y;
    return s.surface;
  }
  gfx::Surface& Standing(int pos, int x, int y, int w, int h, uint32_t rgb) {
    gfx::StandingPicture& p = sc.standing[pos];
    p.surface.Reset();
    Solid(p.surface, w, h, rgb);
    p.name = "standing";
    p.x = x;
    p.y = y;
    return p.surface;
  }
  void Background(uint32_t rgb) {
    g.BGSurface.Fill(0, 0, 640, 480, (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF));
  }
  Px Src(int x, int y) const { return At(g.SrcSurface, x, y); }
};

}  // namespace mrv::test
