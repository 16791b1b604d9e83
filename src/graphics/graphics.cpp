/*
 * Tracks which part of the screen has changed, sets up and resets the graphics state in
 * Engine::gfx, and gives the layers above small functions to change the scene. Sprite changes grow
 * the dirty rectangle, the filters recolour the composed scene in SrcSurface, and Present copies
 * DestSurface to the window. InitAfterScript needs the screen size to be set, since it creates the
 * surfaces from it.
 */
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
  // All zeros stands for empty, so the first area must replace the rectangle instead of merging
  // with it. Merging (100, 50, 200, 80) into zeros would give (0, 0, 200, 80). A second area (150,
  // 20, 300, 60) then gives (100, 20, 300, 80).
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
  // The edges are inclusive, so this reaches two pixels past the picture: at x 10 with a cell 100
  // wide it marks 10 to 111, while the last column is 109.
  AddDirty(e, s.x, s.y, Sum(s.x, s.surface.CellWidth() + 1), Sum(s.y, s.surface.Height() + 1));
}

void ApplyScreenFilters(Engine& e, const Rect& area) {
  GraphicsState& g = e.gfx;
  // Inverting and tinting give different results in a different order, so the mode is tested on
  // both sides of the tint and at most one inversion runs.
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
  // Fields are reset one by one because jpegFallback and jpegFromMemory keep their values here;
  // assigning d whole would lose them.
  l.defaultMode = d.defaultMode;
  l.decoders.clear();
  l.placeholder = d.placeholder;
  InitSceneDefaults(e);
}

void InitAfterScript(Engine& e) {
  GraphicsState& g = e.gfx;
  const int w = e.screenWidth, h = e.screenHeight;
  for (Surface* s : {&g.DestSurface, &g.SrcSurface, &g.BGSurface, &g.PrevSurface,
                     &g.window.layer.colours})
    s->Create(w, h, 24);
  InitSceneAfterScript(e);
}

void ResetGame(Engine& e) {
  GraphicsState& g = e.gfx;
  g.filters = {};
  g.sprites.Clear();
  for (Surface* s : {&g.DestSurface, &g.SrcSurface, &g.BGSurface, &g.PrevSurface,
                     &g.window.layer.colours})
    s->Clear();
  g.dirty = Rect{};
  g.buttonPicture.Reset();
  ResetScene(e);
}

void Present(Engine& e) {
  const Surface& s = e.gfx.DestSurface;
  if (s.Empty()) return;
  // The whole surface is copied; the dirty rectangle is neither read nor emptied.
  CopyToWindow(e, s, 0, 0, s.Width(), s.Height());
  ShowWindowPicture(e);
}

// ---------------------------------------------------------------------------
// What the layers above change in the scene
// ---------------------------------------------------------------------------

const SpriteSlot& Sprite(const Engine& e, int n) { return e.gfx.sprites[n]; }

// n must be in range: the slot is indexed before MarkSprite checks the number.
void ShowSprite(Engine& e, int n, int32_t visible) {
  e.gfx.sprites[n].visible = visible;
  MarkSprite(e, n);
}

void SetSpriteCell(Engine& e, int n, int cell) {
  e.gfx.sprites[n].surface.cell = cell;
  MarkSprite(e, n);
}

std::vector<int32_t> HideSprites(Engine& e, const std::vector<int32_t>& numbers) {
  std::vector<int32_t> hidden;
  for (int32_t n : numbers) {
    // Sprites already hidden are left out, so RestoreSprites does not reveal them, and a number
    // given twice is listed once.
    if (n < 0 || n >= limits::kSprites || !e.gfx.sprites[n].visible) continue;
    e.gfx.sprites[n].visible = 0;
    hidden.push_back(n);
  }
  return hidden;
}

void RestoreSprites(Engine& e, const std::vector<int32_t>& hidden) {
  for (int32_t n : hidden) e.gfx.sprites[n].visible = 1;
}

void SetMenuBackdrop(Engine& e, bool on) { e.gfx.scene.menuBackdrop = on ? 1 : 0; }

void SetKeepStanding(Engine& e) { e.gfx.scene.keepStanding = 1; }

void SetButtonPicture(Engine& e, const std::string& tag) {
  Surface& pic = e.gfx.buttonPicture;
  if (tag.empty()) pic.Reset();
  else LoadImage(e, pic, tag);
}

const Surface& ButtonPicture(const Engine& e) { return e.gfx.buttonPicture; }

Surface& Screen(Engine& e) { return e.gfx.DestSurface; }

void DrawOverlay(Engine& e, Surface& picture, int x, int y) {
  picture.Draw(e.gfx.DestSurface, nullptr, x, y);
}

// Returns a copy, so areas marked later do not change what the caller holds.
Rect DirtyArea(const Engine& e) { return e.gfx.dirty; }

Surface& ComposedScene(Engine& e) { return e.gfx.SrcSurface; }

}  // namespace mrv::gfx
