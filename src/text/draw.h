// Drawing text into pictures: the blend of a coverage cell with a colour,
// the shadows, the text window's glyphs and ruby.
#pragma once

#include <cstdint>
#include <string>

#include "script/context.h"
#include "graphics/graphics.h"
#include "graphics/surface.h"
#include "text/text.h"

namespace mrv::text {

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
Pixels PixelsOf(gfx::Surface& s);
// The screen picture (DestSurface).
inline Pixels ScreenPixels(Engine& e) { return PixelsOf(e.gfx.DestSurface); }

// floor(a * b / 255), the multiplication table of every blend.
inline uint8_t Mul(int a, int b) { return gfx::MulTable[a][b]; }

// How a coverage cell is shadowed.
enum class Shadow {
  None,
  Right,     // the pixel right of each glyph pixel is darkened after it is blended
  Offset,    // a shadow pass at (dx, dy) before the colour pass
};

// Blends a cw x ch coverage cell in colour 0xRRGGBB into `target` at (x, y):
// out = min(255, T[dst][255 - a] + T[colour][a]) per channel, with the
// shadow form given; pixels outside `clip` (inclusive l, t, r, b) stay.
void BlendCell(const Pixels& target, int x, int y, const uint8_t* cov, int cw, int ch,
               int32_t colour, Shadow shadow, int dx, int dy, int l, int t, int r, int b);

// Writes a coverage cell into the text layer (coverage and premultiplied
// colour) at (x, y).
void LayerCell(Engine& e, int x, int y, const uint8_t* cov, int cw, int ch, int32_t colour);

// The text window's current text colour as 0xRRGGBB.
int32_t TextColour(const TextWindow& w);

// Draws one character of the text window at the pen into the screen and
// the text layer (DrawGlyph).
void DrawGlyph(Engine& e, int x, int y, uint16_t code);

// Draws a ruby text (CP932) for the base text that began at pen (x, y)
// and spans `span` pixels, in colour 0xRRGGBB (DrawRuby).
void DrawRuby(Engine& e, int x, int y, const std::string& ruby, int span, int32_t colour);

}  // namespace mrv::text
