// Composition order, the dirty rectangle, cell animation, text sprites and
// numbers, on scenes built in the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "glyph/glyph.h"
#include "graphics/scene_internal.h"
#include "script/sjis.h"
#include "graphics/scene_support.h"

namespace mrv::test {
namespace {

using gfx::Rect;

// Small scenes of plainly coloured sprites, standing pictures, bars and numbers are composed here,
// and single pixels are read back to see which layer won. A null rectangle composes the whole
// screen, a given one only its area. The animation tests move the clock with platform.Sleep and
// then call AnimationTick, so time passes exactly as far as the test says. Layer plug-ins and
// glyph drawing are replaced by small functions whose output is known to the pixel.
class Compose : public SceneFixture {};

// --- layer order -------------------------------------------------------------------

TEST_F(Compose, LowerSpriteNumbersLieOnTopAndHumanzSplitsAroundStandingPictures) {
  Background(0x101010);
  // Sprite 7 covers 10 to 29 in both directions, sprite 5 covers 15 to 34 and the standing picture
  // 0 to 13. So (16, 16) is shared by the two sprites, and (12, 12) by sprite 7 and the standing
  // picture.
  Sprite(7, 10, 10, 20, 20, 0xFF0000);
  Sprite(5, 15, 15, 20, 20, 0x00FF00);
  Standing(gfx::kStandCentre, 0, 0, 14, 14, 0x0000FF);
  gfx::Compose(e, nullptr);
  EXPECT_EQ(Src(16, 16), Rgb(0x00FF00));
  EXPECT_EQ(Src(12, 12), Rgb(0xFF0000)) << "both sprites in front of the standing picture";
  EXPECT_EQ(Src(2, 2), Rgb(0x0000FF));
  EXPECT_EQ(Src(100, 100), Rgb(0x101010));

  // Sprites numbered above humanz go behind the standing pictures and those below it stay in
  // front, so 6 separates 7 from 5.
  sc.humanz = 6;
  gfx::Compose(e, nullptr);
  EXPECT_EQ(Src(12, 12), Rgb(0x0000FF)) << "sprite 7 lies behind";
  EXPECT_EQ(Src(16, 16), Rgb(0x00FF00)) << "sprite 5 stays in front";
  EXPECT_EQ(Src(25, 25), Rgb(0x00FF00));
}

TEST_F(Compose, StandingOrderString) {
  // The strips cover x from 0 to 29, 10 to 39 and 20 to 49. At 15 left and centre overlap, at 25
  // all three do, and at 45 there is only the right one.
  Standing(gfx::kStandLeft, 0, 0, 30, 10, 0xAA0000);
  Standing(gfx::kStandCentre, 10, 0, 30, 10, 0x00AA00);
  Standing(gfx::kStandRight, 20, 0, 30, 10, 0x0000AA);
  struct Case {
    const char* order;
    Px at15, at25, at45;
  } cases[] = {
      {"", Rgb(0x00AA00), Rgb(0x0000AA), Rgb(0x0000AA)},     // left, centre, right: right on top
      {"rlc", Rgb(0xAA0000), Rgb(0x0000AA), Rgb(0x0000AA)},  // centre, left, right
      {"LCR", Rgb(0xAA0000), Rgb(0xAA0000), Rgb(0x0000AA)},  // right, centre, left
      {"cl", Rgb(0x00AA00), Rgb(0x00AA00), Rgb(0)},  // right is not drawn
      {"c?xr", Rgb(0x00AA00), Rgb(0x00AA00), Rgb(0)},  // first three letters only: c
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    // On a black background a standing picture that is left out reads as 0.
    g.BGSurface.Fill(0, 0, 640, 480, 0);
    sc.order = c.order;
    gfx::Compose(e, nullptr);
    EXPECT_EQ(Src(15, 5), c.at15);
    EXPECT_EQ(Src(25, 5), c.at25);
    EXPECT_EQ(Src(45, 5), c.at45);
  }
}

TEST_F(Compose, HiddenSpritesAndKeptStandingPictures) {
  Background(0x202020);
  Sprite(3, 0, 0, 640, 480, 0xFF0000).alpha = 255;  // opaque over the whole screen
  Standing(gfx::kStandLeft, 100, 100, 10, 10, 0x00FF00);
  // allHidden takes away sprites and standing pictures alike; keepStanding brings back only the
  // latter. A hidden sprite may not count as a cover for the background either.
  sc.allHidden = 1;
  gfx::Compose(e, nullptr);
  EXPECT_EQ(Src(5, 5), Rgb(0x202020)) << "the background is drawn when its cover is hidden";
  EXPECT_EQ(Src(105, 105), Rgb(0x202020));
  sc.keepStanding = 1;
  gfx::Compose(e, nullptr);
  EXPECT_EQ(Src(105, 105), Rgb(0x00FF00));
  sc.allHidden = 0;
  gfx::Compose(e, nullptr);
  EXPECT_EQ(Src(5, 5), Rgb(0xFF0000));
  EXPECT_EQ(Src(105, 105), Rgb(0xFF0000));
}

TEST_F(Compose, OnlyTheWorkAreaChanges) {
  Background(0x112233);
  gfx::Compose(e, nullptr);
  Background(0x445566);
  // Both corners belong to the rectangle. With the extra pixel, columns 100 to 110 and rows 50 to
  // 60 take the new background, and everything outside keeps the first one.
  const Rect r{100, 50, 109, 59};
  gfx::Compose(e, &r);
  EXPECT_EQ(Src(100, 50), Rgb(0x445566));
  EXPECT_EQ(Src(110, 60), Rgb(0x445566)) << "the area is grown by one pixel right and down";
  EXPECT_EQ(Src(111, 60), Rgb(0x112233));
  EXPECT_EQ(Src(99, 50), Rgb(0x112233));
  EXPECT_EQ(Src(100, 61), Rgb(0x112233));
  const Rect corner{635, 475, 700, 700};  // clipped to the screen
  gfx::Compose(e, &corner);
  EXPECT_EQ(Src(639, 479), Rgb(0x445566));
}

TEST_F(Compose, FiltersAndWindowBack) {
  Background(0x000000);
  Sprite(600, 0, 0, 10, 10, 0x204060);  // behind the standing pictures
  Sprite(5, 20, 0, 10, 10, 0x204060);   // in front
  g.filters.negaMode = 1;
  gfx::Compose(e, nullptr);
  // Each channel becomes 255 minus itself: 0x20 gives 0xDF, 0x40 gives 0xBF and 0x60 gives 0x9F.
  EXPECT_EQ(Src(5, 5), Rgb(0xDFBF9F));
  EXPECT_EQ(Src(25, 5), Rgb(0xDFBF9F));
  EXPECT_EQ(Src(50, 5), Rgb(0xFFFFFF));
  e.gfx.window.back = true;  // the filters come before the front sprites
  gfx::Compose(e, nullptr);
  EXPECT_EQ(Src(5, 5), Rgb(0xDFBF9F));
  EXPECT_EQ(Src(25, 5), Rgb(0x204060));
}

TEST_F(Compose, BackgroundAlias) {
  sc.aliasX = 100;
  sc.aliasY = 50;
  sc.aliasW = 200;
  sc.aliasH = 100;
  // The picture is smaller than the screen and lies at (100, 50). Each of its pixels holds its own
  // coordinates, so a wrong offset shows up in the colour.
  ASSERT_TRUE(g.BGSurface.Create(200, 100, 24));
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) Put(g.BGSurface, x, y, {x, y, 7});
  // White tells a cleared pixel from an untouched one: the area around the picture must come out
  // black.
  g.SrcSurface.Fill(0, 0, 640, 480, 0xFFFFFF);
  gfx::Compose(e, nullptr);
  EXPECT_EQ(Src(99, 60), Rgb(0));
  EXPECT_EQ(Src(100, 50), (Px{0, 0, 7}));
  EXPECT_EQ(Src(299, 149), (Px{199, 99, 7}));
  EXPECT_EQ(Src(300, 149), Rgb(0));
  EXPECT_EQ(Src(150, 150), Rgb(0));
  // A work area that starts left of and above the picture.
  g.SrcSurface.Fill(0, 0, 640, 480, 0xFFFFFF);
  const Rect r{90, 40, 120, 60};
  gfx::Compose(e, &r);
  EXPECT_EQ(Src(95, 45), Rgb(0));
  // Screen (110, 55) less the origin (100, 50) is picture pixel (10, 5), although the work area
  // begins further left and higher.
  EXPECT_EQ(Src(110, 55), (Px{10, 5, 7}));
}

TEST_F(Compose, BarsAndModeTovi) {
  Background(0);
  // The filled width is 200 * 50 / 100 = 100 pixels, so the bar covers x from 10 to 109 and stops
  // before 110.
  sc.bars[0] = {10, 20, 200, 5, 50, 100, 0x00FF00};
  sc.bars[1] = {10, 40, 200, 5, 0, 100, 0x00FF00};
  sc.bars[2] = {10, 60, 200, 5, 50, 0, 0x00FF00};  // a maximum of 0 draws nothing
  Sprite(9, 300, 0, 10, 10, 0xFF0000);
  Sprite(10, 320, 0, 10, 10, 0xFF0000);
  gfx::Compose(e, nullptr);
  EXPECT_EQ(Src(109, 22), Rgb(0x00FF00));
  EXPECT_EQ(Src(110, 22), Rgb(0));
  EXPECT_EQ(Src(10, 42), Rgb(0));
  EXPECT_EQ(Src(10, 62), Rgb(0));
  EXPECT_EQ(Src(305, 5), Rgb(0xFF0000));
  sc.modeTovi = 1;
  gfx::Compose(e, nullptr);
  EXPECT_EQ(Src(305, 5), Rgb(0xFF0000)) << "mode_tovi alone changes nothing";
  // Both flags are needed to leave things out. Sprites 9 and 10 stand on either side of the limit.
  sc.menuBackdrop = 1;
  gfx::Compose(e, nullptr);
  EXPECT_EQ(Src(305, 5), Rgb(0)) << "sprites 0-9 are left out";
  EXPECT_EQ(Src(325, 5), Rgb(0xFF0000));
  EXPECT_EQ(Src(20, 22), Rgb(0)) << "and the bars";
}

// --- layer plug-ins -------------------------------------------------------------------

std::vector<std::array<int32_t, 4>> gLayerDraws;
// The plug-in functions have no parameter for test data, so they record into globals, which the
// test must clear before it starts.
int gLayerTimerCalls = 0;
int32_t TestLayerDraw(uint8_t* pixels, int32_t* rect) {
  gLayerDraws.push_back({rect[0], rect[1], rect[2], rect[3]});
  std::memset(pixels, 0xEE, 3);  // the first pixel of the rows: bottom left
  return 0;
}
// Successive calls return 1, 0, 1 and so on, so the caller meets both answers.
int32_t TestLayerTimer() { return ++gLayerTimerCalls % 2; }

TEST_F(Compose, LayerSlotsDrawInTheirPlaceAndTick) {
  gLayerDraws.clear();
  gLayerTimerCalls = 0;
  sc.layers[3].draw = TestLayerDraw;
  sc.layers[3].timer = TestLayerTimer;
  sc.layers[3].interval = 100;
  // The name ties sprite 20 to layer slot 3. Its own surface is a single pixel and does not limit
  // what the layer draws or marks.
  g.sprites[20].name = "*3";
  ASSERT_TRUE(g.sprites[20].surface.Create(1, 1, 24));
  g.sprites[20].visible = 1;
  Sprite(30, 0, 470, 10, 10, 0x0000FF);  // under the layer
  const Rect r{0, 400, 99, 479};
  gfx::Compose(e, &r);
  ASSERT_EQ(gLayerDraws.size(), 1u);
  // The plug-in gets right and bottom as exclusive bounds. Right is 99 plus the extra pixel, so
  // 101; bottom cannot grow past row 479 and becomes 480.
  EXPECT_EQ(gLayerDraws[0], (std::array<int32_t, 4>{0, 400, 101, 480}));
  EXPECT_EQ(Src(0, 479), Rgb(0xEEEEEE));

  gfx::MarkSprite(e, 20);
  EXPECT_EQ(g.dirty.right, 639) << "a layer slot marks the whole screen";
  g.dirty = Rect{};
  for (int t = 0; t < 10; ++t) {  // 500 ms of waiting in 50 ms passes
    platform.Sleep(50);
    gfx::AnimationTick(e);
  }
  EXPECT_EQ(gLayerTimerCalls, 3) << "at 150, 300 and 450 ms: more than 100 ms apart";
  g.sprites[20].visible = 0;
  // Far more than the interval has passed, so only the cleared visible flag can be holding the
  // timer back.
  platform.Sleep(500);
  gfx::AnimationTick(e);
  EXPECT_EQ(gLayerTimerCalls, 3) << "a hidden layer slot does not tick";
}

// --- the dirty rectangle ------------------------------------------------------------------

TEST_F(Compose, DirtyRectangleGrowsAndClamps) {
  struct Step {
    Rect add, after;
  } steps[] = {
      {{10, 20, 30, 40}, {10, 20, 30, 40}},
      {{5, 30, 20, 50}, {5, 20, 30, 50}},
      {{-10, -10, 700, 10}, {0, 0, 639, 50}},
      {{600, 400, 640, 480}, {0, 0, 639, 479}},
  };
  // A fresh Rect counts as nothing marked, so the first area is taken as it is. Later ones are
  // joined by the smaller left and top and the larger right and bottom, then held to the screen:
  // -10 becomes 0 and 700 becomes 639.
  g.dirty = Rect{};
  for (const Step& s : steps) {
    gfx::AddDirty(e, s.add.left, s.add.top, s.add.right, s.add.bottom);
    EXPECT_EQ(g.dirty.left, s.after.left);
    EXPECT_EQ(g.dirty.top, s.after.top);
    EXPECT_EQ(g.dirty.right, s.after.right);
    EXPECT_EQ(g.dirty.bottom, s.after.bottom);
  }
  g.dirty = Rect{};
  Sprite(1, 50, 60, 20, 10, 0).mode = gfx::Alpha;  // 10 pixels drawn wide
  gfx::MarkSprite(e, 1);
  // Only the picture half counts, 20 / 2 = 10 pixels, and one more is added to the right and
  // below: 61 and 71.
  EXPECT_EQ(g.dirty.right, 50 + 10 + 1);
  EXPECT_EQ(g.dirty.bottom, 60 + 10 + 1);
  gfx::MarkSprite(e, 1000);  // outside the table: nothing
  gfx::MarkSprite(e, -1);
  EXPECT_EQ(g.dirty.left, 50);
}

// --- cell animation -------------------------------------------------------------------------

// The cells a 4-cell sprite shows over `ticks` passes of 101 ms.
std::vector<int> CellSequence(SceneFixture& f, int loopMode, int ticks) {
  gfx::Surface& s = f.Sprite(0, 0, 0, 40, 10, 0);
  s.cellCount = 4;
  s.cellDuration = 100;
  s.loopMode = loopMode;
  s.animStart = f.platform.Ticks();
  // The cell before the first pass is included, so the result has ticks + 1 entries.
  std::vector<int> seen{s.cell};
  for (int i = 0; i < ticks; ++i) {
    // A cell changes only after more than its duration, so 101 ms gives exactly one step per pass
    // at a duration of 100.
    f.platform.Sleep(101);
    gfx::AnimationTick(f.e);
    seen.push_back(s.cell);
  }
  return seen;
}

TEST_F(Compose, LoopModes) {
  // Mode 0 starts over after the last cell and mode 1 stays on it. Mode 2 runs back and forth and
  // shows the end cells once at each turn: 2, 3, 2 and 1, 0, 1.
  EXPECT_EQ(CellSequence(*this, 0, 6), (std::vector<int>{0, 1, 2, 3, 0, 1, 2}));
  EXPECT_EQ(CellSequence(*this, 1, 6), (std::vector<int>{0, 1, 2, 3, 3, 3, 3}));
  EXPECT_EQ(CellSequence(*this, 2, 9), (std::vector<int>{0, 1, 2, 3, 2, 1, 0, 1, 2, 3}));
}

TEST_F(Compose, CellTimingAndWhatATickShows) {
  gfx::Surface& s = Sprite(0, 0, 0, 30, 10, 0);
  // Only the second of the three cells is red, so a red pixel at (5, 5) proves that cell 1 is on
  // show.
  for (int x = 10; x < 20; ++x)
    for (int y = 0; y < 10; ++y) Put(s, x, y, Rgb(0xFF0000));
  s.cellCount = 3;
  // With -1 each cell takes its own time from cellDurations. The count starts again at every step:
  // cell 0 ends after 101 ms, cell 1 another 201 ms later.
  s.cellDuration = -1;
  s.cellDurations = {100, 200, 300};
  s.loopMode = 1;
  s.animStart = platform.Ticks();
  g.dirty = Rect{};
  platform.Sleep(100);
  gfx::AnimationTick(e);
  EXPECT_EQ(s.cell, 0) << "a cell lasts more than its duration";
  platform.Sleep(1);
  gfx::AnimationTick(e);
  EXPECT_EQ(s.cell, 1);
  // The tick composed the sprite's area and showed it at once.
  EXPECT_EQ(At(g.DestSurface, 5, 5), Rgb(0xFF0000));
  EXPECT_EQ(Shown(platform, 5, 5), Rgb(0xFF0000));
  // The tick composes its own area and leaves nothing marked for a later pass.
  EXPECT_EQ(g.dirty.right, 0);
  platform.Sleep(200);
  gfx::AnimationTick(e);
  EXPECT_EQ(s.cell, 1);
  platform.Sleep(1);
  gfx::AnimationTick(e);
  EXPECT_EQ(s.cell, 2);
  platform.Sleep(5000);
  gfx::AnimationTick(e);
  EXPECT_EQ(s.cell, 2) << "stops on the last cell";

  s.cellDuration = 16777215;  // loop mode 3: no stepping
  s.loopMode = 3;
  s.cell = 0;
  platform.Sleep(100000);
  gfx::AnimationTick(e);
  EXPECT_EQ(s.cell, 0);

  // A hidden sprite and a standing picture.
  s.cellDuration = 10;
  s.loopMode = 0;
  g.sprites[0].visible = 0;
  gfx::Surface& p = Standing(gfx::kStandRight, 0, 0, 20, 10, 0);
  p.cellCount = 2;
  p.cellDuration = 10;
  // Both have waited longer than their 10 ms, but the hidden sprite keeps its cell while the
  // visible standing picture moves on.
  platform.Sleep(11);
  gfx::AnimationTick(e);
  EXPECT_EQ(s.cell, 0);
  EXPECT_EQ(p.cell, 1);
}

// --- text sprites ------------------------------------------------------------------------------

TEST_F(Compose, TextSpriteCellsMaskAndShade) {
  gfx::TextSpriteRequest req;
  req.text = "ab";
  req.layout = {4, 2, 10, 12, 12, 14, false, false, "", -1, -1, false, "", ""};
  req.colours = {0xFFFFFF, 0xFF0000};
  gfx::Surface s;
  gfx::BuildTextSprite(e, s, req);
  // w = 4 * 12 + 2, h = 2 * 14 + 2; two cells of picture and mask.
  ASSERT_EQ(s.Width(), 2 * 2 * 50);
  ASSERT_EQ(s.Height(), 30);
  EXPECT_EQ(s.CellWidth(), 50);
  EXPECT_EQ(s.cellCount, 2);
  EXPECT_EQ(s.mode, gfx::Alpha);
  EXPECT_EQ(s.loopMode, 3);
  EXPECT_EQ(s.alpha, 255);
  EXPECT_EQ(At(s, 0, 0), Rgb(0xFFFFFF));
  EXPECT_EQ(At(s, 50, 0), Rgb(0xFFFFFF)) << "without glyphs the mask is white";
  EXPECT_EQ(At(s, 100, 0), Rgb(0xFF0000));

  // A character from the glyph service, with a shade of (2, 1): the mask is
  // opaque by the coverage of the glyph and of its shade; the shade is black
  // in the picture, the glyph keeps the cell colour (scaled by its coverage
  // where the colour has a zero channel).
  req.text = Utf8ToSjis("■");
  e.gfx.window.shadeSet = true;
  e.gfx.window.shadeDx = 2;
  e.gfx.window.shadeDy = 1;
  req.layout.shadow = true;
  gfx::BuildTextSprite(e, s, req);
  ASSERT_EQ(s.CellWidth(), 52) << "the shade distance widens and heightens the cell";
  ASSERT_EQ(s.Height(), 31);
  const uint8_t* glyph = glyph::SmoothedGlyph("", 10, 12, false, false, SjisCode(req.text.c_str()));
  ASSERT_NE(glyph, nullptr);
  auto cov = [&](int x, int y) { return x < 0 || y < 0 || x >= 10 || y >= 12 ? 0 : glyph[y * 10 + x]; };
  const int mw = 52;  // the mask half starts one cell width further
  int solid = 0, partial = 0;
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 10; ++x) {
      const int c = cov(x, y), under = cov(x - 2, y - 1);
      if (c == 255 && cov(x + 2, y + 1) == 0) {
        ++solid;
        EXPECT_EQ(At(s, mw + x, y), Rgb(0x000000)) << "glyph pixel opaque " << x << "," << y;
        EXPECT_EQ(At(s, mw + x + 2, y + 1), Rgb(0x000000)) << "its shade opaque";
        EXPECT_EQ(At(s, x + 2, y + 1), Rgb(0x000000)) << "shade pixel black";
      }
      if (c > 0 && c < 255 && under == 0) {
        ++partial;
        EXPECT_EQ(At(s, mw + x, y), (Px{255 - c, 255 - c, 255 - c})) << "partial coverage";
        EXPECT_EQ(At(s, x, y), Rgb(0xFFFFFF)) << "white glyph pixel keeps the cell colour";
        EXPECT_EQ(At(s, 2 * mw + x, y), (Px{c, 0, 0})) << "a zero channel: the colour scaled by c";
      }
    }
  EXPECT_GT(solid, 0);
  EXPECT_GT(partial, 0);
  EXPECT_EQ(At(s, mw + 40, 20), Rgb(0xFFFFFF)) << "no glyph, no shade";
}

