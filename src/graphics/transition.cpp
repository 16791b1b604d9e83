// Transitions: bringing the composed scene (SrcSurface) to DestSurface and
// the window with one of the numbered effect types, on the platform clock,
// and the effect library call. Frames are drawn into the window's picture,
// which the platform shows; and the commands of the effects, the screen
// effects and the effect plug-ins, their rows at the end.

#include <algorithm>
#include <climits>
#include <optional>
#include <cstring>
#include <vector>

#include "script/context.h"
#include "input/input.h"
#include "script/error.h"
#include "script/args.h"
#include "graphics/blend.h"
#include "graphics/graphics.h"
#include "graphics/scene_internal.h"
#include "platform/memory.h"
#include "platform/platform.h"

namespace mrv::gfx {

// ---------------------------------------------------------------------------
// The window's picture
// ---------------------------------------------------------------------------

void CopyToWindow(Engine& e, const Surface& from, int x, int y, int w, int h) {
  Surface& window = e.gfx.effects.window;
  // The whole of a picture of the window's shape without row padding: one
  // block, which leaves the pages nobody has drawn on untouched.
  if (x == 0 && y == 0 && w >= from.Width() && h >= from.Height() &&
      !window.Empty() && !from.Empty() && from.BitCount() == 24 && window.BitCount() == 24 &&
      from.Width() == window.Width() && from.Height() == window.Height() &&
      from.Stride() == 3 * from.Width() && window.Stride() == from.Stride()) {
    // The copy length is the source's image size, which is right for the window only because
    // shape, depth and stride were compared above.
    CopyBytes(window.bitmap.bits, from.bitmap.bits, static_cast<size_t>(from.bitmap.imageSize));
    return;
  }
  // Source and window share one coordinate system, so the same (x, y) serves for both.
  window.Blit(x, y, w, h, from, x, y);
}

// The one place here that presents the window picture. Callers copy their pixels into it first,
// with CopyToWindow or a blit, and then call this.
void ShowWindowPicture(Engine& e) {
  EffectState& fx = e.gfx.effects;
  const Surface& s = fx.window;
  if (s.Empty()) return;
  // Outside a PacedFrames scope, a second picture in the same tick but from a later step is
  // charged a frame's time first. Without that, a script loop that shows pictures could run
  // through many of them within one tick.
  if (!fx.paced && fx.shownBefore && e.platform.Ticks() == fx.lastShownAt && e.busySteps != fx.lastShownStep) {
    e.platform.Busy(kFrameMs);
    ForgetWork();  // the frame's time covers the work that made it
  }
  OverlayMovie(e);
  e.platform.Present(s.bitmap.bits, s.Width(), s.Height(), s.Stride());
  fx.shownBefore = true;
  // The clock is read again after Present, so time spent in presenting does not make the next
  // picture look late.
  fx.lastShownAt = e.platform.Ticks();
  fx.lastShownStep = e.busySteps;
}

// A counter and not a flag, so scopes may be nested. The destructor takes it back on every way
// out, exceptions included.
PacedFrames::PacedFrames(Engine& e) : e_(e) { ++e.gfx.effects.paced; }
PacedFrames::~PacedFrames() { --e_.gfx.effects.paced; }

namespace {

uint32_t Now(Engine& e) { return e.platform.Ticks(); }

// Handles at most one waiting window message, without a pause.
void DispatchOne(Engine& e) { input::PumpOne(e, 0); }

// Sleeps what is left of a frame's budget.
void SleepRest(Engine& e, uint32_t frameStart, int budget) {
  // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is 32
  // ms.
  const uint32_t elapsed = Now(e) - frameStart;
  if (budget > 0 && elapsed < static_cast<uint32_t>(budget))
    e.platform.Sleep(static_cast<uint32_t>(budget) - elapsed);
}

// A per-frame budget formula's result (products of the screen size and a
// script's duration may pass 32 bits).
int Budget(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, 0, INT32_MAX)); }

// Ends a frame of a frame-based type: show it, one message, the budget.
void EndFrame(Engine& e, uint32_t frameStart, int budget) {
  // The message is handled before the rest is slept, so its time counts against the frame's budget
  // and does not lengthen the effect.
  ShowWindowPicture(e);
  DispatchOne(e);
  SleepRest(e, frameStart, budget);
}

// The rectangle a transition works on, inside the screen.
struct Area {
  // RunTransition keeps r = l + w - 1 and b = t + h - 1, so loops may use either form.
  int l, t, r, b;   // inclusive
  int w, h;
};

// --- columns, rows and soft wipes (types 2-9) -------------------------------------

// Types 2-5: every 16th column (or row) per frame, 16 frames.
void Interlace(Engine& e, const Area& a, int d, bool columns, bool reverse) {
  const Surface& src = e.gfx.SrcSurface;
  // A duration of 800 gives 16 frames of 50 ms. Below 16 the budget is 0 and the frames run
  // without a pause.
  const int budget = d / 16;
  for (int f = 0; f < 16; ++f) {
    const uint32_t start = Now(e);
    const int k = reverse ? 15 - f : f;
    if (columns) {
      // Frame k takes the columns l + k, l + k + 16 and so on, so after the 16 values of k each
      // column has been copied exactly once.
      for (int x = a.l + k; x <= a.r; x += 16) CopyToWindow(e, src, x, a.t, 1, a.h);
    } else {
      for (int y = a.t + k; y <= a.b; y += 16) CopyToWindow(e, src, a.l, y, a.w, 1);
    }
    EndFrame(e, start, budget);
  }
}

