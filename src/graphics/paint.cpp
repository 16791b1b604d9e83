// Painting straight into DestSurface, the picture the window shows: what
// the drawing commands and the plug-ins' drawing exports do. Nothing here
// reads or changes the dirty rectangle, and nothing reaches the window
// until it is shown. Also the commands of surfaces, filters and image
// loading, of drawing (`blt` copies from the button picture straight into
// the window; nothing reaches the window until `draw`, a repaint or a
// transition), of the window and of screenshots, their rows at the end.

#include <algorithm>

#include "script/context.h"
#include "graphics/graphics.h"
#include "graphics/image.h"
#include "graphics/scene_internal.h"
#include "platform/files.h"
#include "resource/resource.h"
#include "script/args.h"
#include "script/error.h"
#include "script/sjis.h"

namespace mrv::gfx {

// Copies a part of BGSurface the size of the screen over DestSurface, from the top left corner of
// both. CmdDrawbg takes the size from the background itself instead, so the two differ when the
// background is not as large as the screen.
void PaintBackground(Engine& e) {
  GraphicsState& g = e.gfx;
  g.DestSurface.Blit(0, 0, e.screenWidth, e.screenHeight, g.BGSurface, 0, 0);
}

void PaintBackgroundRotated(Engine& e, int x, int y, int scaleX, int scaleY, int angle) {
  Surface& bg = e.gfx.BGSurface;
  // DrawRotated is passed only a place, two scales and an angle, so the opaque, single-cell
  // settings have to be on the surface before the call. They stay on BGSurface afterwards; nothing
  // here puts back the earlier values.
  bg.mode = Copy;
  bg.cellCount = 1;
  bg.cell = 0;
  bg.alpha = 255;
  bg.DrawRotated(e.gfx.DestSurface, x, y, scaleX, scaleY, angle);
}

void PaintFill(Engine& e, int red, int green, int blue) {
  // The colour goes to Fill with red in the lowest byte: red 255, green 128, blue 0 gives
  // 0x0080FF. Only the low 8 bits of each number count, so 256 paints as 0 and -1 as 255.
  const uint32_t colour = static_cast<uint32_t>(blue & 0xFF) << 16 |
                          static_cast<uint32_t>(green & 0xFF) << 8 | (red & 0xFF);
  Surface& d = e.gfx.DestSurface;
  d.Fill(0, 0, d.Width(), d.Height(), colour);
}

// Sets the sprite's cell (0 .. cellCount) and alpha (0 .. 255) for a paint.
static Surface& PrepareSprite(Engine& e, int n, int cell, int alpha) {
  // The index is used as it comes: both callers have tested n against kSprites before this point.
  // The cell and alpha are written into the sprite itself, so they outlast the paint unless the
  // caller puts them back.
  Surface& s = e.gfx.sprites[n].surface;
  // std::clamp needs an upper bound no lower than its lower one, hence the max with 0. With 4
  // cells, cell 9 becomes 4 and cell -2 becomes 0.
  s.cell = std::clamp(cell, 0, std::max(s.cellCount, 0));
  s.alpha = std::clamp(alpha, 0, 255);
  return s;
}

// An n outside 0 .. kSprites - 1 paints nothing and changes no sprite. Otherwise the sprite keeps
// the clamped cell and alpha after the paint.
void PaintSprite(Engine& e, int n, int cell, int alpha, int x, int y) {
  if (n < 0 || n >= limits::kSprites) return;
  PrepareSprite(e, n, cell, alpha).Draw(e.gfx.DestSurface, nullptr, x, y);
}

// The new cell stays on the sprite in either case, the new alpha only with keepAlpha. Without it,
// painting a sprite of alpha 255 at alpha 128 leaves it at 255 again.
void PaintSpriteRotated(Engine& e, int n, int cell, int alpha, int x, int y, int scaleX,
                        int scaleY, int angle, bool keepAlpha) {
  if (n < 0 || n >= limits::kSprites) return;
  // Has to be read before PrepareSprite, which overwrites the sprite's alpha.
  const int32_t before = e.gfx.sprites[n].surface.alpha;
  Surface& s = PrepareSprite(e, n, cell, alpha);
  s.DrawRotated(e.gfx.DestSurface, x, y, scaleX, scaleY, angle);
  if (!keepAlpha) s.alpha = before;
}

// ---------------------------------------------------------------------------
// Surfaces, filters and image loading
// ---------------------------------------------------------------------------

static void CmdMonocro(Engine& e) {
  GraphicsState& g = e.gfx;
  bool ok = false;
  // The next character picks the form: `#` leads to a colour literal, an `o` in either case to the
  // keyword. Any other start, or a word other than `off`, leaves ok false and ends in the error
  // report.
  const char c = PeekArgument(e);
  if (c == '#') {
    const int32_t colour = ReadColourLiteral(e);
    // The literal holds red in its highest byte, the reverse of the order PaintFill builds for
    // Fill: #ffc080 gives red 255, green 192 and blue 128.
    g.filters.monoRed = colour >> 16 & 0xFF;
    g.filters.monoGreen = colour >> 8 & 0xFF;
    g.filters.monoBlue = colour & 0xFF;
    g.filters.monoEnabled = 1;
    ok = true;
  } else if ((c == 'o' || c == 'O') && ReadKeyword(e, {"off"}) == 0) {
    // Only the switch is cleared; the three colour values stay as the last `monocro #...` set
    // them.
    g.filters.monoEnabled = 0;
    ok = true;
  }
  if (!ok)
    ErrorReport(e, "構文エラー",
                "monocro命令の次は#rrggbbで色指定、もしくは、offでモノクロ指定を解除、です。");
  // Reached only after a valid argument, since ErrorReport does not return. The filter acts on the
  // whole picture, so the whole screen has to be marked for the change to show at the next update.
  MarkAll(e);
}

static void CmdNega(Engine& e) {
  // The number is stored as read, without a range check. Like the tint it concerns every pixel, so
  // the whole screen is marked even when the mode is the one already set.
  e.gfx.filters.negaMode = ReadNumberExpr(e);
  MarkAll(e);
}

static void CmdSpRgbGradation(Engine& e) {
  // All eleven numbers are read before the target is looked at, so a bad sprite number or an empty
  // picture still leaves the script just past the command's arguments.
  const auto v = ReadNumberList<11>(e);
  const int n = v[0];
  Surface* target = nullptr;
  Rect area;
  // -1 picks the window's picture, and WindowPicture also fills in the area to mark later. Other
  // numbers outside the sprite range leave target null, which ends the command quietly below.
  if (n == -1) {
    target = WindowPicture(e, &area);
  } else if (n >= 0 && n < limits::kSprites) {
    target = &e.gfx.sprites[n].surface;
  }
  if (!target || target->Empty()) return;
  // v[1] to v[3] are the first colour, v[4] to v[6] the second, v[7] to v[9] the key colour and
  // v[10] the mask value.
  GradientFill(*target, v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10]);
  // The window's picture has no sprite slot, so its own area is marked; a sprite is marked by its
  // number.
  if (n == -1)
    AddDirty(e, area.left, area.top, area.right, area.bottom);
  else
    MarkSprite(e, n);
}

