// Drawing the text window's text: its glyphs and ruby, menu text, the text
// layer. The blend of a coverage cell with its shadows is graphics'
// (graphics/text_picture.h); the cells come from the glyph service.
#pragma once

#include <cstdint>
#include <string>

#include "script/context.h"
#include "graphics/graphics.h"
#include "graphics/surface.h"
#include "graphics/text_picture.h"
#include "text/text.h"

namespace mrv::text {

using gfx::BlendCell;
using gfx::Mul;
using gfx::Pixels;
using gfx::PixelsOf;
using gfx::Shadow;

// The screen picture the text is drawn onto.
inline Pixels ScreenPixels(Engine& e) { return PixelsOf(gfx::Screen(e)); }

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
