// Glyphs: face lookup, the triple-size rendering, the 3 x 3 reduction, the
// cache, and the exact blend of a printed character.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "script/sjis.h"
#include "graphics/surface.h"
#include "support/folder.h"
#include "support/game.h"
#include "glyph/glyph.h"

namespace mrv::test {

namespace fs = std::filesystem;

static std::string Canonical(const std::string& file) {
  std::error_code ec;
  return file.empty() ? "" : fs::canonical(file, ec).string();
}

static uint16_t Code(const char* utf8) { return SjisCode(Utf8ToSjis(utf8).c_str()); }

TEST(Glyph, FaceLookupFallsBackToIPAGothic) {
  const std::string gothic = Canonical(glyph::FaceFile(Utf8ToSjis("IPAGothic")));
  ASSERT_NE(gothic.find("ipag.ttf"), std::string::npos) << gothic;
  for (const char* name : {"ＭＳ ゴシック", "ＭＳ 明朝", "@ＭＳ ゴシック", "No Such Face", ""})
    EXPECT_EQ(Canonical(glyph::FaceFile(Utf8ToSjis(name))), gothic) << name;
  // A face fontconfig has is used as it is.
  EXPECT_NE(Canonical(glyph::FaceFile(Utf8ToSjis("IPAMincho"))).find("ipam.ttf"), std::string::npos);
}

// The program run with a fontconfig that knows only the fonts of `fontDir`
// (none when empty); returns what it wrote on standard error.
static std::string RunWithFonts(const Game& game, const std::string& fontDir,
                                const std::string& shot) {
  const std::string conf = game.dir.path() + "/fonts.conf";
  game.dir.Write("fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig>" +
                                   (fontDir.empty() ? "" : "<dir>" + fontDir + "</dir>") +
                                   "<cachedir>" + game.dir.path() + "/fc-cache</cachedir></fontconfig>\n");
  const std::string err = game.dir.path() + "/stderr.txt";
  std::string command = "FONTCONFIG_FILE=" + conf + " " + MIRAVEL_BINARY +
                        " --headless --max-ms 5000 --screenshot " + shot + " " + game.dir.path() +
                        " 2>" + err;
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return game.dir.Read("stderr.txt");
}

TEST(Glyph, NoFontAtAllIsSaidOnce) {
  Game g;
  g.Script("*define\ngame\n*start\ntextspeed 0\n「あ」\n「い」\nend\n");
  const std::string none = g.dir.path() + "/none.png", mincho = g.dir.path() + "/mincho.png";
  std::string err = RunWithFonts(g, "", none);
  const std::string said = "miravel: no font found: looked for \"ＭＳ ゴシック\", then IPAGothic";
  ASSERT_NE(err.find(said), std::string::npos) << err;
  EXPECT_EQ(err.find(said, err.find(said) + 1), std::string::npos) << "said once: " << err;

  // Without IPAGothic another Japanese face stands in, silently.
  err = RunWithFonts(g, "/usr/share/fonts/opentype/ipafont-mincho", mincho);
  EXPECT_EQ(err.find("no font found"), std::string::npos) << err;
  EXPECT_NE(ReadAll(none), ReadAll(mincho)) << "the text is drawn";
}

TEST(Glyph, ReductionWeights) {
  // One lit scratch pixel at each place of a 3 x 3 block, 255: the weights
  // 1 2 1 / 2 4 2 / 1 2 1 sixteenths.
  const int weights[3][3] = {{1, 2, 1}, {2, 4, 2}, {1, 2, 1}};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      uint8_t scratch[9] = {};
      scratch[j * 3 + i] = 255;
      uint8_t out = 0;
      glyph::ReduceGlyph(scratch, 3, 1, 1, &out);
      EXPECT_EQ(out, 255 * weights[j][i] / 16) << i << "," << j;
    }
  uint8_t full[9];
  std::fill(full, full + 9, 255);
  uint8_t out = 0;
  glyph::ReduceGlyph(full, 3, 1, 1, &out);
  EXPECT_EQ(out, 255);
  // Blocks do not bleed into each other.
  uint8_t pair[2] = {9, 9};
  uint8_t scratch[3 * 6] = {};
  scratch[4] = 160;  // the second block's middle column, top row
  glyph::ReduceGlyph(scratch, 6, 2, 1, pair);
  EXPECT_EQ(pair[0], 0);
  EXPECT_EQ(pair[1], 160 * 2 / 16);
}

