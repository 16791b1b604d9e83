// Drawing the text window's text: the text layer, the window's characters
// and ruby, and menu text in the three drawing types.

#include "text/draw.h"

#include <algorithm>

#include "script/context.h"
#include "graphics/graphics.h"
#include "text/text.h"
#include "glyph/glyph.h"

namespace mrv::text {

// Masking to the low 8 bits keeps a stored value outside 0 to 255 from spilling into the next
// channel: a red of 0x1FF still gives 0xFF0000.
int32_t TextColour(const TextWindow& w) {
  return (w.textRed & 0xFF) << 16 | (w.textGreen & 0xFF) << 8 | (w.textBlue & 0xFF);
}

// The cell is read row by row, cw bytes to a row, and clipped pixel by pixel, so it may hang over
// an edge of the layer or start at a negative position.
void LayerCell(Engine& e, int x, int y, const uint8_t* cov, int cw, int ch, int32_t colour) {
  gfx::TextLayer& layer = e.gfx.window.layer;
  Pixels surface = PixelsOf(e.gfx.window.layer.colours);
  // DrawMenuText hands its glyph pointer straight on, so a null one ends here. The size test
  // matters because layer.coverage is indexed by the layer's width and must match the colour
  // surface pixel for pixel.
  if (!cov || surface.Empty() || surface.width != layer.width || surface.height != layer.height)
    return;
  // The surface keeps its bytes in the order blue, green, red.
  const int cb = colour & 0xFF, cg = colour >> 8 & 0xFF, cr = colour >> 16 & 0xFF;
  for (int j = 0; j < ch; ++j) {
    int py = y + j;
    if (py < 0 || py >= layer.height) continue;
    for (int i = 0; i < cw; ++i) {
      int px = x + i;
      int a = cov[j * cw + i];
      if (!a || px < 0 || px >= layer.width) continue;
      uint8_t& coverage = layer.coverage[static_cast<size_t>(py) * layer.width + px];
      uint8_t* c = surface.At(px, py);
      // Coverage 0 means no text has touched this pixel yet, so the colour is stored outright,
      // already scaled by the coverage.
      if (coverage == 0) {
        coverage = static_cast<uint8_t>(a);
        c[0] = Mul(cb, a);
        c[1] = Mul(cg, a);
        c[2] = Mul(cr, a);
      } else {
        // A cell overlapping earlier text of the page: the new glyph lies
        // over the old one, as it does on the screen.
        coverage = static_cast<uint8_t>(255 - Mul(255 - coverage, 255 - a));
        // Both parts are scaled separately before they are added; the cap at 255 keeps their sum
        // from wrapping round in a byte.
        c[0] = static_cast<uint8_t>(std::min(255, Mul(cb, a) + Mul(c[0], 255 - a)));
        c[1] = static_cast<uint8_t>(std::min(255, Mul(cg, a) + Mul(c[1], 255 - a)));
        c[2] = static_cast<uint8_t>(std::min(255, Mul(cr, a) + Mul(c[2], 255 - a)));
      }
    }
  }
}

void DrawGlyph(Engine& e, int x, int y, uint16_t code) {
  const TextWindow& w = e.text.window;
  const uint8_t* cov =
      glyph::SmoothedGlyph(w.fontFace, w.charWidth, w.charHeight, w.bold != 0, w.vertical != 0, code);
  // Leaving before either write keeps layer and screen in step. The layer then gets the bare
  // glyph, the screen the glyph with its shadow.
  if (!cov) return;
  int32_t colour = TextColour(w);
  LayerCell(e, x, y, cov, w.charWidth, w.charHeight, colour);
  // shadow = 0 wins over everything; otherwise shadeSet picks the shadow displaced by shadeDx and
  // shadeDy in place of the plain one.
  Shadow shadow = !w.shadow ? Shadow::None : w.shadeSet ? Shadow::Offset : Shadow::Right;
  BlendCell(ScreenPixels(e), x, y, cov, w.charWidth, w.charHeight, colour, shadow, w.shadeDx,
            w.shadeDy, 0, 0, e.screenWidth - 1, e.screenHeight - 1);
}

void DrawRuby(Engine& e, int x, int y, const std::string& ruby, int span, int32_t colour) {
  const TextState& t = e.text;
  const TextWindow& w = t.window;
  // A size of 0 or less, such as the -1 a bare `rubyon` stores, means half the text's: 24 pixels
  // give 12.
  int rw = t.rubyWidth > 0 ? t.rubyWidth : w.charWidth / 2;
  int rh = t.rubyHeight > 0 ? t.rubyHeight : w.charHeight / 2;
  int len = static_cast<int>(ruby.size());
  if (rw <= 0 || rh <= 0 || len == 0) return;
  const std::string& face = t.rubyFace.empty() ? w.fontFace : t.rubyFace;
  bool vertical = w.vertical != 0;
  int step, size;
  if (!vertical) {
    // len counts bytes, so a two-byte character counts twice and the factor 2 makes up for it.
    // Three such characters over a span of 72 give 2 * 72 / 7 = 20 pixels a step.
    step = 2 * span / (len + 1);
    size = rw;
  } else {
    int chars = len / 2;
    // Here the base's span is shared out and halved: three characters over 72 give 12. The step is
    // then raised to rh where needed, so that letters do not overlap.
    step = chars ? (span / chars) / 2 : rh;
    step = std::max(step, rh);
    size = rh;
  }
  // Centres a letter in its step: a step of 20 and a size of 12 leave 4 pixels before it.
  int inset = step > size ? (step - size) / 2 : 0;
  Pixels screen = ScreenPixels(e);
  for (int i = 0, k = 0; i < len; ++k) {
    uint16_t code = CellCode(ruby.c_str() + i, ruby.size() - i);
    i += static_cast<int>(CellBytes(ruby.c_str() + i, ruby.size() - i));
    const uint8_t* cov = glyph::SmoothedGlyph(face, rw, rh, true, vertical, code);
    // i moves by bytes and k by cells; k advances on this path too, so a letter without a glyph
    // leaves its place empty.
    if (!cov) continue;
    // Vertical ruby stands in the strip right of the base, horizontal ruby directly above it. Pen
    // in the printer leaves that room when ruby is on.
    int gx = vertical ? x + w.charWidth : x + k * step + inset;
    int gy = vertical ? y + k * step + inset : y - rh;
    LayerCell(e, gx, gy, cov, rw, rh, colour);
    BlendCell(screen, gx, gy, cov, rw, rh, colour, Shadow::None, 0, 0, 0, 0, e.screenWidth - 1,
              e.screenHeight - 1);
    if (!w.shadow || screen.Empty()) continue;
    // The ruby's own shadow: the pixel right of every strong one, a quarter.
    for (int j = 0; j < rh; ++j)
      for (int c = 0; c < rw; ++c) {
        int px = gx + c + 1, py = gy + j;
        // The shadow pixel lies one to the right of its source, so it can fall outside the screen
        // even when the cell does not.
        if (cov[j * rw + c] <= 64 || !screen.Inside(px, py)) continue;
        uint8_t* p = screen.At(px, py);
        p[0] /= 4;
        p[1] /= 4;
        p[2] /= 4;
      }
  }
}

// ---------------------------------------------------------------------------
// Menu text
// ---------------------------------------------------------------------------

void DrawMenuText(Engine& e, int x, int y, const std::string& text, int32_t colour) {
  const TextState& t = e.text;
  const TextWindow& w = t.window;
  const MenuWindowSettings& m = t.menuWindow;
  // menuMetrics switches size, pitch, bold and shadow together; the face and the shadow's
  // displacement come from the text window either way.
  int cw = t.menuMetrics ? m.charWidth : w.charWidth;
  int ch = t.menuMetrics ? m.charHeight : w.charHeight;
  int pitch = t.menuMetrics ? m.pitchX : w.pitchX;
  bool bold = (t.menuMetrics ? m.bold : w.bold) != 0;
  bool shadow = (t.menuMetrics ? m.shadow : w.shadow) != 0;
  Pixels screen = ScreenPixels(e);
  Shadow form = gfx::ShadowOf(shadow, w.shadeSet, t.drawType);
  for (size_t q = 0; q < text.size();) {
    // A blank neither draws nor moves the pen, so "A B" takes two cells. Cells must count in the
    // same way.
    if (gfx::IsBlank(text[q])) {
      ++q;
      continue;
    }
    uint16_t code = CellCode(text.c_str() + q, text.size() - q);
    q += CellBytes(text.c_str() + q, text.size() - q);
    const uint8_t* cov = glyph::TypedGlyph(w.fontFace, cw, ch, bold, t.drawType, code);
    // BlendTyped handles the drawing type on the screen, but LayerCell knows nothing of it, so the
    // outline is built here from black copies. They go in first, so that the letter at (1, 1) lies
    // over them.
    if (t.drawType == 2) {
      for (const auto& o : gfx::kOutline) LayerCell(e, x + o[0], y + o[1], cov, cw, ch, 0);
      LayerCell(e, x + 1, y + 1, cov, cw, ch, colour);
    } else {
      LayerCell(e, x, y, cov, cw, ch, colour);
    }
    gfx::BlendTyped(screen, x, y, cov, cw, ch, colour, t.drawType, form, w.shadeDx, w.shadeDy, 0, 0,
               e.screenWidth - 1, e.screenHeight - 1);
    // The pen moves on even when the glyph was null, which keeps the following letters in their
    // places.
    x += pitch;
  }
}

}  // namespace mrv::text