// Types 6-9: a front of 24-pixel bands, each band filling over 24 frames.
void SoftWipe(Engine& e, const Area& a, int d, bool columns, bool reverse) {
  const Surface& src = e.gfx.SrcSurface;
  const int W = e.screenWidth, H = e.screenHeight;
  // The front has to run past the far edge until the last of its 24 lines has left too. That line
  // trails by 23 * 23 = 529: at a width of 640 it needs 639 + 529 = 1168, and S is 1169.
  const int S = columns ? W * 1170 / 640 - 1 : H * 1010 / 480 - 1;
  // At a width of 640 the front takes 49 steps of 24 up to S, so a duration of 960 gives 960 / 48
  // = 20 ms a frame.
  const int budget = Budget(columns ? (int64_t{W} * d / 640) / 48 : (int64_t{H} * d / 480) / 42);
  const int lo = columns ? a.l : a.t, hi = columns ? a.r : a.b;
  auto frame = [&](int k) {
    const uint32_t start = Now(e);
    for (int j = 0; j < 24; ++j) {
      // Lines lie 23 apart while the front moves by 24, so each frame adds the line next to one
      // drawn before. For k = 48 they are 48, 25 and 2; for k = 72 they are 72, 49, 26 and 3.
      const int p = k - 23 * j;
      if (p < lo || p > hi) continue;
      if (columns)
        CopyToWindow(e, src, p, a.t, 1, a.h);
      else
        CopyToWindow(e, src, a.l, p, a.w, 1);
    }
    EndFrame(e, start, budget);
  };
  if (!reverse) {
    for (int k = 0; k <= S; k += 24) frame(k);
  } else {
    // Running k backwards draws the same line sets in the opposite order, so the wipe comes from
    // the right or the bottom.
    for (int k = S; k >= 0; k -= 24) frame(k);
  }
}

// --- cross-fade (type 10) ----------------------------------------------------------

}  // namespace

// Blends one step into PrevSurface from SrcSurface and DestSurface. The caller raises the level
// and flips the parity from frame to frame, and copies the result to the window itself.
void CrossFadeFrame(Engine& e, const Rect& r, int level, int parity) {
  GraphicsState& g = e.gfx;
  const bool whole =
      r.left == 0 && r.top == 0 && r.right == e.screenWidth - 1 && r.bottom == e.screenHeight - 1;
  const int bytes = 3 * (r.right - r.left + 1);
  for (int y = r.bottom; y >= r.top; --y) {  // rows in memory order
    // A whole screen is one run over all rows; otherwise each row is one.
    const int64_t runStart = whole ? g.PrevSurface.RowOffset(y) : 0;
    // Parity selects the byte, 0 or 1, at which the row begins. In a whole-screen run the row's
    // own offset is added, so the alternation goes on across row ends: parity 1 on a row with an
    // odd offset begins at 0.
    const int first = static_cast<int>((parity + runStart) & 1);
    // One offset serves the three surfaces, so they must have the same size and stride.
    const int64_t off = g.PrevSurface.RowOffset(y) + 3 * r.left;
    CrossFadeRow(g.PrevSurface.bitmap.bits + off, g.SrcSurface.bitmap.bits + off,
                 g.DestSurface.bitmap.bits + off, bytes, first, level);
  }
}