static void CmdTransmode(Engine& e) {
  // Stands in the same order as the keyword list below, because the keyword's index picks the
  // mode: `copy` is index 1 and gives Copy. A new word needs its mode at the same place in both.
  static constexpr int32_t kModes[] = {LeftUp, Copy, Alpha};
  const int k = ReadKeyword(e, {"leftup", "copy", "alpha"});
  // An unknown word gives a negative index and leaves the mode as it was.
  if (k >= 0) e.gfx.loader.defaultMode = kModes[k];
}

static void CmdJpegmode(Engine& e) { e.gfx.loader.jpegFallback = true; }

static void CmdSpi(Engine& e) {
  std::string s = ReadStringExpr(e);
  // Tested before the push: with kPluginNames entries in the list the error ends the command, as
  // ErrorReport does not return, and the list never grows past the limit from here.
  if (static_cast<int>(e.gfx.loader.decoders.size()) >= limits::kPluginNames)
    ErrorReport(e, "エラー", "SPI設定が多すぎます。");
  // The whole string is kept as one entry, library and extension together; splitting it is left to
  // whoever reads the list. Entries keep the order in which the script gave them.
  e.gfx.loader.decoders.push_back(res::LowerSjis(s));
}

static void CmdConvgif(Engine& e) { ConvertToBackground(e, ReadStringExpr(e)); }

// ---------------------------------------------------------------------------
// Drawing into DestSurface
// ---------------------------------------------------------------------------

