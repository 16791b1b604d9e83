// Text as pictures: coverage cells from the glyph service blended into
// 24-bit pictures with their shadows, the drawing types of `mojitype`,
// string images for ":s" tags and the glyph pass of text sprites. The text
// window draws its characters with the same blend.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "graphics/graphics.h"
#include "graphics/surface.h"

namespace mrv::gfx {

// A 24-bit picture: B, G, R pixels in bottom-up rows of `stride` bytes.
struct Pixels {
  uint8_t* bits = nullptr;
  int width = 0, height = 0, stride = 0;
  bool Empty() const { return !bits || width <= 0 || height <= 0; }
  uint8_t* At(int x, int y) const {
    return bits + static_cast<ptrdiff_t>(height - 1 - y) * stride + 3 * x;
  }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

// The pixels of a 24-bit surface (empty for any other).
Pixels PixelsOf(Surface& s);

// floor(a * b / 255), the multiplication table of every blend.
inline uint8_t Mul(int a, int b) { return MulTable[a][b]; }

// How a coverage cell is shadowed.
enum class Shadow {
  None,
  Right,     // the pixel right of each glyph pixel is darkened after it is blended
  Offset,    // a shadow pass at (dx, dy) before the colour pass
};

// The shadow form of text of drawing type `type` with `shadow` on or off
// (`shadeSet`: `shadedistance` gave an offset): the smoothed glyphs have
// their shadows, the plain and outlined types none.
Shadow ShadowOf(bool shadow, bool shadeSet, int type);

// Blends a cw x ch coverage cell in colour 0xRRGGBB into `target` at (x, y):
// out = min(255, T[dst][255 - a] + T[colour][a]) per channel, with the
// shadow form given; pixels outside `clip` (inclusive l, t, r, b) stay.
void BlendCell(const Pixels& target, int x, int y, const uint8_t* cov, int cw, int ch,
               int32_t colour, Shadow shadow, int dx, int dy, int l, int t, int r, int b);

// The four black neighbours of an outlined (type 2) character; its colour
// lies at (1, 1).
inline constexpr int kOutline[4][2] = {{1, 0}, {0, 1}, {2, 1}, {1, 2}};

// Blends a character of drawing type `type` at (x, y): the outline first
// for type 2, whose colour lies at (x + 1, y + 1).
void BlendTyped(const Pixels& target, int x, int y, const uint8_t* cov, int cw, int ch,
                int32_t colour, int type, Shadow shadow, int dx, int dy, int l, int t, int r, int b);

// Single-byte blanks and tabs: skipped by the line renderers, they take no room.
inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Renders a string image (":s" tag) into `target` in the text settings
// `look`: one cell per colour, each the text premultiplied and its mask.
void DrawStringImage(const TextLook& look, Surface& target, const StringImageRequest& req);

// DrawStringImage through `cache`: a copy of the same request's picture
// drawn before in the same look, else drawn and kept.
void CachedStringImage(StringImageCache& cache, const TextLook& look, Surface& target,
                       const StringImageRequest& req);

// The glyph pass of a text sprite: lays `text` (CP932) out from the top-left
// corner like a page of the text window (ruby above its base, the
// line-breaking rule at the wrap) and writes the coverage of every glyph
// pixel (0..255, the largest where glyphs overlap) into `coverage`, w x h
// bytes, top-down rows, zero on entry.
void TextSpriteCoverage(const std::string& text, const TextSpriteLayout& layout, uint8_t* coverage,
                        int w, int h);

}  // namespace mrv::gfx