namespace {

void CrossFade(Engine& e, const Area& a, int d) {
  GraphicsState& g = e.gfx;
  // PrevSurface is the output here and starts as the old picture. DestSurface keeps the old
  // picture unchanged, so it can serve as a source in each step.
  g.PrevSurface.Blit(0, 0, e.screenWidth, e.screenHeight, g.DestSurface, 0, 0);
  const Rect r{a.l, a.t, a.r, a.b};
  int level = 1;
  for (int frame = 0;; ++frame) {
    const uint32_t start = Now(e);
    CrossFadeFrame(e, r, level, frame & 1);
    CopyToWindow(e, g.PrevSurface, a.l, a.t, a.w, a.h);
    ShowWindowPicture(e);
    // The last level is shown before the loop ends. The test for exactly 255 relies on the clamp
    // at the bottom of the loop.
    if (level == 255) break;
    DispatchOne(e);
    const uint32_t elapsed = Now(e) - start;
    // A fade without a duration ends with its next frame.
    int64_t step = d > 0 ? int64_t{elapsed} * 256 / d : 255;
    // Very quick frames would give a step of 0 and never finish. They move by one level and sleep
    // up to d / 256: with d = 1000 and 2 ms gone, 1 ms more.
    if (step < 1) {
      step = 1;
      if (d > 0 && elapsed < static_cast<uint32_t>(d / 256))
        e.platform.Sleep(static_cast<uint32_t>(d / 256) - elapsed);
    }
    level = static_cast<int>(std::min<int64_t>(255, level + step));
  }
}

// --- mask wipe and mask fade (types 15, 18) -----------------------------------------

// Tiles the mask picture over PrevSurface; without a picture the mask is
// black (everything shows at once).
void TileMask(Engine& e, const std::string& tag) {
  GraphicsState& g = e.gfx;
  Surface m;
  LoadImage(e, m, tag);
  // The mask's pixels have to arrive as they are, whatever drawing mode its tag asked for.
  m.mode = Copy;
  const int cw = m.CellWidth(), h = m.Height();
  if (m.Empty() || cw < 1 || h < 1) {
    // A mask of 0 is below even the first level, so MaskWipe copies the whole area in its first
    // frame.
    g.PrevSurface.Fill(0, 0, e.screenWidth, e.screenHeight, 0);
    return;
  }
  // A mask smaller than the screen repeats from the top-left corner, one cell of the picture at a
  // time.
  for (int y = 0; y < e.screenHeight; y += h)
    for (int x = 0; x < e.screenWidth; x += cw) m.Draw(g.PrevSurface, nullptr, x, y);
}

// The step of a time-driven mask type after a frame of `elapsed` ms with
// budget b; sleeps the rest of the budget when the frame was quicker.
int MaskStep(Engine& e, uint32_t elapsed, int b) {
  // The caller measures `elapsed` before this sleep, so the sleep does not enlarge the step.
  if (b > 0 && elapsed < static_cast<uint32_t>(b)) e.platform.Sleep(static_cast<uint32_t>(b) - elapsed);
  // With d = 1000 and 256 levels b is 3, and a frame of 16 ms moves on by 5. A budget of 0 counts
  // as 1, which makes one level per millisecond.
  const int64_t step = int64_t{elapsed} / std::max(1, b);
  // At least 1, so that the loops end; 1024 is beyond the last level of both mask types, so a very
  // long frame simply finishes them.
  return static_cast<int>(std::clamp<int64_t>(step, 1, 1024));
}

// PrevSurface holds the mask and is used up on the way, while DestSurface collects the new pixels.
// A pixel changes in one go, once the level reaches its mask value.
void MaskWipe(Engine& e, const Area& a, int d, const std::string& mask) {
  GraphicsState& g = e.gfx;
  TileMask(e, mask);
  const int b = d / 256;
  for (int level = 1; level < 255;) {
    const uint32_t start = Now(e);
    for (int y = a.t; y <= a.b; ++y) {
      uint8_t* m = g.PrevSurface.Row(y) + 3 * a.l;
      const uint8_t* s = g.SrcSurface.Row(y) + 3 * a.l;
      uint8_t* o = g.DestSurface.Row(y) + 3 * a.l;
      for (int x = 0; x < a.w; ++x, m += 3, s += 3, o += 3) {
        // Only the first byte of a mask pixel (blue) is compared. A mask of 100 lets its pixel
        // through in the first frame whose level is 100 or more.
        if (m[0] > level) continue;
        o[0] = s[0];
        o[1] = s[1];
        o[2] = s[2];
        // Marks the pixel as done: the level stays below 255 here, so it is not copied again.
        // Pixels whose mask was 255 from the start are left to the closing copy in RunTransition.
        m[0] = 255;
      }
    }
    CopyToWindow(e, g.DestSurface, a.l, a.t, a.w, a.h);
    ShowWindowPicture(e);
    DispatchOne(e);
    level += MaskStep(e, Now(e) - start, b);
  }
}

}  // namespace

// Writes DestSurface from the new picture, `old` and the mask in PrevSurface. Because DestSurface
// is overwritten, `old` must be a separate copy of the picture before the fade.
void MaskFadeFrame(Engine& e, const Rect& r, int level, const Surface& old) {
  GraphicsState& g = e.gfx;
  // Counted in pixels, unlike CrossFadeFrame, which passes bytes.
  const int n = r.right - r.left + 1;
  for (int y = r.bottom; y >= r.top; --y)  // rows in memory order
    MaskFadeRow(g.DestSurface.Row(y) + 3 * r.left, g.SrcSurface.Row(y) + 3 * r.left,
                old.Row(y) + 3 * r.left, g.PrevSurface.Row(y) + 3 * r.left, n, level);
}

