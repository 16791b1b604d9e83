#include "graphics/graphics.h"

#include "graphics/image.h"

#include <algorithm>

#include "script/context.h"
#include "script/error.h"
#include "script/args.h"
#include "graphics/scene_internal.h"
#include "platform/platform.h"

namespace mrv::gfx {

// ---------------------------------------------------------------------------
// Dirty marking and the screen filters
// ---------------------------------------------------------------------------

void AddDirty(Engine& e, int left, int top, int right, int bottom) {
  Rect& d = e.gfx.dirty;
  if (!d.left && !d.top && !d.right && !d.bottom) {
    d = {left, top, right, bottom};
  } else {
    d.left = std::min(d.left, left);
    d.top = std::min(d.top, top);
    d.right = std::max(d.right, right);
    d.bottom = std::max(d.bottom, bottom);
  }
  d.left = std::max(d.left, 0);
  d.top = std::max(d.top, 0);
  d.right = std::min(d.right, e.screenWidth - 1);
  d.bottom = std::min(d.bottom, e.screenHeight - 1);
}

void MarkSprite(Engine& e, int n) {
  if (n < 0 || n >= limits::kSprites) return;
  const SpriteSlot& s = e.gfx.sprites[n];
  // A layer plug-in may draw anywhere.
  if (!s.name.empty() && s.name[0] == '*') return MarkAll(e);
  AddDirty(e, s.x, s.y, Sum(s.x, s.surface.CellWidth() + 1), Sum(s.y, s.surface.Height() + 1));
}

void ApplyScreenFilters(Engine& e, const Rect& area) {
  GraphicsState& g = e.gfx;
  if (g.filters.negaMode == 1) ApplyNegative(g.SrcSurface, area);
  if (g.filters.monoEnabled) ApplyMonochrome(g.SrcSurface, area, g.filters.monoRed, g.filters.monoGreen, g.filters.monoBlue);
  if (g.filters.negaMode == 2) ApplyNegative(g.SrcSurface, area);
}

// ---------------------------------------------------------------------------
// Life cycle
// ---------------------------------------------------------------------------

void InitDefaults(Engine& e) {
  LoaderSettings& l = e.gfx.loader;
  const LoaderSettings d;
  l.defaultMode = d.defaultMode;
  l.decoders.clear();
  l.placeholder = d.placeholder;
  InitSceneDefaults(e);
}

void InitAfterScript(Engine& e) {
  GraphicsState& g = e.gfx;
  const int w = e.screenWidth, h = e.screenHeight;
  for (Surface* s : {&g.DestSurface, &g.SrcSurface, &g.BGSurface, &g.PrevSurface,
                     &g.TextLayerSurface})
    s->Create(w, h, 24);
  g.GlyphSurface.Create(128, 128, 24);
  g.GlyphSurface.dc->textColour = 0xFFFFFF;
  g.GlyphSurface.dc->backColour = 0x000000;
  g.GlyphSurface.dc->opaqueBackground = true;
  InitSceneAfterScript(e);
}

void ResetGame(Engine& e) {
  GraphicsState& g = e.gfx;
  g.filters = {};
  g.sprites.Clear();
  for (Surface* s : {&g.DestSurface, &g.SrcSurface, &g.BGSurface, &g.PrevSurface,
                     &g.TextLayerSurface})
    s->Clear();
  g.dirty = Rect{};
  ResetScene(e);
}

void Present(Engine& e) {
  const Surface& s = e.gfx.DestSurface;
  if (s.Empty()) return;
  CopyToWindow(e, s, 0, 0, s.Width(), s.Height());
  ShowWindowPicture(e);
}

}  // namespace mrv::gfx