// The reduction written out for the test: the reference for the cells.
static std::vector<uint8_t> Reference(const std::vector<uint8_t>& s, int cw, int ch) {
  std::vector<uint8_t> out(static_cast<size_t>(cw) * ch);
  const int w = 3 * cw;
  for (int j = 0; j < ch; ++j)
    for (int i = 0; i < cw; ++i) {
      int sum = 0;
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
          sum += s[static_cast<size_t>(3 * j + y) * w + 3 * i + x] * (x == 1 ? 2 : 1) * (y == 1 ? 2 : 1);
      out[static_cast<size_t>(j) * cw + i] = static_cast<uint8_t>(sum / 16);
    }
  return out;
}

// Random scratch pictures of every width up to five steps of eight cells,
// in a wider scratch (the stride) and with the bytes after the cells kept.
TEST(Glyph, ReductionOfAnyWidthIsTheReference) {
  std::mt19937 rng(3);
  for (int cw = 1; cw <= 41; ++cw)
    for (int ch : {1, 3}) {
      const int stride = 3 * cw + static_cast<int>(rng() % 5);
      std::vector<uint8_t> scratch(static_cast<size_t>(stride) * 3 * ch), packed(static_cast<size_t>(9) * cw * ch);
      for (auto& b : scratch) b = static_cast<uint8_t>(rng() % 3 ? rng() : 255);
      for (int y = 0; y < 3 * ch; ++y)
        std::copy_n(&scratch[static_cast<size_t>(y) * stride], 3 * cw, &packed[static_cast<size_t>(y) * 3 * cw]);
      std::vector<uint8_t> out(static_cast<size_t>(cw) * ch + 8, 7);
      glyph::ReduceGlyph(scratch.data(), stride, cw, ch, out.data());
      std::vector<uint8_t> want = Reference(packed, cw, ch);
      want.resize(out.size(), 7);
      ASSERT_EQ(out, want) << cw << " x " << ch;
    }
}

TEST(Glyph, SmoothedCellIsTheReducedTripleRendering) {
  const std::string face = Utf8ToSjis("ＭＳ ゴシック");
  const int cw = 24, ch = 26;
  for (bool bold : {false, true}) {
    SCOPED_TRACE(bold);
    glyph::FontRequest font;
    font.face = face;
    font.height = 3 * ch;
    font.width = 3 * cw / 2;
    font.bold = bold;
    std::vector<uint8_t> scratch(static_cast<size_t>(9) * cw * ch);
    ASSERT_TRUE(glyph::RenderChar(font, Code("漢"), bold, scratch.data(), 3 * cw, 3 * ch));
    std::vector<uint8_t> want = Reference(scratch, cw, ch);
    const uint8_t* got = glyph::SmoothedGlyph(face, cw, ch, bold, false, Code("漢"));
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(got, got + cw * ch), want);
    long sum = 0;
    for (uint8_t a : want) sum += a;
    EXPECT_GT(sum, 255L * cw * ch / 10) << "a dense character covers a good part of its cell";
  }
  // Drawing twice one scratch pixel apart adds exactly the shifted copy.
  glyph::FontRequest font;
  font.face = face;
  font.height = 3 * ch;
  font.width = 3 * cw / 2;
  std::vector<uint8_t> once(static_cast<size_t>(9) * cw * ch), twice(once.size());
  glyph::RenderChar(font, Code("川"), false, once.data(), 3 * cw, 3 * ch);
  glyph::RenderChar(font, Code("川"), true, twice.data(), 3 * cw, 3 * ch);
  for (int y = 0; y < 3 * ch; ++y)
    for (int x = 0; x < 3 * cw; ++x) {
      size_t k = static_cast<size_t>(y) * 3 * cw + x;
      uint8_t left = x ? once[k - 1] : 0;
      ASSERT_EQ(twice[k], std::max(once[k], left)) << x << "," << y;
    }
}