namespace {

void MaskFade(Engine& e, const Area& a, int d, const std::string& mask) {
  GraphicsState& g = e.gfx;
  const int W = e.screenWidth, H = e.screenHeight;
  TileMask(e, mask);
  // PrevSurface is taken by the mask, so the old picture needs a surface of its own for the length
  // of the fade.
  Surface old;
  // Without memory for it the fade is left out, and RunTransition goes on to its closing copy,
  // which shows the new picture at once.
  if (!old.Create(W, H, 24)) return;
  old.Blit(0, 0, W, H, g.DestSurface, 0, 0);
  const Rect r{a.l, a.t, a.r, a.b};
  const int b = d / 512;
  // Twice as many levels as the wipe has, each with half the budget: a duration of 2048 gives 4 ms
  // a level.
  for (int level = 1; level < 512;) {
    const uint32_t start = Now(e);
    MaskFadeFrame(e, r, level, old);
    CopyToWindow(e, g.DestSurface, a.l, a.t, a.w, a.h);
    ShowWindowPicture(e);
    DispatchOne(e);
    level += MaskStep(e, Now(e) - start, b);
  }
}

// --- pushes (types 11-14) -----------------------------------------------------------

// The window content moves by (dx, dy) and a strip of the new picture
// comes in at the edge it leaves.
void Push(Engine& e, int d, int type) {
  GraphicsState& g = e.gfx;
  // The frames are made in the window picture alone, by shifting what it already shows.
  // DestSurface stays as it was until RunTransition's closing copy.
  Surface& win = g.effects.window;
  const int W = e.screenWidth, H = e.screenHeight;
  const bool horizontal = type == 11 || type == 12;
  // At 640 x 480 both directions take 80 steps, of 8 columns or 6 rows, so a duration of 800 gives
  // 10 ms each.
  const int budget = Budget(horizontal ? (int64_t{W} * d / 640) / 80 : (int64_t{H} * d / 480) / 80);
  auto frame = [&](int k) {
    const uint32_t start = Now(e);
    switch (type) {
      case 11:
        // Source and target overlap within one surface. The shift has to come before the strip,
        // which would otherwise be moved along with the old content.
        win.Blit(8, 0, W - 8, H, win, 0, 0);
        win.Blit(0, 0, 8, H, g.SrcSurface, k, 0);
        break;
      case 12:
        win.Blit(0, 0, W - 8, H, win, 8, 0);
        win.Blit(W - 8, 0, 8, H, g.SrcSurface, k, 0);
        break;
      case 13:
        win.Blit(0, 6, W, H - 6, win, 0, 0);
        win.Blit(0, 0, W, 6, g.SrcSurface, 0, k);
        break;
      default:
        win.Blit(0, 0, W, H - 6, win, 0, 6);
        win.Blit(0, H - 6, W, 6, g.SrcSurface, 0, k);
        break;
    }
    EndFrame(e, start, budget);
  };
  switch (type) {
    // The strip that enters first ends up farthest in, so a push from the left begins with the new
    // picture's right edge and works back to column 0. With a width that is no multiple of 8 a
    // rest remains, which the closing copy fills.
    case 11: for (int k = W - 8; k >= 0; k -= 8) frame(k); break;
    case 12: for (int k = 0; k <= W - 8; k += 8) frame(k); break;
    case 13: for (int k = H - 6; k >= 0; k -= 6) frame(k); break;
    default: for (int k = 0; k <= H - 6; k += 6) frame(k); break;
  }
}

// --- mosaics (types 16, 17) -----------------------------------------------------------

// Fills DestSurface with square blocks laid from the start of the pixel rows
// (the bottom-left corner), each the colour of `from`'s first pixel of it.
void MosaicFrame(Engine& e, const Surface& from, int size) {
  Surface& dst = e.gfx.DestSurface;
  const int W = e.screenWidth, H = e.screenHeight;
  const int stride = dst.Stride();
  for (int by = 0; by < H; by += size) {          // memory rows: 0 = bottom of the screen
    // Blocks at the top and right edges are cut to the screen: at a height of 480 and size 160
    // they fit exactly, while a height of 400 leaves 80 rows for the last one.
    const int rows = std::min(size, H - by);
    // The sample is taken in `from`'s own stride and the block is written in that of DestSurface,
    // so the two may differ in row padding.
    const uint8_t* srcRow = from.bitmap.bits + static_cast<int64_t>(by) * from.Stride();
    for (int bx = 0; bx < W; bx += size) {
      const int cols = std::min(size, W - bx);
      const uint8_t* c = srcRow + 3 * bx;
      for (int r = 0; r < rows; ++r) {
        uint8_t* d = dst.bitmap.bits + static_cast<int64_t>(by + r) * stride + 3 * bx;
        for (int i = 0; i < cols; ++i, d += 3) {
          d[0] = c[0];
          d[1] = c[1];
          d[2] = c[2];
        }
      }
    }
  }
}

void Mosaic(Engine& e, int d, bool in) {
  GraphicsState& g = e.gfx;
  const int W = e.screenWidth, H = e.screenHeight;
  // Each frame overwrites DestSurface, so the mosaic out takes its colours from this copy;
  // sampling the previous frame would add up the coarseness.
  g.PrevSurface.Blit(0, 0, W, H, g.DestSurface, 0, 0);
  static const int kSizes[6] = {5, 10, 20, 40, 80, 160};
  const int count = W < 640 ? 5 : 6;
  // Narrow screens leave out the largest block and give each frame twice the time: with d = 1000
  // that is 5 frames of 200 ms, against 6 of 100 ms on wider ones.
  const int budget = W < 640 ? 2 * (d / 10) : d / 10;
  for (int i = 0; i < count; ++i) {
    const uint32_t start = Now(e);
    // Mosaic in runs from the largest block down to 5 pixels on the new picture, mosaic out from 5
    // upwards on the old one.
    const int size = kSizes[in ? count - 1 - i : i];
    MosaicFrame(e, in ? g.SrcSurface : g.PrevSurface, size);
    CopyToWindow(e, g.DestSurface, 0, 0, W, H);
    EndFrame(e, start, budget);
  }
}

// --- hold (type 90) -------------------------------------------------------------------

void Hold(Engine& e, int d) {
  GraphicsState& g = e.gfx;
  const int W = e.screenWidth, H = e.screenHeight;
  g.PrevSurface.Blit(0, 0, W, H, g.DestSurface, 0, 0);
  for (int f = 0; f < 10; ++f) {
    const uint32_t start = Now(e);
    // Takes waiting messages for as long as PumpOne returns true. The cap of H per frame keeps a
    // flood of messages from holding up the hold for good.
    for (int i = 0; i < H && input::PumpOne(e, 0); ++i) {
    }
    CopyToWindow(e, g.DestSurface, 0, 0, W, H);
    ShowWindowPicture(e);
    g.PrevSurface.Blit(0, 0, W, H, g.DestSurface, 0, 0);
    // Ten frames of d / 10 each; the time spent on messages is part of that budget.
    SleepRest(e, start, d / 10);
  }
}

// --- the effect library (type 99) -------------------------------------------------------

// int32_t Effect(window, dest context, src context, dest pixels, src pixels,
//                rect (inclusive), parameters, duration)
using EffectFn = int32_t (*)(void* window, void* destContext, void* srcContext,
                             uint8_t* destPixels, uint8_t* srcPixels, int32_t* rect,
                             const char* parameters, int32_t duration);

void RunEffectLibrary(Engine& e, int duration, const std::string& spec, const Rect* rect) {
  GraphicsState& g = e.gfx;
  const int W = e.screenWidth, H = e.screenHeight;
  Rect r = rect ? *rect : Rect{0, 0, W - 1, H - 1};
  // Each edge is clamped by itself, so the library and the blits below get coordinates that lie on
  // the screen.
  r.left = std::clamp(r.left, 0, W - 1);
  r.right = std::clamp(r.right, 0, W - 1);
  r.top = std::clamp(r.top, 0, H - 1);
  r.bottom = std::clamp(r.bottom, 0, H - 1);
  std::string library, parameters;
  // The mask string of type 99 carries the library and its parameters, not a picture.
  SplitLibrarySpec(spec, &library, &parameters);
  // Keeps ShowWindowPicture from charging extra frame time while the library runs and the result
  // is shown.
  PacedFrames paced(e);
  auto fn = reinterpret_cast<EffectFn>(e.plugins.GetProc(e, library, "Effect"));
  // The call below relies on ErrorReport not returning.
  if (!fn) ErrorReport(e, "エラー", "エフェクトに指定したDLLが不正です");
  int32_t area[4] = {r.left, r.top, r.right, r.bottom};
  // The library works on the surfaces' own contexts and pixels. The parameter string belongs to
  // this function and is valid only during the call.
  fn(g.effects.window.dc.get(), g.DestSurface.dc.get(), g.SrcSurface.dc.get(),
     g.DestSurface.bitmap.bits, g.SrcSurface.bitmap.bits, area, parameters.c_str(), duration);
  // A fault in the library is raised before the surfaces are touched again.
  RethrowPluginFault(e);
  const int w = r.right - r.left + 1, h = r.bottom - r.top + 1;
  // Whatever the library left behind, the area ends as the new picture in DestSurface and in the
  // window.
  g.DestSurface.Blit(r.left, r.top, w, h, g.SrcSurface, r.left, r.top);
  CopyToWindow(e, g.DestSurface, r.left, r.top, w, h);
  ShowWindowPicture(e);
  // RunTransition returns right after this function and does not reach its own reset, so the
  // changed area is cleared here.
  g.dirty = Rect{};
  e.platform.Sleep(static_cast<uint32_t>(std::max(0, g.effects.pause)));
}

// A negative setting counts as 0; cast to unsigned as it is, it would become a wait of weeks.
void Pause(Engine& e) { e.platform.Sleep(static_cast<uint32_t>(std::max(0, e.gfx.effects.pause))); }

}  // namespace

