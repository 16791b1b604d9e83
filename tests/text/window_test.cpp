// The text window: its settings, showing, hiding and clearing, and the
// drawing of frame and text layer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "script/sjis.h"
#include "graphics/graphics.h"
#include "graphics/surface.h"
#include "support/folder.h"
#include "support/game.h"
#include "text/play.h"

namespace mrv::test {

using ::testing::HasSubstr;

// The game phase at text speed 0.
static std::unique_ptr<Game> Show(const std::string& body, const std::string& define = "") {
  // The body comes after the textspeed line, so a setwindow inside it can still replace the speed.
  // The define text is passed on separately for commands that belong before the game phase.
  return Play("textspeed 0\n" + body, "", define);
}

// The largest channel value on screen inside the rectangle.
static int Brightest(const Game& g, int l, int t, int r, int b) {
  // Both corners are inclusive and nothing is clipped, so the rectangle must lie on the surface:
  // the full screen is 0,0 to 639,479. A result of 0 means every pixel in it is black.
  const gfx::Surface& s = g.engine->gfx.DestSurface;
  int m = 0;
  for (int y = t; y <= b; ++y)
    for (int x = l; x <= r; ++x)
      for (int k = 0; k < 3; ++k) m = std::max<int>(m, s.Row(y)[3 * x + k]);
  return m;
}

TEST(Window, SetwindowSetsTheRecord) {
  auto g = Show("setwindow 30,40,10,5,22,24,2,6,15,0,1,#336699,20,30,400,300");
  ExpectEnd(*g);
  const text::TextWindow& w = g->engine->text.window;
  EXPECT_EQ(w.left, 30);
  EXPECT_EQ(w.top, 40);
  EXPECT_EQ(w.columns, 10);
  EXPECT_EQ(w.rows, 5);
  // The pitch is character size plus spacing: 22 + 2 = 24 across and 24 + 6 = 30 down.
  EXPECT_EQ(w.pitchX, 24);
  EXPECT_EQ(w.pitchY, 30);
  EXPECT_EQ(w.speed, 15);
  EXPECT_EQ(w.bold, 0);
  EXPECT_EQ(w.frameColor, 0x336699);
  EXPECT_EQ(w.frameRight, 400);
  EXPECT_EQ(w.frameBottom, 300);
  EXPECT_EQ(g->engine->gfx.window.visible, 0) << "the window waits for text or texton";
}

TEST(Window, ShowTextHideAndTextHidden) {
  // The default window covers the screen; text makes it visible.
  auto g = Show("あ");
  ExpectEnd(*g);
  EXPECT_EQ(g->engine->gfx.window.visible, 1);
  // The rectangle is where the page's first character lands. The scene behind is black and the
  // frame's tint keeps it black, so brightness here can come from text alone.
  EXPECT_GT(Brightest(*g, 21, 16, 47, 42), 200);

  auto hidden = Show("あ\ntexthide");
  ExpectEnd(*hidden);
  EXPECT_EQ(Brightest(*hidden, 21, 16, 47, 42), 0) << "texthide leaves the frame only";
  auto shown = Show("あ\ntexthide\ntextshow");
  ExpectEnd(*shown);
  EXPECT_GT(Brightest(*shown, 21, 16, 47, 42), 200);

  auto off = Show("あ\ntextoff");
  ExpectEnd(*off);
  EXPECT_EQ(off->engine->gfx.window.visible, 0);
  EXPECT_EQ(Brightest(*off, 0, 0, 639, 479), 0);
  auto on = Show("あ\ntextoff\ntexton");
  ExpectEnd(*on);
  EXPECT_EQ(on->engine->gfx.window.visible, 1);
  EXPECT_GT(Brightest(*on, 21, 16, 47, 42), 200) << "the page's text comes back with the window";

  auto cleared = Show("あ\ntextclear");
  ExpectEnd(*cleared);
  // Checking visible as well tells textclear from textoff: both leave a black screen, but here the
  // window stays up with an empty page.
  EXPECT_EQ(cleared->engine->gfx.window.visible, 1);
  EXPECT_EQ(Brightest(*cleared, 0, 0, 639, 479), 0);
}

TEST(Window, EraseModeDecidesTheAutomaticHide) {
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    auto g = Show("erasetextwindow " + std::to_string(mode) + "\nあ");
    ExpectEnd(*g);
    // Called directly after the script has ended, so the result depends on the erase mode and not
    // on what a particular scene command does besides. Mode 0 keeps the window, 1 hides it, and 2
    // hides it and also sets keepForStanding.
    text::HideTextWindow(*g->engine);  // what a scene command does before it changes the picture
    const text::TextWindow& w = g->engine->text.window;
    EXPECT_EQ(g->engine->gfx.window.visible, mode == 0 ? 1 : 0);
    EXPECT_EQ(w.keepForStanding, mode == 2 ? 1 : 0);
  }
  // textmode hides the window whatever else.
  auto t = Show("erasetextwindow 0\nあ\ntextmode 0");
  ExpectEnd(*t);
  // Erase mode 0 holds for textmode as well, so the window stays up; the run below, without
  // erasetextwindow, shows it hidden.
  EXPECT_EQ(t->engine->gfx.window.visible, 1) << "textmode hides as the automatic hide does";
  auto u = Show("あ\ntextmode 0");
  ExpectEnd(*u);
  EXPECT_EQ(u->engine->gfx.window.visible, 0);
}