// Sets a sprite's cell (0 .. cellCount; Draw lowers cellCount itself) and
// alpha (0 .. 255) as the sprite drawing commands take them.
static void SetCellAndAlpha(Surface& s, int32_t cell, int32_t alpha) {
  // Both values are written into the surface and stay there, so a command that must leave the
  // sprite's alpha alone has to save it before calling this. An alpha of 300 becomes 255, one of
  // -5 becomes 0.
  s.cell = std::clamp(cell, 0, s.cellCount);
  s.alpha = std::clamp(alpha, 0, 255);
}

static void CmdDrawclear(Engine& e) {
  Surface& d = e.gfx.DestSurface;
  // The size comes from the surface, not from the screen, so the fill covers it to its edges
  // whatever size it has.
  d.Fill(0, 0, d.Width(), d.Height(), 0);
}

static void CmdDrawfill(Engine& e) {
  const auto c = ReadNumberList<3>(e);
  Surface& d = e.gfx.DestSurface;
  // Packed as in PaintFill, with red lowest: `drawfill 0, 0, 255` gives 0xFF0000, which is pure
  // blue.
  d.Fill(0, 0, d.Width(), d.Height(),
         static_cast<uint32_t>(c[2] & 0xFF) << 16 | static_cast<uint32_t>(c[1] & 0xFF) << 8 |
             static_cast<uint32_t>(c[0] & 0xFF));
}

static void CmdDrawbg(Engine& e) {
  const Surface& bg = e.gfx.BGSurface;
  // Asks for the background's own width and height. With a background smaller than DestSurface,
  // the pixels to the right of it and below it keep what was drawn there before.
  e.gfx.DestSurface.Blit(0, 0, bg.Width(), bg.Height(), bg, 0, 0);
}

static void CmdDrawbg2(Engine& e) {
  const auto v = ReadNumberList<5>(e);
  Surface& bg = e.gfx.BGSurface;
  // The same settings as in PaintBackgroundRotated, needed for the same reason: without them the
  // background would be drawn with whatever mode, cell and alpha were last left on it.
  bg.mode = Copy;
  bg.cellCount = 1;
  bg.cell = 0;
  bg.alpha = 255;
  bg.DrawRotated(e.gfx.DestSurface, v[0], v[1], v[2], v[3], v[4]);
}

static void CmdDrawsp(Engine& e) {
  const auto v = ReadNumberList<5>(e);
  // The arguments have all been read by now, so a number without a slot skips only the drawing.
  SpriteSlot* s = Slot(e, v[0]);
  if (!s) return;
  // Nothing restores these values after the drawing: `drawsp 3, 1, 128, 0, 0` leaves sprite 3 at
  // cell 1 and alpha 128. The two commands below put the alpha back.
  SetCellAndAlpha(s->surface, v[1], v[2]);
  s->surface.Draw(e.gfx.DestSurface, nullptr, v[3], v[4]);
}

static void CmdDrawsp2(Engine& e) {
  const auto v = ReadNumberList<8>(e);
  SpriteSlot* s = Slot(e, v[0]);
  if (!s) return;
  // Saved before SetCellAndAlpha overwrites it and put back after the drawing, so the alpha
  // argument counts for this one drawing only. The cell is not saved and stays changed.
  const int32_t alpha = s->surface.alpha;
  SetCellAndAlpha(s->surface, v[1], v[2]);
  s->surface.DrawRotated(e.gfx.DestSurface, v[3], v[4], v[5], v[6], v[7]);
  s->surface.alpha = alpha;
}

static void CmdDrawsp3(Engine& e) {
  const auto v = ReadNumberList<9>(e);
  SpriteSlot* s = Slot(e, v[0]);
  if (!s) return;
  const int32_t alpha = s->surface.alpha;
  SetCellAndAlpha(s->surface, v[1], v[2]);
  // v[3] and v[4] are the place, v[5] to v[8] the matrix in the order m11, m12, m21, m22. The
  // values are passed on as the script gave them, in thousandths.
  s->surface.DrawAffine(e.gfx.DestSurface, v[3], v[4], v[5], v[6], v[7], v[8]);
  s->surface.alpha = alpha;
}