// ---------------------------------------------------------------------------
// RunTransition
// ---------------------------------------------------------------------------

void RunTransition(Engine& e, int type, int duration, const std::string& mask, const Rect* rect) {
  // Settles the type first (library, undefined, none), then area and duration, then runs the
  // frames and ends with a copy of the new picture. DestSurface then holds what is on the screen,
  // which the next transition starts from.
  GraphicsState& g = e.gfx;
  const EffectState& fx = g.effects;
  const bool skipping = input::IsSkipping(e);
  if (type == 99) {
    // The library gets its duration unshortened. Speed mode 2, or skipping after `effectcut`,
    // replaces it by the instant type, which needs no library.
    if (fx.speedMode != 2 && !(fx.skipCut && skipping)) {
      RunEffectLibrary(e, duration, mask, rect);
      return;
    }
    type = 1;
  }
  if (type == -1) ErrorReport(e, "エラー", "未定義のエフェクトを使いました");
  // Leaves before the changed area is cleared, so the changes stay pending for a later transition.
  if (type == 0) return;

  const int W = e.screenWidth, H = e.screenHeight;
  Rect r = rect ? *rect : Rect{0, 0, W - 1, H - 1};
  g.dirty = Rect{};
  // Pushes and mosaic-in move the whole screen, so the whole screen is shown.
  if ((type >= 11 && type <= 14) || type == 17) r = Rect{0, 0, W - 1, H - 1};
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  // The right and bottom edges are limited through the size: with left = 600, right = 700 and a
  // width of 640, w is the smaller of 101 and 40, and a.r becomes 639.
  Area a{r.left, r.top, r.right, r.bottom, std::min(r.right - r.left + 1, W - r.left),
         std::min(r.bottom - r.top + 1, H - r.top)};
  a.r = a.l + a.w - 1;
  a.b = a.t + a.h - 1;

  int d = duration;
  // The two reductions add up: a duration of 1600 in mode 1 while skipping becomes 800 and then
  // 100.
  if (fx.speedMode == 1) d /= 2;
  if (fx.speedMode == 2) type = 1;
  if (skipping) {
    if (fx.skipCut)
      type = 1;
    else
      d /= 8;
  }
  // An area without pixels ends here, before any frame, pause or check of the number.
  if (a.w < 1 || a.h < 1) return;
  // This check comes after the shortcuts above, so a number already replaced by 1 passes it.
  if ((type < 1 || type > 18) && type != 90)
    ErrorReport(e, "エラー", "不正なエフェクト番号です。EFFECT命令をチェックしてください。");
  // Every type but the instant one keeps its own frame times.
  std::optional<PacedFrames> paced;
  // The optional holds the scope open to the end of the function, so the closing picture and the
  // pause fall into it as well. An instant transition stays subject to the pacing in
  // ShowWindowPicture.
  if (type != 1) paced.emplace(e);

  switch (type) {
    case 1: break;
    case 2: case 3: Interlace(e, a, d, true, type == 3); break;
    case 4: case 5: Interlace(e, a, d, false, type == 5); break;
    case 6: case 7: SoftWipe(e, a, d, true, type == 7); break;
    case 8: case 9: SoftWipe(e, a, d, false, type == 9); break;
    case 10: CrossFade(e, a, d); break;
    case 11: case 12: case 13: case 14: Push(e, d, type); break;
    case 15: MaskWipe(e, a, d, mask); break;
    case 16:
    case 90:
      if (type == 16)
        Mosaic(e, d, false);
      else
        Hold(e, d);
      // The old picture stays; the new one waits for the next transition.
      Pause(e);
      // The changed area was cleared above although the new picture has not been shown. Marking
      // the whole screen makes the next transition bring it in; without this it could stay unseen.
      MarkAll(e);
      return;
    case 17: Mosaic(e, d, true); break;
    case 18: MaskFade(e, a, d, mask); break;
  }

  // Interlace, wipes and pushes draw only into the window, the cross-fade into PrevSurface, and
  // the mask types may leave pixels out. This copy brings DestSurface and the window to the same
  // finished picture.
  g.DestSurface.Blit(a.l, a.t, a.w, a.h, g.SrcSurface, a.l, a.t);
  CopyToWindow(e, g.DestSurface, a.l, a.t, a.w, a.h);
  ShowWindowPicture(e);
  if (type != 1) Pause(e);
}

