// Scene composition and transition frames.
//
// Compose of a full scene (background, 3 standing pictures with masks, 50
// Alpha sprites of 128 x 128, 10 colour-key sprites of 128 x 128) at
// 640 x 480 and 800 x 600, against pixman compositing the same layers in the
// same run (SRC for the background, OVER with the mask as an a8 alpha for
// the rest), once in the engine's 24-bit format and once in pixman's own
// 32-bit one. Checks that the composed picture is bit-exact to a plain
// per-pixel reference of the MulTable rules. Then one frame of the type 10
// cross-fade and of the type 18 mask fade at 800 x 600, and their share of a
// 16 ms (60 Hz) frame.
//
// usage: bench_compose [runs]   (composes: the best of 10 x `runs` single calls, default 30;
//                                 frames likewise)
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "engine/engine.h"
#include "graphics/scene_internal.h"
#include "platform/headless/headless.h"

using Clock = std::chrono::steady_clock;
using mrv::gfx::Surface;

namespace {

// Best time of `runs` runs of `reps` calls, in microseconds per call.
template <class F>
double BestMicros(int runs, int reps, F f) {
  double best = 1e300;
  for (int r = 0; r < runs; ++r) {
    auto t0 = Clock::now();
    for (int i = 0; i < reps; ++i) f();
    double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / reps;
    best = std::min(best, us);
  }
  return best;
}

void Noise(Surface& s, std::mt19937& rng) {
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < 3 * s.Width(); ++x) s.Row(y)[x] = static_cast<uint8_t>(rng());
}

// An Alpha picture of cw x h: noise, with a disk-shaped mask whose edge
// fades over 8 pixels (black opaque, white transparent).
void AlphaPicture(Surface& s, int cw, int h, std::mt19937& rng) {
  s.Reset();
  s.Create(2 * cw, h, 24);
  Noise(s, rng);
  const double r = std::min(cw, h) / 2.0;
  for (int y = 0; y < h; ++y) {
    uint8_t* m = s.Row(y) + 3 * cw;
    for (int x = 0; x < cw; ++x, m += 3) {
      const double d = std::hypot(x - cw / 2.0, y - h / 2.0);
      const int v = std::clamp(static_cast<int>((d - (r - 8)) * 32), 0, 255);
      m[0] = m[1] = m[2] = static_cast<uint8_t>(v);
    }
  }
  s.mode = mrv::gfx::Alpha;
}

// A colour-key picture: noise with a magenta key in a checker of 16-pixel squares.
void KeyPicture(Surface& s, int w, int h, std::mt19937& rng) {
  s.Reset();
  s.Create(w, h, 24);
  Noise(s, rng);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (((x / 16) + (y / 16)) % 3 == 0) {
        uint8_t* p = s.Row(y) + 3 * x;
        p[0] = 255;
        p[1] = 0;
        p[2] = 255;
      }
  s.mode = mrv::gfx::ColorKey;
  s.keyRed = 255;
  s.keyGreen = 0;
  s.keyBlue = 255;
}

// --- the plain reference: every pixel straight from the drawing rules -----------

void ReferenceDraw(const Surface& s, int sx, int sy, Surface& dst, int W, int H) {
  const auto& T = mrv::gfx::MulTable;
  const int iw = s.CellWidth();
  for (int y = 0; y < s.Height(); ++y) {
    for (int x = 0; x < iw; ++x) {
      const int dx = sx + x, dy = sy + y;
      if (dx < 0 || dy < 0 || dx >= W || dy >= H) continue;
      const uint8_t* p = s.Row(y) + 3 * x;
      uint8_t* d = dst.Row(dy) + 3 * dx;
      if (s.mode == mrv::gfx::Alpha) {
        const int o = 255 - p[3 * iw];
        for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(T[p[c]][o] + T[d[c]][255 - o]);
      } else if (s.mode == mrv::gfx::ColorKey) {
        if (p[0] == s.keyBlue && p[1] == s.keyGreen && p[2] == s.keyRed) continue;
        std::memcpy(d, p, 3);
      } else {
        std::memcpy(d, p, 3);
      }
    }
  }
}

// --- pixman ------------------------------------------------------------------------

struct PixmanLayer {
  pixman_image_t* src = nullptr;
  pixman_image_t* mask = nullptr;  // a8, or none for the background
  int x = 0, y = 0, w = 0, h = 0;
};

