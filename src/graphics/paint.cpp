// Painting straight into DestSurface, the picture the window shows: what
// the drawing commands and the plug-ins' drawing exports do. Nothing here
// reads or changes the dirty rectangle, and nothing reaches the window
// until it is shown.

#include <algorithm>

#include "script/context.h"
#include "graphics/graphics.h"

namespace mrv::gfx {

void PaintBackground(Engine& e) {
  GraphicsState& g = e.gfx;
  g.DestSurface.Blit(0, 0, e.screenWidth, e.screenHeight, g.BGSurface, 0, 0);
}

void PaintBackgroundRotated(Engine& e, int x, int y, int scaleX, int scaleY, int angle) {
  Surface& bg = e.gfx.BGSurface;
  bg.mode = Copy;
  bg.cellCount = 1;
  bg.cell = 0;
  bg.alpha = 255;
  bg.DrawRotated(e.gfx.DestSurface, x, y, scaleX, scaleY, angle);
}

void PaintFill(Engine& e, int red, int green, int blue) {
  const uint32_t colour = static_cast<uint32_t>(blue & 0xFF) << 16 |
                          static_cast<uint32_t>(green & 0xFF) << 8 | (red & 0xFF);
  Surface& d = e.gfx.DestSurface;
  d.Fill(0, 0, d.Width(), d.Height(), colour);
}

// Sets the sprite's cell (0 .. cellCount) and alpha (0 .. 255) for a paint.
static Surface& PrepareSprite(Engine& e, int n, int cell, int alpha) {
  Surface& s = e.gfx.sprites[n].surface;
  s.cell = std::clamp(cell, 0, std::max(s.cellCount, 0));
  s.alpha = std::clamp(alpha, 0, 255);
  return s;
}

void PaintSprite(Engine& e, int n, int cell, int alpha, int x, int y) {
  if (n < 0 || n >= limits::kSprites) return;
  PrepareSprite(e, n, cell, alpha).Draw(e.gfx.DestSurface, nullptr, x, y);
}

void PaintSpriteRotated(Engine& e, int n, int cell, int alpha, int x, int y, int scaleX,
                        int scaleY, int angle, bool keepAlpha) {
  if (n < 0 || n >= limits::kSprites) return;
  const int32_t before = e.gfx.sprites[n].surface.alpha;
  Surface& s = PrepareSprite(e, n, cell, alpha);
  s.DrawRotated(e.gfx.DestSurface, x, y, scaleX, scaleY, angle);
  if (!keepAlpha) s.alpha = before;
}

}  // namespace mrv::gfx