TEST(Glyph, VerticalFormsAndBadCodes) {
  const std::string face = Utf8ToSjis("ＭＳ ゴシック");
  // The long vowel mark lies across the line in horizontal writing and
  // along it (its vertical form) in vertical writing.
  auto extent = [&](bool vertical, int* w, int* h) {
    const uint8_t* g = glyph::SmoothedGlyph(face, 30, 30, false, vertical, Code("ー"));
    int x0 = 30, x1 = -1, y0 = 30, y1 = -1;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 30; ++x)
        if (g[y * 30 + x] > 64) {
          x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    *w = x1 - x0 + 1;
    *h = y1 - y0 + 1;
  };
  int hw, hh, vw, vh;
  extent(false, &hw, &hh);
  extent(true, &vw, &vh);
  EXPECT_GT(hw, 3 * hh);
  EXPECT_GT(vh, 3 * vw);

  // Codes without a character, a lone lead byte and a user-defined character
  // the face lacks draw nothing.
  for (uint16_t code : {uint16_t{0x8540}, uint16_t{0x8200}, uint16_t{0xF040}, uint16_t{0x81FF}}) {
    const uint8_t* g = glyph::SmoothedGlyph(face, 20, 20, true, false, code);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(*std::max_element(g, g + 400), 0) << std::hex << code;
  }
  EXPECT_EQ(glyph::SmoothedGlyph(face, 0, 20, false, false, Code("あ")), nullptr);
  EXPECT_EQ(glyph::SmoothedGlyph(face, 20, 5000, false, false, Code("あ")), nullptr);
}

TEST(Glyph, CacheKeepsCells) {
  glyph::ClearGlyphCache();
  const std::string face = Utf8ToSjis("ＭＳ ゴシック");
  const uint8_t* a = glyph::SmoothedGlyph(face, 26, 26, true, false, Code("猫"));
  const uint8_t* b = glyph::SmoothedGlyph(face, 26, 26, true, false, Code("猫"));
  EXPECT_EQ(a, b);
  glyph::SmoothedGlyph(face, 26, 26, false, false, Code("猫"));
  glyph::GlyphCacheStats s = glyph::GlyphCacheInfo();
  EXPECT_EQ(s.hits, 1u);
  EXPECT_EQ(s.misses, 2u);
  EXPECT_EQ(s.entries, 2u);
}

// ---------------------------------------------------------------------------
// The blend of a printed character
// ---------------------------------------------------------------------------

// Prints one character at the first cell (21, 16) of the default window on
// the black start screen and checks every pixel of its neighbourhood.
TEST(Glyph, PrintedCharacterBlendsExactly) {
  const auto& T = gfx::MulTable;
  struct Case {
    const char* setup;
    int shadowDx, shadowDy;  // 0, 0: the right-hand shadow
    bool shadow;
  };
  const Case cases[] = {
      {"", 0, 0, true},
      {"shadedistance 2,3\n", 2, 3, true},
      {"setwindow 21,16,23,16,26,26,0,2,0,1,0,#999999,0,0,640,480\n", 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setup);
    Game g;
    g.Script(std::string("*define\ngame\n*start\ntextspeed 0\n") + c.setup + "#ff8040猫\nend\n");
    g.Run();
    ASSERT_EQ(g.result.kind, RunResult::End) << g.result.errorMessage;
    const uint8_t* cov = glyph::SmoothedGlyph(Utf8ToSjis("ＭＳ ゴシック"), 26, 26, true, false, Code("猫"));
    // The reference: black scene, the frame's tint of black is black, then the
    // shadow and colour passes of the same coverage.
    const int W = 640, x0 = 21, y0 = 16;
    std::vector<int> ref(static_cast<size_t>(W) * 480 * 3, 0);
    auto at = [&](int x, int y) { return &ref[(static_cast<size_t>(y) * W + x) * 3]; };
    const int colour[3] = {0x40, 0x80, 0xff};  // B, G, R
    if (c.shadow && (c.shadowDx || c.shadowDy))
      for (int j = 0; j < 26; ++j)
        for (int i = 0; i < 26; ++i)
          if (int a = cov[j * 26 + i])
            for (int k = 0; k < 3; ++k) at(x0 + i + c.shadowDx, y0 + j + c.shadowDy)[k] =
                T[at(x0 + i + c.shadowDx, y0 + j + c.shadowDy)[k]][255 - a];
    for (int j = 0; j < 26; ++j)
      for (int i = 0; i < 26; ++i) {
        int a = cov[j * 26 + i];
        if (!a) continue;
        for (int k = 0; k < 3; ++k) {
          int* p = at(x0 + i, y0 + j);
          p[k] = std::min(255, T[p[k]][255 - a] + T[colour[k]][a]);
          if (c.shadow && !c.shadowDx && !c.shadowDy) at(x0 + i + 1, y0 + j)[k] = T[at(x0 + i + 1, y0 + j)[k]][255 - a];
        }
      }
    const gfx::Surface& dest = g.engine->gfx.DestSurface;
    const gfx::Surface& layer = g.engine->gfx.window.layer.colours;
    int mismatches = 0;
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 60; ++x) {
        const uint8_t* d = dest.Row(y) + 3 * x;
        for (int k = 0; k < 3; ++k) mismatches += d[k] != at(x, y)[k];
        // The layer holds the coverage and the premultiplied colour.
        bool inCell = x >= x0 && x < x0 + 26 && y >= y0 && y < y0 + 26;
        int a = inCell ? cov[(y - y0) * 26 + (x - x0)] : 0;
        EXPECT_EQ(g.engine->gfx.window.layer.coverage[static_cast<size_t>(y) * W + x], a);
        const uint8_t* l = layer.Row(y) + 3 * x;
        for (int k = 0; k < 3; ++k) mismatches += l[k] != T[colour[k]][a];
      }
    EXPECT_EQ(mismatches, 0);
  }
}

