// The functions the program exports for plug-ins (miravel_plugin.h): plain
// C entry points that work on the running engine (res::gEngine). A script
// error or the end of the run met inside one is kept and raised again once
// the plug-in's call returns to the engine (gfx::RethrowPluginFault), so
// that nothing unwinds through a plug-in's frames.

#include "miravel_plugin.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "engine/engine.h"
#include "platform/platform.h"

namespace mrv {

void BindPluginExports(Engine& e) { res::gEngine = &e; }

namespace {

// Runs an export's work on the running engine; false when there is none,
// when an earlier export already met the end of the run, or when this one
// did (the fault is then kept for the engine).
template <typename Work>
bool Run(Work&& work) {
  Engine* e = res::gEngine;
  if (!e || e->gfx.pluginFault) return false;
  try {
    work(*e);
    return true;
  } catch (...) {
    e->gfx.pluginFault = std::current_exception();
    return false;
  }
}

// The surface of a context the program handed out, or null.
gfx::Surface* SurfaceOf(Engine& e, const MrvlContext* context) {
  gfx::GraphicsState& g = e.gfx;
  for (gfx::Surface* s : {&g.DestSurface, &g.SrcSurface, &g.effects.window})
    if (context && !s->Empty() && reinterpret_cast<const MrvlContext*>(s->dc.get()) == context)
      return s;
  return nullptr;
}

MrvlContext* ContextOf(gfx::Surface& s) { return reinterpret_cast<MrvlContext*>(s.dc.get()); }

int32_t CopyWhole(Engine& e, MrvlContext* context, const gfx::Surface& from) {
  gfx::Surface* to = SurfaceOf(e, context);
  if (!to || from.Empty()) return 0;
  to->Blit(0, 0, from.Width(), from.Height(), from, 0, 0);
  return 1;
}

bool ValidSprite(int32_t n) { return n >= 0 && n < limits::kSprites; }

}  // namespace

}  // namespace mrv

using mrv::Engine;
using mrv::Run;

extern "C" {

void AllocDIB(MrvlDib* dib, const char* tag) {
  if (!dib) return;
  *dib = MrvlDib{};
  if (!tag) return;
  Run([&](Engine& e) {
    mrv::gfx::Surface s;
    mrv::gfx::LoadImage(e, s, tag);
    if (s.Empty()) return;
    const mrv::gfx::Dib& b = s.bitmap;
    auto* bits = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(b.imageSize)));
    if (!bits) return;
    std::memcpy(bits, b.bits, static_cast<size_t>(b.imageSize));
    *dib = MrvlDib{b.width, b.height, b.paletteSize, bits};
  });
}

void FreeDIB(MrvlDib* dib) {
  if (!dib) return;
  std::free(dib->bits);
  dib->bits = nullptr;
}

int32_t BltBGTo(MrvlContext* context) {
  int32_t r = 0;
  Run([&](Engine& e) { r = mrv::CopyWhole(e, context, e.gfx.BGSurface); });
  return r;
}

int32_t BltSpriteTo(MrvlContext* context, int32_t sprite) {
  int32_t r = 0;
  Run([&](Engine& e) {
    if (mrv::ValidSprite(sprite)) r = mrv::CopyWhole(e, context, e.gfx.sprites[sprite].surface);
  });
  return r;
}

void DrawBG(void) {
  Run([](Engine& e) { mrv::gfx::PaintBackground(e); });
}

void DrawBG2(int32_t x, int32_t y, int32_t scaleX, int32_t scaleY, int32_t angle) {
  Run([&](Engine& e) { mrv::gfx::PaintBackgroundRotated(e, x, y, scaleX, scaleY, angle); });
}

void DrawClear(void) {
  Run([](Engine& e) { mrv::gfx::PaintFill(e, 0, 0, 0); });
}

void DrawFill(uint8_t red, uint8_t green, uint8_t blue) {
  Run([&](Engine& e) { mrv::gfx::PaintFill(e, red, green, blue); });
}

void DrawSP(int32_t sprite, int32_t cell, int32_t alpha, int32_t x, int32_t y) {
  Run([&](Engine& e) { mrv::gfx::PaintSprite(e, sprite, cell, alpha, x, y); });
}

void DrawSP2(int32_t sprite, int32_t cell, int32_t alpha, int32_t x, int32_t y, int32_t scaleX,
             int32_t scaleY, int32_t angle) {
  Run([&](Engine& e) {
    mrv::gfx::PaintSpriteRotated(e, sprite, cell, alpha, x, y, scaleX, scaleY, angle, true);
  });
}

int32_t GetSpriteData(int32_t sprite, int32_t* width, int32_t* height, int32_t* cells) {
  int32_t count = 0;
  Run([&](Engine& e) {
    if (!mrv::ValidSprite(sprite)) return;
    const mrv::gfx::Surface& s = e.gfx.sprites[sprite].surface;
    count = s.cellCount;
    if (width) *width = s.Empty() ? 0 : s.CellWidth();
    if (height) *height = s.Height();
    if (cells) *cells = count;
  });
  return count;
}

void RenderSprite(int32_t sprite, int32_t cell, int32_t x, int32_t y, int32_t alpha) {
  Run([&](Engine& e) {
    if (!mrv::ValidSprite(sprite)) return;
    mrv::gfx::Surface& s = e.gfx.sprites[sprite].surface;
    s.cell = cell;
    s.alpha = alpha;
    auto end = [](int64_t v) { return static_cast<int>(std::min<int64_t>(v, INT32_MAX)); };
    const mrv::gfx::Rect clip{x, y, end(int64_t{x} + s.CellWidth()), end(int64_t{y} + s.Height())};
    s.Draw(e.gfx.SrcSurface, &clip, x, y);
  });
}

int32_t MrvlDoEvents(void) {
  Engine* e = mrv::res::gEngine;
  if (!e) return 1;
  Run([](Engine& e) { mrv::input::PumpOne(e, 2); });
  return e->quitting || e->gfx.pluginFault ? 1 : 0;
}

MrvlContext* MrvlGetDestDC(void) {
  MrvlContext* c = nullptr;
  Run([&](Engine& e) { c = mrv::ContextOf(e.gfx.DestSurface); });
  return c;
}

MrvlContext* MrvlGetSrcDC(void) {
  MrvlContext* c = nullptr;
  Run([&](Engine& e) { c = mrv::ContextOf(e.gfx.SrcSurface); });
  return c;
}

void* MrvlGetWindow(void) {
  void* w = nullptr;
  Run([&](Engine& e) { w = e.platform.NativeWindow(); });
  return w;
}

void MrvlGetWindowSize(int32_t* width, int32_t* height) {
  Run([&](Engine& e) {
    if (width) *width = e.screenWidth;
    if (height) *height = e.screenHeight;
  });
}

void MrvlRefreshWindow(void) {
  Run([](Engine& e) { mrv::gfx::Present(e); });
}

void MrvlGetFontType(char* face, int32_t* index) {
  Run([&](Engine& e) {
    const std::string& name = e.text.window.defaultFontFace;
    if (face) {
      const size_t n = std::min(name.size(), static_cast<size_t>(MRVL_FACE_SIZE - 1));
      std::memcpy(face, name.data(), n);
      face[n] = '\0';
    }
    const int item = mrv::host::FontItemOf(e, name);
    if (index && item >= 0) *index = item;
  });
}

}  // extern "C"
