// Glyphs: the font engine (FreeType faces found through fontconfig), the
// rendering of one Shift-JIS character in white on black, the 3 x 3
// reduction to a coverage cell, and the cache of reduced cells. A service
// below everything that shows text: the text window, text sprites, string
// images and the scene's numbers all take their cells from here.
//
// A character is drawn as the smoothed-glyph technique asks: rendered at
// three times the cell size, then every 3 x 3 block becomes one coverage
// byte a = (1 2 1 / 2 4 2 / 1 2 1 weighted sum) / 16.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mrv::glyph {

// A font as the drawing code asks for it, in the terms of a platform text
// font: the cell height and the average (half-width) character width.
struct FontRequest {
  std::string face;       // CP932 face name ("ＭＳ ゴシック" ...); a leading "@" is ignored
  int height = 0;         // cell height in pixels
  int width = 0;          // half-width character width; full-width characters are 2 x width
  bool bold = false;      // weight 700
  bool vertical = false;  // vertical writing: upright glyphs with their vertical forms
};

// An installed font family with Japanese coverage (the font menu's list).
struct FontFamilyInfo {
  std::string face;         // its first family name, UTF-8
  bool scalable = false;    // an outline (TrueType or OpenType) face
  bool fixedPitch = false;  // fixed pitch (dual-width counts: the CJK fixed faces)
};
// The families in a stable order (by name).
std::vector<FontFamilyInfo> InstalledFontFamilies();

// The file of the face a name maps to: fontconfig's face of that family, or
// IPAGothic for "ＭＳ ゴシック", "ＭＳ 明朝" and names it does not know, or
// without IPAGothic fontconfig's nearest Japanese face. Empty when no face
// at all can be found.
std::string FaceFile(const std::string& sjisFace);

// Renders the cell `code` (see CellCode: a two-byte CP932 character, a
// pair of single-byte characters, or one single byte) in white (255) on
// black (0) into `scratch`, `sw` x `sh` bytes, top-down rows, with the text
// cell's top-left corner at (0, 0). `scratch` is cleared first. A pair is
// drawn as its two half-width glyphs, the second at the face's half-width
// advance (`width`; across the column in vertical writing, at half the
// glyph's size); a single byte alone takes the left half. With `doubleDraw`
// the cell is drawn a second time one pixel to the right. False when
// nothing of it has a glyph (the scratch then stays black).
bool RenderChar(const FontRequest& font, uint16_t code, bool doubleDraw, uint8_t* scratch, int sw,
                int sh);

// The 3 x 3 reduction: `scratch` is 3 * cw wide (`stride` bytes a row) and
// at least 3 * ch high; `out` receives cw x ch coverage bytes.
void ReduceGlyph(const uint8_t* scratch, int stride, int cw, int ch, uint8_t* out);

// The smoothed cell of a character for a text cell of cw x ch: rendered at
// 3 cw x 3 ch (font height 3 ch, width 3 cw / 2; vertical: height 3 cw,
// width 3 ch / 2), drawn twice when bold, reduced. Cached by face, size,
// style and character; the pointer stays valid until the next call. Null
// for a cell size outside 1 .. kGlyphCellMax.
const uint8_t* SmoothedGlyph(const std::string& face, int cw, int ch, bool bold, bool vertical,
                             uint16_t code);

// The cw x ch coverage cell of a character in drawing type `type` (the
// `mojitype` types): 0 the smoothed cell above; 1 and 2 the character drawn
// at its own size (font height ch, width cw / 2), which type 2 outlines
// where it is blended. The pointer stays valid until the next call; null
// for a cell size outside 1 .. kGlyphCellMax.
const uint8_t* TypedGlyph(const std::string& face, int cw, int ch, bool bold, int type,
                          uint16_t code);

// What the glyph cache holds and has done (for the benchmarks).
struct GlyphCacheStats {
  uint64_t hits = 0, misses = 0;
  size_t entries = 0;
};
GlyphCacheStats GlyphCacheInfo();
void ClearGlyphCache();

}  // namespace mrv::glyph
