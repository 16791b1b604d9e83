// Text pictures: the drawing types of `mojitype`, string images for ":s"
// tags, text sprites and menu text; and the font commands, their rows at the
// end.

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
// Glyph cells of the three drawing types
// ---------------------------------------------------------------------------

namespace {

// The four black neighbours of an outlined (type 2) character.
constexpr int kOutline[4][2] = {{1, 0}, {0, 1}, {2, 1}, {1, 2}};

// Blends a character of drawing type `type` at (x, y): the outline first
// for type 2, whose colour lies at (x + 1, y + 1).
void BlendTyped(const Pixels& target, int x, int y, const uint8_t* cov, int cw, int ch,
                int32_t colour, int type, Shadow shadow, int dx, int dy, int l, int t, int r, int b) {
  if (type == 2) {
    for (const auto& o : kOutline)
      BlendCell(target, x + o[0], y + o[1], cov, cw, ch, 0, Shadow::None, 0, 0, l, t, r, b);
    ++x;
    ++y;
  }
  BlendCell(target, x, y, cov, cw, ch, colour, shadow, dx, dy, l, t, r, b);
}

// The shadow form of text of drawing type `type` with `shadow` on or off:
// the smoothed glyphs have their shadows, the platform's plain text none.
Shadow ShadowOf(const TextWindow& w, bool shadow, int type) {
  if (!shadow || type != 0) return Shadow::None;
  return w.shadeSet ? Shadow::Offset : Shadow::Right;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// ---------------------------------------------------------------------------
// String images (":s" tags)
// ---------------------------------------------------------------------------

void DrawStringImage(Engine& e, gfx::Surface& target, const gfx::StringImageRequest& req) {
  const TextState& t = e.text;
  const TextWindow& w = t.window;
  const SpriteFont& sf = t.spriteFont;
  const bool sprite = sf.charWidth != -1;
  std::string face = sprite ? sf.face : w.fontFace;
  bool bold = (sprite ? sf.bold : w.bold) != 0;
  bool shadow = (sprite ? sf.shadow : w.shadow) != 0;
  int W, H, pitch, type = t.drawType;
  if (req.metricsGiven) {
    W = req.glyphWidth;
    H = req.glyphHeight;
    pitch = W + req.spacing;
    if (req.typeGiven) type = req.drawType;
  } else if (sprite) {
    W = sf.charWidth;
    H = sf.charHeight;
    pitch = sf.pitchX;
  } else {
    W = w.charWidth;
    H = w.charHeight;
    pitch = w.pitchX;
  }
  int64_t cellW = static_cast<int64_t>(req.text.size()) * pitch / 2 + (pitch < W ? W - pitch : 0);
  int64_t cellH = H;
  if (shadow) {
    if (w.shadeSet) {
      cellW += std::max(0, w.shadeDx);
      cellH += std::max(0, w.shadeDy);
    } else {
      cellW += 1;
    }
  }
  if (type == 2) {
    cellW += 2;
    cellH += 2;
  }
  size_t n = std::clamp<size_t>(req.colours.size(), 1, limits::kStringImageColours);
  cellW = std::max<int64_t>(cellW, 1);
  cellH = std::max<int64_t>(cellH, 1);
  if (cellW * 2 * static_cast<int64_t>(n) > gfx::kSurfaceMaxSide || cellH > gfx::kSurfaceMaxSide ||
      !target.Create(static_cast<int>(cellW * 2 * static_cast<int64_t>(n)), static_cast<int>(cellH), 24))
    return;
  Pixels px = PixelsOf(target);
  const int cw = static_cast<int>(cellW), chh = static_cast<int>(cellH);
  Shadow form = ShadowOf(w, shadow, type);
  for (size_t k = 0; k < n; ++k) {
    int32_t colour = req.colours.empty() ? 0xFFFFFF : static_cast<int32_t>(req.colours[k] & 0xFFFFFF);
    int x0 = static_cast<int>(2 * k) * cw, m0 = x0 + cw;
    for (int y = 0; y < chh; ++y) std::fill(px.At(m0, y), px.At(m0, y) + 3 * cw, 0xFF);
    int x = 0;
    for (size_t q = 0; q < req.text.size();) {
      if (IsBlank(req.text[q])) {
        ++q;
        continue;
      }
      uint16_t code = SjisCode(req.text.c_str() + q);
      q += code > 0xFF && q + 1 < req.text.size() ? 2 : 1;
      const uint8_t* cov = glyph::TypedGlyph(face, W, H, bold, type, code);
      BlendTyped(px, x0 + x, 0, cov, W, H, colour, type, form, w.shadeDx, w.shadeDy, x0, 0,
                 x0 + cw - 1, chh - 1);
      BlendTyped(px, m0 + x, 0, cov, W, H, 0, type, form, w.shadeDx, w.shadeDy, m0, 0,
                 m0 + cw - 1, chh - 1);
      x += pitch;
    }
  }
}

// ---------------------------------------------------------------------------
// Text sprites (`strsp`, `logsp` and their variants)
// ---------------------------------------------------------------------------

void TextSpriteGlyphs(Engine& e, const std::string& text, const gfx::TextSpriteLayout& l,
                      uint8_t* coverage, int w, int h) {
  const TextState& t = e.text;
  // Keeps the larger coverage where glyphs overlap; nothing outside w x h.
  auto put = [&](int x, int y, const uint8_t* cov, int cw, int ch) {
    if (!cov) return;
    for (int j = std::max(0, -y); j < ch && y + j < h; ++j)
      for (int i = std::max(0, -x); i < cw && x + i < w; ++i) {
        uint8_t& c = coverage[static_cast<size_t>(y + j) * w + x + i];
        c = std::max(c, cov[j * cw + i]);
      }
  };
  const int rw = t.rubyWidth > 0 ? t.rubyWidth : l.charWidth / 2;
  const int rh = t.rubyHeight > 0 ? t.rubyHeight : l.charHeight / 2;
  int col = 0, row = 0;
  bool wrapped = false;            // the line break right after a wrap is swallowed
  bool inRuby = false, inRubyText = false;
  int rubyX = 0, rubyBase = 0;
  std::string ruby;
  for (size_t q = 0; q < text.size() && row < l.rows;) {
    const char c = text[q];
    if (c == '\n' || c == '\\') {
      if (!wrapped) {
        ++row;
        col = 0;
      }
      wrapped = false;
      ++q;
      continue;
    }
    if (c == '(' && !inRuby) {
      inRuby = true;
      rubyX = col * l.pitchX;
      rubyBase = 0;
      ruby.clear();
      ++q;
      continue;
    }
    if (c == '/' && inRuby && !inRubyText) {
      inRubyText = true;
      ++q;
      continue;
    }
    if (c == ')' && inRubyText) {
      // The ruby above its base, spread as in the text window.
      const int span = rubyBase * l.pitchX;
      const int len = static_cast<int>(ruby.size());
      const int step = 2 * span / (len + 1);
      const int inset = step > rw ? (step - rw) / 2 : 0;
      for (int i = 0, g = 0; i < len; ++g) {
        uint16_t code = SjisCode(ruby.c_str() + i);
        i += code > 0xFF ? 2 : 1;
        put(rubyX + g * step + inset, row * l.pitchY - rh, glyph::SmoothedGlyph(l.face, rw, rh, true, false, code),
            rw, rh);
      }
      inRuby = inRubyText = false;
      ++q;
      continue;
    }
    if (!IsSjisLead(static_cast<uint8_t>(c)) || q + 1 >= text.size()) {
      ++q;  // single bytes take no room
      continue;
    }
    const uint16_t code = SjisCode(text.c_str() + q);
    q += 2;
    if (inRubyText) {
      if (ruby.size() + 2 <= static_cast<size_t>(limits::kRubyBytes)) ruby.append(text, q - 2, 2);
      continue;
    }
    wrapped = false;
    put(col * l.pitchX, row * l.pitchY,
        glyph::SmoothedGlyph(l.face, l.charWidth, l.charHeight, l.bold, false, code), l.charWidth,
        l.charHeight);
    if (inRuby) ++rubyBase;
    ++col;
    // The wrap with the line-breaking rule: the characters that must stay
    // with this one move along with it.
    std::vector<uint16_t> ahead;
    for (size_t r = q; r + 1 < text.size() && ahead.size() < 3;) {
      if (IsSjisLead(static_cast<uint8_t>(text[r]))) {
        ahead.push_back(SjisCode(text.c_str() + r));
        r += 2;
      } else if (text[r] == '\n' || text[r] == '\\') {
        break;
      } else {
        ++r;
      }
    }
    int extra = 0;
    if (!t.kinsokuOff)
      while (ahead.size() >= static_cast<size_t>(extra) + 2 &&
             (KinsokuEnd(t, ahead[extra]) || KinsokuStart(t, ahead[extra + 1])))
        ++extra;
    if (col + extra >= l.columns) {
      ++row;
      col = 0;
      wrapped = true;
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
  int cw = t.menuMetrics ? m.charWidth : w.charWidth;
  int ch = t.menuMetrics ? m.charHeight : w.charHeight;
  int pitch = t.menuMetrics ? m.pitchX : w.pitchX;
  bool bold = (t.menuMetrics ? m.bold : w.bold) != 0;
  bool shadow = (t.menuMetrics ? m.shadow : w.shadow) != 0;
  Pixels screen = ScreenPixels(e);
  Shadow form = ShadowOf(w, shadow, t.drawType);
  for (size_t q = 0; q < text.size();) {
    if (IsBlank(text[q])) {
      ++q;
      continue;
    }
    uint16_t code = SjisCode(text.c_str() + q);
    q += code > 0xFF && q + 1 < text.size() ? 2 : 1;
    const uint8_t* cov = glyph::TypedGlyph(w.fontFace, cw, ch, bold, t.drawType, code);
    if (t.drawType == 2) {
      for (const auto& o : kOutline) LayerCell(e, x + o[0], y + o[1], cov, cw, ch, 0);
      LayerCell(e, x + 1, y + 1, cov, cw, ch, colour);
    } else {
      LayerCell(e, x, y, cov, cw, ch, colour);
    }
    BlendTyped(screen, x, y, cov, cw, ch, colour, t.drawType, form, w.shadeDx, w.shadeDy, 0, 0,
               e.screenWidth - 1, e.screenHeight - 1);
    x += pitch;
  }
}

// ---------------------------------------------------------------------------
// Fonts
// ---------------------------------------------------------------------------

// Reads a face name argument, cut to the longest face name.
static std::string ReadFace(Engine& e) {
  std::string s = ReadStringExpr(e);
  if (s.size() > static_cast<size_t>(limits::kFaceNameBytes)) s.resize(limits::kFaceNameBytes);
  return s;
}

static void CmdSetfont(Engine& e) { e.text.window.defaultFontFace = ReadFace(e); }

static void CmdDefaultfont(Engine& e) { e.text.fallbackFontFace = ReadFace(e); }

static void CmdSpfont(Engine& e) {
  SpriteFont& f = e.text.spriteFont;
  SkipBlanks(e);
  char c = e.Cur();
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_') {
    int32_t start = e.cursor;
    std::string word = ReadToken(e);
    if (word == "clear") {
      f = SpriteFont{};
      return;
    }
    if (!e.vars.FindStringAlias(word))
      ErrorReport(e, "構文エラー", "spfontの引数は、文字列もしくはclearです。");
    e.cursor = start;
  }
  f.face = ReadFace(e);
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

static void CmdMojitype(Engine& e) { e.text.drawType = ReadNumberExpr(e); }

static void CmdFont2bmp(Engine& e) {
  std::string face = ReadFace(e);
  int32_t w = ReadNextNumber(e);
  int32_t h = ReadNextNumber(e);
  static const char kStrip[] = " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ'.?!+-=*/<>[]^\\%&$\":";
  constexpr int kCount = sizeof kStrip - 1;
  static_assert(kCount == 57);
  if (w <= 0 || h <= 0 || w > limits::kGlyphCellMax || h > limits::kGlyphCellMax) return;
  gfx::Surface strip;
  if (!strip.Create(kCount * w, h, 24)) return;
  Pixels px = PixelsOf(strip);
  std::vector<uint8_t> cell(static_cast<size_t>(w) * h);
  glyph::FontRequest font;
  font.face = face;
  font.height = h;
  font.width = w;
  for (int i = 0; i < kCount; ++i) {
    glyph::RenderChar(font, static_cast<uint8_t>(kStrip[i]), false, cell.data(), w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) std::fill(px.At(i * w + x, y), px.At(i * w + x, y) + 3, cell[y * w + x]);
  }
  strip.SaveBmp(JoinPath(e.gameFolder, "testfont.bmp"));
}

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

void RegisterFontCommands(CommandTable& table) { table.Register(kFontCommands); }

}  // namespace mrv::text