static void CmdDrawtext(Engine& e) {
  if (!e.gfx.window.shown || e.gfx.scene.menuBackdrop) return;  // as the composition does
  // The corners of this Rect are the first and last pixels inside, hence the - 1: a 640 by 480
  // screen gives 0, 0, 639, 479. MarkAll, by contrast, hands AddDirty the full width and height.
  DrawWindowLayer(e, e.gfx.DestSurface, Rect{0, 0, e.screenWidth - 1, e.screenHeight - 1});
}

// ---------------------------------------------------------------------------
// The window
// ---------------------------------------------------------------------------

static void CmdDraw(Engine& e) { Present(e); }

static void CmdBlt(Engine& e) {
  const auto d = ReadNumberList<6>(e);
  // Without the optional pair the source is as large as the target, so the part is copied
  // unscaled. `blt 100, 100, 64, 32, 0, 0` takes 64 by 32 pixels; with `, 32, 16` added it takes
  // 32 by 16 and doubles them.
  int32_t sw = d[2], sh = d[3];
  // The pair comes together or not at all: once a comma follows, both numbers are read.
  if (CommaFollows(e)) {
    sw = ReadNextNumber(e);
    sh = ReadNextNumber(e);
  }
  const Surface& picture = e.gfx.buttonPicture;
  // Tested only after the arguments are read, so that the script goes on behind them when there is
  // no button picture.
  if (picture.Empty()) return;
  // The target is effects.window, not DestSurface. The pixels copied here are therefore missing
  // from DestSurface, and a later `draw` shows the picture without them; `ofscpy` would carry them
  // over.
  e.gfx.effects.window.StretchBlit(d[0], d[1], d[2], d[3], picture, d[4], d[5], sw, sh, false);
  ShowWindowPicture(e);
}

static void CmdOfscpy(Engine& e) {
  // A picture the window showed by itself from a movie is put into the
  // window's picture first, as every other movie picture is when shown.
  const MovieState& m = e.gfx.movie;
  // There may be no playback at all, hence the test of the pointer first. The call has to come
  // before the copy below, or DestSurface would receive the window's picture without the movie's.
  if (m.playback && m.playback->unconverted) OverlayMovie(e);
  // Runs the opposite way to `draw`: the window's picture replaces the screen-sized part of
  // DestSurface, and drawing there that was not yet shown is lost.
  e.gfx.DestSurface.Blit(0, 0, e.screenWidth, e.screenHeight, e.gfx.effects.window, 0, 0);
}

static void CmdBgcopy(Engine& e) {
  GraphicsState& g = e.gfx;
  // Brings the window's picture into DestSurface first, since the copy below reads from there.
  // Drawing not yet shown is therefore overwritten, and does not end up in the background.
  CmdOfscpy(e);
  g.BGSurface.Blit(0, 0, e.screenWidth, e.screenHeight, g.DestSurface, 0, 0);
  // The pixels no longer come from the file the surface was named after, so the name goes. The tag
  // is set to kCopiedBackground in the same step; name, tag and pixels have to change together.
  g.BGSurface.name.clear();
  g.scene.bgTag = kCopiedBackground;
}

// ---------------------------------------------------------------------------
// Screenshots
// ---------------------------------------------------------------------------

static void CmdGetscreenshot(Engine& e) {
  const auto v = ReadNumberList<2>(e);
  Surface& shot = e.gfx.ScreenshotSurface;
  // The earlier screenshot is dropped before the new one is made. When Create fails there is then
  // no screenshot, and a save that follows writes nothing instead of an old picture.
  shot.Reset();
  if (!shot.Create(v[0], v[1], 24)) return;
  // Reads DestSurface, so drawing that has not been shown by `draw` yet is in the screenshot,
  // while what `blt` put straight into the window is not. Width and height are scaled separately:
  // 640 by 480 into 160 by 120 keeps the proportions, into 160 by 160 it does not.
  shot.StretchBlit(0, 0, v[0], v[1], e.gfx.DestSurface, 0, 0, e.screenWidth, e.screenHeight, true);
}

// Writes the screenshot as a BMP file; nothing when there is none.
static void SaveScreenshot(Engine& e, const std::string& name) {
  Surface& shot = e.gfx.ScreenshotSurface;
  // The name is resolved only when there is something to write.
  if (!shot.Empty()) shot.SaveBmp(res::ResolveForWriting(e, name));
}