// --- numbers -----------------------------------------------------------------------------------

// The digits are the glyph service's smoothed half-width cells, mixed over
// the picture by their coverage; blanks and the right half of each cell
// leave it as it was.
TEST_F(Compose, NumbersMixTheirColourByCoverage) {
  Background(0x102030);
  sc.numbers[4] = {100, 100, 8, 10, 77, 0xFF8000};
  gfx::Compose(e, nullptr);
  const uint8_t* seven = glyph::SmoothedGlyph(Utf8ToSjis("ＭＳ ゴシック"), 16, 10, false, false, '7');
  ASSERT_NE(seven, nullptr);
  auto mix = [](int d, int s, int c) { return std::min(255, d * (255 - c) / 255 + s * c / 255); };
  int covered = 0;
  // "%3d" of 77 is " 77": cells 1 and 2 hold a 7, cell 0 nothing.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 24; ++x) {
      const int c = x < 8 ? 0 : seven[y * 16 + (x - 8) % 8];
      covered += c > 0;
      EXPECT_EQ(Src(100 + x, 100 + y), (Px{mix(0x10, 0xFF, c), mix(0x20, 0x80, c), mix(0x30, 0, c)}))
          << x << "," << y;
    }
  EXPECT_GT(covered, 10) << "the digits were drawn";
  EXPECT_EQ(Src(124, 105), Rgb(0x102030));
}

}  // namespace
}  // namespace mrv::test
