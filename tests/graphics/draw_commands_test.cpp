// Drawing commands, screenshots and the authoring tools, run by scripts,
// with pictures made here and compared pixel by pixel.
#include <gtest/gtest.h>

#include <filesystem>

#include "graphics/scene_support.h"
#include "script/sjis.h"
#include "glyph/glyph.h"

namespace mrv::test {
namespace {

namespace fs = std::filesystem;

// Runs small scripts in a temporary game folder and checks what the window shows, what state the
// engine keeps and which files are written. Play is the usual path: it writes the pictures, wraps
// the commands in a script, runs it to the end and hands back the game for inspection. Expected
// pictures are computed from the same formulas that made the input files, then compared pixel by
// pixel. The blt test instead calls the command's handler directly on a scene fixture.
std::string Error(const Game& g) { return g.result.errorCaption + ": " + g.result.errorMessage; }

// The pictures must be written before Run, as the script loads them while it plays. Text in define
// goes ahead of the game command, for commands that belong in the define section. The caller must
// hold on to the returned game while it reads files from the folder or looks at the engine.
std::unique_ptr<Game> Play(const std::string& start, const std::function<void(const TempDir&)>& files = {},
                           const std::string& define = "") {
  auto g = std::make_unique<Game>();
  if (files) files(g->dir);
  g->Script("*define\n" + define + "game\n*start\n" + start + "\nend\n");
  g->Run();
  return g;
}

// A 40 x 10 strip of four 10-pixel cells: red, green, blue, white.
void WriteCells(const TempDir& d) {
  WriteBmp(d, "cells.bmp", 40, 10, [](int x, int) {
    static const uint32_t c[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    return c[x / 10];
  });
}

// A file of the game folder as a picture.
bool Load(const Game& g, const std::string& name, gfx::Surface& s) {
  return s.LoadBmpFile(g.dir.path() + "/" + name);
}

// Every pixel of two pictures is the same; the first difference otherwise.
::testing::AssertionResult SamePicture(const gfx::Surface& a, const gfx::Surface& b) {
  // Sizes are compared first, because the loops below use a's bounds to read b.
  if (a.Width() != b.Width() || a.Height() != b.Height())
    return ::testing::AssertionFailure() << a.Width() << "x" << a.Height() << " against "
                                         << b.Width() << "x" << b.Height();
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (!(At(a, x, y) == At(b, x, y)))
        return ::testing::AssertionFailure()
               << "(" << x << ", " << y << "): " << At(a, x, y) << " against " << At(b, x, y);
  return ::testing::AssertionSuccess();
}

TEST(DrawCommands, NothingShowsUntilDraw) {
  struct Case {
    const char* body;
    Px at10, at100;  // what the window shows at (10, 10) and (100, 100)
  } cases[] = {
      {"bg #0000ff,1\ndrawfill 255,0,0", Rgb(0x0000FF), Rgb(0x0000FF)},
      {"bg #0000ff,1\ndrawfill 255,0,0\ndraw", Rgb(0xFF0000), Rgb(0xFF0000)},
      {"bg #0000ff,1\ndrawfill 256,-1,0\ndraw", Rgb(0x00FF00), Rgb(0x00FF00)},  // low 8 bits
      {"bg #0000ff,1\ndrawfill 255,0,0\ndrawclear\ndraw", Rgb(0), Rgb(0)},
      // a transition after drawing overwrites only its own rectangle
      {"bg #0000ff,1\ndrawfill 255,0,0\nlsp 0,\":c;cells.bmp\",5,5\nprint 1\ndraw", Rgb(0xFF0000),
       Rgb(0xFF0000)},
      {"bg #0000ff,1\ndrawfill 255,0,0\ndrawbg\ndraw", Rgb(0x0000FF), Rgb(0x0000FF)},
      // ofscpy takes back what the window shows
      {"bg #0000ff,1\ndrawfill 255,0,0\nofscpy\ndraw", Rgb(0x0000FF), Rgb(0x0000FF)},
  };
  // Each case gets a fresh game, so no drawing is carried over from the one before. Checking the
  // end kind first keeps a script error from looking like a wrong pixel.
  for (const Case& c : cases) {
    auto g = Play(c.body, WriteCells);
    ASSERT_EQ(g->result.kind, RunResult::End) << c.body << ": " << Error(*g);
    EXPECT_EQ(Shown(*g->platform, 10, 10), c.at10) << c.body;
    EXPECT_EQ(Shown(*g->platform, 100, 100), c.at100) << c.body;
  }
  // The table cannot show this, because at (10, 10) the strip's red cell has the same colour as
  // the fill. The strip starts at x = 5, so (40, 10) is its column 35, in the white cell.
  auto g = Play("bg #0000ff,1\ndrawfill 255,0,0\nlsp 0,\":c;cells.bmp\",5,5\nprint 1\ndraw", WriteCells);
  EXPECT_EQ(Shown(*g->platform, 40, 10), Rgb(0xFFFFFF)) << "the sprite's rectangle came through";
}

TEST(DrawCommands, SpritesKeepCellAndAlphaAsTheCommandSays) {
  auto g = Play(
      "bg black,1\n"
      "lsp 1,\":c/4,100,3;cells.bmp\",0,0,200\n"
      "drawsp 1,9,255,100,100\n"  // beyond the last cell: the last
      "drawsp 1,1,-5,200,100\n"   // fully transparent, and it stays so
      "mov %0,0\n"
      "lsp 2,\":c/4,100,3;cells.bmp\",0,0,77\n"
      "drawsp2 2,2,0,300,105,100,100,0\n"  // transparent, then alpha back to 77
      "drawsp2 2,2,255,400,105,200,100,0\n"
      "draw",
      WriteCells);
  ASSERT_EQ(g->result.kind, RunResult::End) << Error(*g);
  EXPECT_EQ(Shown(*g->platform, 105, 105), Rgb(0xFFFFFF));
  EXPECT_EQ(Shown(*g->platform, 205, 105), Rgb(0));
  EXPECT_EQ(Shown(*g->platform, 300, 105), Rgb(0));
  // The 10-pixel cell is drawn 20 wide around x = 400 and so covers 390 to 409; 391 is just inside
  // and 389 just outside. Blue is cell 2.
  EXPECT_EQ(Shown(*g->platform, 391, 105), Rgb(0x0000FF)) << "twice as wide, centred";
  EXPECT_EQ(Shown(*g->platform, 389, 105), Rgb(0));
  const auto& s = g->engine->gfx.sprites;
  // Cell and alpha from the last drawsp stay with sprite 1, with -5 stored as 0. drawsp2 keeps the
  // cell it was given, but the sprite has its alpha of 77 from lsp again.
  EXPECT_EQ(s[1].surface.cell, 1);
  EXPECT_EQ(s[1].surface.alpha, 0);
  EXPECT_EQ(s[2].surface.alpha, 77);
  EXPECT_EQ(s[2].surface.cell, 2);
}

TEST(DrawCommands, BgcopyMakesTheScreenTheBackground) {
  // The sprite is removed after bgcopy and the screen printed again, so red at (5, 5) can come
  // from the background alone.
  auto g = Play("bg #00ff00,1\nlsp 0,\":c;cells.bmp\",0,0\nprint 1\nbgcopy\ncsp 0\nprint 1", WriteCells);
  ASSERT_EQ(g->result.kind, RunResult::End) << Error(*g);
  EXPECT_EQ(g->engine->gfx.scene.bgTag, "*bgcpy");
  EXPECT_TRUE(g->engine->gfx.BGSurface.name.empty());
  EXPECT_EQ(Shown(*g->platform, 5, 5), Rgb(0xFF0000)) << "the sprite stays in the background";
  EXPECT_EQ(Shown(*g->platform, 100, 100), Rgb(0x00FF00));
}

TEST(DrawCommands, Screenshots) {
  // One-pixel black and white columns: the halftone reduction gives grey.
  auto files = [](const TempDir& d) {
    WriteBmp(d, "stripes.bmp", 640, 480, [](int x, int y) {
      return y < 240 ? (x % 2 ? 0xFFFFFFu : 0u) : 0x204060u;
    });
  };
  // The order of the saves matters: savescreenshot2 leaves the shot in memory for the next
  // command, while savescreenshot writes it and drops it. That is why a.bmp and B.bmp are equal
  // and c.bmp never appears.
  auto g = Play(
      "bg \"stripes.bmp\",1\n"
      "getscreenshot 320,240\n"
      "savescreenshot2 \"a.bmp\"\n"
      "savescreenshot \"B.bmp\"\n"
      "savescreenshot \"c.bmp\"\n"  // freed: nothing to write
      "getscreenshot 10,10\n"
      "deletescreenshot\n"
      "savescreenshot2 \"d.bmp\"",
      files);
  ASSERT_EQ(g->result.kind, RunResult::End) << Error(*g);
  gfx::Surface a, b, c;
  ASSERT_TRUE(Load(*g, "a.bmp", a));
  ASSERT_TRUE(Load(*g, "B.bmp", b));
  EXPECT_TRUE(SamePicture(a, b));
  ASSERT_EQ(a.Width(), 320);
  ASSERT_EQ(a.Height(), 240);
  // Halving the width merges one black and one white column: (0 + 255) / 2 gives 127. The lower
  // half has a single colour, which the reduction must not change.
  EXPECT_EQ(At(a, 10, 10), (Px{127, 127, 127}));
  EXPECT_EQ(At(a, 319, 239), Rgb(0x204060));
  EXPECT_FALSE(fs::exists(g->dir.path() + "/c.bmp"));
  EXPECT_FALSE(fs::exists(g->dir.path() + "/d.bmp"));
}

TEST_F(SceneFixture, BltStretchesTheButtonPictureIntoTheWindow) {
  gfx::Surface buttons;
  Solid(buttons, 4, 2, 0x000000);
  Put(buttons, 1, 0, Rgb(0xFF0000));
  Put(buttons, 2, 0, Rgb(0x00FF00));
  Background(0x0000FF);
  gfx::Present(e);
  const CommandHandler blt = e.commands.Lookup("blt")->handler;
  // The first four numbers are the target x, y, width and height, the last four the source. Two
  // source pixels from (1, 0) fill 20 x 10, so each becomes a 10 x 10 block: red from x = 10,
  // green from x = 20, and nothing from x = 30.
  SetScriptText(&e.script, "10,10,20,10,1,0,2,1");
  blt(e);  // no button picture yet: nothing
  EXPECT_EQ(Shown(platform, 10, 10), Rgb(0)) << "DestSurface was never drawn";

  e.gfx.buttonPicture = std::move(buttons);  // as `btndef` leaves it
  // The handler reads its arguments at the cursor, so it has to go back to the start before the
  // same text is run again.
  e.cursor = 0;
  blt(e);
  EXPECT_EQ(Shown(platform, 10, 10), Rgb(0xFF0000));
  EXPECT_EQ(Shown(platform, 19, 19), Rgb(0xFF0000));
  EXPECT_EQ(Shown(platform, 20, 10), Rgb(0x00FF00));
  EXPECT_EQ(Shown(platform, 29, 19), Rgb(0x00FF00));
  EXPECT_EQ(Shown(platform, 30, 10), Rgb(0));
  EXPECT_EQ(At(g.DestSurface, 15, 15), Rgb(0)) << "DestSurface is left alone";

  // With the source size left out, the 2 x 1 target takes pixels (1, 0) and (2, 0) unscaled.
  SetScriptText(&e.script, "0,0,2,1,1,0");  // the source has the destination's size
  e.cursor = 0;
  blt(e);
  EXPECT_EQ(Shown(platform, 0, 0), Rgb(0xFF0000));
  EXPECT_EQ(Shown(platform, 1, 0), Rgb(0x00FF00));
}

// ---------------------------------------------------------------------------
// Authoring tools
// ---------------------------------------------------------------------------

// A picture rendered over black and over white: a 2-pixel transparent
// border left and right, 3 transparent rows at the top and 2 at the bottom,
// an opaque red block and a half-transparent grey column inside.
uint32_t OnBackground(int x, int y, uint32_t background) {
  // Where the picture is transparent the background shows through unchanged, so the two renderings
  // differ by the full 255 there.
  if (x < 2 || x >= 10 || y < 3 || y >= 10) return background;
  // The two greys differ by 0xBF - 0x40 = 127, about half of 255, whereas the opaque red is the
  // same in both renderings and differs by 0.
  if (x == 9) return background ? 0xBFBFBF : 0x404040;  // half over either
  return 0xFF0000;
}

TEST(AuthoringTools, AlphaFromBlackAndWhite) {
  auto files = [](const TempDir& d) {
    auto black = [](int x, int y) { return OnBackground(x, y, 0); };
    auto white = [](int x, int y) { return OnBackground(x, y, 0xFFFFFF); };
    WriteBmp(d, "pic_b.bmp", 12, 12, black);
    WriteBmp(d, "pic_w.bmp", 12, 12, white);
    fs::create_directories(d.path() + "/b");
    fs::create_directories(d.path() + "/w");
    WriteBmp(d, "b/pic.bmp", 12, 12, black);
    WriteBmp(d, "w/pic.bmp", 12, 12, white);
  };
  // In the masks 255 means transparent and 0 opaque. bw2a and bw2a2 trim the empty columns at both
  // sides and the empty rows at the top but keep the two at the bottom, so 12 x 12 becomes 8 x 9
  // from (2, 3); bw2a3 keeps the full size. bw2a2 takes 255 minus the mean brightness over black,
  // which gives 170 for the red block and 191 for the grey column.
  struct Case {
    const char* command;
    int x0, y0, w, h;  // the part kept
    int (*mask)(int x, int y);
  } cases[] = {
      {"bw2a \"pic\"", 2, 3, 8, 9,
       [](int x, int y) { return y >= 10 ? 255 : x == 9 ? (0xBF - 0x40) : 0; }},
      // on plain white: the opacity is the brightness over black
      {"bw2a2 \"pic\"", 2, 3, 8, 9,
       [](int x, int y) { return y >= 10 ? 255 : x == 9 ? (765 - 3 * 0x40) / 3 : (765 - 255) / 3; }},
      {"bw2a3 \"pic.bmp\"", 0, 0, 12, 12,
       [](int x, int y) {
         return x < 2 || x >= 10 || y < 3 || y >= 10 ? 255 : x == 9 ? (0xBF - 0x40) : 0;
       }},
  };
  for (const Case& c : cases) {
    // The second command names pictures that do not exist; the script must still reach its end,
    // and no output file may appear for them.
    auto g = Play(std::string(c.command) + "\nbw2a \"missing\"", files);
    ASSERT_EQ(g->result.kind, RunResult::End) << Error(*g);
    gfx::Surface expected, out;
    // The result is twice as wide as the part kept: the rendering over black on the left, the mask
    // as grey on the right.
    ASSERT_TRUE(expected.Create(2 * c.w, c.h, 24));
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        Put(expected, x, y, Rgb(OnBackground(c.x0 + x, c.y0 + y, 0)));
        const int m = c.mask(c.x0 + x, c.y0 + y);
        Put(expected, c.w + x, y, Px{m, m, m});
      }
    ASSERT_TRUE(Load(*g, "out/pic.bmp", out)) << c.command;
    EXPECT_TRUE(SamePicture(out, expected)) << c.command;
    EXPECT_FALSE(fs::exists(g->dir.path() + "/out/missing.bmp"));
  }
}

TEST(AuthoringTools, BmpcutAndChainbmp) {
  auto files = [](const TempDir& d) {
    // The colours encode the position, so a shifted or swapped tile cannot pass. Coordinates stay
    // below 256 and fit one channel each.
    WriteBmp(d, "wide.bmp", 200, 100, [](int x, int y) { return uint32_t(x) << 16 | uint32_t(y); });
    WriteBmp(d, "tall.bmp", 30, 120, [](int x, int y) { return uint32_t(y) << 8 | uint32_t(x); });
  };
  auto g = Play("bmpcut \"wide.bmp\",2,1\nchainbmp \"tall.bmp\"\nchainbmp \"wide.bmp\"", files);
  ASSERT_EQ(g->result.kind, RunResult::End) << Error(*g);
  for (int i = 0; i < 2; ++i) {
    gfx::Surface tile, expected;
    // The digits after the name are the column and then the row: the second tile is
    // _wide.bmp10.bmp, and its red values start at 100.
    ASSERT_TRUE(Load(*g, "_wide.bmp" + std::to_string(i) + "0.bmp", tile)) << i;
    ASSERT_TRUE(expected.Create(100, 100, 24));
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) Put(expected, x, y, Rgb(uint32_t(100 * i + x) << 16 | uint32_t(y)));
    EXPECT_TRUE(SamePicture(tile, expected)) << "tile " << i;
  }
  // tall.bmp, then wide.bmp to its right at wide's height: tall is cut.
  gfx::Surface strip, expected;
  ASSERT_TRUE(Load(*g, "out.bmp", strip));
  ASSERT_TRUE(expected.Create(230, 100, 24));
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 230; ++x)
      Put(expected, x, y, Rgb(x < 30 ? uint32_t(y) << 8 | uint32_t(x) : uint32_t(x - 30) << 16 | uint32_t(y)));
  EXPECT_TRUE(SamePicture(strip, expected));
}