TEST(Window, LayerTintsAndOverlays) {
  const auto& T = gfx::MulTable;
  for (const char* frame : {"#999999", "#ffffff", "#ff0000"}) {
    SCOPED_TRACE(frame);
    auto g = Show(std::string("setwindow 21,16,23,16,26,26,0,2,0,1,1,") + frame +
                  ",10,10,300,200\nあ");
    ExpectEnd(*g);
    Engine& e = *g->engine;
    gfx::Surface s;
    ASSERT_TRUE(s.Create(640, 480, 24));
    // With the same value in all three channels, any difference between them afterwards comes from
    // the tint or the text.
    s.Fill(0, 0, 640, 480, 0xC8C8C8);  // a grey scene: 200 everywhere
    gfx::DrawWindowLayer(e, s, gfx::Rect{0, 0, 639, 479});
    int32_t c = e.text.window.frameColor;
    // Surfaces store blue first, so the tint is split from the low byte up. For #ff0000 this gives
    // {0, 0, 255}.
    const int tint[3] = {c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF};
    // Outside the frame the scene stays; inside it is tinted (white: kept).
    EXPECT_EQ(s.Row(5)[3 * 5], 200);
    // Column 250, row 100 is inside the frame but far from the single character. With #999999 a
    // channel becomes 200 x 153 / 255 = 120; with #ff0000 blue drops to 0 and red stays 200.
    EXPECT_EQ(s.Row(100)[3 * 250 + 0], c == 0xFFFFFF ? 200 : T[200][tint[0]]);
    EXPECT_EQ(s.Row(100)[3 * 250 + 2], c == 0xFFFFFF ? 200 : T[200][tint[2]]);
    // A covered pixel: tint, then min(255, in x (255 - a) / 255 + layer).
    const gfx::TextLayer& l = e.gfx.window.layer;
    const gfx::Surface& layer = e.gfx.window.layer.colours;
    int checked = 0;
    // The break below leaves the inner loop alone, so the row loop tests checked too and stops
    // after one sampled pixel.
    for (int y = 16; y < 42 && !checked; ++y)
      for (int x = 21; x < 47; ++x) {
        int a = l.coverage[static_cast<size_t>(y) * 640 + x];
        // Looks for the left edge of a stroke: coverage of at least 100 with none in the pixel to
        // its left. Coverage is one value per pixel in rows of 640.
        if (a < 100 || l.coverage[static_cast<size_t>(y) * 640 + x - 1]) continue;
        for (int k = 0; k < 3; ++k) {
          int in = c == 0xFFFFFF ? 200 : T[200][tint[k]];
          // The layer's colour is added without being scaled by coverage again. With in = 120 and
          // a = 153 the scene keeps 120 x 102 / 255 = 48, and a layer value of 153 would make 201.
          EXPECT_EQ(s.Row(y)[3 * x + k], std::min(255, T[in][255 - a] + layer.Row(y)[3 * x + k]));
        }
        ++checked;
        break;
      }
    // Without this the test would pass without comparing anything if no pixel qualified.
    EXPECT_EQ(checked, 1);
  }
}

