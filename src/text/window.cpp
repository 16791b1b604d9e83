// The text window: its record and the scene layer it keeps up to date, the
// text layer, showing, hiding and clearing the window.

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/memory.h"
#include "script/context.h"
#include "graphics/graphics.h"
#include "persist/persist.h"
#include "text/text.h"
#include "text/draw.h"
#include "text/internal.h"

namespace mrv::text {

// ---------------------------------------------------------------------------
// The text layer and the window record
// ---------------------------------------------------------------------------

void ClearTextLayer(Engine& e) {
  gfx::TextLayer& l = e.gfx.window.layer;
  const size_t size = static_cast<size_t>(e.screenWidth) * e.screenHeight;
  // A new layer is taken zeroed from the system: its pages cost nothing
  // until text is drawn on them. Without memory there is no layer (0 x 0).
  if (l.coverage.size() == size) {
    std::memset(l.coverage.data(), 0, size);
  } else if (!l.coverage.Reset(size)) {
    l.width = l.height = 0;
    throw std::bad_alloc();
  }
  l.width = e.screenWidth;
  l.height = e.screenHeight;
  gfx::Surface& s = e.gfx.window.layer.colours;
  s.Fill(0, 0, s.Width(), s.Height(), 0);
}

// ClearTextLayer for a game reset: the pages are given back rather than
// written (a page turn writes them, as they are drawn on again at once).
static void ClearTextLayerForReset(Engine& e) {
  gfx::TextLayer& l = e.gfx.window.layer;
  const size_t size = static_cast<size_t>(e.screenWidth) * e.screenHeight;
  if (l.width != e.screenWidth || l.height != e.screenHeight || l.coverage.size() != size)
    return ClearTextLayer(e);
  ZeroBytes(l.coverage.data(), size);
  e.gfx.window.layer.colours.Clear();
}

void ClearLayerArea(Engine& e, int l, int t, int r, int b) {
  gfx::TextLayer& layer = e.gfx.window.layer;
  Pixels colours = PixelsOf(e.gfx.window.layer.colours);
  if (colours.width != layer.width || colours.height != layer.height) return;
  l = std::max(l, 0);
  t = std::max(t, 0);
  r = std::min(r, layer.width - 1);
  b = std::min(b, layer.height - 1);
  for (int y = t; y <= b; ++y)
    for (int x = l; x <= r; ++x) {
      layer.coverage[static_cast<size_t>(y) * layer.width + x] = 0;
      std::memset(colours.At(x, y), 0, 3);
    }
}

void ResetWindow(Engine& e) {
  TextWindow& w = e.text.window;
  const TextWindow d;
  w.left = d.left;
  w.top = d.top;
  w.columns = d.columns;
  w.rows = d.rows;
  w.charWidth = d.charWidth;
  w.charHeight = d.charHeight;
  w.pitchX = d.pitchX;
  w.pitchY = d.pitchY;
  w.speed = d.speed;
  w.bold = d.bold;
  w.shadow = d.shadow;
  w.frameColor = d.frameColor;
  w.frameImage.clear();
  w.frameLeft = d.frameLeft;
  w.frameTop = d.frameTop;
  w.frameRight = e.screenWidth;
  w.frameBottom = e.screenHeight;
  w.column = d.column;
  w.row = d.row;
  w.textRed = d.textRed;
  w.textGreen = d.textGreen;
  w.textBlue = d.textBlue;
  w.textMode = d.textMode;
  w.eraseMode = d.eraseMode;
  w.indent = d.indent;
  w.textHidden = d.textHidden;
  e.gfx.window.shown = e.gfx.window.visible = false;
  w.fontFace = w.defaultFontFace;
  ClearTextLayerForReset(e);
  UpdateWindowLayer(e);
}

void UpdateWindowLayer(Engine& e) {
  const TextWindow& w = e.text.window;
  gfx::WindowLayer& l = e.gfx.window;
  l.back = w.windowBack != 0;
  l.drawn = w.textMode != 0;
  // While the backlog viewer shows a page the window's own text is not drawn.
  l.textHidden = w.textHidden != 0 || e.text.backlog.viewerOpen;
  l.frame = gfx::Rect{w.frameLeft, w.frameTop, w.frameRight, w.frameBottom};
  l.tint = w.frameColor;
  l.pictureTag = w.frameImage;
  l.shadow = w.shadow != 0;
  l.shadeSet = w.shadeSet;
  l.shadeDx = w.shadeDx;
  l.shadeDy = w.shadeDy;
}

// ---------------------------------------------------------------------------
// Bringing the window to the screen
// ---------------------------------------------------------------------------

void PresentScreen(Engine& e) { gfx::Present(e); }

gfx::Rect FrameRect(const TextWindow& w, int grow) {
  return gfx::Rect{w.frameLeft, w.frameTop, w.frameRight + grow, w.frameBottom + grow};
}

void ComposeAndShow(Engine& e, const gfx::Rect& r, int effect, int duration, const std::string& mask) {
  gfx::Compose(e, &r);
  gfx::RunTransition(e, effect, duration, mask, &r);
}

void RecomposeArea(Engine& e, int l, int t, int r, int b) {
  ComposeAndShow(e, gfx::Rect{l, t, r, b}, 1, 0, "");
}

// Shows the window with its transition; composing it makes it visible.
static void ShowWindowNow(Engine& e, int grow) {
  const TextWindow& w = e.text.window;
  e.gfx.window.shown = true;
  ComposeAndShow(e, FrameRect(w, grow), w.effect, w.effectDuration, w.effectMask);
}

void ShowTextWindow(Engine& e) { ShowWindowNow(e, 2); }

void HideNow(Engine& e) {
  const TextWindow& w = e.text.window;
  gfx::WindowLayer& layer = e.gfx.window;
  const bool wasVisible = layer.visible;
  layer.shown = layer.visible = false;
  if (!wasVisible) return;
  gfx::AddDirty(e, w.frameLeft, w.frameTop, w.frameRight, w.frameBottom);
  gfx::ShowDirty(e, w.effect, w.effectDuration, w.effectMask);
}

void HideTextWindow(Engine& e) {
  if (!e.gfx.window.visible || e.text.window.eraseMode == 0) return;
  HideNow(e);
}

void ClearTextPage(Engine& e) {
  TextState& t = e.text;
  TextWindow& w = t.window;
  w.column = w.row = 0;
  e.persist.savePointPending = true;
  w.vertical = w.verticalNext;
  t.buttons.clear();
  t.nextTextButton = t.textButtonStart;
  t.lastHighlightedButton = -1;
  t.skippingToPageEnd = false;
  ClearTextLayer(e);
  w.fontFace = w.defaultFontFace;
  if (e.gfx.window.visible) {
    ComposeAndShow(e, FrameRect(w, 2), 1, 0, "");
    e.gfx.window.shown = e.gfx.window.visible = true;
  }
}

}  // namespace mrv::text