TEST(AuthoringTools, CreatedummyWritesItsNameInTheFixedPitchFace) {
  auto g = Play("", {}, "createdummy \"ab字.bmp\"\n");
  ASSERT_EQ(g->result.kind, RunResult::End) << Error(*g);
  gfx::Surface out, expected;
  ASSERT_TRUE(Load(*g, "ab字.bmp", out));
  ASSERT_TRUE(expected.Create(640, 480, 24));
  expected.Fill(0, 0, 640, 480, 0xFFFFFF);
  const std::string face = Utf8ToSjis("ＭＳ ゴシック"), name = Utf8ToSjis("ab字.bmp");
  int x = 0;
  int inked = 0;
  // In the step, x must move before i, because both widths are read from the character at the old
  // i. Two-byte characters advance 100 pixels and the others 50, so this name takes 400 of the 640
  // pixels.
  for (size_t i = 0; i < name.size(); x += SjisCode(&name[i]) > 0xFF ? 100 : 50,
              i += SjisCode(&name[i]) > 0xFF ? 2 : 1) {
    const uint16_t code = SjisCode(&name[i]);
    const int advance = code > 0xFF ? 100 : 50;
    // The cell has 100 bytes a row even for a half-width character, of which just the first 50
    // columns are used.
    const uint8_t* cell = glyph::SmoothedGlyph(face, 100, 100, true, false, code);
    ASSERT_NE(cell, nullptr);
    for (int y = 0; y < 100; ++y)
      for (int c = 0; c < advance && x + c < 640; ++c) {
        const int v = 255 - cell[y * 100 + c];
        // Counting dark pixels guards against an empty match, where the glyphs are blank and both
        // pictures are plain white.
        inked += v < 128;
        Put(expected, x + c, 180 + y, Px{v, v, v});
      }
  }
  EXPECT_GT(inked, 1000) << "the glyphs have ink";
  EXPECT_TRUE(SamePicture(out, expected));
}

