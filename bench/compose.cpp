// Scene composition and transition frames against pixman, in the same run.
//
// Compose of a full scene (background, 3 standing pictures with masks, 50
// Alpha sprites of 128 x 128, 10 colour-key sprites of 128 x 128) at
// 640 x 480, 800 x 600 and 1920 x 1080, against pixman compositing the same
// layers in its own 32-bit format (SRC for the background, OVER with the
// mask as an a8 alpha for the rest). Checks that the composed picture is
// bit-exact to a plain per-pixel reference of the MulTable rules.
//
// Then one frame of the type 10 cross fade and of the type 18 mask fade at
// 640 x 480 and 1920 x 1080, each with its copy to the window's picture,
// against what pixman does for such a frame: copy the old picture, OVER the
// new one with a solid alpha (cross fade) or an a8 mask (mask fade), copy
// the result to the window.
//
// Every figure is the median of interleaved rounds (the engine, then pixman,
// round by round), with the lowest and highest round's ratio. The upper
// halves of the vector registers are cleared before each pixman call, so
// that its SSE code runs at its own speed whatever ran before it.
//
// usage: bench_compose [rounds]   (default 21)
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "engine/engine.h"
#include "graphics/scene_internal.h"
#include "platform/headless/headless.h"
#include "timing.h"

using mrv::gfx::Surface;

namespace {

// Leaves the vector registers' upper halves clean, as any AVX code should
// before SSE code runs.
void ClearUpperHalves() {
#if defined(__x86_64__) || defined(__i386__)
  static const bool avx = __builtin_cpu_supports("avx");
  if (avx) asm volatile("vzeroupper" ::: "memory");
#endif
}

// The engine's work `a` against pixman's `b`, round by round, each round
// about 20 ms of each.
template <class A, class B>
Paired Race(int rounds, A a, B b) {
  a(0);
  b(0);
  const double once = Micros(3, a);
  const int calls = std::max(1, static_cast<int>(20000 / std::max(once, 1.0)));
  return PairedRounds(rounds, calls, a, [&](int i) {
    ClearUpperHalves();
    b(i);
  });
}

void PrintRow(const char* what, int W, int H, const Paired& p, const char* extra = "") {
  std::printf("%-12s %4dx%-4d %10.1f %10.1f %7.2f  [%.2f - %.2f]%s\n", what, W, H, p.a, p.b,
              p.ratio, p.low, p.high, extra);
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

// The picture part of `s` as a pixman image in x8r8g8b8; its mask as a8
// opacity. The images are kept in pixman's top-down row order.
PixmanLayer MakePixmanLayer(const Surface& s, int x, int y,
                            std::vector<std::vector<uint32_t>>& keep) {
  PixmanLayer l;
  l.x = x;
  l.y = y;
  l.w = s.CellWidth();
  l.h = s.Height();
  keep.emplace_back(static_cast<size_t>(l.w) * l.h);
  uint32_t* px = keep.back().data();
  for (int yy = 0; yy < l.h; ++yy)
    for (int xx = 0; xx < l.w; ++xx) {
      const uint8_t* p = s.Row(yy) + 3 * xx;
      px[yy * l.w + xx] = 0xFF000000u | p[2] << 16 | p[1] << 8 | p[0];
    }
  l.src = pixman_image_create_bits(PIXMAN_x8r8g8b8, l.w, l.h, px, 4 * l.w);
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
      m[yy * mstride + xx] = a;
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
  explicit PixmanScene(Scene& s) : s_(s) {
    auto& g = s.e->gfx;
    std::vector<std::pair<int, int>> at;
    std::vector<const Surface*> layers = LayerOrder(s, &at);
    bg_ = MakePixmanLayer(g.BGSurface, 0, 0, keep_);
    for (size_t i = 0; i < layers.size(); ++i)
      layers_.push_back(MakePixmanLayer(*layers[i], at[i].first, at[i].second, keep_));
    destBits_.resize(static_cast<size_t>(s.W) * s.H);
    dest_ = pixman_image_create_bits(PIXMAN_x8r8g8b8, s.W, s.H, destBits_.data(), 4 * s.W);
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
      pixman_image_composite32(PIXMAN_OP_OVER, l.src, l.mask, dest_, 0, 0, 0, 0, l.x, l.y, l.w,
                               l.h);
  }

 private:
  Scene& s_;
  std::vector<std::vector<uint32_t>> keep_;
  PixmanLayer bg_;
  std::vector<PixmanLayer> layers_;
  std::vector<uint32_t> destBits_;
  pixman_image_t* dest_ = nullptr;
};

// A picture of W x H in x8r8g8b8, from the engine's picture `s` when given.
struct PixmanPicture {
  std::vector<uint32_t> bits;
  pixman_image_t* image = nullptr;
  PixmanPicture(int W, int H, const Surface* s = nullptr) : bits(static_cast<size_t>(W) * H) {
    if (s)
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
          const uint8_t* p = s->Row(y) + 3 * x;
          bits[static_cast<size_t>(y) * W + x] = 0xFF000000u | p[2] << 16 | p[1] << 8 | p[0];
        }
    image = pixman_image_create_bits(PIXMAN_x8r8g8b8, W, H, bits.data(), 4 * W);
  }
  ~PixmanPicture() { pixman_image_unref(image); }
};

// One frame of each fade at W x H: the engine's against pixman's.
void TransitionFrames(int W, int H, int rounds) {
  Scene s;
  BuildScene(s, W, H);
  mrv::Engine& e = *s.e;
  auto& g = e.gfx;
  mrv::gfx::Compose(e, nullptr);
  std::mt19937 rng(3);
  Noise(g.DestSurface, rng);
  mrv::gfx::CopyToWindow(e, g.DestSurface, 0, 0, W, H);
  const mrv::gfx::Rect whole{0, 0, W - 1, H - 1};

  PixmanPicture fresh(W, H, &g.SrcSurface), old(W, H, &g.DestSurface), frame(W, H), window(W, H);
  auto copy = [&](pixman_image_t* from, pixman_image_t* to) {
    pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, 0, 0, W, H);
  };