TEST(Window, SettingsCommands) {
  // The second string runs in the define phase, which is where menusetwindow, windowback,
  // noteraseman and windowchip are given.
  auto g = Show("indent 2\nshadedistance 3,4\nlinkcolor #112233,#445566\nsetcolor 255,#010203\n"
                "windoweffect 10,500\ntateyoko 1",
                "menusetwindow 20,22,2,4,0,1,#123456\nwindowback\nnoteraseman\nwindowchip 7\n"
                "windowchip 9\n");
  ExpectEnd(*g);
  const text::TextState& t = g->engine->text;
  EXPECT_EQ(t.window.indent, 2);
  EXPECT_TRUE(t.window.shadeSet);
  EXPECT_EQ(t.window.shadeDy, 4);
  EXPECT_EQ(t.window.linkColor, 0x112233);
  EXPECT_EQ(t.window.linkActiveColor, 0x445566);
  // 255 is the last valid index; the Errors test covers 256.
  EXPECT_EQ(t.window.colorTable[255], 0x010203);
  // Repeated windowchip commands add to the list in order instead of replacing the earlier sprite.
  EXPECT_EQ(t.window.chipSprites, (std::vector<int32_t>{7, 9}));
  EXPECT_EQ(t.window.effect, 10);
  EXPECT_EQ(t.window.effectDuration, 500);
  EXPECT_EQ(t.window.vertical, 1) << "an empty page takes the direction at once";
  // Size plus spacing again: 20 + 2 = 22 and 22 + 4 = 26.
  EXPECT_EQ(t.menuWindow.pitchX, 22);
  EXPECT_EQ(t.menuWindow.pitchY, 26);
  EXPECT_EQ(t.menuWindow.color, 0x123456);
  EXPECT_EQ(t.window.windowBack, 1);
  EXPECT_EQ(g->engine->gfx.scene.keepStanding, 1);

  auto m = Show("", "menusetwindow 20,22,2,4,0,1,0\n");
  ExpectEnd(*m);
  EXPECT_EQ(m->engine->text.menuWindow.color, 0x999999) << "a colour without # is left";
}

TEST(Window, TheSceneLayerFollowsTheSettings) {
  // What composition draws from: every command that changes a shown setting
  // brings the graphics state's window layer along.
  auto g = Show("setwindow 30,30,8,4,26,26,0,2,0,1,0,#336699,10,20,300,200\n"
                "shadedistance 3,4\nあ\ntexthide",
                "windowback\n");
  ExpectEnd(*g);
  const gfx::WindowLayer& l = g->engine->gfx.window;
  EXPECT_EQ(l.frame.left, 10);
  EXPECT_EQ(l.frame.top, 20);
  EXPECT_EQ(l.frame.right, 300);
  EXPECT_EQ(l.frame.bottom, 200);
  EXPECT_EQ(l.tint, 0x336699);
  EXPECT_FALSE(l.shadow);
  EXPECT_TRUE(l.shadeSet);
  EXPECT_EQ(l.shadeDx, 3);
  EXPECT_EQ(l.shadeDy, 4);
  EXPECT_TRUE(l.back);
  // Hidden text does not take the window down: shown, visible and drawn stay true below, so the
  // frame is still composed.
  EXPECT_TRUE(l.textHidden);
  EXPECT_TRUE(l.shown && l.visible);
  EXPECT_TRUE(l.drawn);

  auto m = Show("あ\ntextshow\ntextmode 0");
  ExpectEnd(*m);
  EXPECT_FALSE(m->engine->gfx.window.textHidden);
  EXPECT_FALSE(m->engine->gfx.window.drawn);
  EXPECT_FALSE(m->engine->gfx.window.visible);
}