void ShowDirty(Engine& e, int type, int duration, const std::string& mask) {
  // Nothing is composed for type 0, and the changed area keeps growing until a real transition.
  if (type == 0) return;
  // A copy, because RunTransition clears the original while it works on the rectangle passed here.
  const Rect r = e.gfx.dirty;
  Compose(e, &r);
  RunTransition(e, type, duration, mask, &r);
}

// number [, duration [, mask]]
void EffectArguments(Engine& e) {
  const int32_t n = ReadNumberExpr(e);
  // Without a comma the number names a defined effect; with one it is the type itself. So `print
  // 10` uses definition 10, while `print 10, 500` is a cross-fade of 500 ms.
  if (!CommaFollows(e)) {
    if (n == 0) return;
    const EffectDefinition undefined;
    // A number outside the table gets a fresh definition, which RunTransition then judges by its
    // type, so the table is never read out of range.
    const EffectDefinition& def =
        n > 0 && n < limits::kEffects ? e.gfx.effects.table[n] : undefined;
    ShowDirty(e, def.type, def.duration, def.mask);
    return;
  }
  const int32_t duration = ReadNextNumber(e);
  std::string mask;
  if (CommaFollows(e)) {
    // CommaFollows only looks ahead; the comma still has to be consumed before the string.
    ExpectComma(e);
    mask = ReadStringExpr(e);
  }
  ShowDirty(e, n, duration, mask);
}

// ---------------------------------------------------------------------------
// Transitions
// ---------------------------------------------------------------------------

static void CmdEffect(Engine& e) {
  const int32_t n = ReadNumberExpr(e);
  // This check also guards the table access below, which relies on ErrorReport not returning.
  if (n < 2 || n > 255) ErrorReport(e, "パラメータエラー", "effect命令の第一パラメータは2～255です。");
  EffectDefinition& d = e.gfx.effects.table[n];
  // Starts from the defaults, so a redefinition without duration or mask does not inherit the
  // earlier one's values.
  d = EffectDefinition{};
  d.type = ReadNextNumber(e);
  // An instant effect needs no duration or mask, so reading stops at its type.
  if (d.type == 1 || !CommaFollows(e)) return;
  d.duration = ReadNextNumber(e);
  // Only the two types that tile a mask picture read a third value here.
  if ((d.type == 15 || d.type == 18) && CommaFollows(e)) {
    ExpectComma(e);
    d.mask = ReadStringExpr(e);
  }
}

static void CmdPrint(Engine& e) { EffectArguments(e); }

// The value is stored unchecked. RunTransition compares it with 1 and 2 only, so any other number
// runs at normal speed.
static void CmdSeteffectspeed(Engine& e) { e.gfx.effects.speedMode = ReadNumberExpr(e); }

static void CmdGeteffectspeed(Engine& e) {
  const int var = ReadNumVar(e, "geteffectspeedの第一引数は数字変数です。");
  StoreNumber(e, var, e.gfx.effects.speedMode);
}

// Takes effect only while input::IsSkipping holds; RunTransition then swaps the type for 1 and
// does not divide the duration.
static void CmdEffectcut(Engine& e) { e.gfx.effects.skipCut = 1; }

// Negative values are stored too and count as 0 when the pause is made.
static void CmdEffectblank(Engine& e) { e.gfx.effects.pause = ReadNumberExpr(e); }

static void CmdQuake(Engine& e) {
  // The first number goes into a variable because C++ does not fix the order in which call
  // arguments are evaluated; two reads inside the call could take the script's numbers in the
  // wrong order.
  const int32_t a = ReadNumberExpr(e);
  Quake(e, a, ReadNextNumber(e));
}

static void CmdQuakex(Engine& e) {
  const int32_t a = ReadNumberExpr(e);
  // The last argument picks the direction: true swings sideways, false up and down.
  Swing(e, a, ReadNextNumber(e), true);
}

static void CmdQuakey(Engine& e) {
  const int32_t a = ReadNumberExpr(e);
  Swing(e, a, ReadNextNumber(e), false);
}

static void CmdFlushout(Engine& e) { Flushout(e, ReadNumberExpr(e)); }

static void CmdPanoramatest(Engine& e) { Panorama(e); }

// ---------------------------------------------------------------------------
// Plug-ins
// ---------------------------------------------------------------------------

static void CmdSetlayer(Engine& e) {
  // The arguments are read one statement at a time, in script order, and the layer is set only
  // when the whole line has been read.
  const int32_t n = ReadNumberExpr(e);
  const int32_t interval = ReadNextNumber(e);
  ExpectComma(e);
  std::string spec = ReadStringExpr(e);
  SetLayer(e, n, interval, spec);
}

