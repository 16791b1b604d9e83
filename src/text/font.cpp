// The font commands: the text window's face and its default, the sprite
// font of text sprites, the drawing type and the font test strip; their
// rows at the end.

#include <algorithm>

#include "script/context.h"
#include "glyph/glyph.h"
#include "graphics/graphics.h"
#include "text/text.h"
#include "script/sjis.h"
#include "text/draw.h"
#include "text/internal.h"
#include "platform/files.h"
#include "script/args.h"
#include "script/error.h"

namespace mrv::text {

// ---------------------------------------------------------------------------
// Fonts
// ---------------------------------------------------------------------------

// Reads a face name argument, cut to the longest face name.
static std::string ReadFace(Engine& e) {
  std::string s = ReadStringExpr(e);
  // The limit counts bytes, so a name in two-byte characters gets half as many of them.
  if (s.size() > static_cast<size_t>(limits::kFaceNameBytes)) s.resize(limits::kFaceNameBytes);
  return s;
}

// Stores into defaultFontFace, while DrawGlyph and RedrawLayerText read fontFace; the command by
// itself leaves the face of the page being printed as it is.
static void CmdSetfont(Engine& e) { e.text.window.defaultFontFace = ReadFace(e); }

// Kept apart from the window's defaultFontFace, so a later `setfont` does not overwrite it.
static void CmdDefaultfont(Engine& e) { e.text.fallbackFontFace = ReadFace(e); }

static void CmdSpfont(Engine& e) {
  SpriteFont& f = e.text.spriteFont;
  char c = PeekArgument(e);
  // A bare word can be `clear` or the name of a string alias. An argument that begins otherwise,
  // such as a quoted string, goes straight to ReadFace.
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_') {
    // ReadToken moves the cursor past the word. An alias has to be read once more as a string
    // expression, so its start is remembered and restored below.
    int32_t start = e.cursor;
    std::string word = ReadToken(e);
    if (word == "clear") {
      // Puts the whole record back to its defaults, metrics included, and returns before a face is
      // looked for.
      f = SpriteFont{};
      return;
    }
    if (!e.vars.FindStringAlias(word))
      ErrorReport(e, "構文エラー", "spfontの引数は、文字列もしくはclearです。");
    e.cursor = start;
  }
  f.face = ReadFace(e);
  // With the face alone, the window's present numbers are copied. They do not follow the window
  // afterwards: a later change of its character size leaves the sprite font as it was.
  if (!CommaFollows(e)) {
    const TextWindow& w = e.text.window;
    f.charWidth = w.charWidth;
    f.charHeight = w.charHeight;
    f.pitchX = w.pitchX;
    f.pitchY = w.pitchY;
    f.bold = w.bold;
    f.shadow = w.shadow;
    return;
  }
  ExpectComma(e);
  SetGlyphMetrics(f, ReadGlyphMetrics(e, false));
}

// DrawMenuText reads drawType afresh on each call, so the change shows from the next text drawn
// and leaves finished pictures alone.
static void CmdMojitype(Engine& e) { e.text.drawType = ReadNumberExpr(e); }

// The three arguments are read before the size is tested, so the cursor is past them even when no
// file is written.
static void CmdFont2bmp(Engine& e) {
  std::string face = ReadFace(e);
  int32_t w = ReadNextNumber(e);
  int32_t h = ReadNextNumber(e);
  // The order fixes where a character lands: number i starts at pixel i * w. "A" is number 11, so
  // with w = 16 it begins at x = 176.
  static const char kStrip[] = " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ'.?!+-=*/<>[]^\\%&$\":";
  // sizeof counts the closing zero byte, hence the 1 taken off. One blank, 10 digits, 26 letters
  // and 20 marks make 57; the assertion stops the build when the string and the number part ways.
  constexpr int kCount = sizeof kStrip - 1;
  static_assert(kCount == 57);
  // Tested before the strip and the cell are sized, because w and h go into both products: 57 * w
  // pixels across, and w * h bytes of coverage.
  if (w <= 0 || h <= 0 || w > limits::kGlyphCellMax || h > limits::kGlyphCellMax) return;
  gfx::Surface strip;
  if (!strip.Create(kCount * w, h, 24)) return;
  Pixels px = PixelsOf(strip);
  // One buffer of a single cell serves the 57 characters in turn; its contents are copied into the
  // strip before the next is rendered.
  std::vector<uint8_t> cell(static_cast<size_t>(w) * h);
  glyph::FontRequest font;
  font.face = face;
  font.height = h;
  font.width = w;
  for (int i = 0; i < kCount; ++i) {
    // The cast keeps the character code from being sign-extended where char is signed.
    glyph::RenderChar(font, static_cast<uint8_t>(kStrip[i]), false, cell.data(), w, h);
    // The coverage goes into the three colour bytes alike, which gives grey levels: 0 is black,
    // 255 white.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) std::fill(px.At(i * w + x, y), px.At(i * w + x, y) + 3, cell[y * w + x]);
  }
  strip.SaveBmp(JoinPath(e.gameFolder, "testfont.bmp"));
}