// ---------------------------------------------------------------------------
// Text pictures
// ---------------------------------------------------------------------------

TEST(Glyph, StringSpriteHasPictureAndMaskPerColour) {
  Game g;
  g.Script("*define\ngame\n*start\nlsp 1, \":s/20,20,2;#ffffff#ff0000#00ff00あい\", 0, 0\nend\n");
  g.Run();
  ASSERT_EQ(g.result.kind, RunResult::End) << g.result.errorMessage;
  const gfx::Surface& s = g.engine->gfx.sprites[1].surface;
  // Four bytes at a pitch of 22 make 44, one more for the shadow: three
  // cells of picture and mask, six cell widths.
  ASSERT_EQ(s.Width(), 6 * 45);
  EXPECT_EQ(s.Height(), 20);
  EXPECT_EQ(s.cellCount, 3);
  EXPECT_EQ(s.mode, gfx::Alpha);
  EXPECT_EQ(s.premultiplied, 1);
  // Where the glyph is opaque, the red cell's picture is T[red][a] over
  // black and its mask is dark; outside the glyphs the mask is white.
  const uint8_t* cov = glyph::SmoothedGlyph(Utf8ToSjis("ＭＳ ゴシック"), 20, 20, true, false, Code("あ"));
  int checked = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 1; x < 20; ++x) {
      int a = cov[y * 20 + x];
      if (a != 255 || cov[y * 20 + x - 1] != 255) continue;
      const uint8_t* pic = s.Row(y) + 3 * (90 + x);
      const uint8_t* mask = s.Row(y) + 3 * (135 + x);
      EXPECT_EQ(pic[2], 255);
      EXPECT_EQ(pic[0], 0);
      EXPECT_EQ(mask[0], 0);
      ++checked;
    }
  EXPECT_GT(checked, 0);
  EXPECT_EQ(s.Row(0)[3 * (135 + 44)], 255) << "the last mask column is clear";
}