static void CmdSavescreenshot(Engine& e) {
  SaveScreenshot(e, ReadStringExpr(e));
  // Comes after the save, which needs the pixels, and happens whether or not there was a
  // screenshot to write. `savescreenshot2` leaves it out, so several files can be written from one
  // screenshot.
  e.gfx.ScreenshotSurface.Release();
}

static void CmdSavescreenshot2(Engine& e) { SaveScreenshot(e, ReadStringExpr(e)); }

static void CmdDeletescreenshot(Engine& e) { e.gfx.ScreenshotSurface.Release(); }

// Each row gives the script word, its handler, the phase group it belongs to, the usage line and a
// short description. `ofscpy` and `ofscopy` share one handler, as do `bgcopy` and `bgcpy`. Every
// word here also has an entry in kPaintDocs, in the same order; a new command needs both.
static const CommandRow kPaintCommands[] = {
    // surfaces and image loading
    {"monocro", CmdMonocro, PhaseGroup::Game, "monocro #colour | {off}",
     "tints the screen in one colour"},
    {"nega", CmdNega, PhaseGroup::Game, "nega mode", "inverts the screen's colours"},
    {"sp_rgb_gradation", CmdSpRgbGradation, PhaseGroup::Game,
     "sp_rgb_gradation sprite, r1, g1, b1, r2, g2, b2, keyR, keyG, keyB, mask",
     "fills a sprite with a colour gradient"},
    {"transmode", CmdTransmode, PhaseGroup::Define, "transmode {leftup|copy|alpha}",
     "sets how pictures without a tag are made transparent"},
    {"jpegmode", CmdJpegmode, PhaseGroup::Define, "jpegmode",
     "reads JPEG pictures with the fallback decoder"},
    {"spi", CmdSpi, PhaseGroup::Define, "spi plugin:string", "adds a picture decoder plug-in"},
    {"convgif", CmdConvgif, PhaseGroup::Both, "convgif tag:picture",
     "draws a picture file onto the background"},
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
    {"savescreenshot", CmdSavescreenshot, PhaseGroup::Game, "savescreenshot file:string",
     "writes the screenshot as a BMP and forgets it"},
    {"savescreenshot2", CmdSavescreenshot2, PhaseGroup::Game, "savescreenshot2 file:string",
     "writes the screenshot as a BMP and keeps it"},
    {"deletescreenshot", CmdDeletescreenshot, PhaseGroup::Game, "deletescreenshot",
     "forgets the screenshot"},
};

