// Drawing commands, screenshots and the authoring tools.
//
// The drawing commands paint straight into DestSurface, the picture the
// window shows, without the dirty rectangle and without a transition;
// nothing reaches the window until `draw` (or a repaint or transition).
// `blt` copies from the button picture straight into the window. The
// authoring tools read BMP files from the game folder and write new ones:
// alpha pictures from renderings on black and white, tiles, a strip of
// pictures side by side, and a placeholder picture.
#include <algorithm>
#include <map>
#include <string>

#include "graphics/graphics.h"
#include "graphics/scene_internal.h"
#include "platform/files.h"
#include "resource/resource.h"
#include "script/context.h"
#include "script/error.h"
#include "script/args.h"
#include "script/sjis.h"

namespace mrv::gfx {

namespace {

// ---------------------------------------------------------------------------
// Arguments
// ---------------------------------------------------------------------------

// The sprite of number n, or null outside the table.
SpriteSlot* Sprite(Engine& e, int32_t n) {
  return n >= 0 && n < limits::kSprites ? &e.gfx.sprites[n] : nullptr;
}

// Sets a sprite's cell (0 .. cellCount; Draw lowers cellCount itself) and
// alpha (0 .. 255) as the sprite drawing commands take them.
void SetCellAndAlpha(Surface& s, int32_t cell, int32_t alpha) {
  s.cell = std::clamp(cell, 0, s.cellCount);
  s.alpha = std::clamp(alpha, 0, 255);
}

// ---------------------------------------------------------------------------
// Drawing into DestSurface
// ---------------------------------------------------------------------------

// drawclear
void CmdDrawclear(Engine& e) {
  Surface& d = e.gfx.DestSurface;
  d.Fill(0, 0, d.Width(), d.Height(), 0);
}

// drawfill r, g, b
void CmdDrawfill(Engine& e) {
  const auto c = ReadNumberList<3>(e);
  Surface& d = e.gfx.DestSurface;
  d.Fill(0, 0, d.Width(), d.Height(),
         static_cast<uint32_t>(c[2] & 0xFF) << 16 | static_cast<uint32_t>(c[1] & 0xFF) << 8 |
             static_cast<uint32_t>(c[0] & 0xFF));
}

// drawbg
void CmdDrawbg(Engine& e) {
  const Surface& bg = e.gfx.BGSurface;
  e.gfx.DestSurface.Blit(0, 0, bg.Width(), bg.Height(), bg, 0, 0);
}

// drawbg2 x, y, scaleX, scaleY, angle
void CmdDrawbg2(Engine& e) {
  const auto v = ReadNumberList<5>(e);
  Surface& bg = e.gfx.BGSurface;
  bg.mode = Copy;
  bg.cellCount = 1;
  bg.cell = 0;
  bg.alpha = 255;
  bg.DrawRotated(e.gfx.DestSurface, v[0], v[1], v[2], v[3], v[4]);
}

// drawsp n, cell, alpha, x, y
void CmdDrawsp(Engine& e) {
  const auto v = ReadNumberList<5>(e);
  SpriteSlot* s = Sprite(e, v[0]);
  if (!s) return;
  SetCellAndAlpha(s->surface, v[1], v[2]);
  s->surface.Draw(e.gfx.DestSurface, nullptr, v[3], v[4]);
}

// drawsp2 n, cell, alpha, x, y, scaleX, scaleY, angle
void CmdDrawsp2(Engine& e) {
  const auto v = ReadNumberList<8>(e);
  SpriteSlot* s = Sprite(e, v[0]);
  if (!s) return;
  const int32_t alpha = s->surface.alpha;
  SetCellAndAlpha(s->surface, v[1], v[2]);
  s->surface.DrawRotated(e.gfx.DestSurface, v[3], v[4], v[5], v[6], v[7]);
  s->surface.alpha = alpha;
}

// drawsp3 n, cell, alpha, x, y, m11, m12, m21, m22
void CmdDrawsp3(Engine& e) {
  const auto v = ReadNumberList<9>(e);
  SpriteSlot* s = Sprite(e, v[0]);
  if (!s) return;
  const int32_t alpha = s->surface.alpha;
  SetCellAndAlpha(s->surface, v[1], v[2]);
  s->surface.DrawAffine(e.gfx.DestSurface, v[3], v[4], v[5], v[6], v[7], v[8]);
  s->surface.alpha = alpha;
}

// drawtext
void CmdDrawtext(Engine& e) {
  if (!e.gfx.window.shown || e.gfx.scene.menuBackdrop) return;  // as the composition does
  DrawWindowLayer(e, e.gfx.DestSurface, Rect{0, 0, e.screenWidth - 1, e.screenHeight - 1});
}

// ---------------------------------------------------------------------------
// The window
// ---------------------------------------------------------------------------

// draw
void CmdDraw(Engine& e) { Present(e); }

// blt dx, dy, dw, dh, sx, sy [, sw, sh]
void CmdBlt(Engine& e) {
  const auto d = ReadNumberList<6>(e);
  int32_t sw = d[2], sh = d[3];
  if (CommaFollows(e)) {
    sw = ReadNextNumber(e);
    sh = ReadNextNumber(e);
  }
  const Surface* picture = e.gfx.buttonPicture ? e.gfx.buttonPicture(e) : nullptr;
  if (!picture || picture->Empty()) return;
  e.gfx.effects.window.StretchBlit(d[0], d[1], d[2], d[3], *picture, d[4], d[5], sw, sh, false);
  ShowWindowPicture(e);
}

// ofscpy   (ofscopy)
void CmdOfscpy(Engine& e) {
  e.gfx.DestSurface.Blit(0, 0, e.screenWidth, e.screenHeight, e.gfx.effects.window, 0, 0);
}

// bgcopy   (bgcpy)
void CmdBgcopy(Engine& e) {
  GraphicsState& g = e.gfx;
  CmdOfscpy(e);
  g.BGSurface.Blit(0, 0, e.screenWidth, e.screenHeight, g.DestSurface, 0, 0);
  g.BGSurface.name.clear();
  g.scene.bgTag = kCopiedBackground;
}

// ---------------------------------------------------------------------------
// Screenshots
// ---------------------------------------------------------------------------

// getscreenshot w, h
void CmdGetscreenshot(Engine& e) {
  const auto v = ReadNumberList<2>(e);
  Surface& shot = e.gfx.ScreenshotSurface;
  shot.Reset();
  if (!shot.Create(v[0], v[1], 24)) return;
  shot.StretchBlit(0, 0, v[0], v[1], e.gfx.DestSurface, 0, 0, e.screenWidth, e.screenHeight, true);
}

// Writes the screenshot as a BMP file; nothing when there is none.
void SaveScreenshot(Engine& e, const std::string& name) {
  Surface& shot = e.gfx.ScreenshotSurface;
  if (!shot.Empty()) shot.SaveBmp(res::ResolveForWriting(e, name));
}

// savescreenshot file
void CmdSavescreenshot(Engine& e) {
  SaveScreenshot(e, ReadStringExpr(e));
  e.gfx.ScreenshotSurface.Release();
}

// savescreenshot2 file
void CmdSavescreenshot2(Engine& e) { SaveScreenshot(e, ReadStringExpr(e)); }

// deletescreenshot
void CmdDeletescreenshot(Engine& e) { e.gfx.ScreenshotSurface.Release(); }

// ---------------------------------------------------------------------------
// Authoring tools
// ---------------------------------------------------------------------------

// Reads a loose BMP file of the game folder as a 24-bit picture. False
// (and `out` empty) when it is missing or holds no picture.
bool LoadBmp24(const Engine& e, const std::string& sjisName, Surface& out) {
  if (!out.LoadBmpFile(res::ResolvePath(e, sjisName))) return false;
  if (out.BitCount() == 24) return true;
  Surface loaded;
  if (!loaded.Create(out.Width(), out.Height(), 24)) return false;
  loaded.Blit(0, 0, out.Width(), out.Height(), out, 0, 0);
  if (!out.Create(loaded.Width(), loaded.Height(), 24)) return false;
  out.Blit(0, 0, loaded.Width(), loaded.Height(), loaded, 0, 0);
  return true;
}

// Writes a picture into the folder "out" (made when missing).
void SaveToOut(const Engine& e, Surface& s, const std::string& name) {
  res::CreateFolder(e, "out");
  s.SaveBmp(res::ResolveForWriting(e, "out\\" + name));
}

// The alpha picture of B (on black) and W (on white, same size or larger):
// B's colours on the left, the mask on the right; `trim` drops the empty
// column pairs at the sides and the empty rows at the top.
void WriteAlphaPicture(const Engine& e, Surface& b, Surface& w, bool trim,
                       const std::string& outName) {
  const int width = b.Width(), height = b.Height();
  if (w.Width() < width || w.Height() < height) return;
  // W becomes the mask: the mean brightness W - B, as its low 8 bits.
  for (int y = 0; y < height; ++y) {
    const uint8_t* pb = b.Row(y);
    uint8_t* pw = w.Row(y);
    for (int x = 0; x < width; ++x, pb += 3, pw += 3) {
      const int m = ((pw[0] + pw[1] + pw[2]) - (pb[0] + pb[1] + pb[2])) / 3;
      pw[0] = pw[1] = pw[2] = static_cast<uint8_t>(m);
    }
  }
  auto clearColumn = [&](int x) {
    for (int y = 0; y < height; ++y)
      if (w.Row(y)[3 * x] != 255) return false;
    return true;
  };
  auto clearRow = [&](int y) {
    for (int x = 0; x < width; ++x)
      if (w.Row(y)[3 * x] != 255) return false;
    return true;
  };
  int x0 = 0, y0 = 0;
  if (trim) {
    while (x0 < width / 2 && clearColumn(x0) && clearColumn(width - 1 - x0)) ++x0;
    while (y0 < height && clearRow(y0)) ++y0;
  }
  const int keptW = width - 2 * x0, keptH = height - y0;
  Surface out;
  if (keptW < 1 || keptH < 1 || !out.Create(2 * keptW, keptH, 24)) return;
  out.Blit(0, 0, keptW, keptH, b, x0, y0);
  out.Blit(keptW, 0, keptW, keptH, w, x0, y0);
  SaveToOut(e, out, outName);
}

// bw2a base
void CmdBw2a(Engine& e) {
  const std::string base = ReadStringExpr(e);
  Surface b, w;
  if (!LoadBmp24(e, base + "_b.bmp", b) || !LoadBmp24(e, base + "_w.bmp", w)) return;
  WriteAlphaPicture(e, b, w, true, base + ".bmp");
}

// bw2a2 base
void CmdBw2a2(Engine& e) {
  const std::string base = ReadStringExpr(e);
  Surface b, w;
  if (!LoadBmp24(e, base + "_b.bmp", b) || !w.Create(b.Width(), b.Height(), 24)) return;
  w.Fill(0, 0, w.Width(), w.Height(), 0xFFFFFF);
  WriteAlphaPicture(e, b, w, true, base + ".bmp");
}

// bw2a3 file
void CmdBw2a3(Engine& e) {
  const std::string name = ReadStringExpr(e);
  Surface b, w;
  if (!LoadBmp24(e, "b\\" + name, b) || !LoadBmp24(e, "w\\" + name, w)) return;
  WriteAlphaPicture(e, b, w, false, name);
}

// bmpcut tag, columns, rows
void CmdBmpcut(Engine& e) {
  const std::string tag = ReadStringExpr(e);
  ExpectComma(e);
  const auto grid = ReadNumberList<2>(e);
  Surface picture;
  LoadImage(e, picture, tag);
  const int columns = grid[0], rows = grid[1];
  if (picture.Empty() || columns < 1 || rows < 1) return;
  const int tw = picture.CellWidth() / columns, th = picture.Height() / rows;
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < columns; ++i) {
      Surface tile;
      if (!tile.Create(tw, th, 24)) return;
      tile.Blit(0, 0, tw, th, picture, i * tw, j * th);
      tile.SaveBmp(res::ResolveForWriting(e, Format("_%s%d%d.bmp", tag.c_str(), i, j)));
    }
}

// chainbmp file
void CmdChainbmp(Engine& e) {
  static const std::string kStrip = "out.bmp";
  Surface p;
  if (!LoadBmp24(e, ReadStringExpr(e), p)) return;
  Surface o;
  if (!LoadBmp24(e, kStrip, o)) {
    p.SaveBmp(res::ResolveForWriting(e, kStrip));
    return;
  }
  Surface joined;
  if (!joined.Create(o.Width() + p.Width(), p.Height(), 24)) return;
  joined.Blit(0, 0, o.Width(), o.Height(), o, 0, 0);
  joined.Blit(o.Width(), 0, p.Width(), p.Height(), p, 0, 0);
  joined.SaveBmp(res::ResolveForWriting(e, kStrip));
}

// createdummy file
void CmdCreatedummy(Engine& e) {
  // The placeholder: its name in black on white, in a fixed-pitch face
  // 100 pixels high with half-width characters 50 wide, from (0, 180).
  constexpr int kWidth = 640, kHeight = 480, kTop = 180, kCharHeight = 100, kHalfWidth = 50;
  static const std::string kFace = Utf8ToSjis("ＭＳ ゴシック");
  const std::string name = ReadStringExpr(e);
  Surface s;
  if (!s.Create(kWidth, kHeight, 24)) return;
  s.Fill(0, 0, kWidth, kHeight, 0xFFFFFF);
  int x = 0;
  for (size_t i = 0; i < name.size() && x < kWidth;) {
    const bool wide = IsSjisLead(static_cast<uint8_t>(name[i])) && i + 1 < name.size();
    const uint16_t code = wide ? static_cast<uint16_t>(static_cast<uint8_t>(name[i]) << 8 |
                                                       static_cast<uint8_t>(name[i + 1]))
                               : static_cast<uint8_t>(name[i]);
    const int advance = wide ? 2 * kHalfWidth : kHalfWidth;
    const uint8_t* cell = e.gfx.scene.glyphCell
                              ? e.gfx.scene.glyphCell(e, kFace, 2 * kHalfWidth, kCharHeight, true, code)
                              : nullptr;
    for (int y = 0; cell && y < kCharHeight; ++y) {
      uint8_t* row = s.Row(kTop + y);
      for (int c = 0; c < advance && x + c < kWidth; ++c) {
        const uint8_t a = cell[y * 2 * kHalfWidth + c];
        uint8_t* p = row + 3 * (x + c);
        p[0] = p[1] = p[2] = Mix(0, 255, a);
      }
    }
    x += advance;
    i += wide ? 2 : 1;
  }
  s.SaveBmp(res::ResolveForWriting(e, name));
}

// grptest picture
void CmdGrptest(Engine& e) {
  // The part of the picture looked at, and the differences it counts.
  constexpr int kWidth = 640, kHeight = 480, kLowest = -255, kHighest = 256;
  const std::string tag = ReadStringExpr(e);
  Surface picture, part;
  LoadImage(e, picture, tag);
  if (!part.Create(kWidth, kHeight, 24)) return;
  part.Blit(0, 0, kWidth, kHeight, picture, 0, 0);  // a smaller picture is black around
  CopyToWindow(e, part, 0, 0, kWidth, kHeight);
  ShowWindowPicture(e);
  std::map<int, int> counts;
  for (int y = 0; y < kHeight; ++y) {
    const uint8_t* row = part.Row(y);
    for (int c = 0; c < 3; ++c)
      for (int x = 0; x < kWidth; ++x) ++counts[row[3 * x + c] - (x ? row[3 * (x - 1) + c] : 0)];
  }
  std::string out = "\"" + SjisToUtf8(tag) + "\" 解析結果\n";
  for (int d = kLowest; d <= kHighest; ++d)
    if (counts.count(d)) out += Format("%d = %d\n", d, counts[d]);
  WriteWholeFile(res::ResolveForWriting(e, "out.txt"), out.data(), out.size());
}

const CommandRow kDrawCommands[] = {
    // drawing into the window's picture
    {"drawclear", CmdDrawclear, PhaseGroup::Game, "drawclear",
     "fills the drawing surface with black"},
    {"drawfill", CmdDrawfill, PhaseGroup::Game, "drawfill r, g, b",
     "fills the drawing surface with a colour"},
    {"drawbg", CmdDrawbg, PhaseGroup::Game, "drawbg",
     "draws the background onto the drawing surface"},
    {"drawbg2", CmdDrawbg2, PhaseGroup::Game, "drawbg2 x, y, scaleX, scaleY, angle",
     "draws the background scaled and turned"},
    {"drawsp", CmdDrawsp, PhaseGroup::Game, "drawsp n, cell, alpha, x, y",
     "draws sprite n onto the drawing surface"},
    {"drawsp2", CmdDrawsp2, PhaseGroup::Game, "drawsp2 n, cell, alpha, x, y, scaleX, scaleY, angle",
     "draws sprite n scaled and turned"},
    {"drawsp3", CmdDrawsp3, PhaseGroup::Game, "drawsp3 n, cell, alpha, x, y, m11, m12, m21, m22",
     "draws sprite n through a matrix"},
    {"drawtext", CmdDrawtext, PhaseGroup::Game, "drawtext",
     "draws the text window onto the drawing surface"},
    // the window
    {"draw", CmdDraw, PhaseGroup::Game, "draw", "shows the drawing surface"},
    {"blt", CmdBlt, PhaseGroup::Game, "blt dx, dy, dw, dh, sx, sy [, sw, sh]",
     "copies a part of the btndef picture to the screen"},
    {"ofscpy", CmdOfscpy, PhaseGroup::Game, "ofscpy", "copies the screen to the drawing surface"},
    {"ofscopy", CmdOfscpy, PhaseGroup::Game, "ofscopy", "copies the screen to the drawing surface"},
    {"bgcopy", CmdBgcopy, PhaseGroup::Game, "bgcopy", "makes the screen the background"},
    {"bgcpy", CmdBgcopy, PhaseGroup::Game, "bgcpy", "makes the screen the background"},
    // screenshots
    {"getscreenshot", CmdGetscreenshot, PhaseGroup::Game, "getscreenshot w, h",
     "takes a screenshot of the given size"},
    {"savescreenshot", CmdSavescreenshot, PhaseGroup::Game, "savescreenshot file",
     "writes the screenshot as a BMP and forgets it"},
    {"savescreenshot2", CmdSavescreenshot2, PhaseGroup::Game, "savescreenshot2 file",
     "writes the screenshot as a BMP and keeps it"},
    {"deletescreenshot", CmdDeletescreenshot, PhaseGroup::Game, "deletescreenshot",
     "forgets the screenshot"},
    // authoring tools
    {"bw2a", CmdBw2a, PhaseGroup::Both, "bw2a base",
     "makes an alpha picture from base_b.bmp and base_w.bmp"},
    {"bw2a2", CmdBw2a2, PhaseGroup::Both, "bw2a2 base",
     "makes an alpha picture from base_b.bmp alone"},
    {"bw2a3", CmdBw2a3, PhaseGroup::Both, "bw2a3 file",
     "makes an alpha picture from b/file and w/file"},
    {"bmpcut", CmdBmpcut, PhaseGroup::Both, "bmpcut tag, columns, rows",
     "cuts a picture into tiles"},
    {"chainbmp", CmdChainbmp, PhaseGroup::Both, "chainbmp file",
     "appends a picture to the right of out.bmp"},
    {"createdummy", CmdCreatedummy, PhaseGroup::Define, "createdummy file",
     "writes a placeholder picture showing its name"},
    {"grptest", CmdGrptest, PhaseGroup::Both, "grptest picture",
     "shows a picture over the screen to check it"},
};

}  // namespace

void RegisterDrawCommands(CommandTable& table) { table.Register(kDrawCommands); }

}  // namespace mrv::gfx