// The picture part of `s` as a pixman image: the engine's rows as they lie
// (24-bit) or converted to 32-bit; its mask as a8 opacity.
PixmanLayer MakePixmanLayer(const Surface& s, int x, int y, bool wide,
                            std::vector<std::vector<uint32_t>>& keep) {
  PixmanLayer l;
  l.x = x;
  l.y = y;
  l.w = s.CellWidth();
  l.h = s.Height();
  if (wide) {
    keep.emplace_back(static_cast<size_t>(l.w) * l.h);
    uint32_t* px = keep.back().data();
    for (int yy = 0; yy < l.h; ++yy)
      for (int xx = 0; xx < l.w; ++xx) {
        const uint8_t* p = s.Row(yy) + 3 * xx;
        px[yy * l.w + xx] = 0xFF000000u | p[2] << 16 | p[1] << 8 | p[0];
      }
    l.src = pixman_image_create_bits(PIXMAN_x8r8g8b8, l.w, l.h, px, 4 * l.w);
  } else {
    l.src = pixman_image_create_bits(PIXMAN_r8g8b8, l.w, l.h,
                                     reinterpret_cast<uint32_t*>(s.bitmap.bits), s.Stride());
  }
  if (s.mode == mrv::gfx::Copy) return l;
  const int mstride = (l.w + 3) & ~3;
  keep.emplace_back(static_cast<size_t>(mstride) * l.h / 4 + 1);
  uint8_t* m = reinterpret_cast<uint8_t*>(keep.back().data());
  for (int yy = 0; yy < l.h; ++yy)
    for (int xx = 0; xx < l.w; ++xx) {
      const uint8_t* p = s.Row(yy) + 3 * xx;
      uint8_t a;
      if (s.mode == mrv::gfx::Alpha)
        a = static_cast<uint8_t>(255 - p[3 * l.w]);
      else
        a = p[0] == s.keyBlue && p[1] == s.keyGreen && p[2] == s.keyRed ? 0 : 255;
      // Memory rows of the engine's pictures run bottom-up, as the colour rows.
      m[(l.h - 1 - yy) * mstride + xx] = a;
    }
  l.mask = pixman_image_create_bits(PIXMAN_a8, l.w, l.h, reinterpret_cast<uint32_t*>(m), mstride);
  return l;
}

struct Scene {
  int W, H;
  std::unique_ptr<mrv::HeadlessPlatform> platform;
  std::unique_ptr<mrv::GameEngine> e;
};

void BuildScene(Scene& s, int W, int H) {
  s.W = W;
  s.H = H;
  s.platform = std::make_unique<mrv::HeadlessPlatform>(mrv::HeadlessOptions{});
  s.e = std::make_unique<mrv::GameEngine>(*s.platform);
  mrv::Engine& e = *s.e;
  e.screenWidth = W;
  e.screenHeight = H;
  mrv::gfx::InitDefaults(e);
  mrv::gfx::InitAfterScript(e);
  mrv::gfx::ResetGame(e);
  std::mt19937 rng(7);
  Noise(e.gfx.BGSurface, rng);
  auto& sc = e.gfx.scene;
  for (int i = 0; i < 3; ++i) {
    mrv::gfx::StandingPicture& p = sc.standing[i];
    AlphaPicture(p.surface, W * 3 / 8, H * 7 / 8, rng);
    p.name = "standing";
    p.x = W * (i + 1) / 4 - p.surface.CellWidth() / 2;
    p.y = H - p.surface.Height();
  }
  for (int n = 0; n < 60; ++n) {
    mrv::gfx::SpriteSlot& sp = e.gfx.sprites[n];
    if (n < 50)
      AlphaPicture(sp.surface, 128, 128, rng);
    else
      KeyPicture(sp.surface, 128, 128, rng);
    sp.name = "sprite";
    sp.visible = 1;
    sp.x = static_cast<int>(rng() % (W - 64)) - 32;
    sp.y = static_cast<int>(rng() % (H - 64)) - 32;
  }
}

// The layers in drawing order: background, standing pictures (sprite numbers
// above humanz come first, but this scene has none), sprites 59 .. 0.
std::vector<const Surface*> LayerOrder(Scene& s, std::vector<std::pair<int, int>>* at) {
  auto& g = s.e->gfx;
  std::vector<const Surface*> out;
  for (auto& p : g.scene.standing) {
    out.push_back(&p.surface);
    at->push_back({p.x, p.y});
  }
  for (int n = 59; n >= 0; --n) {
    out.push_back(&g.sprites[n].surface);
    at->push_back({g.sprites[n].x, g.sprites[n].y});
  }
  return out;
}

bool ReferenceMatches(Scene& s) {
  auto& g = s.e->gfx;
  mrv::gfx::Compose(*s.e, nullptr);
  Surface ref;
  ref.Create(s.W, s.H, 24);
  ref.Blit(0, 0, s.W, s.H, g.BGSurface, 0, 0);
  std::vector<std::pair<int, int>> at;
  std::vector<const Surface*> layers = LayerOrder(s, &at);
  for (size_t i = 0; i < layers.size(); ++i)
    ReferenceDraw(*layers[i], at[i].first, at[i].second, ref, s.W, s.H);
  return std::memcmp(ref.bitmap.bits, g.SrcSurface.bitmap.bits, ref.bitmap.imageSize) == 0;
}

