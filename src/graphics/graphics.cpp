#include "graphics/graphics.h"

#include "graphics/image.h"

#include <algorithm>

#include "script/context.h"
#include "script/error.h"
#include "script/reader.h"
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

static void MarkWholeScreen(Engine& e) { AddDirty(e, 0, 0, e.screenWidth, e.screenHeight); }

void MarkSprite(Engine& e, int n) {
  if (n < 0 || n >= limits::kSprites) return;
  const SpriteSlot& s = e.gfx.sprites[n];
  // A layer plug-in may draw anywhere.
  if (!s.name.empty() && s.name[0] == '*') return MarkWholeScreen(e);
  AddDirty(e, s.x, s.y, Sum(s.x, s.surface.CellWidth() + 1), Sum(s.y, s.surface.Height() + 1));
}

void ApplyScreenFilters(Engine& e, const Rect& area) {
  GraphicsState& g = e.gfx;
  if (g.negaMode == 1) ApplyNegative(g.SrcSurface, area);
  if (g.monoEnabled) ApplyMonochrome(g.SrcSurface, area, g.monoRed, g.monoGreen, g.monoBlue);
  if (g.negaMode == 2) ApplyNegative(g.SrcSurface, area);
}

// ---------------------------------------------------------------------------
// Commands
// ---------------------------------------------------------------------------

// monocro #rrggbb | off
void CmdMonocro(Engine& e) {
  SkipBlanks(e);
  GraphicsState& g = e.gfx;
  bool ok = false;
  if (e.Cur() == '#') {
    int32_t colour = ParseColour(e, e.script.text.c_str() + e.cursor + 1);
    e.cursor += 7;
    SkipBlanks(e);
    g.monoRed = colour >> 16 & 0xFF;
    g.monoGreen = colour >> 8 & 0xFF;
    g.monoBlue = colour & 0xFF;
    g.monoEnabled = 1;
    ok = true;
  } else if (e.Cur() == 'o' || e.Cur() == 'O') {
    std::string word;
    ReadToken(e, &word);
    if (word == "off") {
      g.monoEnabled = 0;
      ok = true;
    }
  }
  if (!ok)
    ErrorReport(e, "構文エラー",
                "monocro命令の次は#rrggbbで色指定、もしくは、offでモノクロ指定を解除、です。");
  MarkWholeScreen(e);
}

// nega mode
void CmdNega(Engine& e) {
  e.gfx.negaMode = ReadNumberExpr(e);
  MarkWholeScreen(e);
}

// sp_rgb_gradation sprite, r1, g1, b1, r2, g2, b2, keyR, keyG, keyB, maskValue
void CmdSpRgbGradation(Engine& e) {
  int32_t v[11];
  ReadNumberList(e, v, 11);
  const int n = v[0];
  Surface* target = nullptr;
  Rect area;
  if (n == -1) {
    if (e.gfx.windowImage) target = e.gfx.windowImage(e, &area);
  } else if (n >= 0 && n < limits::kSprites) {
    target = &e.gfx.sprites[n].surface;
  }
  if (!target || target->Empty()) return;
  GradientFill(*target, v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10]);
  if (n == -1)
    AddDirty(e, area.left, area.top, area.right, area.bottom);
  else
    MarkSprite(e, n);
}

// ---------------------------------------------------------------------------
// Life cycle
// ---------------------------------------------------------------------------

void InitDefaults(Engine& e) {
  LoaderSettings& l = e.gfx.loader;
  l.defaultMode = LeftUp;
  l.decoders.clear();
  l.placeholder = false;
  InitSceneDefaults(e);
}

void InitAfterScript(Engine& e) {
  GraphicsState& g = e.gfx;
  const int w = e.screenWidth, h = e.screenHeight;
  for (Surface* s : {&g.DestSurface, &g.SrcSurface, &g.BGSurface, &g.PrevSurface,
                     &g.TextLayerSurface})
    s->Create(w, h, 24);
  g.TextLayerSurface.Fill(0, 0, w, h, 0);
  g.GlyphSurface.Create(128, 128, 24);
  g.GlyphSurface.dc->textColour = 0xFFFFFF;
  g.GlyphSurface.dc->backColour = 0x000000;
  g.GlyphSurface.dc->opaqueBackground = true;
  InitSceneAfterScript(e);
}

void ResetGame(Engine& e) {
  GraphicsState& g = e.gfx;
  g.monoEnabled = 0;
  g.negaMode = 0;
  for (SpriteSlot& s : g.sprites) {
    s.surface.Reset();
    s.name.clear();
    s.visible = 0;
    s.x = s.y = 0;
  }
  for (Surface* s : {&g.DestSurface, &g.SrcSurface, &g.BGSurface, &g.PrevSurface,
                     &g.TextLayerSurface})
    s->Fill(0, 0, s->Width(), s->Height(), 0);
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