static void CmdLayermessage(Engine& e) {
  const int32_t n = ReadNumberExpr(e);
  ExpectComma(e);
  std::string message = ReadStringExpr(e);
  SendLayerMessage(e, n, message);
}

static void CmdExecDll(Engine& e) {
  // The string holds the library and its parameters together; RunCommandPlugin takes it unsplit.
  std::string spec = ReadStringExpr(e);
  RunCommandPlugin(e, spec);
}

// Each row ties a script name to its handler, the phase it belongs to, its syntax and a short
// text. `flushout` and `yugami` share one handler, so a change to it affects both.
static const CommandRow kTransitionCommands[] = {
    {"effect", CmdEffect, PhaseGroup::Define, "effect n, type [, duration [, mask:picture]]",
     "defines transition n"},
    {"print", CmdPrint, PhaseGroup::Game, "print effect [, duration [, mask:picture]]",
     "shows the changes with a transition"},
    {"seteffectspeed", CmdSeteffectspeed, PhaseGroup::Both, "seteffectspeed mode",
     "sets how fast transitions run"},
    {"geteffectspeed", CmdGeteffectspeed, PhaseGroup::Both, "geteffectspeed %v",
     "reads the transition speed"},
    {"effectcut", CmdEffectcut, PhaseGroup::Define, "effectcut",
     "lets a click or skip mode cut transitions short"},
    {"effectblank", CmdEffectblank, PhaseGroup::Define, "effectblank ms",
     "pauses after every transition"},
    {"quake", CmdQuake, PhaseGroup::Game, "quake amplitude, duration", "shakes the screen"},
    {"quakex", CmdQuakex, PhaseGroup::Game, "quakex amplitude, duration",
     "shakes the screen sideways"},
    {"quakey", CmdQuakey, PhaseGroup::Game, "quakey amplitude, duration",
     "shakes the screen up and down"},
    {"flushout", CmdFlushout, PhaseGroup::Game, "flushout duration", "melts the screen away"},
    {"yugami", CmdFlushout, PhaseGroup::Game, "yugami duration", "melts the screen away"},
    {"panoramatest", CmdPanoramatest, PhaseGroup::Game, "panoramatest",
     "bends the screen like a cylinder"},
    // plug-ins
    {"setlayer", CmdSetlayer, PhaseGroup::Define, "setlayer n, interval, plugin:string",
     "runs a layer plug-in"},
    {"layermessage", CmdLayermessage, PhaseGroup::Game, "layermessage n, message:string",
     "sends a message to layer n"},
    {"exec_dll", CmdExecDll, PhaseGroup::Both, "exec_dll plugin:string", "runs a command plug-in"},
};