  // The cross fade's level moves every frame, as in a fade.
  g.PrevSurface.Blit(0, 0, W, H, g.DestSurface, 0, 0);
  int level = 1;
  pixman_color_t white = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  const Paired cross = Race(
      rounds,
      [&](int i) {
        mrv::gfx::CrossFadeFrame(e, whole, level, i & 1);
        mrv::gfx::CopyToWindow(e, g.PrevSurface, 0, 0, W, H);
        level = level % 254 + 1;
      },
      [&](int) {
        white.alpha = static_cast<uint16_t>(level * 257);
        pixman_image_t* alpha = pixman_image_create_solid_fill(&white);
        copy(old.image, frame.image);
        pixman_image_composite32(PIXMAN_OP_OVER, fresh.image, alpha, frame.image, 0, 0, 0, 0, 0, 0,
                                 W, H);
        copy(frame.image, window.image);
        pixman_image_unref(alpha);
        level = level % 254 + 1;
      });
  PrintRow("cross fade", W, H, cross);

  // The mask: a horizontal ramp, so that at level 256 the whole screen is
  // mid-fade; pixman's a8 mask holds the same weights.
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) std::memset(g.PrevSurface.Row(y) + 3 * x, x * 255 / (W - 1), 3);
  Surface before;
  before.Create(W, H, 24);
  before.Blit(0, 0, W, H, g.DestSurface, 0, 0);
  const int mstride = (W + 3) & ~3;
  std::vector<uint32_t> maskBits(static_cast<size_t>(mstride) * H / 4 + 1);
  uint8_t* mb = reinterpret_cast<uint8_t*>(maskBits.data());
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      mb[static_cast<size_t>(y) * mstride + x] =
          static_cast<uint8_t>(std::clamp(256 - x * 255 / (W - 1), 0, 255));
  pixman_image_t* mask =
      pixman_image_create_bits(PIXMAN_a8, W, H, maskBits.data(), mstride);
  const Paired fade = Race(
      rounds,
      [&](int) {
        mrv::gfx::MaskFadeFrame(e, whole, 256, before);
        mrv::gfx::CopyToWindow(e, g.DestSurface, 0, 0, W, H);
      },
      [&](int) {
        copy(old.image, frame.image);
        pixman_image_composite32(PIXMAN_OP_OVER, fresh.image, mask, frame.image, 0, 0, 0, 0, 0, 0,
                                 W, H);
        copy(frame.image, window.image);
      });
  pixman_image_unref(mask);
  PrintRow("mask fade", W, H, fade);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
  std::printf("Microseconds per call, medians of %d interleaved rounds; the ratio engine / pixman\n"
              "with the lowest and highest round's in brackets.\n\n",
              rounds);
  std::printf("%-12s %-9s %10s %10s %7s\n", "", "screen", "engine", "pixman", "ratio");
  for (auto [W, H] : {std::pair{640, 480}, {800, 600}, {1920, 1080}}) {
    Scene s;
    BuildScene(s, W, H);
    const bool exact = ReferenceMatches(s);
    PixmanScene px(s);
    const Paired p = Race(
        rounds, [&](int) { mrv::gfx::Compose(*s.e, nullptr); }, [&](int) { px.Compose(); });
    PrintRow("compose", W, H, p, exact ? "" : "  NOT bit-exact to the reference");
  }
  std::printf("\nOne transition frame with its copy to the window's picture:\n");
  for (auto [W, H] : {std::pair{640, 480}, {1920, 1080}}) TransitionFrames(W, H, rounds);
  return 0;
}