// The reference entries of the drawing and screenshot commands (see
// CommandDoc). Most of them paint the drawing surface: the picture the
// window shows, which reaches the screen at `draw`.
static const CommandDoc kPaintDocs[] = {
    {"monocro",
     "#colour: the tint: the screen is turned grey, then multiplied by this colour (`#ffc080` "
     "gives sepia)",
     "Tints the whole screen in one colour, or stops tinting; the change is seen at the next "
     "`print` (or another update of the screen), and lasts until `monocro off`.",
     "`monocro命令の次は#rrggbbで色指定、もしくは、offでモノクロ指定を解除、です。`: neither "
     "a colour nor `off` follows",
     "nothing", "monocro #ffc080\nprint 1\nmonocro off\nprint 1"},
    {"nega",
     "mode: 0 (the start) leaves the colours; 1 inverts them before a `monocro` tint; 2 after "
     "it; other numbers do nothing",
     "Shows the screen in negative, from the next `print` (or another update of the screen).",
     "none", "nothing", "nega 1\nprint 1\nnega 0\nprint 1"},
    {"sp_rgb_gradation",
     "sprite: the sprite to paint, 0 to 999; -1 for the text window's frame picture\n"
     "r1: the red of the gradient's top row, 0 to 255\n"
     "g1: its green\n"
     "b1: its blue\n"
     "r2: the red of its bottom row\n"
     "g2: its green\n"
     "b2: its blue\n"
     "keyR: the red of the pixels to repaint\n"
     "keyG: their green\n"
     "keyB: their blue\n"
     "mask: the mask value written beside each repainted pixel (for a sprite with a mask half: "
     "0 opaque, 255 clear)",
     "Repaints the pixels of the key colour with a gradient from top to bottom: the topmost row "
     "that holds the key colour gets the first colour, the bottommost the second, the rows "
     "between a blend. The sprite is shown changed at the next `print`. An empty sprite, or "
     "one without the key colour, is left alone.",
     "none", "nothing",
     "lsp 3, \":c;aoi.png\", 0, 0\nsp_rgb_gradation 3, 255, 255, 255, 0, 0, 128, 0, 255, 0, "
     "0\nprint 1"},
    {"transmode",
     "{leftup|copy|alpha}: `leftup` (the start) makes the colour of a picture's top left pixel "
     "clear; `copy` draws pictures opaque; `alpha` takes the right half of each picture as its "
     "mask (black solid, white clear)",
     "Sets the transparency of pictures whose tag names none (`\"aoi.png\"` rather than "
     "`\":a;aoi.png\"`), for all pictures loaded after it. Another word changes nothing.",
     "none", "nothing", "transmode copy"},
    {"jpegmode", "",
     "A picture that cannot be found is looked for once more with its extension's letters `b`, "
     "`m`, `p` read as `j`, `p`, `g` (`bg.bmp` as `bg.jpg`), and a picture still missing is "
     "skipped without a word: for games whose script names `.bmp` files shipped as `.jpg`.",
     "none", "nothing", "jpegmode"},
    {"spi",
     "plugin: the decoder plug-in's library in the game folder (a `.dll` name finds the `.so` "
     "of the same name), `|`, and the extension it reads: `\"gifdec.dll|gif\"`",
     "Adds a picture decoder plug-in, tried for files of that extension before the built-in "
     "decoders; the first added for an extension is used. Only libraries inside the game "
     "folder are loaded. Up to 50.",
     "`エラー` `SPI設定が多すぎます。`: 50 plug-ins are added already", "nothing",
     "spi \"gifdec.dll|gif\""},
    {"convgif",
     "tag: a picture file in the game folder (GIF, PNG, JPEG, BMP and what the media libraries "
     "read)",
     "Draws the picture onto the background, at the top left, without changing the "
     "background's name; it is seen at the next update of the screen. A file that cannot be "
     "read changes nothing.",
     "none", "nothing", "convgif \"bg.png\"\nprint 1"},
    {"drawclear", "",
     "Fills the drawing surface black; nothing changes on the screen until `draw`.", "none",
     "nothing", "drawclear\ndraw"},
    {"drawfill",
     "r: the red, 0 to 255 (only the lowest 8 bits count: 256 is 0)\n"
     "g: the green\n"
     "b: the blue",
     "Fills the drawing surface with the colour; seen at `draw`.", "none", "nothing",
     "drawfill 255, 255, 255\ndraw"},
    {"drawbg", "",
     "Copies the background onto the drawing surface at the top left; seen at `draw`.", "none",
     "nothing", "drawbg\ndrawsp 3, 0, 255, 100, 100\ndraw"},
    {"drawbg2",
     "x: the x of the background's centre on the drawing surface\n"
     "y: the y of its centre\n"
     "scaleX: its width in percent (100: as it is)\n"
     "scaleY: its height in percent\n"
     "angle: the turn in degrees",
     "Draws the background scaled and turned, opaque, onto the drawing surface; seen at "
     "`draw`. Draw a frame at a time this way, with `wait` between, to zoom or spin the "
     "picture.",
     "none", "nothing", "drawclear\ndrawbg2 320, 240, 150, 150, 30\ndraw"},
    {"drawsp",
     "n: the sprite, 0 to 999; an empty or missing one draws nothing\n"
     "cell: the cell to draw, from 0 (a cell past the last draws the last)\n"
     "alpha: its opacity, 0 (clear) to 255; the sprite keeps this and the cell afterwards\n"
     "x: the x of its top left corner\n"
     "y: the y",
     "Draws a loaded sprite onto the drawing surface, whether it is shown in the scene or "
     "not; seen at `draw`.",
     "none", "nothing", "lsp 3, \"aoi.png\", 0, 0\nvsp 3, 0\ndrawbg\ndrawsp 3, 0, 255, 100, 50\ndraw"},
    {"drawsp2",
     "n: the sprite, 0 to 999\n"
     "cell: the cell to draw, from 0; the sprite keeps it\n"
     "alpha: its opacity for this drawing, 0 to 255\n"
     "x: the x of its centre\n"
     "y: the y of its centre\n"
     "scaleX: its width in percent\n"
     "scaleY: its height in percent\n"
     "angle: the turn in degrees",
     "Draws a sprite scaled and turned onto the drawing surface; seen at `draw`. The sprite's "
     "own opacity is left as it was.",
     "none", "nothing", "drawbg\ndrawsp2 3, 0, 255, 320, 240, 200, 200, 45\ndraw"},
    {"drawsp3",
     "n: the sprite, 0 to 999\n"
     "cell: the cell to draw, from 0; the sprite keeps it\n"
     "alpha: its opacity for this drawing, 0 to 255\n"
     "x: the x of its centre\n"
     "y: the y of its centre\n"
     "m11: the matrix's top left, in thousandths (1000 is 1)\n"
     "m12: its top right\n"
     "m21: its bottom left\n"
     "m22: its bottom right",
     "Draws a sprite through a 2 by 2 matrix (scaling, turning, slanting at once) onto the "
     "drawing surface, centred on x, y; seen at `draw`. `1000, 0, 0, 1000` draws it as it is.",
     "none", "nothing", "drawbg\ndrawsp3 3, 0, 255, 320, 240, 1000, 500, 0, 1000\ndraw"},
    {"drawtext", "",
     "Draws the text window as it stands (frame and page) onto the drawing surface, when it is "
     "shown; seen at `draw`. Use it last, over the pictures drawn before.",
     "none", "nothing", "drawbg\ndrawtext\ndraw"},
    {"draw", "",
     "Shows the drawing surface in the window at once, without an effect.", "none", "nothing",
     "drawfill 0, 0, 0\ndraw"},
    {"blt",
     "dx: the left edge on the screen\n"
     "dy: the top edge\n"
     "dw: the width on the screen\n"
     "dh: the height\n"
     "sx: the left edge in the `btndef` picture\n"
     "sy: the top edge there\n"
     "sw: the width taken from the picture, stretched to dw; left out, dw\n"
     "sh: the height taken, stretched to dh; left out, dh",
     "Copies part of the button picture straight to the window, past the drawing surface: the "
     "next update of that part of the screen covers it again. Nothing without a `btndef` "
     "picture.",
     "none", "nothing", "btndef \"button.png\"\nblt 100, 100, 64, 32, 0, 0"},
    {"ofscpy", "",
     "Copies what the window shows onto the drawing surface, to draw over it. `ofscopy` is the "
     "same command.",
     "none", "nothing", "ofscpy\ndrawsp 3, 0, 128, 0, 0\ndraw"},
    {"ofscopy", "", "The same as `ofscpy`.", "none", "nothing", "ofscopy"},
    {"bgcopy", "",
     "Makes what the window shows the background: the drawing surface and the background take "
     "a copy of it. Later pictures are composed over it, and a saved game keeps it as a "
     "picture of its own. `bgcpy` is the same command.",
     "none", "nothing", "drawbg\ndrawsp 3, 0, 255, 0, 0\ndraw\nbgcopy\ncsp 3\nprint 1"},
    {"bgcpy", "", "The same as `bgcopy`.", "none", "nothing", "bgcpy"},
    {"getscreenshot",
     "w: the screenshot's width in pixels\n"
     "h: its height",
     "Takes a screenshot of the window's picture, scaled to w by h and smoothed, and keeps it "
     "for `savescreenshot`; the one before is dropped. A size of 0 or less takes none.",
     "none", "nothing", "getscreenshot 160, 120\nsavescreenshot \"shot.bmp\""},
    {"savescreenshot",
     "file: the BMP file to write, in the game folder (its folder must exist)",
     "Writes the screenshot as a 24-bit BMP and drops it. Without a screenshot, writes nothing.",
     "none", "nothing", "getscreenshot 160, 120\nsavescreenshot \"shot.bmp\""},
    {"savescreenshot2",
     "file: the BMP file to write, in the game folder",
     "Writes the screenshot as a 24-bit BMP and keeps it, so that another file can be written "
     "from it.",
     "none", "nothing",
     "getscreenshot 160, 120\nsavescreenshot2 \"a.bmp\"\nsavescreenshot \"b.bmp\""},
    {"deletescreenshot", "", "Drops the screenshot without writing it.", "none", "nothing",
     "getscreenshot 80, 60\ndeletescreenshot"},
};

// Hands over the rows and their reference entries under one heading. Both arrays are static, so
// they stay valid for the whole run even if the table refers to them rather than copying.
void RegisterPaintCommands(CommandTable& table) {
  table.Register("Drawing and screenshots", kPaintCommands, kPaintDocs);
}

}  // namespace mrv::gfx