TEST(AuthoringTools, GrptestCountsTheDifferences) {
  // Row colour steps of +10 in red only; a 4 x 2 picture on black.
  auto files = [](const TempDir& d) {
    WriteBmp(d, "g.bmp", 4, 2, [](int x, int) { return uint32_t(10 * (x + 1)) << 16; });
  };
  auto g = Play("grptest \"g.bmp\"", files);
  ASSERT_EQ(g->result.kind, RunResult::End) << Error(*g);
  // Per row and component: red 10, 10, 10, 10, -40, then 635 zeros; green
  // and blue 640 zeros. Rows 2..479 are black: 3 x 640 zeros each.
  const int zeros = 3 * 640 * 480 - 2 * 5;
  // Each pixel is compared with its left neighbour, the first of a row with 0. Red runs 10, 20,
  // 30, 40 and drops to 0, which gives four steps of 10 and one of -40 in each of two rows. The
  // counts 2, 921590 and 8 add up to 3 * 640 * 480 = 921600.
  EXPECT_EQ(g->dir.Read("out.txt"),
            "\"g.bmp\" 解析結果\n-40 = 2\n0 = " + std::to_string(zeros) + "\n10 = 8\n");
  // The tested picture is left in the window: column 3 has red 40, which is 0x28, and column 4 is
  // already the black around it.
  EXPECT_EQ(Shown(*g->platform, 3, 1), Rgb(0x280000));
  EXPECT_EQ(Shown(*g->platform, 4, 1), Rgb(0));
}

}  // namespace
}  // namespace mrv::test
