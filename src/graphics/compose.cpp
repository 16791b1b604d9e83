// Composition: the layers of the scene drawn into SrcSurface over a
// rectangle, in their fixed order: background, the sprites behind the
// standing pictures, the standing pictures, the sprites in front, the
// screen filters, bars and numbers, and the text window.

#include <algorithm>
#include <cstdio>

#include "script/context.h"
#include "graphics/graphics.h"
#include "glyph/glyph.h"
#include "graphics/scene_internal.h"

namespace mrv::gfx {

namespace {

// The part of the screen being composed.
struct WorkArea {
  int x0, y0, w, h;   // top-left corner and size
  // Compose trims x0, y0, w and h to the screen but leaves this rectangle as it was, so it can
  // start below 0 or end past the last pixel. Code that writes pixels itself has to cut it down
  // first, as ClipToArea does.
  Rect clip;          // handed to every Draw (inclusive)
  Rect Inclusive() const { return {x0, y0, x0 + w - 1, y0 + h - 1}; }
};

// True when the surface is drawn opaque over the whole screen at (x, y).
bool CoversScreen(const Engine& e, const Surface& s, int x, int y) {
  // A picture in another mode may let the scene through, so it never counts as cover.
  if (s.Empty() || s.mode != Copy) return false;
  if (s.BitCount() != 24 && !(s.BitCount() == 8 && s.bitmap.paletteSize == 256)) return false;
  // The sums are 64-bit so that a position far off the screen cannot overflow and pass for cover.
  // A picture 800 wide at x = -100 ends at 700 and still covers a screen 640 wide.
  const int64_t right = int64_t{x} + s.CellWidth(), bottom = int64_t{y} + s.Height();
  return x <= 0 && y <= 0 && right >= e.screenWidth && bottom >= e.screenHeight;
}

// While this holds, sprites 0 to 9, the bars and the numbers are left out. BackgroundCovered must
// follow the same rule as the drawing code.
bool LeavesOutFrontSprites(const SceneState& sc) { return sc.modeTovi && sc.menuBackdrop; }

bool StandingShown(const SceneState& sc) { return !sc.allHidden || sc.keepStanding; }

// Whether an opaque picture hides the background everywhere, so the
// background copy can be saved. Only pictures that are drawn count.
bool BackgroundCovered(const Engine& e) {
  const GraphicsState& g = e.gfx;
  const SceneState& sc = g.scene;
  if (!sc.allHidden) {
    // Starts at 10 when DrawSprite would skip the lower slots. Counting a picture that is not
    // drawn would leave old pixels where the background belongs.
    for (int n = LeavesOutFrontSprites(sc) ? 10 : 0; n < limits::kSprites; ++n) {
      const SpriteSlot& s = g.sprites[n];
      // A name starting with '*' is a layer drawn by a callback, and nothing here tells whether it
      // fills the screen, so it cannot count as cover.
      if (s.name.empty() || s.name[0] == '*' || s.visible != 1 || s.surface.alpha != 255) continue;
      if (CoversScreen(e, s.surface, s.x, s.y)) return true;
    }
  }
  if (!StandingShown(sc)) return false;
  for (const StandingPicture& p : sc.standing) {
    // For standing pictures an alpha of -1 counts as opaque too, unlike the sprites above, which
    // need exactly 255.
    if (p.name.empty() || (p.surface.alpha != -1 && p.surface.alpha < 255)) continue;
    if (CoversScreen(e, p.surface, p.x, p.y)) return true;
  }
  return false;
}

void DrawBackground(Engine& e, const WorkArea& a) {
  GraphicsState& g = e.gfx;
  const SceneState& sc = g.scene;
  // With -1 the background surface shares the screen's coordinates, so source and target positions
  // are the same.
  if (sc.aliasX == -1) {
    g.SrcSurface.Blit(a.x0, a.y0, a.w, a.h, g.BGSurface, a.x0, a.y0);
    return;
  }
  // The background picture lies at the alias position; black around it.
  g.SrcSurface.Fill(a.x0, a.y0, a.x0 + a.w, a.y0 + a.h, 0);
  // Limits the copy to what the picture still has to the right of the area's start. With aliasX =
  // 100, aliasW = 400 and a full area 640 wide, w is 500 and the source starts at -100, so the
  // picture's own columns land on 100 to 499. Blit receives the negative start as it is.
  const int w = std::min(a.w, sc.aliasW - (a.x0 - sc.aliasX));
  const int h = std::min(a.h, sc.aliasH - (a.y0 - sc.aliasY));
  g.SrcSurface.Blit(a.x0, a.y0, w, h, g.BGSurface, a.x0 - sc.aliasX, a.y0 - sc.aliasY);
}

void DrawSprite(Engine& e, int n, const WorkArea& a) {
  GraphicsState& g = e.gfx;
  if (!g.sprites.Made()) return;  // all free
  SpriteSlot& s = g.sprites[n];
  if (s.name.empty() || s.visible != 1) return;
  if (s.name[0] == '*') {
    const int layer = LayerNumber(s.name);
    if (layer < 0 || !g.scene.layers[layer].draw) return;
    int32_t rect[4] = {a.x0, a.y0, a.x0 + a.w, a.y0 + a.h};
    g.scene.layers[layer].draw(g.SrcSurface.bitmap.bits, rect);
    RethrowPluginFault(e);
    return;
  }
  if (n < 10 && LeavesOutFrontSprites(g.scene)) return;
  s.surface.Draw(g.SrcSurface, &a.clip, s.x, s.y);
}

void DrawStandingPictures(Engine& e, const WorkArea& a) {
  SceneState& sc = e.gfx.scene;
  int order[3] = {kStandLeft, kStandCentre, kStandRight};
  int count = 3;
  if (!sc.order.empty()) {
    count = 0;
    const int letters = std::min<int>(3, static_cast<int>(sc.order.size()));
    // Read from the last letter to the first, so the first letter's picture is drawn last and lies
    // on top: "lc" draws the centre, then the left. Unknown letters are skipped, and a string
    // without a known letter draws no standing picture.
    for (int i = letters - 1; i >= 0; --i) {
      switch (sc.order[i]) {
        case 'l': case 'L': order[count++] = kStandLeft; break;
        case 'c': case 'C': order[count++] = kStandCentre; break;
        case 'r': case 'R': order[count++] = kStandRight; break;
        default: break;
      }
    }
  }
  for (int i = 0; i < count; ++i) {
    StandingPicture& p = sc.standing[order[i]];
    if (!p.name.empty()) p.surface.Draw(e.gfx.SrcSurface, &a.clip, p.x, p.y);
  }
}

bool Overlaps(const Rect& r, int64_t left, int64_t top, int64_t right, int64_t bottom) {
  // The edges count as inside, so a box that merely touches the area passes. This is only a quick
  // rejection; ClipToArea makes the exact cut.
  return left <= r.right && right >= r.left && top <= r.bottom && bottom >= r.top;
}

// The part of (left, top, right, bottom) (right, bottom excluded) inside the
// clip rectangle and the screen; false when nothing is left.
bool ClipToArea(const Engine& e, const Rect& clip, int* left, int* top, int* right, int* bottom) {
  *left = std::max({*left, clip.left, 0});
  *top = std::max({*top, clip.top, 0});
  *right = std::min({*right, clip.right + 1, e.screenWidth});
  *bottom = std::min({*bottom, clip.bottom + 1, e.screenHeight});
  return *left < *right && *top < *bottom;
}

void DrawBars(Engine& e, const WorkArea& a) {
  for (const BarSlot& b : e.gfx.scene.bars) {
    // An x of -1 marks a slot that is not in use.
    if (b.x == -1) continue;
    if (!Overlaps(a.clip, b.x, b.y, int64_t{b.x} + b.width, int64_t{b.y} + b.height)) continue;
    const int64_t len = BarLength(b);
    if (len <= 0) continue;
    int left = b.x, top = b.y;
    int right = Sum(b.x, len);
    int bottom = Sum(b.y, b.height);
    if (!ClipToArea(e, a.clip, &left, &top, &right, &bottom)) continue;
    // The slot keeps blue in the low byte, so red and blue change places: 0xFF8000 becomes
    // 0x0080FF.
    const uint32_t c = static_cast<uint32_t>(b.colour);
    // Fill takes 0x00BBGGRR.
    e.gfx.SrcSurface.Fill(left, top, right, bottom,
                          (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF));
  }
}

// One number: three cells of its "%3d" text, each character's coverage from
// the glyph renderer, mixed over the picture in the number's colour.
void DrawNumber(Engine& e, const NumberSlot& n, const WorkArea& a) {
  if (n.cw <= 0 || n.ch <= 0) return;
  char text[16];
  std::snprintf(text, sizeof text, "%3d", n.value);
  const uint8_t colour[3] = {static_cast<uint8_t>(n.colour), static_cast<uint8_t>(n.colour >> 8),
                             static_cast<uint8_t>(n.colour >> 16)};
  const auto& T = MulTable;
  Surface& dst = e.gfx.SrcSurface;
  for (int i = 0; i < 3 && text[i]; ++i) {
    if (text[i] == ' ') continue;
    // A half-width character fills the left half of a full-width cell.
    const uint8_t* cov = glyph::SmoothedGlyph(NumberFace(), 2 * n.cw, n.ch, false, false,
                                              static_cast<uint8_t>(text[i]));
    if (!cov) continue;
    const int cellLeft = Sum(n.x, int64_t{i} * n.cw);
    int left = cellLeft, top = n.y, right = Sum(cellLeft, n.cw), bottom = Sum(n.y, n.ch);
    if (!ClipToArea(e, a.clip, &left, &top, &right, &bottom)) continue;
    for (int y = top; y < bottom; ++y) {
      const uint8_t* c = cov + static_cast<size_t>(y - n.y) * 2 * n.cw + (left - cellLeft);
      uint8_t* d = dst.Row(y) + 3 * left;
      for (int x = left; x < right; ++x, ++c, d += 3) {
        if (!*c) continue;
        for (int k = 0; k < 3; ++k)
          d[k] = static_cast<uint8_t>(std::min(255, T[d[k]][255 - *c] + T[colour[k]][*c]));
      }
    }
  }
}

void DrawNumbers(Engine& e, const WorkArea& a) {
  for (const NumberSlot& n : e.gfx.scene.numbers) {
    if (n.x == -1) continue;
    if (Overlaps(a.clip, n.x, n.y, n.x + 3 * int64_t{n.cw}, int64_t{n.y} + n.ch)) DrawNumber(e, n, a);
  }
}

void DrawWindow(Engine& e, const WorkArea& a) {
  if (!e.gfx.window.shown || e.gfx.scene.menuBackdrop) return;
  DrawWindowLayer(e, e.gfx.SrcSurface, a.Inclusive());
}

inline uint8_t Mul(int a, int b) { return MulTable[a][b]; }

// Darkens the pixel by coverage a.
inline void Darken(uint8_t* p, int a) {
  p[0] = Mul(p[0], 255 - a);
  p[1] = Mul(p[1], 255 - a);
  p[2] = Mul(p[2], 255 - a);
}

}  // namespace

void DrawWindowLayer(Engine& e, Surface& target, const Rect& area) {
  WindowLayer& w = e.gfx.window;
  if (!w.drawn) return;
  const int W = e.screenWidth, H = e.screenHeight;
  if (target.Empty() || target.BitCount() != 24 || target.Width() != W || target.Height() != H)
    return;
  const int l = std::max({area.left, w.frame.left, 0});
  const int t = std::max({area.top, w.frame.top, 0});
  const int r = std::min({area.right, w.frame.right, W - 1});
  const int b = std::min({area.bottom, w.frame.bottom, H - 1});
  if (l > r || t > b) return;
  w.visible = true;

  // A picture frame is drawn with its own transparency.
  if (w.tint == -1) {
    const Rect clip{l, t, r, b};
    w.picture.Draw(target, &clip, w.frame.left, w.frame.top);
  }
  // The frame: a tint multiplies the scene; white leaves it as it is.
  if (w.tint >= 0 && w.tint != 0xFFFFFF) {
    const int cb = w.tint & 0xFF, cg = w.tint >> 8 & 0xFF, cr = w.tint >> 16 & 0xFF;
    for (int y = t; y <= b; ++y) {
      uint8_t* p = target.Row(y) + 3 * l;
      for (int x = l; x <= r; ++x, p += 3) {
        p[0] = Mul(p[0], cb);
        p[1] = Mul(p[1], cg);
        p[2] = Mul(p[2], cr);
      }
    }
  }
  if (w.textHidden) return;

  // The text layer over the frame.
  const TextLayer& layer = w.layer;
  const Surface& colours = layer.colours;
  if (layer.width != W || layer.height != H || colours.Empty() || colours.BitCount() != 24 ||
      colours.Width() != W || colours.Height() != H)
    return;
  auto covered = [&](int x, int y) { return layer.coverage[static_cast<size_t>(y) * W + x]; };
  if (w.shadow && w.shadeSet) {
    for (int y = t; y <= b; ++y)
      for (int x = l; x <= r; ++x) {
        int a = covered(x, y);
        int sx = x + w.shadeDx, sy = y + w.shadeDy;
        if (!a || sx < l || sx > r || sy < t || sy > b) continue;
        Darken(target.Row(sy) + 3 * sx, a);
      }
  }
  const bool rightShadow = w.shadow && !w.shadeSet;
  for (int y = t; y <= b; ++y) {
    const uint8_t* c = colours.Row(y) + 3 * l;
    uint8_t* p = target.Row(y) + 3 * l;
    for (int x = l; x <= r; ++x, c += 3, p += 3) {
      int a = covered(x, y);
      if (!a) continue;
      p[0] = static_cast<uint8_t>(std::min(255, Mul(p[0], 255 - a) + c[0]));
      p[1] = static_cast<uint8_t>(std::min(255, Mul(p[1], 255 - a) + c[1]));
      p[2] = static_cast<uint8_t>(std::min(255, Mul(p[2], 255 - a) + c[2]));
      if (rightShadow && x + 1 <= r) Darken(p + 3, a);
    }
  }
}

Surface* WindowPicture(Engine& e, Rect* area) {
  WindowLayer& w = e.gfx.window;
  // The caller's area is written only when a picture is returned. The pointer refers to the
  // engine's own surface, not to a copy.
  if (w.tint != -1 || w.picture.Empty()) return nullptr;
  *area = w.frame;
  return &w.picture;
}

int LayerNumber(const std::string& name) {
  // One or two digits must follow the star: "*7" gives 7 and "*12" gives 12, while "*" and "*123"
  // give -1.
  if (name.size() < 2 || name.size() > 3 || name[0] != '*') return -1;
  int n = 0;
  for (size_t i = 1; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return -1;
    n = n * 10 + (name[i] - '0');
  }
  return n < limits::kLayers ? n : -1;
}

int64_t BarLength(const BarSlot& b) {
  if (b.maximum == 0) return 0;
  // Multiplied in 64 bits before dividing, to keep precision and avoid overflow: value 50 of 100
  // at width 200 gives 100. The result is not held to the width, so value 150 gives 300, and a
  // negative one makes DrawBars skip the bar.
  return int64_t{b.value} * b.width / b.maximum;
}

void Compose(Engine& e, const Rect* rect) {
  GraphicsState& g = e.gfx;
  SceneState& sc = g.scene;
  const int W = e.screenWidth, H = e.screenHeight;
  WorkArea a;
  if (rect) {
    a.x0 = rect->left;
    a.y0 = rect->top;
    // The rectangle is inclusive, which accounts for 1, and one more column is composed beyond it:
    // 10 to 19 gives a width of 11, columns 10 to 20. The height works the same way.
    a.w = rect->right - rect->left + 2;
    a.h = rect->bottom - rect->top + 2;
    a.clip = {rect->left, rect->top, rect->right + 1, rect->bottom + 1};
  } else {
    a = {0, 0, W, H, {0, 0, W, H}};
  }
  // A rectangle reaching off the top or left starts at the screen's edge.
  if (a.x0 < 0) { a.w += a.x0; a.x0 = 0; }
  if (a.y0 < 0) { a.h += a.y0; a.y0 = 0; }
  a.w = std::min(a.w, W - a.x0);
  a.h = std::min(a.h, H - a.y0);
  // Also catches a rectangle wholly off the screen, whose trimmed size is zero or negative.
  if (a.w < 1 || a.h < 1 || g.SrcSurface.Empty()) return;

  // Must come first, since everything after it is laid over the picture so far.
  if (!BackgroundCovered(e)) DrawBackground(e, a);
  if (!sc.allHidden)
    for (int n = limits::kSprites - 1; n > sc.humanz; --n) DrawSprite(e, n, a);
  if (StandingShown(sc)) DrawStandingPictures(e, a);
  // With back set, the window goes beneath the front sprites, and the filters run before both, so
  // neither is filtered. Otherwise the filters also affect the front sprites, and the window comes
  // last, over the bars and numbers.
  const bool back = e.gfx.window.back;
  if (back) {
    ApplyScreenFilters(e, a.Inclusive());
    DrawWindow(e, a);
  }
  if (!sc.allHidden)
    for (int n = std::min(sc.humanz, limits::kSprites - 1); n >= 0; --n) DrawSprite(e, n, a);
  if (!back) ApplyScreenFilters(e, a.Inclusive());
  if (!LeavesOutFrontSprites(sc)) {
    DrawBars(e, a);
    DrawNumbers(e, a);
  }
  if (!back) DrawWindow(e, a);
}

}  // namespace mrv::gfx
