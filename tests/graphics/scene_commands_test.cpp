// The scene commands run by scripts: backgrounds, standing pictures,
// sprites, text sprites, bars and numbers, their marks and their errors.
#include <gtest/gtest.h>

#include "graphics/scene_support.h"

namespace mrv::test {
namespace {

// Gives failed checks the script's own error text, without which a wrong result kind would say
// little.
std::string Error(const Game& g) { return g.result.errorCaption + ": " + g.result.errorMessage; }

// Pictures of the tests: a 20 x 10 red block, a 40 x 10 strip of four
// 10-pixel cells (red, green, blue, white), an 800 x 600 and a 100 x 200
// gradient.
void WritePictures(const TempDir& dir) {
  WriteBmp(dir, "red.bmp", 20, 10, [](int, int) { return 0xFF0000u; });
  // The cells differ in colour, so one pixel tells which cell was drawn: x / 10 runs from 0 to 3
  // over the 40 columns.
  WriteBmp(dir, "cells.bmp", 40, 10, [](int x, int) {
    static const uint32_t c[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    return c[x / 10];
  });
  // The colour encodes the position, red for x / 4 and green for y / 4, so a pixel on the screen
  // tells which part of the picture landed there. Dividing by 4 keeps 799 and 599 within a byte.
  WriteBmp(dir, "big.bmp", 800, 600, [](int x, int y) {
    return static_cast<uint32_t>(x / 4) << 16 | static_cast<uint32_t>(y / 4) << 8;
  });
  // Here x and y fit a byte undivided. The constant blue of 0x80 tells even the picture's first
  // pixel from a black background.
  WriteBmp(dir, "tall.bmp", 100, 200, [](int x, int y) {
    return static_cast<uint32_t>(x) << 16 | static_cast<uint32_t>(y) << 8 | 0x80;
  });
}

// Runs a whole script in a new game: `define` goes before the `game` line and `start` after
// `*start`. The result is not checked here, because some tests expect an error. The finished game
// is returned so that its scene, marks and window can be examined. Assigning a new result to the
// same pointer destroys the earlier game and everything referred to inside it.
std::unique_ptr<Game> Play(const std::string& start, const std::string& define = "") {
  auto g = std::make_unique<Game>();
  WritePictures(g->dir);
  g->Script("*define\n" + define + "game\n*start\n" + start + "\nend\n");
  g->Run();
  return g;
}

TEST(SceneCommands, Backgrounds) {
  auto g = Play("bg \":c;big.bmp\",1");
  ASSERT_EQ(g->result.kind, RunResult::End) << Error(*g);
  // The picture exceeds the 640 x 480 window by 160 and 120 pixels, half of it on each side.
  // Window pixel (0, 0) is therefore picture pixel (80, 60), and (639, 479) is (719, 539).
  EXPECT_EQ(Shown(*g->platform, 0, 0), (Px{80 / 4, 60 / 4, 0})) << "the centre part shows";
  EXPECT_EQ(Shown(*g->platform, 639, 479), (Px{719 / 4, 539 / 4, 0}));
  EXPECT_EQ(g->engine->gfx.scene.bgTag, ":c;big.bmp");

  g = Play("bg \"tall.bmp\",1");  // smaller: centred on black
  ASSERT_EQ(g->result.kind, RunResult::End) << Error(*g);
  // The margins are (640 - 100) / 2 = 270 and (480 - 200) / 2 = 140, so the picture ends at (369,
  // 339). The two black checks lie one pixel outside it.
  EXPECT_EQ(Shown(*g->platform, 270, 140), (Px{0, 0, 0x80}));
  EXPECT_EQ(Shown(*g->platform, 369, 339), (Px{99, 199, 0x80}));
  EXPECT_EQ(Shown(*g->platform, 269, 140), Rgb(0));
  EXPECT_EQ(Shown(*g->platform, 300, 340), Rgb(0));

  struct Case {
    const char* bg;
    uint32_t colour;
  } cases[] = {{"#102030", 0x102030}, {"white", 0xFFFFFF}, {"BLACK", 0}};
  for (const Case& c : cases) {
    // A picture is shown first, so the colour has to replace it in the middle as well as fill the
    // corner.
    g = Play("bg \"tall.bmp\",1\nbg " + std::string(c.bg) + ",1");
    EXPECT_EQ(Shown(*g->platform, 300, 200), Rgb(c.colour)) << c.bg;
    EXPECT_EQ(Shown(*g->platform, 0, 0), Rgb(c.colour)) << c.bg;
  }

  // The tag kept in the scene is the variable's value, not the text `$1`.
  g = Play("mov $1,\":c;big.bmp\"\nbg $1,1");
  EXPECT_EQ(g->engine->gfx.scene.bgTag, ":c;big.bmp") << Error(*g);

  // With an alias the colour fills the alias only.
  g = Play("bg #ff0000,1", "bgalia 100,50,200,100\n");
  ASSERT_EQ(g->result.kind, RunResult::End) << Error(*g);
  // The alias spans x from 100 to 299 and y from 50 to 149, so the second point lies to its left.
  EXPECT_EQ(Shown(*g->platform, 150, 100), Rgb(0xFF0000));
  EXPECT_EQ(Shown(*g->platform, 50, 100), Rgb(0));

  // A picture centred on an alias larger than the screen is drawn within
  // the screen only.
  g = Play("bg \"big.bmp\",1", "bgalia 0,0,1000,600\n");
  ASSERT_EQ(g->result.kind, RunResult::End) << Error(*g);
  // Centring 800 pixels on 1000 starts the picture at x = 100. Column 639 is then picture column
  // 539, and column 640 stays black although the picture would reach further.
  EXPECT_EQ(At(g->engine->gfx.BGSurface, 100, 0), (Px{0, 0, 0}));
  EXPECT_EQ(At(g->engine->gfx.BGSurface, 639, 0), (Px{539 / 4, 0, 0}));
  EXPECT_EQ(At(g->engine->gfx.BGSurface, 640, 0), Rgb(0));
  EXPECT_EQ(At(g->engine->gfx.BGSurface, 99, 0), Rgb(0));
}

TEST(SceneCommands, StandingPictures) {
  auto g = Play("ld c,\":c;tall.bmp\",1\nld l,\":a;tall.bmp\",1");
  ASSERT_EQ(g->result.kind, RunResult::End) << Error(*g);
  const gfx::SceneState& sc = g->engine->gfx.scene;
  // Slots 0, 1 and 2 of `standing` are left, centre and right. A picture is centred on its
  // position's x and stands on the bottom line: 320 - 100 / 2 and 480 - 200.
  EXPECT_EQ(sc.standing[1].x, 320 - 50);
  EXPECT_EQ(sc.standing[1].y, 480 - 200);
  EXPECT_EQ(sc.standing[0].x, 160 - 25) << "an alpha picture is half as wide";
  EXPECT_EQ(Shown(*g->platform, 270, 280), (Px{0, 0, 0x80}));

  // `humanpos` replaces the three centres and `underline` the bottom line, giving 100 - 50 = 50,
  // 500 - 50 = 450 and 400 - 200 = 200.
  g = Play("ld l,\":c;tall.bmp\",1\nld r,\":c;tall.bmp\",1", "humanpos 100,300,500\nunderline 400\n");
  EXPECT_EQ(g->engine->gfx.scene.standing[0].x, 50);
  EXPECT_EQ(g->engine->gfx.scene.standing[0].y, 200);
  EXPECT_EQ(g->engine->gfx.scene.standing[2].x, 450);

  // An opacity of 300 is held to 255, the unknown position `x` does not stop the script, and `cl
  // r` empties the right slot while the centre one stays.
  g = Play("ld c,\":c;tall.bmp\",1\ntal c,300,1\ntal x,20,0\nld r,\":c;tall.bmp\",1\ncl r,1");
  ASSERT_EQ(g->result.kind, RunResult::End) << Error(*g);
  EXPECT_EQ(g->engine->gfx.scene.standing[1].surface.alpha, 255);
  EXPECT_TRUE(g->engine->gfx.scene.standing[2].name.empty());
  EXPECT_FALSE(g->engine->gfx.scene.standing[1].name.empty());

  // `a` clears all positions. The point (300, 300) lies inside the centre picture, which covers
  // (270, 280) to (369, 479).
  g = Play("ld c,\":c;tall.bmp\",1\ncl a,1");
  EXPECT_EQ(Shown(*g->platform, 300, 300), Rgb(0));
  g = Play("ld c,\":c;tall.bmp\",1\nbg white,1");
  EXPECT_TRUE(g->engine->gfx.scene.standing[1].name.empty()) << "bg removes the standing pictures";

  g = Play("", "humanz 1000\n");
  EXPECT_EQ(g->result.errorMessage.find("humanz指定が範囲外です。") == 0, true) << Error(*g);
  g = Play("", "humanz 0\n");
  EXPECT_EQ(g->engine->gfx.scene.humanz, 0);
  g = Play("humanorder \"rlc\",0");
  EXPECT_EQ(g->engine->gfx.scene.order, "rlc");
  // The new order marks the screen for repainting, and with 0 as the last argument that mark is
  // still there when the script ends.
  EXPECT_EQ(g->engine->gfx.dirty.right, 639);
}

TEST(SceneCommands, SpritesLoadShowMoveAndFree) {
  auto g = Play(
      "lsp 5,\":c;red.bmp\",10,20,128\nprint 1\n"
      "cell 5,2\nlsp 5,\":c;red.bmp\",30,40\n"          // same tag: alpha kept, cell back to 0
      "lsp 6,\":c/4,100,0;cells.bmp\",100,100\n"
      "getspmode %1,5\ngetspsize 6,%2,%3,%4\ngetspsize 5,%5,%6\n"
      "lsph 7,\":c;red.bmp\",0,0\ngetspmode %7,7\n"
      "msp 6,5,-5,-55\namsp 5,1,2,300\n");
  ASSERT_EQ(g->result.kind, RunResult::End) << Error(*g);
  // This reference belongs to the current game. The next assignment to `g` destroys it, so the
  // later checks go through `g` again.
  const auto& sp = g->engine->gfx.sprites;
  EXPECT_EQ(sp[5].surface.alpha, 255) << "amsp clamps";
  EXPECT_EQ(sp[5].surface.cell, 0);
  EXPECT_EQ(sp[5].x, 1);
  EXPECT_EQ(sp[5].y, 2);
  EXPECT_EQ(g->Num(1), 1);
  // `getspsize` reports one cell and then the number of cells: the 40 x 10 strip gives 10, 10 and
  // 4. Sprite 5 has a single cell and is asked for its size only.
  EXPECT_EQ(g->Num(2), 10);
  EXPECT_EQ(g->Num(3), 10);
  EXPECT_EQ(g->Num(4), 4);
  EXPECT_EQ(g->Num(5), 20);
  EXPECT_EQ(g->Num(6), 10);
  EXPECT_EQ(g->Num(7), 0);
  // `msp` adds to the position, 100 + 5 and 100 - 5, while `amsp` above sets it outright.
  EXPECT_EQ(sp[6].x, 105);
  EXPECT_EQ(sp[6].y, 95);
  // A sprite loaded without an alpha stores -1. The change of -55 is applied to 255 instead of to
  // that -1, which gives 200.
  EXPECT_EQ(sp[6].surface.alpha, 200) << "no alpha counts as 255";

  g = Play("lsp 5,\":c/4,100,3;cells.bmp\",10,20,128\ncell 5,2\nlsp 5,\":c/4,100,3;cells.bmp\",30,40");
  EXPECT_EQ(g->engine->gfx.sprites[5].surface.alpha, 128) << "the same tag keeps the alpha";
  EXPECT_EQ(g->engine->gfx.sprites[5].surface.cell, 0) << "and only resets the cell";
  EXPECT_EQ(g->engine->gfx.sprites[5].x, 30);
  g = Play("lsp 5,\":c;red.bmp\",10,20,128\nlsp 5,\":c;cells.bmp\",10,20");
  EXPECT_EQ(g->engine->gfx.sprites[5].surface.alpha, -1) << "a new tag starts opaque";

  // What the window shows.
  g = Play("bg black,1\nlsp 5,\":c;red.bmp\",10,20\nlsp 6,\":c/4,100,0;cells.bmp\",100,100\n"
          "cell 6,2\nprint 1");
  // The 20 x 10 block at (10, 20) ends at (29, 29), so x = 30 is the first column outside it.
  EXPECT_EQ(Shown(*g->platform, 10, 20), Rgb(0xFF0000));
  EXPECT_EQ(Shown(*g->platform, 29, 29), Rgb(0xFF0000));
  EXPECT_EQ(Shown(*g->platform, 30, 20), Rgb(0));
  EXPECT_EQ(Shown(*g->platform, 100, 100), Rgb(0x0000FF));
  // The first `print` puts the sprite on the screen, so the black pixel afterwards shows that it
  // was taken away, not that it was never drawn.
  g = Play("lsp 5,\":c;red.bmp\",10,20\nprint 1\nvsp 5,0\nprint 1");
  EXPECT_EQ(Shown(*g->platform, 15, 25), Rgb(0));
  g = Play("lsp 5,\":c;red.bmp\",10,20\nprint 1\nallsphide\nprint 1");
  EXPECT_EQ(Shown(*g->platform, 15, 25), Rgb(0));
  g = Play("lsp 5,\":c;red.bmp\",10,20\nprint 1\nallsphide\nprint 1\nallspresume\nprint 1");
  EXPECT_EQ(Shown(*g->platform, 15, 25), Rgb(0xFF0000));

  // A hidden load marks nothing; csp -1 moves the used slots away.
  g = Play("print 1\nlsph 7,\":c;red.bmp\",50,60");
  // The `print` before the load used up the earlier marks. A right edge of 0 means that nothing
  // has been marked since.
  EXPECT_EQ(g->engine->gfx.dirty.right, 0);
  g = Play("lsp 5,\":c;red.bmp\",10,20\nlsp 6,\":c;red.bmp\",30,40\ncsp 6\ncsp 9\n");
  EXPECT_TRUE(g->engine->gfx.sprites[6].name.empty());
  EXPECT_EQ(g->engine->gfx.sprites[6].x, 30) << "csp of one slot keeps its position";
  EXPECT_TRUE(g->engine->gfx.sprites[6].surface.Empty());
  g = Play("lsp 5,\":c;red.bmp\",10,20\ncsp -1\n");
  EXPECT_TRUE(g->engine->gfx.sprites[5].name.empty());
  EXPECT_EQ(g->engine->gfx.sprites[5].x, -1000);
  EXPECT_EQ(g->engine->gfx.sprites[5].y, -1000);

  // A layer slot takes no position.
  g = Play("lsp 8,\"*2\",100\n");
  ASSERT_EQ(g->result.kind, RunResult::End) << Error(*g);
  // For a layer the number after the tag is the alpha, where a picture would have its x; the
  // position stays at 0.
  EXPECT_EQ(g->engine->gfx.sprites[8].surface.alpha, 100);
  EXPECT_EQ(g->engine->gfx.sprites[8].x, 0);
}

TEST(SceneCommands, SpriteNumbersOutsideTheTablesAreHarmless) {
  auto g = Play(
      "lsp 1000,\":c;red.bmp\",1,2\nlsp -1,\":c;red.bmp\",1,2\nvsp 5000,1\ncell -7,3\n"
      "csp 1000\ngetspmode %1,-2\ngetspsize 1000,%2,%3,%4\n"
      "bar 100,1,2,3,4,5,6,#ffffff\nbar -1,1,2,3,4,5,6,#ffffff\nprnum 100,1,2,3,4,5,#ffffff\n"
      "lsp 3,\":c/4,100,0;cells.bmp\",0,0\ncell 3,99\nprint 1\nspreload 2000\n");
  // Loading, showing, clearing and asking for numbers outside the tables must let the script reach
  // its end. `msp` and `amsp` differ: the error cases below expect them to stop the run.
  ASSERT_EQ(g->result.kind, RunResult::End) << Error(*g);
  EXPECT_EQ(g->Num(1), 0);
  EXPECT_EQ(g->Num(2), 0);
  EXPECT_EQ(Shown(*g->platform, 5, 5), Rgb(0xFFFFFF)) << "a cell beyond the last shows the last";
  // The stored cell is limited too, not just the drawing: 99 becomes 3, the last of four.
  EXPECT_EQ(g->engine->gfx.sprites[3].surface.cell, 3);
}

TEST(SceneCommands, Errors) {
  // Each case is a script of one faulty command. `getspsize` names the argument at fault, so its
  // cases put the wrong kind of variable in a different place each time.
  struct Case {
    const char* body;
    const char* caption;
    const char* message;
  } cases[] = {
      {"msp 7,1,1", "エラー", "定義されていないスプライト7を使おうとしました。"},
      {"amsp 1000,1,1", "エラー", "定義されていないスプライト1000を使おうとしました。"},
      {"getspmode 1,2", "構文エラー", "getspmodeの第一引数は数字変数です。"},
      {"getspsize 1,2,%3", "構文エラー", "getspsizeの第ニ引数は数字変数です。"},
      {"getspsize 1,%2,$3", "構文エラー", "getspsizeの第三引数は数字変数です。"},
      {"getspsize 1,%2,%3,4", "構文エラー", "getspsizeの第四引数は数字変数です。"},
      {"spstr \"C1 X\"", "エラー", "拡張ボタン指定が間違っています：C1 X"},
      {"spstr \"M1,2\"", "エラー", "拡張ボタン指定が間違っています：M1,2"},
      {"spstr \"S52,()\"", "エラー", "拡張ボタン指定が間違っています：S52,()"},
      {"spstr \"S1,(a.wav\"", "エラー", "拡張ボタン指定が間違っています：S1,(a.wav"},
      {"lsp 1,\":c;none.bmp\",0,0", "ロードエラー", ""},
      {"bar 1,2,3,4,5,6,7,#12345", "構文エラー", ""},
  };
  for (const Case& c : cases) {
    // Adds the script to every failure in this round, since the checks themselves don't name it.
    SCOPED_TRACE(c.body);
    auto g = Play(c.body);
    ASSERT_EQ(g->result.kind, RunResult::Error);
    EXPECT_EQ(g->result.errorCaption, c.caption);
    EXPECT_NE(g->result.errorMessage.find(c.message), std::string::npos) << Error(*g);
  }
}

TEST(SceneCommands, SpriteCommandStrings) {
  // Sprite 7 is loaded hidden and the others visible, so each command has something to change: C
  // hides a sprite or a range, M moves to a position, P shows a sprite at a cell. Two spaces
  // between commands are accepted.
  auto g = Play(
      "lsp 5,\":c;red.bmp\",0,0\nlsp 6,\":c;red.bmp\",0,0\nlsph 7,\":c/4,100,0;cells.bmp\",0,0\n"
      "lsp 8,\":c;red.bmp\",0,0\nlsp 9,\":c;red.bmp\",0,0\n"
      "spstr \"C5  M6,-3,120 P7,2 C8-9 S2,()\"");
  ASSERT_EQ(g->result.kind, RunResult::End) << Error(*g);
  const auto& sp = g->engine->gfx.sprites;
  EXPECT_EQ(sp[5].visible, 0);
  EXPECT_EQ(sp[6].x, -3);
  EXPECT_EQ(sp[6].y, 120);
  EXPECT_EQ(sp[7].visible, 1);
  EXPECT_EQ(sp[7].surface.cell, 2);
  EXPECT_EQ(sp[8].visible, 0);
  EXPECT_EQ(sp[9].visible, 0);
}

TEST(SceneCommands, TextSprites) {
  // Each text colour makes a cell, and the empty one in `#ff0000,,#00ff00` counts, giving three. A
  // shadow adds one pixel to the width. In the last case a row is 30 - 6 = 24 high, and the 6
  // comes back once so that the last row keeps its full 30: 15 * 24 + 30 = 16 * 24 + 6.
  struct Case {
    const char* command;
    int width, height, cells;  // drawn width of one cell
  } cases[] = {
      // 10 columns of 22, 2 rows of 22, no shadow: + 2 each way.
      {"strsp 3,\"abc\",10,10,10,2,20,20,2,2,0,0,#ffffff,#ff0000", 222, 46, 2},
      {"strsph 3,\"abc\",10,10,10,2,20,20,2,2,1,1", 223, 46, 1},
      // The window's 23 x 16 cells of 26 x 28, shadow on.
      {"logsp 3,\"abc\",0,0", 23 * 26 + 3, 16 * 28 + 2, 1},
      {"logsph 3,\"abc\",0,0,#ff0000,,#00ff00", 23 * 26 + 3, 16 * 28 + 2, 3},
      {"logsp2 3,\"abc\",0,0,20,30,4,-6", 23 * 24 + 3, 16 * 24 + 2 + 6, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    auto g = Play(std::string(c.command) + "\ngetspsize 3,%1,%2,%3\ngetspmode %4,3");
    ASSERT_EQ(g->result.kind, RunResult::End) << Error(*g);
    EXPECT_EQ(g->Num(1), c.width);
    EXPECT_EQ(g->Num(2), c.height);
    EXPECT_EQ(g->Num(3), c.cells);
    // The sixth character is the `h` of `strsph` and `logsph`, the forms that load hidden; `strsp`
    // has a space there and `logsp2` a 2.
    EXPECT_EQ(g->Num(4), c.command[5] == 'h' ? 0 : 1);
    const gfx::SpriteSlot& s = g->engine->gfx.sprites[3];
    EXPECT_EQ(s.name, "bklg");
    // For the first case this is 2 * 222 * 2 = 888. Cell 1 thus starts at x = 444, where the
    // colour check after the loop looks.
    EXPECT_EQ(s.surface.Width(), 2 * c.width * c.cells) << "picture and mask per cell";
    EXPECT_EQ(s.surface.cell, 0);
  }
  auto g = Play("strsp 3,\"abc\",10,10,10,2,20,20,2,2,0,0,#ffffff,#ff0000");
  const gfx::Surface& s = g->engine->gfx.sprites[3].surface;
  EXPECT_EQ(At(s, 0, 0), Rgb(0xFFFFFF));
  EXPECT_EQ(At(s, 2 * 222, 0), Rgb(0xFF0000)) << "cell 1 is red";
}

TEST(SceneCommands, BarsAndNumbersMarkTheirAreas) {
  // The leading `print` uses up the start's marks, so only the bar's remain. The whole 200 x 10
  // area is marked although the value of 50 out of 100 fills half of it.
  auto g = Play("print 1\nbar 3,50,100,100,200,10,100,#00ff00");
  ASSERT_EQ(g->result.kind, RunResult::End) << Error(*g);
  const gfx::Rect& d = g->engine->gfx.dirty;
  EXPECT_EQ(d.left, 100);
  EXPECT_EQ(d.top, 100);
  EXPECT_EQ(d.right, 300);
  EXPECT_EQ(d.bottom, 110);
  // The new bar reaches only to x = 20, so the 300 comes from the place the bar leaves, which must
  // be repainted to remove it.
  g = Play("bar 3,50,100,100,200,10,100,#00ff00\nprint 1\nbar 3,50,0,0,20,10,100,#00ff00");
  EXPECT_EQ(g->engine->gfx.dirty.right, 300) << "the old area too";
  g = Play("bar 3,50,100,100,200,10,100,#00ff00\nprint 1\nbarclear\nprint 1");
  EXPECT_EQ(g->engine->gfx.dirty.right, 0) << "barclear marks nothing";
  EXPECT_EQ(Shown(*g->platform, 150, 105), Rgb(0x00FF00)) << "so the bar stays until a repaint";
  // `repaint` draws the whole window again, so the cleared bar disappears without a mark of its
  // own.
  g = Play("bar 3,50,100,100,200,10,100,#00ff00\nprint 1\nbarclear\nrepaint");
  EXPECT_EQ(Shown(*g->platform, 150, 105), Rgb(0));
  EXPECT_EQ(Shown(*g->platform, 199, 105), Rgb(0));
  // A value of 50 out of 100 fills 100 of the 200 pixels, from x = 100 to 199.
  g = Play("bar 3,50,100,100,200,10,100,#00ff00\nprint 1");
  EXPECT_EQ(Shown(*g->platform, 199, 105), Rgb(0x00FF00));
  EXPECT_EQ(Shown(*g->platform, 200, 105), Rgb(0));

  // Both commands use number 0, so the mark joins the old place at x = 10 with the new one at x =
  // 40. It ends at 64 = 40 + 3 * 8, three columns even for a single digit, and at 32 = 20 + 12.
  g = Play("print 1\nprnum 0,5,10,20,8,12,#ffffff\nprnum 0,6,40,20,8,12,#ffffff");
  ASSERT_EQ(g->result.kind, RunResult::End) << Error(*g);
  EXPECT_EQ(g->engine->gfx.dirty.left, 10);
  EXPECT_EQ(g->engine->gfx.dirty.right, 64);
  EXPECT_EQ(g->engine->gfx.dirty.bottom, 32);
}

}  // namespace
}  // namespace mrv::test
