// The screen effects outside the transition table: the shakes (`quake`,
// `quakex`, `quakey`), the zoom-and-flash (`flushout`, `yugami`) and the
// cylinder distortion (`panoramatest`). They draw into the window's picture.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "script/context.h"
#include "graphics/graphics.h"
#include "graphics/scene_internal.h"
#include "platform/platform.h"

namespace mrv::gfx {

namespace {

// The window shows DestSurface moved by (dx, dy), black where it left.
void ShowShifted(Engine& e, int dx, int dy) {
  // The black fill comes first because Blit clips the moved picture and leaves the strip it moved
  // away from untouched. DestSurface is only read, so each shaken frame starts from the unmoved
  // picture and offsets do not add up.
  Surface& win = e.gfx.effects.window;
  const int W = e.screenWidth, H = e.screenHeight;
  win.Fill(0, 0, W, H, 0);
  win.Blit(dx, dy, W, H, e.gfx.DestSurface, 0, 0);
  ShowWindowPicture(e);
}

void ShowDest(Engine& e) {
  CopyToWindow(e, e.gfx.DestSurface, 0, 0, e.screenWidth, e.screenHeight);
  ShowWindowPicture(e);
}

}  // namespace

// Shows duration / 100 frames of at least 100 ticks each: a duration of 450 gives 4 shaken frames,
// one below 100 gives none. ShowDest then puts the unmoved picture back in either case.
void Quake(Engine& e, int amplitude, int duration) {
  PacedFrames paced(e);
  const int steps = duration / 100;
  for (int i = 0; i < steps; ++i) {
    const uint32_t start = e.platform.Ticks();
    const int r1 = e.random.Next(), r2 = e.random.Next();
    // A remainder of 0 to 6 becomes a step of -3 to 3, so amplitude 5 moves by up to 15 pixels
    // each way. The product is 64 bits wide, so a huge amplitude reaches the clamp without
    // overflowing.
    const int64_t dx = int64_t{r1 % 7 - 3} * amplitude, dy = int64_t{r2 % 7 - 3} * amplitude;
    // An offset of a full screen already leaves nothing but black, so the clamp changes nothing
    // that can be seen.
    ShowShifted(e, static_cast<int>(std::clamp<int64_t>(dx, -e.screenWidth, e.screenWidth)),
                static_cast<int>(std::clamp<int64_t>(dy, -e.screenHeight, e.screenHeight)));
    while (e.platform.Ticks() - start < 100) e.platform.Sleep(1);
  }
  ShowDest(e);
}

// Runs one 16-step cycle per amplitude unit, each smaller than the last. Amplitude 5 with duration
// 800 gives 80 frames of 10 ticks; the first cycle peaks at 4 * 20 = 80 pixels and the last at 16.
void Swing(Engine& e, int amplitude, int duration, bool horizontal) {
  PacedFrames paced(e);
  if (amplitude > 0) {
    const int frame = static_cast<int>(duration / (16 * int64_t{amplitude}));
    static const int kPhase[16] = {0, 1, 2, 3, 4, 3, 2, 1, 0, -1, -2, -3, -4, -3, -2, -1};
    const int limit = horizontal ? e.screenWidth : e.screenHeight;
    for (int k = amplitude; k >= 1; --k) {
      const int64_t s = 4 * int64_t{k};
      for (int p : kPhase) {
        const uint32_t start = e.platform.Ticks();
        const int offset = static_cast<int>(std::clamp<int64_t>(p * s, -limit, limit));
        ShowShifted(e, horizontal ? offset : 0, horizontal ? 0 : offset);
        const uint32_t elapsed = e.platform.Ticks() - start;
        if (frame > 0 && elapsed < static_cast<uint32_t>(frame))
          e.platform.Sleep(static_cast<uint32_t>(frame) - elapsed);
      }
    }
  }
  ShowDest(e);
}

// Zooms into the centre while brightening, for k from 4 to 31, and ends on white. At width 640 the
// sampled part shrinks from 480 columns starting at 80 to 61 starting at 290.
void Flushout(Engine& e, int duration) {
  PacedFrames paced(e);
  GraphicsState& g = e.gfx;
  const int W = e.screenWidth, H = e.screenHeight;
  Surface& prev = g.PrevSurface;
  const int budget = duration / 27;
  for (int k = 4; k <= 31; ++k) {
    const uint32_t start = e.platform.Ticks();
    // The centre part of the old picture, stretched over the whole of prev.
    const int sw = 3 * W / k, sh = 3 * H / k;
    const int sx = W / 2 - (3 * W / 2) / k, sy = H / 2 - (3 * H / 2) / k;
    const int add = 8 * k;
    for (int y = 0; y < H; ++y) {
      const uint8_t* src = g.DestSurface.Row(sy + static_cast<int>(int64_t{y} * sh / H));
      uint8_t* d = prev.Row(y);
      for (int x = 0; x < W; ++x, d += 3) {
        const uint8_t* p = src + 3 * (sx + static_cast<int>(int64_t{x} * sw / W));
        for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(std::min(255, p[c] + add));
      }
    }
    prev.mode = Copy;
    prev.alpha = 64;
    // With alpha 64 about a quarter of each new frame goes over what SrcSurface already holds, so
    // earlier frames linger as a trail. The alpha is set back to -1 so that later draws of prev
    // are opaque.
    prev.Draw(g.SrcSurface, nullptr, 0, 0);
    prev.alpha = -1;
    CopyToWindow(e, g.SrcSurface, 0, 0, W, H);
    ShowWindowPicture(e);
    const uint32_t elapsed = e.platform.Ticks() - start;
    if (budget > 0 && elapsed < static_cast<uint32_t>(budget))
      e.platform.Sleep(static_cast<uint32_t>(budget) - elapsed);
  }
  for (Surface* s : {&g.DestSurface, &g.SrcSurface, &g.BGSurface})
    s->Fill(0, 0, s->Width(), s->Height(), 0xFFFFFF);
  ShowDest(e);
}

void Panorama(Engine& e) {
  GraphicsState& g = e.gfx;
  const int W = e.screenWidth, H = e.screenHeight;
  Compose(e, nullptr);
  std::vector<uint8_t> column(static_cast<size_t>(H) * 3);
  Surface& src = g.SrcSurface;
  for (int x = 0; x < W; ++x) {
    const double t = 3.14 * (x - W / 2) / W;
    const int o = std::abs(static_cast<int>(W * (1 - std::cos(t)) / 24));
    const int rows = H - 2 * o;
    if (o == 0 || rows < 1) continue;
    // The column is copied out first because the result is written into the same column; reading
    // in place would pick up rows already stretched.
    for (int y = 0; y < H; ++y) std::memcpy(&column[3 * static_cast<size_t>(y)], src.Row(y) + 3 * x, 3);
    // Rows o .. H - o - 1 spread over the whole column, blending neighbours.
    for (int y = 0; y < H; ++y) {
      // With H 480 and o 26 the band has 428 rows. Row 1 maps to 0.89, giving r0 0 and f 228, so
      // the neighbours weigh 28 and 228 of 256. The last row maps to 427, where r1 is held inside
      // the band.
      const int64_t pos = (int64_t{y} * rows << 16) / H;  // 16.16 source row within the band
      const int r0 = static_cast<int>(pos >> 16), r1 = std::min(r0 + 1, rows - 1);
      const int f = static_cast<int>(pos & 0xFFFF) >> 8;
      const uint8_t* a = &column[3 * static_cast<size_t>(o + r0)];
      const uint8_t* b = &column[3 * static_cast<size_t>(o + r1)];
      uint8_t* d = src.Row(y) + 3 * x;
      for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>((a[c] * (256 - f) + b[c] * f) >> 8);
    }
  }
  CopyToWindow(e, src, 0, 0, W, H);
  ShowWindowPicture(e);
}

}  // namespace mrv::gfx