// String images are kept for reuse (a loaded slot shows them again): the
// same request in the same look is the same picture, and a changed look or
// text variable is drawn anew, as a game that never drew the earlier ones
// draws it.
TEST(Glyph, StringSpritesAreNeverServedStale) {
  const std::string look2 = "spfont \"ＭＳ ゴシック\", 30, 30, 32, 32, 1, 1\n";
  const std::string look3 = look2 + "mojitype 2\n";
  Game g;
  g.Script("*define\ngame\n*start\nmov $1,\"あ\"\n"
           "lsp 1, \":s#ffffff$1\", 0, 0\nlsp 2, \":s#ffffffあ\", 0, 0\n" + look2 +
           "lsp 3, \":s#ffffffあ\", 0, 0\nmojitype 2\nlsp 4, \":s#ffffffあ\", 0, 0\n"
           "mov $1,\"い\"\nlsp 5, \":s#ffffff$1\", 0, 0\nlsp 6, \":s#ffffffあ\", 0, 0\nend\n");
  g.Run();
  ASSERT_EQ(g.result.kind, RunResult::End) << g.result.errorMessage;
  auto picture = [&](int n) { return BmpBytes(g.engine->gfx.sprites[n].surface); };
  auto alone = [](const std::string& settings, const std::string& tag) {
    Game f;
    f.Script("*define\ngame\n*start\nmov $1,\"い\"\n" + settings + "lsp 1, \"" + tag +
             "\", 0, 0\nend\n");
    f.Run();
    EXPECT_EQ(f.result.kind, RunResult::End) << f.result.errorMessage;
    return BmpBytes(f.engine->gfx.sprites[1].surface);
  };
  EXPECT_EQ(picture(1), picture(2));
  EXPECT_EQ(picture(3), alone(look2, ":s#ffffffあ"));
  EXPECT_EQ(picture(4), alone(look3, ":s#ffffffあ"));
  EXPECT_EQ(picture(5), alone(look3, ":s#ffffff$1"));
  EXPECT_EQ(picture(6), picture(4));
  EXPECT_NE(picture(3), picture(1));
  EXPECT_NE(picture(4), picture(3));
  EXPECT_NE(picture(5), picture(4));
}

TEST(Glyph, Font2bmpWritesTheTestStrip) {
  Game g;
  g.Script("*define\ngame\n*start\nfont2bmp \"ＭＳ ゴシック\", 16, 16\nend\n");
  g.Run();
  ASSERT_EQ(g.result.kind, RunResult::End) << g.result.errorMessage;
  gfx::Surface strip;
  ASSERT_TRUE(strip.LoadBmpFile(g.dir.path() + "/testfont.bmp"));
  EXPECT_EQ(strip.Width(), 912);
  EXPECT_EQ(strip.Height(), 16);
  auto lit = [&](int cell) {
    int n = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) n += strip.Row(y)[3 * (cell * 16 + x)] > 128;
    return n;
  };
  EXPECT_EQ(lit(0), 0) << "the first cell is a space";
  EXPECT_GT(lit(11), 10) << "the letter A";
}

TEST(Glyph, MenuTextTypes) {
  // Plain (1) and outlined (2) text drawn by DrawMenuText; the outline is
  // black around the coloured character.
  for (int type : {0, 1, 2}) {
    SCOPED_TRACE(type);
    Game g;
    g.Script("*define\ngame\n*start\nbg white,1\nmojitype " + std::to_string(type) + "\nend\n");
    g.Run();
    ASSERT_EQ(g.result.kind, RunResult::End) << g.result.errorMessage;
    Engine& e = *g.engine;
    text::DrawMenuText(e, 100, 100, Utf8ToSjis("口"), 0xFF0000);
    int red = 0, dark = 0;
    for (int y = 95; y < 135; ++y)
      for (int x = 95; x < 135; ++x) {
        const uint8_t* p = e.gfx.DestSurface.Row(y) + 3 * x;
        red += p[2] > 200 && p[1] < 60;
        dark += p[0] < 40 && p[1] < 40 && p[2] < 40;
      }
    EXPECT_GT(red, 20);
    if (type == 2) {
      EXPECT_GT(dark, 20);
    } else if (type == 1) {
      EXPECT_EQ(dark, 0);
    }
  }
}