// The scene's layers as pixman images, composed in the engine's order.
class PixmanScene {
 public:
  PixmanScene(Scene& s, bool wide) : s_(s) {
    auto& g = s.e->gfx;
    std::vector<std::pair<int, int>> at;
    std::vector<const Surface*> layers = LayerOrder(s, &at);
    bg_ = MakePixmanLayer(g.BGSurface, 0, 0, wide, keep_);
    for (size_t i = 0; i < layers.size(); ++i)
      layers_.push_back(MakePixmanLayer(*layers[i], at[i].first, at[i].second, wide, keep_));
    destBits_.resize(static_cast<size_t>(s.W) * s.H);
    dest_ = wide ? pixman_image_create_bits(PIXMAN_x8r8g8b8, s.W, s.H, destBits_.data(), 4 * s.W)
                 : pixman_image_create_bits(PIXMAN_r8g8b8, s.W, s.H,
                                            reinterpret_cast<uint32_t*>(g.PrevSurface.bitmap.bits),
                                            g.PrevSurface.Stride());
  }
  ~PixmanScene() {
    for (PixmanLayer& l : layers_) {
      pixman_image_unref(l.src);
      if (l.mask) pixman_image_unref(l.mask);
    }
    pixman_image_unref(bg_.src);
    pixman_image_unref(dest_);
  }
  void Compose() {
    pixman_image_composite32(PIXMAN_OP_SRC, bg_.src, nullptr, dest_, 0, 0, 0, 0, 0, 0, s_.W, s_.H);
    for (const PixmanLayer& l : layers_)
      pixman_image_composite32(PIXMAN_OP_OVER, l.src, l.mask, dest_, 0, 0, 0, 0, l.x,
                               s_.H - l.y - l.h, l.w, l.h);
  }

 private:
  Scene& s_;
  std::vector<std::vector<uint32_t>> keep_;
  PixmanLayer bg_;
  std::vector<PixmanLayer> layers_;
  std::vector<uint32_t> destBits_;
  pixman_image_t* dest_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
  std::printf("Compose of a full scene (background, 3 standing pictures, 50 Alpha and 10\n"
              "colour-key sprites of 128 x 128), microseconds per compose, best of %d:\n\n",
              10 * runs);
  std::printf("%-9s %10s %12s %12s %10s %10s %s\n", "screen", "engine", "pixman 24b", "pixman 32b",
              "eng/px24", "eng/px32", "bit-exact");
  for (auto [W, H] : {std::pair{640, 480}, {800, 600}}) {
    Scene s;
    BuildScene(s, W, H);
    const bool exact = ReferenceMatches(s);
    PixmanScene narrow(s, false), wide(s, true);
    // Interleaved, so a busy machine slows all three alike; the best of each.
    double engine = 1e300, px24 = 1e300, px32 = 1e300;
    for (int r = 0; r < 10 * runs; ++r) {
      engine = std::min(engine, BestMicros(1, 1, [&] { mrv::gfx::Compose(*s.e, nullptr); }));
      px24 = std::min(px24, BestMicros(1, 1, [&] { narrow.Compose(); }));
      px32 = std::min(px32, BestMicros(1, 1, [&] { wide.Compose(); }));
    }
    std::printf("%4dx%-4d %10.1f %12.1f %12.1f %10.2f %10.2f %s\n", W, H, engine, px24, px32,
                engine / px24, engine / px32, exact ? "yes" : "NO");
  }

  Scene s;
  BuildScene(s, 800, 600);
  mrv::Engine& e = *s.e;
  auto& g = e.gfx;
  mrv::gfx::Compose(e, nullptr);
  std::mt19937 rng(3);
  Noise(g.DestSurface, rng);
  const mrv::gfx::Rect whole{0, 0, 799, 599};
  int level = 1;
  const double fade = BestMicros(10 * runs, 1, [&] {
    mrv::gfx::CrossFadeFrame(e, whole, level, level & 1);
    mrv::gfx::CopyToWindow(e, g.PrevSurface, 0, 0, 800, 600);
    level = level % 254 + 1;
  });
  // The mask: a horizontal ramp, so about half the screen is mid-fade at level 256.
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) std::memset(g.PrevSurface.Row(y) + 3 * x, x * 255 / 799, 3);
  Surface old;
  old.Create(800, 600, 24);
  old.Blit(0, 0, 800, 600, g.DestSurface, 0, 0);
  std::vector<uint8_t> finished(800 * 600, 0);
  const double maskFade = BestMicros(10 * runs, 1, [&] {
    mrv::gfx::MaskFadeFrame(e, whole, 256, old, finished);
    mrv::gfx::CopyToWindow(e, g.DestSurface, 0, 0, 800, 600);
    std::fill(finished.begin(), finished.end(), 0);
  });
  std::printf("\nOne transition frame at 800 x 600 (blend and copy to the window's picture):\n");
  std::printf("  type 10 cross-fade: %8.1f us  = %5.1f%% of a 16 ms frame\n", fade,
              fade / 160.0);
  std::printf("  type 18 mask fade:  %8.1f us  = %5.1f%% of a 16 ms frame\n", maskFade,
              maskFade / 160.0);
  return 0;
}
