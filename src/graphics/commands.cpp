// The scene commands: background, standing pictures, sprites, text
// sprites, bars and numbers; and the graphics subsystem's registration of
// every concern's rows (each file holds its own: transition.cpp, movie.cpp,
// paint.cpp, authoring.cpp).

#include <algorithm>
#include <string>
#include <vector>

#include "graphics/graphics.h"
#include "graphics/image.h"
#include "graphics/scene_internal.h"
#include "platform/platform.h"
#include "script/args.h"
#include "script/error.h"

namespace mrv::gfx {

// 0xRRGGBB as the 0x00BBGGRR that Fill takes.
static uint32_t FillColour(int32_t rgb) {
  // The cast to unsigned makes the shifts work on plain bits whatever the sign of rgb. The first
  // and third bytes change places and the middle one stays: 0x112233 gives 0x330000 | 0x2200 |
  // 0x11 = 0x332211. Bits above the lowest 24 are dropped.
  const uint32_t c = static_cast<uint32_t>(rgb);
  return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

// A standing position letter: l, c and r as StandingPosition numbers them;
// 3 for a (when allowed); -1 for anything else.
static int ReadPosition(Engine& e, bool allowAll) {
  // The order of this list is a contract: the index found is used directly as an index into
  // scene.standing, and 3 has no place there. With allowAll false an `a` therefore comes back as
  // -1, the same as an unknown letter, and the callers need just one test.
  const int k = ReadKeyword(e, {"l", "c", "r", "a"});
  return k == 3 && !allowAll ? -1 : k;
}

// The range check stands before the indexing, so -1 and limits::kSprites both give null. A null
// result has to be handled by each caller: the loading and showing commands return quietly, the
// size and state queries answer 0, and MoveSprite reports an error.
SpriteSlot* Slot(Engine& e, int32_t n) {
  return n >= 0 && n < limits::kSprites ? &e.gfx.sprites[n] : nullptr;
}

// Scene commands hide the text window first; `erasetextwindow` 2 keeps it
// for the standing-picture commands.
static void HideWindow(Engine& e, bool standingCommand) {
  // The flag only tells the upcall which kind of command is asking; the `erasetextwindow` setting
  // itself is not looked at here.
  e.upcalls.hideTextWindow(e, standingCommand);
}

// ---------------------------------------------------------------------------
// Background and standing pictures
// ---------------------------------------------------------------------------

// The size of the background picture: the alias's when set, else the screen's.
static void BackgroundSize(const Engine& e, int* w, int* h) {
  // aliasX alone decides, with -1 standing for no alias, so aliasW and aliasH count only when
  // aliasX is something else. After `bgalia 80, 0, 480, 360` the background is 480 by 360; with
  // aliasX at -1 it has the size of the screen.
  const SceneState& sc = e.gfx.scene;
  *w = sc.aliasX == -1 ? e.screenWidth : sc.aliasW;
  *h = sc.aliasX == -1 ? e.screenHeight : sc.aliasH;
}

// Replaces the background by one filled colour, in the same size and depth (24 bits) that
// PictureBackground brings its pictures to. Nothing is marked for redrawing here, so the caller
// has to do that, as CmdBg does with MarkAll.
void PlainBackground(Engine& e, int32_t rgb) {
  Surface& bg = e.gfx.BGSurface;
  int w, h;
  BackgroundSize(e, &w, &h);
  bg.Reset();
  // When the surface cannot be made the fill is skipped and the background stays empty after the
  // Reset, rather than keeping the earlier picture.
  if (bg.Create(w, h, 24)) bg.Fill(0, 0, w, h, FillColour(rgb));
}

// Loads the background; a picture of another size is centred on black
// (cut where it is larger), so the background always has its full size.
void PictureBackground(Engine& e, const std::string& tag) {
  Surface& bg = e.gfx.BGSurface;
  LoadImage(e, bg, tag);
  // The mode is set after the load and before the size check, so it holds both for a picture that
  // is kept as loaded and for one that is drawn onto the black canvas below.
  bg.mode = Copy;
  int w, h;
  BackgroundSize(e, &w, &h);
  // A picture that already has the right form is kept without a second copy. The cell count
  // belongs to the test because CellWidth is the width of one cell: a picture of two cells, each
  // as wide as the background, passes the width check and still has to be reduced to a single
  // picture below.
  if (!bg.Empty() && bg.CellWidth() == w && bg.Height() == h && bg.BitCount() == 24 &&
      bg.cellCount == 1)
    return;
  Surface centred;
  // The canvas is a surface of its own because bg is still needed as the source of the drawing. If
  // it cannot be made, bg is emptied, so that no picture of a wrong size or depth stays behind as
  // the background.
  if (!centred.Create(w, h, 24)) {
    bg.Reset();
    return;
  }
  // Black goes down first, since the picture may leave a border uncovered. If the load left bg
  // empty, the drawing is skipped and the whole background is this black.
  centred.Fill(0, 0, w, h, 0);
  // An alias background larger than the screen is drawn within the screen.
  const Rect screen{0, 0, e.screenWidth - 1, e.screenHeight - 1};
  // Half the difference in size goes to each side. A 400 by 300 picture on 640 by 480 lands at
  // (120, 90); one of 800 by 600 lands at (-80, -60), so its edges are cut evenly. The division
  // rounds towards zero: a picture one pixel too wide starts at 0.
  if (!bg.Empty()) bg.Draw(centred, &screen, (w - bg.CellWidth()) / 2, (h - bg.Height()) / 2);
  // From here on the finished canvas is the source and bg the target. bg is made anew in the full
  // size before the copy, and its name is set last, once the surface holds the picture that the
  // tag stands for.
  bg.Reset();
  bg.Create(w, h, 24);
  bg.Blit(0, 0, w, h, centred, 0, 0);
  bg.name = tag;  // loading the same tag again keeps this picture
}

// The order matters: the window goes first, then the new background is built, the standing
// pictures are removed and the whole screen is marked, and only then does EffectArguments read the
// effect and show the result. A change made after that call would miss the transition.
static void CmdBg(Engine& e) {
  HideWindow(e, false);
  SceneState& sc = e.gfx.scene;
  std::string tag;
  if (PeekArgument(e) == '#') {
    // The seven characters are `#` and six digits, as in `#ff6080`. They are copied before
    // ReadColourLiteral reads on past them, and the copy counts on the cursor standing at the `#`
    // that PeekArgument saw.
    tag = e.script.text.substr(static_cast<size_t>(e.cursor), 7);
    PlainBackground(e, ReadColourLiteral(e));
  } else {
    // The argument may turn out to be a string expression and not a keyword, so the cursor is
    // remembered here and put back before ReadStringExpr. Whatever ReadKeyword passed over is then
    // read again from the start.
    const int32_t start = e.cursor;
    const int plain = ReadKeyword(e, {"black", "white"});
    if (plain >= 0) {
      tag = plain ? "white" : "black";
      PlainBackground(e, plain ? 0xFFFFFF : 0x000000);
    } else {
      e.cursor = start;
      tag = ReadStringExpr(e);
      PictureBackground(e, tag);
    }
  }
  // One string records whichever form was given: `#rrggbb`, `black` or `white`, or a picture tag.
  // Code that reads bgTag has to tell these three apart.
  sc.bgTag = tag;
  // The three places are cleared without marking each one, because the MarkAll that follows covers
  // the whole screen. In CmdCl, which has no such call, each place is marked by itself.
  for (StandingPicture& p : sc.standing) ClearStanding(p);
  MarkAll(e);
  ExpectComma(e);
  EffectArguments(e);
}

// A position letter that is not l, c or r does not end the command: the tag is still read, no
// picture is loaded, and the effect still runs. The cursor thus ends behind the whole command in
// either case.
static void CmdLd(Engine& e) {
  HideWindow(e, true);
  const int pos = ReadPosition(e, false);
  ExpectComma(e);
  std::string tag = ReadStringExpr(e);
  if (pos >= 0) {
    StandingPicture& p = e.gfx.scene.standing[pos];
    // The place is marked twice, here with the old picture and again after PlaceStanding with the
    // new one. The two may differ in size and position, and without the first mark the parts of
    // the old picture outside the new one would stay on the screen.
    MarkStanding(e, pos);
    LoadImage(e, p.surface, tag);
    p.name = tag;
    // Placing comes after the load because the picture is centred on its line and stands on the
    // base line, which takes the size of the new surface.
    PlaceStanding(e, pos);
    MarkStanding(e, pos);
  }
  ExpectComma(e);
  EffectArguments(e);
}

// Here `a` is allowed, so the position can be 3 as well as 0 to 2. An unknown letter gives -1,
// which clears nothing but still lets the effect run.
static void CmdCl(Engine& e) {
  HideWindow(e, true);
  const int pos = ReadPosition(e, true);
  // A place is passed over unless it is the one named or the position is 3: position 1 clears only
  // the centre, 3 clears all three, and -1 matches no place.
  for (int i = 0; i < 3; ++i) {
    if (pos != i && pos != 3) continue;
    // Marking has to come before clearing, while the picture that gives the area is still there.
    MarkStanding(e, i);
    ClearStanding(e.gfx.scene.standing[i]);
  }
  ExpectComma(e);
  EffectArguments(e);
}

static void CmdTal(Engine& e) {
  HideWindow(e, true);
  const int pos = ReadPosition(e, false);
  // ReadNextNumber takes the comma before its number itself, which is why no ExpectComma stands in
  // front of it, as one does before ReadStringExpr. The value is held within 0 to 255: 300 becomes
  // 255 and -5 becomes 0.
  const int32_t alpha = std::clamp(ReadNextNumber(e), 0, 255);
  if (pos >= 0) {
    // Opacity is kept with the surface and not with the place. One mark is enough, since neither
    // the size nor the position of the picture changes.
    e.gfx.scene.standing[pos].surface.alpha = alpha;
    MarkStanding(e, pos);
  }
  ExpectComma(e);
  EffectArguments(e);
}

static void CmdHumanz(Engine& e) {
  const int32_t z = ReadNumberExpr(e);
  // The assignment below counts on ErrorReport not returning, so humanz stays a valid sprite
  // number from 0 to limits::kSprites - 1. The message says that the humanz value is out of range.
  if (z < 0 || z >= limits::kSprites) ErrorReport(e, "エラー", "humanz指定が範囲外です。");
  e.gfx.scene.humanz = z;
}

static void CmdHumanorder(Engine& e) {
  // The string is stored as written and not checked here. The whole screen is marked because a new
  // order can change the look wherever standing pictures overlap.
  e.gfx.scene.order = ReadStringExpr(e);
  MarkAll(e);
  ExpectComma(e);
  EffectArguments(e);
}

static void CmdHumanpos(Engine& e) {
  // The three entries have the same numbering as ReadPosition: 0 left, 1 centre, 2 right. Pictures
  // already on the screen are neither moved nor marked; the lines count when a picture is next
  // placed.
  int32_t* c = e.gfx.scene.centreLine;
  c[0] = ReadNumberExpr(e);
  c[1] = ReadNextNumber(e);
  c[2] = ReadNextNumber(e);
}

// Only the stored line changes. Standing pictures that are already placed keep their position
// until they are loaded again.
static void CmdUnderline(Engine& e) { e.gfx.scene.baseLine = ReadNumberExpr(e); }

static void CmdBgalia(Engine& e) {
  // The values are only stored; the present background is neither rebuilt nor marked.
  // BackgroundSize picks up the width and height the next time a background is made, and it takes
  // an x of -1 to mean that no alias is set.
  SceneState& sc = e.gfx.scene;
  sc.aliasX = ReadNumberExpr(e);
  sc.aliasY = ReadNextNumber(e);
  sc.aliasW = ReadNextNumber(e);
  sc.aliasH = ReadNextNumber(e);
}

// ---------------------------------------------------------------------------
// Sprites
// ---------------------------------------------------------------------------

// lsp and lsph (which loads the sprite hidden).
static void LoadSprite(Engine& e, bool show) {
  // All arguments are read before the sprite number is checked, so a number out of range leaves
  // the sprites alone and the cursor still ends behind the command. The old look is marked before
  // any field changes, the new one after the load.
  HideWindow(e, false);
  const int32_t n = ReadNumberExpr(e);
  ExpectComma(e);
  std::string tag = ReadStringExpr(e);
  // A tag that begins with `*` is written without x and y, so these two arguments must not be read
  // for it, and the slot keeps the position it had. The empty check comes first so that tag[0] is
  // only looked at when there is a character.
  const bool layer = !tag.empty() && tag[0] == '*';
  int32_t x = 0, y = 0;
  if (!layer) {
    x = ReadNextNumber(e);
    y = ReadNextNumber(e);
  }
  // CommaFollows only looks ahead; the comma itself is left for ReadNextNumber. The separate flag
  // is needed because 0 is a valid opacity and must not be confused with an argument that was left
  // out.
  const bool withAlpha = CommaFollows(e);
  const int32_t alpha = withAlpha ? ReadNextNumber(e) : 0;
  SpriteSlot* s = Slot(e, n);
  if (!s) return;
  // The mark needs the old position and the old picture, so it has to come before name, x, y and
  // surface are replaced. A hidden sprite has nothing on the screen to redraw.
  if (s->visible) MarkSprite(e, n);
  s->name = tag;
  if (!layer) {
    s->x = x;
    s->y = y;
  }
  LoadImage(e, s->surface, tag);
  s->visible = show;
  // The opacity is set after LoadImage because loading another picture makes the surface solid
  // again; set earlier, it could be lost. Without the argument the value left by the load stands.
  if (withAlpha) s->surface.alpha = alpha;
  if (show) MarkSprite(e, n);
}

// Command handlers take nothing but the engine, so these small functions fix the flag that
// separates `lsp` from `lsph`. The pairs for moving and for text sprites further down work the
// same way.
static void CmdLsp(Engine& e) { LoadSprite(e, true); }
static void CmdLsph(Engine& e) { LoadSprite(e, false); }

// An empty name is what marks a slot as unused, and the other commands test for that. The mark
// comes first, since after Release there is no picture left to take the size from. The position is
// left alone.
static void EmptySlot(Engine& e, int n) {
  SpriteSlot& s = e.gfx.sprites[n];
  if (s.visible) MarkSprite(e, n);
  s.name.clear();
  s.surface.Release();
}

static void CmdCsp(Engine& e) {
  HideWindow(e, false);
  const int32_t n = ReadNumberExpr(e);
  if (n == -1) {
    // Slots without a name are skipped. Only this form also moves the emptied slots to (-1000,
    // -1000); `csp n` leaves x and y as they were. The difference shows when a `*` tag is loaded
    // next, because LoadSprite then keeps the position of the slot.
    for (int i = 0; i < limits::kSprites; ++i) {
      SpriteSlot& s = e.gfx.sprites[i];
      if (s.name.empty()) continue;
      EmptySlot(e, i);
      s.x = s.y = -1000;
    }
    return;
  }
  // A number out of range gives null and an unused slot has no name; in both cases the command
  // does nothing and reports no error.
  if (SpriteSlot* s = Slot(e, n); s && !s->name.empty()) EmptySlot(e, n);
}

static void CmdVsp(Engine& e) {
  HideWindow(e, false);
  const int32_t n = ReadNumberExpr(e);
  const int32_t flag = ReadNextNumber(e);
  SpriteSlot* s = Slot(e, n);
  // Both arguments have been read by now, so leaving here is harmless to the script position. A
  // sprite that already has the wanted state is not marked, which saves redrawing it.
  if (!s || s->name.empty() || s->visible == flag) return;
  s->visible = flag;
  // This mark is made for a sprite that has just been hidden as well as for one just shown, so
  // MarkSprite must go by the slot's place and picture and not by its visible flag. That is also
  // why other callers test visible themselves.
  MarkSprite(e, n);
}

static void CmdCell(Engine& e) {
  const int32_t n = ReadNumberExpr(e);
  const int32_t cell = ReadNextNumber(e);
  SpriteSlot* s = Slot(e, n);
  if (!s) return;
  s->surface.cell = cell;
  // The animation time is counted from this moment, so the sprite runs on from the chosen cell
  // instead of from the time of its load. This happens for a hidden sprite too; only the mark
  // depends on visible.
  s->surface.animStart = e.platform.Ticks();
  if (s->visible) MarkSprite(e, n);
}

// msp (relative) and amsp (absolute).
static void MoveSprite(Engine& e, bool relative) {
  // Serves both commands with one reading of the arguments. A hidden sprite can be moved as well:
  // its position and opacity change, and nothing is marked until it is shown.
  HideWindow(e, false);
  const int32_t n = ReadNumberExpr(e);
  const int32_t x = ReadNextNumber(e);
  const int32_t y = ReadNextNumber(e);
  const bool withAlpha = CommaFollows(e);
  const int32_t alpha = withAlpha ? ReadNextNumber(e) : 0;
  SpriteSlot* s = Slot(e, n);
  // Unlike `csp` and `vsp`, a move of an unused or out of range sprite is an error. The code below
  // uses s without another test, so it depends on ErrorReport not returning. The message says that
  // the script tried to use a sprite that is not defined.
  if (!s || s->name.empty())
    ErrorReport(e, "エラー", Format("定義されていないスプライト%dを使おうとしました。", n));
  // The area is marked before and after the move: the first mark lets the background come back
  // where the sprite was, the second draws it at its new place.
  if (s->visible) MarkSprite(e, n);
  s->x = relative ? Sum(s->x, x) : x;
  s->y = relative ? Sum(s->y, y) : y;
  if (s->visible) MarkSprite(e, n);
  if (withAlpha) {
    // An alpha of -1 means that none was set and counts as 255 here; otherwise `msp 10, 40, 0,
    // -64` on a fresh sprite would start from -1 and end at 0 instead of 191. The 64-bit sum
    // cannot overflow before it is held within 0 to 255.
    const int64_t old = s->surface.alpha == -1 ? 255 : s->surface.alpha;
    s->surface.alpha = static_cast<int32_t>(std::clamp<int64_t>(relative ? old + alpha : alpha, 0, 255));
  }
}

static void CmdMsp(Engine& e) { MoveSprite(e, true); }
static void CmdAmsp(Engine& e) { MoveSprite(e, false); }

static void CmdSpstr(Engine& e) {
  std::string actions = ReadStringExpr(e);
  RunSpriteActions(e, actions);
}

static void CmdAllsphide(Engine& e) {
  // One flag for the whole scene is set and the visible flag of each slot is left alone, so
  // `allspresume` only has to clear it to bring every sprite back in its own state.
  e.gfx.scene.allHidden = 1;
  MarkAll(e);
}

static void CmdAllspresume(Engine& e) {
  e.gfx.scene.allHidden = 0;
  MarkAll(e);
}

static void CmdGetspmode(Engine& e) {
  // ReadNumVar yields which variable to write and not its value; the result is stored after the
  // sprite number has been read. A number out of range answers 0 instead of raising an error.
  const int var = ReadNumVar(e, "getspmodeの第一引数は数字変数です。");
  const SpriteSlot* s = Slot(e, ReadNextNumber(e));
  StoreNumber(e, var, s ? s->visible : 0);
}

static void CmdGetspsize(Engine& e) {
  // A null slot does not end the command: the variables are still read and then set to 0, so the
  // script never works on with values from an earlier query.
  const SpriteSlot* s = Slot(e, ReadNumberExpr(e));
  ExpectComma(e);
  const int w = ReadNumVar(e, "getspsizeの第ニ引数は数字変数です。");
  ExpectComma(e);
  const int h = ReadNumVar(e, "getspsizeの第三引数は数字変数です。");
  // -1 means that no fourth argument was given; variable numbers start at 0, so the two cannot be
  // mixed up.
  int cells = -1;
  if (CommaFollows(e)) {
    ExpectComma(e);
    cells = ReadNumVar(e, "getspsizeの第四引数は数字変数です。");
  }
  // Nothing is stored until all arguments have been read, so a wrong argument is reported before
  // any of the variables has changed.
  StoreNumber(e, w, s ? s->surface.CellWidth() : 0);
  StoreNumber(e, h, s ? s->surface.Height() : 0);
  if (cells >= 0) StoreNumber(e, cells, s ? s->surface.cellCount : 0);
}

static void CmdSpreload(Engine& e) {
  const int32_t n = ReadNumberExpr(e);
  if (n == -1) {
    // -1 stands for the picture of the text window. WindowPicture needs somewhere to put the area,
    // but only the surface is used here. Without a surface or a tag there is nothing to read
    // again.
    const WindowLayer& w = e.gfx.window;
    Rect area;
    Surface* s = WindowPicture(e, &area);
    if (!s || w.pictureTag.empty()) return;
    // LoadImage keeps a surface whose name already equals the tag, so the name is cleared to force
    // a real load. The tag itself is safe in w.pictureTag.
    s->name.clear();
    LoadImage(e, *s, w.pictureTag);
    return;
  }
  SpriteSlot* s = Slot(e, n);
  // A text sprite has no tag to read again.
  if (!s || s->name.empty() || s->name == "bklg") return;
  // Only the name of the surface is cleared, for the same reason as above. The name of the slot
  // must stay: it is the tag for the load on the next line and shows that the slot is in use.
  s->surface.name.clear();
  LoadImage(e, s->surface, s->name);
}

static void CmdRepaint(Engine& e) {
  // The scene is put together in full first, then shown with type 1, no duration and no mask,
  // which is what `print 1` does. Because no marks are consulted by the script here, it also shows
  // changes that marked nothing.
  Compose(e, nullptr);
  RunTransition(e, 1, 0, "", nullptr);
}

// ---------------------------------------------------------------------------
// Text sprites
// ---------------------------------------------------------------------------

// The colour list after a text sprite's arguments: one cell per comma.
static std::vector<int32_t> ReadCellColours(Engine& e) {
  // Each comma makes one cell. When no `#` follows, a white cell is added and nothing more is
  // read, so the next round sees the next comma: `, , #ff0000` gives white and then red. The list
  // returned has at least one entry, so a text sprite has at least one cell.
  std::vector<int32_t> colours;
  while (CommaFollows(e)) {
    ExpectComma(e);
    if (PeekArgument(e) == '#') {
      colours.push_back(ReadColourLiteral(e));
    } else {
      colours.push_back(0xFFFFFF);
    }
  }
  if (colours.empty()) colours.push_back(0xFFFFFF);
  return colours;
}

// The kind says which arguments the script gives: Own reads columns, rows, sizes, spacing, bold
// and shadow; WindowWithMetrics only sizes and spacing; Window none of these. What is not read
// stays as the text window has it.
enum class TextSpriteKind { Own, Window, WindowWithMetrics };

// strsp, logsp, logsp2 and their hidden forms.
static void TextSprite(Engine& e, TextSpriteKind kind, bool show) {
  // The reads below follow the order of the arguments in the script, so they cannot be moved
  // around freely. The slot is looked up only after the last of them, which leaves the cursor
  // behind the command even when the sprite number is out of range.
  HideWindow(e, false);
  const int32_t n = ReadNumberExpr(e);
  TextSpriteRequest req;
  ExpectComma(e);
  req.text = ReadStringExpr(e);
  const int32_t x = ReadNextNumber(e);
  const int32_t y = ReadNextNumber(e);
  // L is a reference into the request, so every value written to it below goes straight to
  // BuildTextSprite.
  TextSpriteLayout& L = req.layout;
  // The window's metrics; a sprite of its own metrics takes the `spfont` face.
  const TextLook look = e.upcalls.textLook(e);
  // The whole window layout is copied first and then overwritten field by field, as the kind
  // demands. The assignment must therefore stay ahead of all the reads into L.
  L = look.window;
  if (kind == TextSpriteKind::Own && !look.spriteFont.face.empty()) L.face = look.spriteFont.face;
  if (kind == TextSpriteKind::Own) {
    L.columns = ReadNextNumber(e);
    L.rows = ReadNextNumber(e);
  }
  if (kind != TextSpriteKind::Window) {
    L.charWidth = ReadNextNumber(e);
    L.charHeight = ReadNextNumber(e);
    // The pitch is the step from one character to the next, size plus spacing: a width of 24 with
    // a space of 2 gives 26, so ten columns take 260 pixels. Both sizes are read before both
    // spacings, as the script writes them.
    L.pitchX = Sum(L.charWidth, ReadNextNumber(e));
    L.pitchY = Sum(L.charHeight, ReadNextNumber(e));
  }
  if (kind == TextSpriteKind::Own) {
    L.bold = ReadNextNumber(e) != 0;
    L.shadow = ReadNextNumber(e) != 0;
  }
  req.colours = ReadCellColours(e);
  SpriteSlot* s = Slot(e, n);
  if (!s) return;
  // As in LoadSprite, the old look is marked before the position and the surface change, and the
  // new one at the end if the sprite is shown.
  if (s->visible) MarkSprite(e, n);
  s->x = x;
  s->y = y;
  // This fixed name is no picture tag. It marks the slot as used, so that it can be moved, shown
  // and removed like any other, and CmdSpreload compares with it to leave text sprites alone.
  s->name = "bklg";
  BuildTextSprite(e, s->surface, req);
  s->visible = show;
  if (show) MarkSprite(e, n);
}

static void CmdStrsp(Engine& e) { TextSprite(e, TextSpriteKind::Own, true); }
static void CmdStrsph(Engine& e) { TextSprite(e, TextSpriteKind::Own, false); }
static void CmdLogsp(Engine& e) { TextSprite(e, TextSpriteKind::Window, true); }
static void CmdLogsph(Engine& e) { TextSprite(e, TextSpriteKind::Window, false); }
static void CmdLogsp2(Engine& e) { TextSprite(e, TextSpriteKind::WindowWithMetrics, true); }
static void CmdLogsph2(Engine& e) { TextSprite(e, TextSpriteKind::WindowWithMetrics, false); }

// ---------------------------------------------------------------------------
// Bars and numbers
// ---------------------------------------------------------------------------

static void CmdBar(Engine& e) {
  const int32_t n = ReadNumberExpr(e);
  // The values go into a local slot first, so the arguments are read to the end and a bar number
  // out of range changes nothing.
  BarSlot v;
  v.value = ReadNextNumber(e);
  v.x = ReadNextNumber(e);
  v.y = ReadNextNumber(e);
  v.width = ReadNextNumber(e);
  v.height = ReadNextNumber(e);
  v.maximum = ReadNextNumber(e);
  ExpectComma(e);
  v.colour = ReadColour(e);
  if (n < 0 || n >= limits::kBars) return;
  BarSlot& b = e.gfx.scene.bars[n];
  // An x of -1 marks a slot without a bar, which has no old area to redraw. The area is the full
  // width, not just the filled part: `bar 0, 30, 20, 20, 200, 12, 100` fills 60 pixels, but the x
  // range taken is 20 to 220.
  if (b.x != -1) AddDirty(e, b.x, b.y, Sum(b.x, b.width), Sum(b.y, b.height));
  b = v;
  AddDirty(e, b.x, b.y, Sum(b.x, b.width), Sum(b.y, b.height));
}

static void CmdBarclear(Engine& e) {
  // A default BarSlot is an empty one. No area is marked, so bars already drawn stay in view until
  // something else redraws that part of the screen.
  for (BarSlot& b : e.gfx.scene.bars) b = BarSlot{};
}

static void CmdPrnum(Engine& e) {
  const int32_t n = ReadNumberExpr(e);
  // Built in the same way as CmdBar: read everything into a local value, check the number, mark
  // the old area, store, and mark the new one.
  NumberSlot v;
  v.value = ReadNextNumber(e);
  v.x = ReadNextNumber(e);
  v.y = ReadNextNumber(e);
  v.cw = ReadNextNumber(e);
  v.ch = ReadNextNumber(e);
  ExpectComma(e);
  v.colour = ReadColour(e);
  if (n < 0 || n >= limits::kNumbers) return;
  NumberSlot& s = e.gfx.scene.numbers[n];
  // The width covers the three places the number is drawn in: x 560 and a digit width of 16 reach
  // to 560 + 48 = 608. The digit width is widened to 64 bits before the multiplication, because
  // three times a large 32-bit value would overflow.
  if (s.x != -1) AddDirty(e, s.x, s.y, Sum(s.x, 3 * int64_t{s.cw}), Sum(s.y, s.ch));
  s = v;
  AddDirty(e, s.x, s.y, Sum(s.x, 3 * int64_t{s.cw}), Sum(s.y, s.ch));
}

static void CmdPrnumclear(Engine& e) {
  // As with the bars, the slots are emptied without marking their areas.
  for (NumberSlot& s : e.gfx.scene.numbers) s = NumberSlot{};
}

static void CmdModeTovi(Engine& e) { e.gfx.scene.modeTovi = 1; }

// Each row ties a script word to its handler, the phase in which it may be used, its syntax and a
// short summary. The entries in kSceneDocs stand in another order, so the two tables belong
// together by the word alone: a command that is added or renamed here needs the same word there.
static const CommandRow kSceneCommands[] = {
    // the scene, transitions and screen effects
    {"bg", CmdBg, PhaseGroup::Game,
     "bg (tag:picture | #colour | {black|white}), effect [, duration [, mask:picture]]",
     "sets the background"},
    {"ld", CmdLd, PhaseGroup::Game, "ld {l|c|r}, tag:picture, effect [, duration [, mask:picture]]",
     "shows a standing picture on the left, centre or right"},
    {"cl", CmdCl, PhaseGroup::Game, "cl {l|c|r|a}, effect [, duration [, mask:picture]]",
     "removes a standing picture (a: all)"},
    {"tal", CmdTal, PhaseGroup::Game, "tal {l|c|r}, alpha, effect [, duration [, mask:picture]]",
     "sets a standing picture's opacity"},
    {"humanz", CmdHumanz, PhaseGroup::Define, "humanz n",
     "sets where standing pictures stand among the sprites"},
    {"humanorder", CmdHumanorder, PhaseGroup::Game,
     "humanorder order:string, effect [, duration [, mask:picture]]",
     "sets the drawing order of the standing pictures"},
    {"humanpos", CmdHumanpos, PhaseGroup::Define, "humanpos left, centre, right",
     "sets the centre lines of the standing pictures"},
    {"underline", CmdUnderline, PhaseGroup::Define, "underline y",
     "sets the line the standing pictures stand on"},
    {"bgalia", CmdBgalia, PhaseGroup::Define, "bgalia x, y, w, h",
     "shows a part of a larger background"},
    {"lsp", CmdLsp, PhaseGroup::Game, "lsp n, tag:picture, x, y [, alpha]",
     "loads sprite n, to be seen at the next print"},
    {"lsph", CmdLsph, PhaseGroup::Game, "lsph n, tag:picture, x, y [, alpha]",
     "loads sprite n hidden"},
    {"csp", CmdCsp, PhaseGroup::Game, "csp n", "removes sprite n (-1: all)"},
    {"vsp", CmdVsp, PhaseGroup::Game, "vsp n, flag", "shows (1) or hides (0) sprite n"},
    {"cell", CmdCell, PhaseGroup::Game, "cell n, cell", "shows another cell of sprite n"},
    {"msp", CmdMsp, PhaseGroup::Game, "msp n, dx, dy [, dalpha]", "moves sprite n by an offset"},
    {"amsp", CmdAmsp, PhaseGroup::Game, "amsp n, x, y [, alpha]", "moves sprite n to a position"},
    {"spstr", CmdSpstr, PhaseGroup::Game, "spstr actions:string",
     "runs a string of sprite actions"},
    {"strsp", CmdStrsp, PhaseGroup::Game,
     "strsp n, text:string, x, y, columns, rows, charW, charH, spaceX, spaceY, bold, shadow [, "
     "#colour]...",
     "makes sprite n from text, to be seen at the next print"},
    {"strsph", CmdStrsph, PhaseGroup::Game,
     "strsph n, text:string, x, y, columns, rows, charW, charH, spaceX, spaceY, bold, shadow [, "
     "#colour]...",
     "makes sprite n from text, hidden"},
    {"logsp", CmdLogsp, PhaseGroup::Game, "logsp n, text:string, x, y [, #colour]...",
     "makes sprite n from text in the text window's layout"},
    {"logsph", CmdLogsph, PhaseGroup::Game, "logsph n, text:string, x, y [, #colour]...",
     "as logsp, hidden"},
    {"logsp2", CmdLogsp2, PhaseGroup::Game,
     "logsp2 n, text:string, x, y, charW, charH, spaceX, spaceY [, #colour]...",
     "makes sprite n from text in the text window's layout and a given size"},
    {"logsph2", CmdLogsph2, PhaseGroup::Game,
     "logsph2 n, text:string, x, y, charW, charH, spaceX, spaceY [, #colour]...",
     "as logsp2, hidden"},
    {"allsphide", CmdAllsphide, PhaseGroup::Game, "allsphide", "hides all sprites"},
    {"allspresume", CmdAllspresume, PhaseGroup::Game, "allspresume",
     "shows the sprites again after allsphide"},
    {"getspmode", CmdGetspmode, PhaseGroup::Both, "getspmode %v, n",
     "sets %v to 1 when sprite n is shown"},
    {"getspsize", CmdGetspsize, PhaseGroup::Game, "getspsize n, %w, %h [, %cells]",
     "reads the size of sprite n"},
    {"spreload", CmdSpreload, PhaseGroup::Game, "spreload n",
     "reads sprite n's picture again (-1: the text window's)"},
    {"repaint", CmdRepaint, PhaseGroup::Game, "repaint", "redraws the whole screen"},
    {"bar", CmdBar, PhaseGroup::Game, "bar n, value, x, y, width, height, maximum, #colour",
     "shows bar n"},
    {"barclear", CmdBarclear, PhaseGroup::Game, "barclear", "removes all bars"},
    {"prnum", CmdPrnum, PhaseGroup::Game, "prnum n, value, x, y, cw, ch, #colour",
     "shows number n"},
    {"prnumclear", CmdPrnumclear, PhaseGroup::Game, "prnumclear", "removes all numbers"},
    {"mode_tovi", CmdModeTovi, PhaseGroup::Define, "mode_tovi",
     "leaves sprites 0-9, bars and numbers out behind the system menu"},
};

// The reference entries of the scene commands (see CommandDoc).
static const CommandDoc kSceneDocs[] = {
    {"tal",
     "{l|c|r}: the standing picture: left, centre or right\n"
     "alpha: its opacity, 0 (unseen) to 255 (solid, the default); outside that range it is held "
     "at 0 or 255\n"
     "effect: the effect that shows the change, as for `bg`\n"
     "duration: the transition's length in milliseconds; with it, effect is a type\n"
     "mask: the mask picture of types 15 and 18",
     "Makes a standing picture see-through, for a character fading into a memory, and shows the "
     "change with the effect. The opacity belongs to the picture: an `ld` of another picture "
     "there makes the place solid again (the same picture keeps it). The text window is hidden first unless `erasetextwindow 2` keeps it.",
     "`未定義のエフェクトを使いました`: effect names a number no `effect` line defined\n"
     "`不正なエフェクト番号です。EFFECT命令をチェックしてください。`: with a duration, effect is "
     "no transition type",
     "nothing", "ld c, \"aoi.png\", 1\ntal c, 128, 10, 500"},
    {"humanz",
     "n: a sprite number, 0 to 999 (default 499)",
     "Sets where the standing pictures lie among the sprites: sprites numbered above n are "
     "drawn behind them, n and below in front (a lower number lies on top). A reset keeps it.",
     "`humanz指定が範囲外です。`: n is outside 0 to 999", "nothing", "humanz 100"},
    {"humanorder",
     "order: up to three of the letters `l`, `c`, `r` (either case): the first is drawn on "
     "top, the last at the bottom; other characters and those after the third are passed over; "
     "an empty string gives the usual order, right on top of centre on top of left\n"
     "effect: the effect that shows the change, as for `bg`\n"
     "duration: the transition's length in milliseconds; with it, effect is a type\n"
     "mask: the mask picture of types 15 and 18",
     "Sets which standing picture lies on top where they overlap, and shows the change with the "
     "effect.",
     "as `tal`'s", "nothing", "humanorder \"clr\", 1"},
    {"humanpos",
     "left: the x of the left place's centre line (default a quarter of the screen width)\n"
     "centre: the x of the centre place's (default half the width)\n"
     "right: the x of the right place's (default three quarters of the width)",
     "Sets where `ld` puts the standing pictures: each is centred on its place's line. It "
     "applies to the pictures loaded after it.",
     "none", "nothing", "humanpos 120, 320, 520"},
    {"underline",
     "y: the line the standing pictures' bottom edges stand on, in pixels from the top (default "
     "the screen height)",
     "Sets how high `ld` puts the standing pictures, for a screen with a frame at the bottom. It "
     "applies to the pictures loaded after it.",
     "none", "nothing", "underline 420"},
    {"bgalia",
     "x: the left edge of the background on the screen\n"
     "y: its top edge\n"
     "w: the background's width in pixels\n"
     "h: its height",
     "Makes the background a picture of w by h pixels shown with its top left corner at (x, y), "
     "the rest of the screen black: for a game whose picture is smaller than its window, or one "
     "drawn beside a frame. `bg` then centres its picture in that size. It applies to the "
     "backgrounds set after it.",
     "none", "nothing", "bgalia 80, 0, 480, 360"},
    {"spstr",
     "actions: the sprite actions to carry out",
     "Carries out a string of sprite actions, as an extended button does (see `exbtn`), "
     "at once: the sprites it changes are seen at the next print, a sound it plays is heard at "
     "once. A string held in a variable lets a script build the actions. "
     "The action string is a list of items carried out from left to right, blanks between them "
     "allowed; its numbers are written as digits, not expressions. `C` hides: `C20` hides "
     "sprite 20, `C20-29` sprites 20 to 29. `M` moves and shows: `M30,100,-20` puts sprite 30 "
     "at x 100, y -20 and shows it. `P` shows with a cell: `P31` shows sprite 31 with its cell "
     "0, `P31,1` with its cell 1. `S` plays a sound file once on a sound channel, 0 to 51: "
     "`S1,(se.wav)` plays se.wav on channel 1, `S1,()` stops channel 1. All together: "
     "`\"C20-29 M30,100,-20 P31,1 S1,(se.wav)\"`.",
     "`拡張ボタン指定が間違っています：…` (with the string): an item is not written as above, or "
     "a channel is past 51",
     "nothing",
     "lsp 30, \"aoi.png\", 0, 0\nspstr \"C30 M30,100,-20 P30,0 S1,(se.wav) S1,()\"\nprint 1"},
    {"strsp",
     "n: the sprite, 0 to 999; another number does nothing\n"
     "text: the text to draw; it wraps at the column count\n"
     "x: the sprite's left edge on the screen\n"
     "y: its top edge\n"
     "columns: characters to a line (full-width ones; a half-width one takes half)\n"
     "rows: lines\n"
     "charW: the width of a character in pixels\n"
     "charH: its height\n"
     "spaceX: pixels between two characters\n"
     "spaceY: pixels between two lines\n"
     "bold: non-zero draws bold\n"
     "shadow: non-zero draws a shade under the characters, as the text window does\n"
     "#colour: the colour of each cell, one cell for each (default one cell, white); a comma "
     "with no colour after it makes a white cell",
     "Draws text into sprite n, in the face set by `spfont` (or the text window's), so that "
     "it can be moved, faded and used as a button like a picture: a second colour gives the "
     "button its lit look. The sprite is columns x (charW + spaceX) by rows x (charH + spaceY) "
     "pixels and a little more. The text window is hidden first; the sprite is seen at the next "
     "print. `spreload` cannot read it again.",
     "none", "nothing",
     "strsp 40, \"はじめから\", 240, 300, 10, 1, 24, 24, 2, 2, 1, 0, #ffffff, #ffff00\n"
     "print 1\nbtndef clear\nspbtn 40, 1\nbtnwait %0"},
    {"strsph",
     "n: the sprite, 0 to 999\n"
     "text: the text to draw\n"
     "x: the sprite's left edge on the screen\n"
     "y: its top edge\n"
     "columns: characters to a line\n"
     "rows: lines\n"
     "charW: the width of a character in pixels\n"
     "charH: its height\n"
     "spaceX: pixels between two characters\n"
     "spaceY: pixels between two lines\n"
     "bold: non-zero draws bold\n"
     "shadow: non-zero draws a shade\n"
     "#colour: the colour of each cell, one cell for each (default one cell, white)",
     "As `strsp`, but the sprite is made hidden: `vsp` shows it.",
     "none", "nothing",
     "strsph 40, \"つづきから\", 240, 340, 10, 1, 24, 24, 2, 2, 0, 1\nvsp 40, 1\nprint 1"},
    {"logsp",
     "n: the sprite, 0 to 999; another number does nothing\n"
     "text: the text to draw\n"
     "x: the sprite's left edge on the screen\n"
     "y: its top edge\n"
     "#colour: the colour of each cell, one cell for each (default one cell, white)",
     "As `strsp`, but in the text window's own layout: its columns, lines, character size, "
     "spacing, face, bold and shade. Use it to show a line of text as the window would, for a "
     "backlog of the script's own. The sprite is seen at the next print.",
     "none", "nothing", "logsp 41, \"前のページ\", 20, 20\nprint 1"},
    {"logsph",
     "n: the sprite, 0 to 999\n"
     "text: the text to draw\n"
     "x: the sprite's left edge on the screen\n"
     "y: its top edge\n"
     "#colour: the colour of each cell, one cell for each (default one cell, white)",
     "As `logsp`, but the sprite is made hidden.",
     "none", "nothing", "logsph 41, \"前のページ\", 20, 20, #ffffff, #808080"},
    {"logsp2",
     "n: the sprite, 0 to 999; another number does nothing\n"
     "text: the text to draw\n"
     "x: the sprite's left edge on the screen\n"
     "y: its top edge\n"
     "charW: the width of a character in pixels\n"
     "charH: its height\n"
     "spaceX: pixels between two characters\n"
     "spaceY: pixels between two lines\n"
     "#colour: the colour of each cell, one cell for each (default one cell, white)",
     "As `logsp`, with a character size and spacing of its own (the columns, lines, face, bold "
     "and shade stay the text window's).",
     "none", "nothing", "logsp2 42, \"前のページ\", 20, 20, 16, 16, 0, 4\nprint 1"},
    {"logsph2",
     "n: the sprite, 0 to 999\n"
     "text: the text to draw\n"
     "x: the sprite's left edge on the screen\n"
     "y: its top edge\n"
     "charW: the width of a character in pixels\n"
     "charH: its height\n"
     "spaceX: pixels between two characters\n"
     "spaceY: pixels between two lines\n"
     "#colour: the colour of each cell, one cell for each (default one cell, white)",
     "As `logsp2`, but the sprite is made hidden.",
     "none", "nothing", "logsph2 42, \"前のページ\", 20, 20, 16, 16, 0, 4"},
    {"allsphide", "",
     "Hides every sprite at the next print, and the standing pictures with them unless "
     "`noteraseman` keeps those: to show the bare background (for a look at a picture under "
     "the characters). Each sprite keeps its own shown or hidden state, which `allspresume` "
     "brings back.",
     "none", "nothing", "allsphide\nprint 1\nclick\nallspresume\nprint 1"},
    {"allspresume", "",
     "Undoes `allsphide` at the next print: the sprites (and standing pictures) are drawn as "
     "each is set.",
     "none", "nothing", "allsphide\nprint 1\nallspresume\nprint 1"},
    {"getspmode",
     "%v: set to the answer\n"
     "n: the sprite asked about",
     "Asks whether sprite n is set to be shown (by `lsp`, `vsp` ...; whether a print has shown "
     "it yet does not matter).",
     "`getspmodeの第一引数は数字変数です。`: the first argument is not a numeric variable",
     "1 in %v when it is shown, 0 when hidden, empty or out of range",
     "lsp 10, \"aoi.png\", 0, 0\ngetspmode %0, 10"},
    {"getspsize",
     "n: the sprite asked about\n"
     "%w: set to the width of one of its cells\n"
     "%h: set to its height\n"
     "%cells: set to its number of cells (left out: not read)",
     "Reads the size of sprite n's picture, to place it (say, centred) or to lay out buttons "
     "under it.",
     "`getspsizeの第ニ引数は数字変数です。`, `getspsizeの第三引数は数字変数です。`, "
     "`getspsizeの第四引数は数字変数です。`: that argument is not a numeric variable",
     "the variables; 0 for an empty sprite or one out of range",
     "lsp 10, \":a/2,100,0;aoi.png\", 0, 0\ngetspsize 10, %0, %1, %2"},
    {"spreload",
     "n: the sprite to read again, 0 to 999; -1 for the text window's picture",
     "Reads sprite n's picture from its file again, though it is loaded already (a picture "
     "the script has just written, say, with `savescreenshot`). Nothing else changes: the new "
     "look is seen when that part of the screen is next drawn. An empty sprite, a text sprite "
     "or a number out of range does nothing.",
     "`ロードエラー` `ファイル…を開けません。`: the picture is no longer found", "nothing",
     "lsp 10, \"aoi.png\", 0, 0\nspreload 10\nprint 1"},
    {"repaint", "",
     "Draws the whole screen again from its layers and shows it at once, as `print 1` over the "
     "whole screen: use it after a change that marks nothing, such as `barclear`.",
     "none", "nothing", "repaint"},
    {"bar",
     "n: the bar, 0 to 99; another number does nothing\n"
     "value: how full it is\n"
     "x: its left edge on the screen\n"
     "y: its top edge\n"
     "width: its width when full, in pixels\n"
     "height: its height\n"
     "maximum: the value of a full bar (0 draws nothing)\n"
     "#colour: its colour",
     "Sets a bar, a filled rectangle value x width / maximum pixels wide (nothing when that is 0 "
     "or less), drawn over the sprites and under the text window: a gauge of love points or of "
     "time left. It is seen at the next print; set it again to change it.",
     "none", "nothing",
     "mov %0, 30\nbar 0, %0, 20, 20, 200, 12, 100, #ff6080\nprint 1"},
    {"barclear", "",
     "Takes away every bar. The bars drawn stay on the screen until that part is drawn again: "
     "`repaint` (or a print over them) clears them from view.",
     "none", "nothing", "barclear\nrepaint"},
    {"prnum",
     "n: the number slot, 0 to 99; another number does nothing\n"
     "value: the number to show, drawn with 3 places (a number of more digits is cut at the "
     "right edge)\n"
     "x: its left edge on the screen\n"
     "y: its top edge\n"
     "cw: the width of one digit in pixels\n"
     "ch: the height\n"
     "#colour: its colour",
     "Shows a number on the screen, right-aligned in 3 digits of a smooth-edged font, over the "
     "sprites: a score or a day counter. It is seen at the next print; set it again to change "
     "it.",
     "none", "nothing", "prnum 0, 42, 560, 20, 16, 24, #ffffff\nprint 1"},
    {"prnumclear", "",
     "Takes away every number of `prnum`. As with `barclear`, the numbers drawn stay in view "
     "until that part is drawn again (`repaint`).",
     "none", "nothing", "prnumclear\nrepaint"},
    {"mode_tovi", "",
     "While the system menu is open over the scene, leaves sprites 0 to 9, the bars and the "
     "numbers out of the picture behind it: keep the game's own screen decorations there, so "
     "the menu does not show them. It holds for the whole run.",
     "none", "nothing", "mode_tovi"},
    {"bg",
     "tag: a picture tag (`\"bg.png\"`); a picture of another size than the screen is "
     "centred on black\n"
     "#colour: a plain colour, `#rrggbb`\n"
     "{black|white}: a plain black or white background\n"
     "effect: the effect that shows the change: 0 shows nothing yet (a later `print` does), "
     "1 at once, 2 to 255 a transition defined with `effect`; or, with a duration after it, a "
     "transition type itself (see `print`)\n"
     "duration: the transition's length in milliseconds; with it, effect is a type\n"
     "mask: the mask picture of types 15 and 18",
     "Sets the background and takes away the three standing pictures (`ld`), then shows the "
     "change with the effect. The text window is hidden first. Sprites stay.",
     "`ロードエラー` `ファイル…を開けません。`: the picture is in neither the game folder nor an "
     "archive\n"
     "`未定義のエフェクトを使いました`: effect names a number no `effect` line defined",
     "nothing", "bg \"bg.png\", 10, 500\nbg black, 1"},
    {"ld",
     "{l|c|r}: the place: left, centre or right\n"
     "tag: the picture tag\n"
     "effect: the effect, as for `bg`\n"
     "duration: the transition's length in milliseconds\n"
     "mask: the mask picture of types 15 and 18",
     "Loads a standing picture (a character) into one of the three places, its foot on the "
     "bottom of the screen, and shows the change with the effect. The text window is hidden "
     "first unless `erasetextwindow 2` keeps it.",
     "as `bg`'s", "nothing", "ld c, \":l;aoi.png\", 10, 300"},
    {"cl",
     "{l|c|r|a}: the place to clear, or `a` for all three\n"
     "effect: the effect, as for `bg`\n"
     "duration: the transition's length in milliseconds\n"
     "mask: the mask picture of types 15 and 18",
     "Takes away standing pictures and shows the change with the effect.",
     "`未定義のエフェクトを使いました`: effect names a number no `effect` line defined",
     "nothing", "ld l, \"aoi.png\", 1\ncl a, 10, 300"},
    {"lsp",
     "n: the sprite's number, 0 to 999; a lower number is drawn in front of a higher one (and "
     "standing pictures between them, at `humanz`, 499 at first); another number is ignored\n"
     "tag: the picture tag: `\":a;file\"` has its alpha mask as the right half (black solid, "
     "white clear, grey between), `\":l;file\"` makes the colour of its top-left pixel "
     "transparent (the default, `transmode` changes it), `\":r;file\"` the top-right "
     "pixel's, `\":c;file\"` is opaque, `\":#rrggbb;file\"` makes that colour transparent; "
     "`/cells,ms,loop` before `;` makes an animation; `\":s/...\"` draws text\n"
     "x: the left edge on the screen\n"
     "y: the top edge\n"
     "alpha: its opacity, 0 (invisible) to 255 (default: as the picture is)",
     "Loads the picture into sprite n, replacing what it held, at (x, y). It is not seen until "
     "the next `print` (or another command that shows the scene with an effect). The text "
     "window is hidden first.",
     "`ロードエラー` `ファイル…を開けません。`: the picture is in neither the game folder nor an "
     "archive (`noloaderror` turns this off)\n"
     "`タグエラー` `タグの指定がおかしいです。`: the tag cannot be read",
     "nothing", "lsp 10, \":a;aoi.png\", 200, 80\nprint 10, 300"},
    {"lsph",
     "n: the sprite's number, 0 to 999\n"
     "tag: the picture tag, as for `lsp`\n"
     "x: the left edge on the screen\n"
     "y: the top edge\n"
     "alpha: its opacity, 0 to 255",
     "As `lsp`, but the sprite stays hidden until `vsp n, 1`.",
     "as `lsp`'s", "nothing", "lsph 11, \"button.png\", 0, 0\nvsp 11, 1\nprint 1"},
    {"csp", "n: the sprite's number, 0 to 999, or -1 for every sprite",
     "Empties the sprite (or all of them) and frees its picture; the change is seen at the next "
     "`print`. An empty sprite number is fine.",
     "none", "nothing", "lsp 10, \"aoi.png\", 0, 0\ncsp 10\nprint 1"},
    {"vsp",
     "n: the sprite's number, 0 to 999\n"
     "flag: 1 shows it, 0 hides it",
     "Shows or hides a loaded sprite, keeping its picture; the change is seen at the next "
     "`print`. An empty sprite is left alone.",
     "none", "nothing", "lsph 10, \"aoi.png\", 0, 0\nvsp 10, 1\nprint 10, 200"},
    {"msp",
     "n: the sprite's number, 0 to 999\n"
     "dx: added to its x\n"
     "dy: added to its y\n"
     "dalpha: added to its opacity, the sum kept within 0 to 255 (default: unchanged)",
     "Moves a loaded sprite by an offset; the change is seen at the next `print`.",
     "`定義されていないスプライト…を使おうとしました。`: the sprite is empty", "nothing",
     "lsp 10, \"aoi.png\", 0, 0\nmsp 10, 40, 0, -64\nprint 1"},
    {"amsp",
     "n: the sprite's number, 0 to 999\n"
     "x: its new x\n"
     "y: its new y\n"
     "alpha: its new opacity, 0 to 255 (default: unchanged)",
     "Moves a loaded sprite to a position; the change is seen at the next `print`.",
     "`定義されていないスプライト…を使おうとしました。`: the sprite is empty", "nothing",
     "lsp 10, \"aoi.png\", 0, 0\namsp 10, 320, 120, 255\nprint 1"},
    {"cell",
     "n: the sprite's number, 0 to 999\n"
     "cell: the cell to show, from 0",
     "Shows another cell of a sprite loaded with cells (`\":l/3,100,0;file\"`), and starts its "
     "animation again from there.",
     "none", "nothing", "lsp 10, \":l/2,0,3;button.png\", 0, 0\ncell 10, 1\nprint 1"},
};

// Rows and reference entries are handed over in one call, under the heading that groups them.
void RegisterSceneCommands(CommandTable& table) {
  table.Register("Backgrounds, characters and sprites", kSceneCommands, kSceneDocs);
}

// The one place where the graphics commands come together. A new group of commands needs its own
// call here, or its words never reach the table.
void RegisterCommands(CommandTable& table) {
  RegisterPaintCommands(table);
  RegisterSceneCommands(table);
  RegisterTransitionCommands(table);
  RegisterMovieCommands(table);
  RegisterAuthoringCommands(table);
}

}  // namespace mrv::gfx