// A pair of single-byte characters fills the one cell with both half-width
// glyphs: the first as it is alone, the second moved by the half-width
// advance; bold and the vertical cell as well. Pairs with no character on
// one side draw the other only.
TEST(Glyph, SingleBytePairIsTwoHalfWidthGlyphs) {
  const std::string face = Utf8ToSjis("ＭＳ ゴシック");
  const int cw = 24, ch = 24;
  glyph::FontRequest font;
  font.face = face;
  font.height = 3 * ch;
  font.width = 3 * cw / 2;
  for (bool bold : {false, true}) {
    SCOPED_TRACE(bold);
    font.bold = bold;
    const size_t n = static_cast<size_t>(9) * cw * ch;
    std::vector<uint8_t> a(n), b(n), pair(n);
    ASSERT_TRUE(glyph::RenderChar(font, 'A', bold, a.data(), 3 * cw, 3 * ch));
    ASSERT_TRUE(glyph::RenderChar(font, 'B', bold, b.data(), 3 * cw, 3 * ch));
    ASSERT_TRUE(glyph::RenderChar(font, 'A' << 8 | 'B', bold, pair.data(), 3 * cw, 3 * ch));
    const int advance = 3 * cw / 2;
    for (int y = 0; y < 3 * ch; ++y)
      for (int x = 0; x < 3 * cw; ++x) {
        size_t k = static_cast<size_t>(y) * 3 * cw + x;
        uint8_t right = x >= advance ? b[k - advance] : 0;
        ASSERT_EQ(pair[k], std::max(a[k], right)) << x << "," << y;
      }
    // Each half of the reduced cell has ink of its own.
    const uint8_t* cell = glyph::SmoothedGlyph(face, cw, ch, bold, false, 'A' << 8 | 'B');
    long left = 0, rightInk = 0;
    for (int y = 0; y < ch; ++y)
      for (int x = 0; x < cw; ++x) (x < cw / 2 ? left : rightInk) += cell[y * cw + x];
    EXPECT_GT(left, 255L * 10);
    EXPECT_GT(rightInk, 255L * 10);
  }
  std::vector<uint8_t> lone(static_cast<size_t>(9) * cw * ch), withLead(lone.size());
  glyph::RenderChar(font, 's', false, lone.data(), 3 * cw, 3 * ch);
  // "s" and the lead byte of 」: the lead byte alone is no character.
  EXPECT_TRUE(glyph::RenderChar(font, 's' << 8 | 0x81, false, withLead.data(), 3 * cw, 3 * ch));
  EXPECT_EQ(withLead, lone);
  EXPECT_FALSE(glyph::RenderChar(font, 0x80 << 8 | 0xFD, false, withLead.data(), 3 * cw, 3 * ch));
  // Vertical writing sets the pair side by side across the column.
  const uint8_t* v = glyph::SmoothedGlyph(face, cw, ch, false, true, '1' << 8 | '2');
  long top = 0, bottom = 0, leftV = 0, rightV = 0;
  for (int y = 0; y < ch; ++y)
    for (int x = 0; x < cw; ++x) {
      (y < ch / 2 ? top : bottom) += v[y * cw + x];
      (x < cw / 2 ? leftV : rightV) += v[y * cw + x];
    }
  EXPECT_GT(leftV, 255L * 5);
  EXPECT_GT(rightV, 255L * 5);
}

// A string sprite and a text sprite take single-byte characters in pairs:
// "12 OK" is two cells ("12", "OK"), not the "1" alone it was.
TEST(Glyph, SpritesDrawSingleBytePairs) {
  Game g;
  g.Script("*define\ngame\n*start\n"
           "lsp 1, \":s/20,20,0;#ffffff12 OK\", 0, 0\n"
           "strsp 2,\"回数 12\",0,100,10,1,20,20,0,0,0,0\nend\n");
  g.Run();
  ASSERT_EQ(g.result.kind, RunResult::End) << g.result.errorMessage;
  auto inkedColumns = [](const gfx::Surface& s, int from, int to, bool mask) {
    int n = 0;
    for (int x = from; x < to; ++x)
      for (int y = 0; y < s.Height(); ++y) {
        const uint8_t* p = s.Row(y) + 3 * x;
        if (mask ? p[0] < 128 : p[0] > 128) {
          ++n;
          break;
        }
      }
    return n;
  };
  const gfx::Surface& str = g.engine->gfx.sprites[1].surface;
  const int m = str.Width() / 2;  // five bytes at a pitch of 20 halved, and the shadow's column
  ASSERT_EQ(m, 51);
  // Ink in every half cell of the mask: "1", "2", "O", "K".
  for (int half = 0; half < 4; ++half)
    EXPECT_GT(inkedColumns(str, m + half * 10, m + half * 10 + 10, true), 0) << half;
  const gfx::Surface& text = g.engine->gfx.sprites[2].surface;
  const int w = text.Width() / 2;
  // 回, 数, then "12" in the third cell, both halves.
  EXPECT_GT(inkedColumns(text, w + 40, w + 50, true), 0);
  EXPECT_GT(inkedColumns(text, w + 50, w + 60, true), 0);
}

}  // namespace mrv::test