// The reference entries of the transitions (see CommandDoc).
static const CommandDoc kTransitionDocs[] = {
    {"seteffectspeed",
     "mode: 0 normal (default), 1 fast: every transition takes half its time, 2 none: every "
     "transition is instant",
     "Sets how fast the transitions of `print`, `bg`, `ld` and the like run, from the next one "
     "on: a setting a script can offer the player on its options screen. Saved games keep it "
     "and a reset leaves it; `definereset` sets it back to 0.",
     "none", "nothing", "seteffectspeed 1"},
    {"geteffectspeed",
     "%v: set to the answer",
     "Reads the transition speed `seteffectspeed` set, to show it on an options screen.",
     "`geteffectspeedの第一引数は数字変数です。`: the argument is not a numeric variable",
     "0, 1 or 2 in %v", "geteffectspeed %0\nif %0 == 2 mov $0, \"instant\""},
    {"effectcut", "",
     "Makes transitions instant while the player skips (skip mode or the skip key held); "
     "without it they run at an eighth of their time then. A layer of the effect plug-in is "
     "then shown at once as well.",
     "none", "nothing", "effectcut"},
    {"effectblank",
     "ms: milliseconds to wait after each transition (default 0)",
     "Adds a short pause after every transition but the instant one (type 1), so that a quick "
     "series of pictures reads as separate steps.",
     "none", "nothing", "effectblank 100"},
    {"quake",
     "amplitude: how far the screen jumps, in steps of itself: each jump is up to 3 times "
     "amplitude pixels in both directions\n"
     "duration: how long it shakes, in milliseconds (in jumps of 100 ms; less than 100 does "
     "nothing)",
     "Shakes the whole picture at once, at random in every direction (an earthquake, a blow), "
     "the edges it leaves black, then shows the screen as it was. The script waits until it is "
     "over, and clicks do not cut it short. It shows what is on the screen: a change not yet "
     "printed stays unseen.",
     "none", "nothing", "quake 4, 800"},
    {"quakex",
     "amplitude: the size of the swing: the screen swings out up to 16 times amplitude pixels "
     "at first, less each swing, amplitude swings in all (0 or less: no swing)\n"
     "duration: how long it lasts in all, in milliseconds",
     "Swings the whole picture from side to side, dying down, then shows it as it was. The "
     "script waits until it is over.",
     "none", "nothing", "quakex 3, 600"},
    {"quakey",
     "amplitude: the size of the swing, as for `quakex`\n"
     "duration: how long it lasts in all, in milliseconds",
     "As `quakex`, up and down (a jump, a fall).",
     "none", "nothing", "quakey 2, 400"},
    {"flushout",
     "duration: how long the melt lasts, in milliseconds",
     "Zooms into the middle of the picture on the screen while it brightens, until the screen "
     "is white (a flash of memory, a faint). The background becomes white as well, so the "
     "screen stays white: follow with `bg` and `print` for the next scene. The script waits "
     "until it is over.",
     "none", "nothing", "flushout 1000\nbg black, 10, 1000"},
    {"yugami",
     "duration: how long the melt lasts, in milliseconds",
     "The same as `flushout`.",
     "none", "nothing", "yugami 800\nbg \"bg.png\", 1"},
    {"panoramatest", "",
     "Draws the scene from its layers and shows it bent like the inside of a cylinder, at once: "
     "the edges squeezed towards the middle. The layers do not change, so the next print shows "
     "the scene straight again.",
     "none", "nothing", "bg \"bg.png\", 1\npanoramatest\nclick"},
    {"setlayer",
     "n: the layer, 0 to 31\n"
     "interval: milliseconds between the plug-in's Timer calls (0: never called)\n"
     "plugin: the library and its parameters, `file/parameters`: a library in the game folder "
     "(a name ending in `.dll` also finds the `.so` of that name); the part after the first "
     "`/` is passed to its Initialize",
     "Ties a layer plug-in to layer n: a library of the game's own that draws into the picture "
     "(rain, snow, a clock). When the game starts its Initialize is called with the parameters; "
     "a sprite loaded as `\"*n\"` with `lsp` places the layer among the sprites, and while that "
     "sprite is shown its Draw draws it and its Timer runs every interval ms (a non-zero answer "
     "redraws the screen); its Finalize is called when the run ends. A library that is missing, "
     "lies outside the game folder (it is then not loaded, and a warning is printed) or lacks "
     "a function leaves that part out.",
     "`レイヤ番号が不正です`: n is outside 0 to 31", "nothing",
     "setlayer 0, 50, \"snow.dll/300\""},
    {"layermessage",
     "n: the layer, 0 to 31, as `setlayer` set it\n"
     "message: a text the plug-in's Message function reads",
     "Sends a message to a layer plug-in (to change its speed, to stop it ...) and takes back "
     "its answer. When the plug-in says its picture changed, the whole screen is marked to be "
     "drawn at the next print.",
     "`そのレイヤにはメッセージ関数がありません。`: the layer has no plug-in, or it has no "
     "Message function",
     "the plug-in's number and string, read with `getret`",
     "*define\nsetlayer 0, 50, \"snow.dll\"\ngame\n*start\nlayermessage 0, \"stop\"\ngetret %0\n"
     "end"},
    {"exec_dll",
     "plugin: the library and its parameters, `file/parameters`: a library in the game folder "
     "(`.dll` also finds the `.so` of that name); the part after the first `/` is passed to it",
     "Runs a command plug-in, a library of the game's own with a function `MrvlPlugInMain`, "
     "which gets the parameters and the window and may give back a number and a string. While "
     "it runs the script waits. When it answers 1 the screen is shown again afterwards. Only "
     "libraries inside the game folder are loaded.",
     "`exec_dllへのDLL指定が不正です`: the library is missing, lies outside the game folder, or "
     "lacks `MrvlPlugInMain`",
     "the plug-in's number and string, read with `getret`",
     "exec_dll \"tool.dll/open\"\ngetret $0"},
    {"effect",
     "n: the effect's number, 2 to 255 (0 shows nothing and 1 is instant, always)\n"
     "type: the transition: 1 instant; 2, 3 columns from the left, from the right; 4, 5 rows "
     "from the top, from the bottom; 6 to 9 a soft wipe from the left, right, top, bottom; 10 a "
     "cross-fade; 11 to 14 the new picture pushes in from the left, right, top, bottom; 15 a "
     "wipe along a mask picture's dark-to-light order; 16 a mosaic out (the new picture waits "
     "for the next transition); 17 a mosaic in; 18 a cross-fade along a mask; 90 a hold (the old "
     "picture stays, the new one waits for the next transition); 99 a transition made by a "
     "plug-in library\n"
     "duration: its length in milliseconds\n"
     "mask: the mask picture of types 15 and 18",
     "Defines a numbered effect that `print`, `bg`, `ld`, `cl` and the window settings can name "
     "with one number.",
     "`パラメータエラー` `effect命令の第一パラメータは2～255です。`: n is out of range", "nothing",
     "effect 5, 10, 800\neffect 6, 15, 1000, \"mask.png\""},
    {"print",
     "effect: 0 shows nothing yet; 1 at once; 2 to 255 an effect defined with `effect`; or, "
     "with a duration after it, a transition type (see `effect`)\n"
     "duration: the transition's length in milliseconds; with it, effect is a type\n"
     "mask: the mask picture of types 15 and 18",
     "Shows what the scene commands changed since the last time the picture was shown (sprites, "
     "the background, drawings), with the transition; the script goes on when it is over. A "
     "transition runs at half length after `seteffectspeed 1`, instantly after `seteffectspeed "
     "2`, and at an eighth while the player skips (instantly after `effectcut`).",
     "`未定義のエフェクトを使いました`: effect names a number no `effect` line defined\n"
     "`不正なエフェクト番号です。EFFECT命令をチェックしてください。`: the type is not one of "
     "those listed under `effect`",
     "nothing", "bg white, 0\nprint 10, 500\nprint 15, 800, \"mask.png\""},
};

void RegisterTransitionCommands(CommandTable& table) {
  // The rows and the longer reference entries are handed over together. Entries carry the
  // command's name, so their order need not match the rows, but a renamed command must change in
  // both tables.
  table.Register("Effects and print", kTransitionCommands, kTransitionDocs);
}

}  // namespace mrv::gfx