// `setfont` and `font` share one handler, so a change to CmdSetfont changes both; they differ in
// their rows and reference entries alone.
static const CommandRow kFontCommands[] = {
    // fonts
    {"setfont", CmdSetfont, PhaseGroup::Game, "setfont face:string", "sets the text window's font"},
    {"font", CmdSetfont, PhaseGroup::Game, "font face:string", "sets the text window's font"},
    {"defaultfont", CmdDefaultfont, PhaseGroup::Define, "defaultfont face:string",
     "sets the font used at start"},
    {"spfont", CmdSpfont, PhaseGroup::Both,
     "spfont face:string [, w, h, spaceX, spaceY, bold, shadow] | {clear}",
     "sets the font of text sprites"},
    {"mojitype", CmdMojitype, PhaseGroup::Both, "mojitype n",
     "draws sprite and menu text smoothed (0), plain (1) or outlined (2)"},
    {"font2bmp", CmdFont2bmp, PhaseGroup::Both, "font2bmp face:string, w, h",
     "writes a test strip of a font as testfont.bmp"},
};

// The reference entries of the font commands (see CommandDoc).
static const CommandDoc kFontDocs[] = {
    {"setfont",
     "face: the font's family name as the desktop knows it (`IPAGothic`, or a name a game "
     "from elsewhere gives, such as `ＭＳ ゴシック`); up to 255 bytes",
     "Sets the text window's font from the next page on. A family that is not installed is "
     "replaced by the nearest Japanese face fontconfig offers. The menu bar's font items set "
     "the same and are kept in `envdata`. `font` is the same command.",
     "none", "nothing", "setfont \"IPAGothic\""},
    {"font", "face: the font's family name, as for `setfont`",
     "The same as `setfont`: sets the text window's font from the next page on.", "none",
     "nothing", "font \"IPAMincho\""},
    {"defaultfont", "face: the font's family name, as for `setfont`",
     "Sets the font the game starts with and comes back to at a reset and at the menu bar's "
     "default font item, in place of `ＭＳ ゴシック` (which fontconfig replaces with an "
     "installed Japanese face).",
     "none", "nothing", "defaultfont \"IPAGothic\""},
    {"spfont",
     "face: the font of the text sprites and text pictures made from now on (`\":s/…\"` tags); "
     "given alone, the other numbers are the text window's\n"
     "w: a character's width in pixels\n"
     "h: its height\n"
     "spaceX: pixels between two characters\n"
     "spaceY: pixels between two rows\n"
     "bold: 1 for bold letters, 0 for plain\n"
     "shadow: 1 for a shadow, 0 for none",
     "Sets the font of the text pictures made after it; pictures already made keep theirs. "
     "`spfont clear` forgets it: text pictures take the text window's font again.",
     "`spfontの引数は、文字列もしくはclearです。`: a bare word that is neither `clear` nor a "
     "string alias",
     "nothing", "spfont \"IPAGothic\", 20, 20, 0, 2, 0, 1\nspfont clear"},
    {"mojitype",
     "n: 0 (the start) draws the letters smoothed from a finer drawing; 1 draws them plain at "
     "their size; 2 plain with a dark outline",
     "Sets how the letters of text pictures and of the system menu are drawn, from the next "
     "made on.",
     "none", "nothing", "mojitype 2"},
    {"font2bmp",
     "face: the font's family name\n"
     "w: a character's width in pixels, 1 to 1024\n"
     "h: its height, 1 to 1024",
     "Writes `testfont.bmp` in the game folder: a blank and the 56 ASCII characters "
     "`0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ'.?!+-=*/<>[]^\\%&$\":` side by side in cells "
     "of w by h, white on black, for making picture fonts. A size outside the range writes "
     "nothing.",
     "none", "nothing", "font2bmp \"IPAGothic\", 16, 24"},
};

void RegisterFontCommands(CommandTable& table) { table.Register("Fonts", kFontCommands, kFontDocs); }

}  // namespace mrv::text