TEST(Window, FontChangesWaitForThePage) {
  auto g = Show("あ\nsetfont \"IPAMincho\"\nい");
  ExpectEnd(*g);
  // A new face is held back while the page has text, even for characters added later. The expected
  // name is converted because the engine keeps it in Shift-JIS; the ASCII name below is the same
  // in both encodings.
  EXPECT_EQ(g->engine->text.window.fontFace, Utf8ToSjis("ＭＳ ゴシック"));
  auto h = Show("あ\nsetfont \"IPAMincho\"\ntextclear\nい");
  ExpectEnd(*h);
  // textclear empties the page, so the pending face is in force for the next character.
  EXPECT_EQ(h->engine->text.window.fontFace, "IPAMincho");
  auto d = Show("", "defaultfont \"IPAMincho\"\n");
  ExpectEnd(*d);
  EXPECT_EQ(d->engine->text.window.fontFace, "IPAMincho") << "game takes the default font";
}

TEST(Window, Errors) {
  struct Case {
    const char* body;
    const char* message;
  };
  const Case cases[] = {
      {"setwindow 0,0,-1,5,20,20,0,0,0,0,0,#999999,0,0,10,10", "setwindowの縦横文字数指定が間違っています。"},
      {"setcolor 256,#ffffff", "setcolorの番号は0-255です"},
      {"linkcolor 1,#ffffff", "linkcolor命令の第一引数はリンク部分の#カラー指定です。"},
      {"linkcolor #ffffff,2", "linkcolor命令の第ニ引数はアクティブ時の#カラー指定です。"},
      {"spfont 3", "文字列が来るべきところに文字列がありません。"},
      {"spfont plain", "spfontの引数は、文字列もしくはclearです。"},
  };
  // Each body must stop the run with an error, so ExpectEnd is not used. The message is matched as
  // a substring, which leaves room for surrounding text.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    auto g = Show(c.body);
    EXPECT_EQ(g->result.kind, RunResult::Error);
    EXPECT_THAT(g->result.errorMessage, HasSubstr(c.message));
  }
}

TEST(Window, ChipSpritesFollowTextonAndTextoffOnly) {
  // Builds its own script because the image has to be in the game folder before Run, and sprite 7
  // must be loaded by lsp before the body switches the window. The number 7 ties windowchip to
  // that sprite.
  auto run = [](const std::string& body) {
    auto g = std::make_unique<Game>();
    gfx::Surface chip;
    chip.Create(8, 8, 24);
    g->dir.Write("chip.bmp", BmpBytes(chip));
    g->Script("*define\nwindowchip 7\ngame\n*start\ntextspeed 0\nlsp 7, \":c;chip.bmp\", 0, 0\n" +
              body + "\nend\n");
    g->Run();
    return g;
  };
  auto off = run("あ\ntextoff");
  ExpectEnd(*off);
  EXPECT_EQ(off->engine->gfx.sprites[7].visible, 0);
  auto on = run("あ\ntextoff\ntexton");
  ExpectEnd(*on);
  EXPECT_EQ(on->engine->gfx.sprites[7].visible, 1);
  auto scene = run("あ\nbg white,1");
  ExpectEnd(*scene);
  // This relies on the default erase mode, under which the automatic hide takes the window down.
  EXPECT_EQ(scene->engine->gfx.window.visible, 0) << "bg hides the window";
  EXPECT_EQ(scene->engine->gfx.sprites[7].visible, 1) << "but not its chip sprites";
}

}  // namespace mrv::test
