// The graphics commands: background, standing pictures, sprites, text
// sprites, bars, numbers, the effect definitions and the screen effects,
// plug-ins, movies, surfaces and image loading, the drawing commands,
// screenshots and the authoring tools. Registered from one table.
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

#include "script/context.h"
#include "script/error.h"
#include "script/args.h"
#include "script/sjis.h"
#include "glyph/glyph.h"
#include "graphics/graphics.h"
#include "input/input.h"
#include "graphics/image.h"
#include "graphics/scene_internal.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "resource/resource.h"

namespace mrv::gfx {

// 0xRRGGBB as the 0x00BBGGRR that Fill takes.
static uint32_t FillColour(int32_t rgb) {
  const uint32_t c = static_cast<uint32_t>(rgb);
  return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

// A standing position letter: 0 l, 1 c, 2 r; 3 for a (when allowed);
// -1 for anything else.
static int ReadPosition(Engine& e, bool allowAll) {
  std::string word = ReadToken(e);
  if (word == "l") return kStandLeft;
  if (word == "c") return kStandCentre;
  if (word == "r") return kStandRight;
  if (allowAll && word == "a") return 3;
  return -1;
}

static SpriteSlot* Slot(Engine& e, int32_t n) {
  return n >= 0 && n < limits::kSprites ? &e.gfx.sprites[n] : nullptr;
}

// Scene commands hide the text window first; `erasetextwindow` 2 keeps it
// for the standing-picture commands.
static void HideWindow(Engine& e, bool standingCommand) {
  e.upcalls.hideTextWindow(e, standingCommand);
}

// ---------------------------------------------------------------------------
// Background and standing pictures
// ---------------------------------------------------------------------------

// The size of the background picture: the alias's when set, else the screen's.
static void BackgroundSize(const Engine& e, int* w, int* h) {
  const SceneState& sc = e.gfx.scene;
  *w = sc.aliasX == -1 ? e.screenWidth : sc.aliasW;
  *h = sc.aliasX == -1 ? e.screenHeight : sc.aliasH;
}

void PlainBackground(Engine& e, int32_t rgb) {
  Surface& bg = e.gfx.BGSurface;
  int w, h;
  BackgroundSize(e, &w, &h);
  bg.Reset();
  if (bg.Create(w, h, 24)) bg.Fill(0, 0, w, h, FillColour(rgb));
}

// Loads the background; a picture of another size is centred on black
// (cut where it is larger), so the background always has its full size.
void PictureBackground(Engine& e, const std::string& tag) {
  Surface& bg = e.gfx.BGSurface;
  LoadImage(e, bg, tag);
  bg.mode = Copy;
  int w, h;
  BackgroundSize(e, &w, &h);
  if (!bg.Empty() && bg.CellWidth() == w && bg.Height() == h && bg.BitCount() == 24 &&
      bg.cellCount == 1)
    return;
  Surface centred;
  if (!centred.Create(w, h, 24)) {
    bg.Reset();
    return;
  }
  centred.Fill(0, 0, w, h, 0);
  // An alias background larger than the screen is drawn within the screen.
  const Rect screen{0, 0, e.screenWidth - 1, e.screenHeight - 1};
  if (!bg.Empty()) bg.Draw(centred, &screen, (w - bg.CellWidth()) / 2, (h - bg.Height()) / 2);
  bg.Reset();
  bg.Create(w, h, 24);
  bg.Blit(0, 0, w, h, centred, 0, 0);
  bg.name = tag;  // loading the same tag again keeps this picture
}

// bg picture | #rrggbb | black | white, effect...
static void CmdBg(Engine& e) {
  HideWindow(e, false);
  SceneState& sc = e.gfx.scene;
  SkipBlanks(e);
  std::string tag;
  if (e.Cur() == '#') {
    tag = e.script.text.substr(static_cast<size_t>(e.cursor), 7);
    PlainBackground(e, ReadColourLiteral(e));
  } else {
    const int32_t start = e.cursor;
    tag = ReadToken(e);
    if (tag == "black" || tag == "white") {
      PlainBackground(e, tag == "black" ? 0x000000 : 0xFFFFFF);
    } else {
      e.cursor = start;
      tag = ReadStringExpr(e);
      PictureBackground(e, tag);
    }
  }
  sc.bgTag = tag;
  for (StandingPicture& p : sc.standing) ClearStanding(p);
  MarkAll(e);
  ExpectComma(e);
  EffectArguments(e);
}

// ld l|c|r, tag, effect...
static void CmdLd(Engine& e) {
  HideWindow(e, true);
  const int pos = ReadPosition(e, false);
  ExpectComma(e);
  std::string tag = ReadStringExpr(e);
  if (pos >= 0) {
    StandingPicture& p = e.gfx.scene.standing[pos];
    MarkStanding(e, pos);
    LoadImage(e, p.surface, tag);
    p.name = tag;
    PlaceStanding(e, pos);
    MarkStanding(e, pos);
  }
  ExpectComma(e);
  EffectArguments(e);
}

// cl l|c|r|a, effect...
static void CmdCl(Engine& e) {
  HideWindow(e, true);
  const int pos = ReadPosition(e, true);
  for (int i = 0; i < 3; ++i) {
    if (pos != i && pos != 3) continue;
    MarkStanding(e, i);
    ClearStanding(e.gfx.scene.standing[i]);
  }
  ExpectComma(e);
  EffectArguments(e);
}

// tal l|c|r, alpha, effect...
static void CmdTal(Engine& e) {
  HideWindow(e, true);
  const int pos = ReadPosition(e, false);
  const int32_t alpha = std::clamp(ReadNextNumber(e), 0, 255);
  if (pos >= 0) {
    e.gfx.scene.standing[pos].surface.alpha = alpha;
    MarkStanding(e, pos);
  }
  ExpectComma(e);
  EffectArguments(e);
}

// humanz n
static void CmdHumanz(Engine& e) {
  const int32_t z = ReadNumberExpr(e);
  if (z < 0 || z >= limits::kSprites) ErrorReport(e, "エラー", "humanz指定が範囲外です。");
  e.gfx.scene.humanz = z;
}

// humanorder order, effect...
static void CmdHumanorder(Engine& e) {
  e.gfx.scene.order = ReadStringExpr(e);
  MarkAll(e);
  ExpectComma(e);
  EffectArguments(e);
}

// humanpos left, centre, right
static void CmdHumanpos(Engine& e) {
  int32_t* c = e.gfx.scene.centreLine;
  c[0] = ReadNumberExpr(e);
  c[1] = ReadNextNumber(e);
  c[2] = ReadNextNumber(e);
}

// underline y
static void CmdUnderline(Engine& e) { e.gfx.scene.baseLine = ReadNumberExpr(e); }

// bgalia x, y, w, h
static void CmdBgalia(Engine& e) {
  SceneState& sc = e.gfx.scene;
  sc.aliasX = ReadNumberExpr(e);
  sc.aliasY = ReadNextNumber(e);
  sc.aliasW = ReadNextNumber(e);
  sc.aliasH = ReadNextNumber(e);
}

// ---------------------------------------------------------------------------
// Sprites
// ---------------------------------------------------------------------------

// lsp / lsph n, tag, x, y [, alpha]
static void LoadSprite(Engine& e, bool show) {
  HideWindow(e, false);
  const int32_t n = ReadNumberExpr(e);
  ExpectComma(e);
  std::string tag = ReadStringExpr(e);
  const bool layer = !tag.empty() && tag[0] == '*';
  int32_t x = 0, y = 0;
  if (!layer) {
    x = ReadNextNumber(e);
    y = ReadNextNumber(e);
  }
  const bool withAlpha = CommaFollows(e);
  const int32_t alpha = withAlpha ? ReadNextNumber(e) : 0;
  SpriteSlot* s = Slot(e, n);
  if (!s) return;
  if (s->visible) MarkSprite(e, n);
  s->name = tag;
  if (!layer) {
    s->x = x;
    s->y = y;
  }
  LoadImage(e, s->surface, tag);
  s->visible = show;
  if (withAlpha) s->surface.alpha = alpha;
  if (show) MarkSprite(e, n);
}

// lsp n, tag, x, y [, alpha]
static void CmdLsp(Engine& e) { LoadSprite(e, true); }
// lsph n, tag, x, y [, alpha]
static void CmdLsph(Engine& e) { LoadSprite(e, false); }

static void EmptySlot(Engine& e, int n) {
  SpriteSlot& s = e.gfx.sprites[n];
  if (s.visible) MarkSprite(e, n);
  s.name.clear();
  s.surface.Release();
}

// csp n | -1
static void CmdCsp(Engine& e) {
  HideWindow(e, false);
  const int32_t n = ReadNumberExpr(e);
  if (n == -1) {
    for (int i = 0; i < limits::kSprites; ++i) {
      SpriteSlot& s = e.gfx.sprites[i];
      if (s.name.empty()) continue;
      EmptySlot(e, i);
      s.x = s.y = -1000;
    }
    return;
  }
  if (SpriteSlot* s = Slot(e, n); s && !s->name.empty()) EmptySlot(e, n);
}

// vsp n, flag
static void CmdVsp(Engine& e) {
  HideWindow(e, false);
  const int32_t n = ReadNumberExpr(e);
  const int32_t flag = ReadNextNumber(e);
  SpriteSlot* s = Slot(e, n);
  if (!s || s->name.empty() || s->visible == flag) return;
  s->visible = flag;
  MarkSprite(e, n);
}

// cell n, cell
static void CmdCell(Engine& e) {
  const int32_t n = ReadNumberExpr(e);
  const int32_t cell = ReadNextNumber(e);
  SpriteSlot* s = Slot(e, n);
  if (!s) return;
  s->surface.cell = cell;
  s->surface.animStart = e.platform.Ticks();
  if (s->visible) MarkSprite(e, n);
}

// msp / amsp n, x, y [, alpha]: relative or absolute.
static void MoveSprite(Engine& e, bool relative) {
  HideWindow(e, false);
  const int32_t n = ReadNumberExpr(e);
  const int32_t x = ReadNextNumber(e);
  const int32_t y = ReadNextNumber(e);
  const bool withAlpha = CommaFollows(e);
  const int32_t alpha = withAlpha ? ReadNextNumber(e) : 0;
  SpriteSlot* s = Slot(e, n);
  if (!s || s->name.empty())
    ErrorReport(e, "エラー", Format("定義されていないスプライト%dを使おうとしました。", n));
  if (s->visible) MarkSprite(e, n);
  s->x = relative ? Sum(s->x, x) : x;
  s->y = relative ? Sum(s->y, y) : y;
  if (s->visible) MarkSprite(e, n);
  if (withAlpha) {
    const int64_t old = s->surface.alpha == -1 ? 255 : s->surface.alpha;
    s->surface.alpha = static_cast<int32_t>(std::clamp<int64_t>(relative ? old + alpha : alpha, 0, 255));
  }
}

// msp n, dx, dy [, dalpha]
static void CmdMsp(Engine& e) { MoveSprite(e, true); }
// amsp n, x, y [, alpha]
static void CmdAmsp(Engine& e) { MoveSprite(e, false); }

// spstr actions
static void CmdSpstr(Engine& e) {
  std::string actions = ReadStringExpr(e);
  RunSpriteActions(e, actions);
}

// allsphide
static void CmdAllsphide(Engine& e) {
  e.gfx.scene.allHidden = 1;
  MarkAll(e);
}

// allspresume
static void CmdAllspresume(Engine& e) {
  e.gfx.scene.allHidden = 0;
  MarkAll(e);
}

// getspmode %var, n
static void CmdGetspmode(Engine& e) {
  const int var = ReadNumVar(e, "getspmodeの第一引数は数字変数です。");
  const SpriteSlot* s = Slot(e, ReadNextNumber(e));
  StoreNumber(e, var, s ? s->visible : 0);
}

// getspsize n, %w, %h [, %cells]
static void CmdGetspsize(Engine& e) {
  const SpriteSlot* s = Slot(e, ReadNumberExpr(e));
  ExpectComma(e);
  const int w = ReadNumVar(e, "getspsizeの第ニ引数は数字変数です。");
  ExpectComma(e);
  const int h = ReadNumVar(e, "getspsizeの第三引数は数字変数です。");
  int cells = -1;
  if (CommaFollows(e)) {
    ExpectComma(e);
    cells = ReadNumVar(e, "getspsizeの第四引数は数字変数です。");
  }
  StoreNumber(e, w, s ? s->surface.CellWidth() : 0);
  StoreNumber(e, h, s ? s->surface.Height() : 0);
  if (cells >= 0) StoreNumber(e, cells, s ? s->surface.cellCount : 0);
}

// spreload n | -1
static void CmdSpreload(Engine& e) {
  const int32_t n = ReadNumberExpr(e);
  if (n == -1) {
    const WindowLayer& w = e.gfx.window;
    Rect area;
    Surface* s = WindowPicture(e, &area);
    if (!s || w.pictureTag.empty()) return;
    s->name.clear();
    LoadImage(e, *s, w.pictureTag);
    return;
  }
  SpriteSlot* s = Slot(e, n);
  // A text sprite has no tag to read again.
  if (!s || s->name.empty() || s->name == "bklg") return;
  s->surface.name.clear();
  LoadImage(e, s->surface, s->name);
}

// repaint
static void CmdRepaint(Engine& e) {
  Compose(e, nullptr);
  RunTransition(e, 1, 0, "", nullptr);
}

// ---------------------------------------------------------------------------
// Text sprites
// ---------------------------------------------------------------------------

// The colour list after a text sprite's arguments: one cell per comma.
static std::vector<int32_t> ReadCellColours(Engine& e) {
  std::vector<int32_t> colours;
  while (CommaFollows(e)) {
    ExpectComma(e);
    if (e.Cur() == '#') {
      colours.push_back(ReadColourLiteral(e));
    } else {
      colours.push_back(0xFFFFFF);
    }
  }
  if (colours.empty()) colours.push_back(0xFFFFFF);
  return colours;
}

enum class TextSpriteKind { Own, Window, WindowWithMetrics };

// strsp, logsp, logsp2 and their hidden forms.
static void TextSprite(Engine& e, TextSpriteKind kind, bool show) {
  HideWindow(e, false);
  const int32_t n = ReadNumberExpr(e);
  TextSpriteRequest req;
  ExpectComma(e);
  req.text = ReadStringExpr(e);
  const int32_t x = ReadNextNumber(e);
  const int32_t y = ReadNextNumber(e);
  TextSpriteLayout& L = req.layout;
  // The window's metrics; a sprite of its own metrics takes the `spfont` face.
  const TextLook look = e.upcalls.textLook(e);
  L = look.window;
  if (kind == TextSpriteKind::Own && !look.spriteFont.face.empty()) L.face = look.spriteFont.face;
  if (kind == TextSpriteKind::Own) {
    L.columns = ReadNextNumber(e);
    L.rows = ReadNextNumber(e);
  }
  if (kind != TextSpriteKind::Window) {
    L.charWidth = ReadNextNumber(e);
    L.charHeight = ReadNextNumber(e);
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
  if (s->visible) MarkSprite(e, n);
  s->x = x;
  s->y = y;
  s->name = "bklg";
  BuildTextSprite(e, s->surface, req);
  s->visible = show;
  if (show) MarkSprite(e, n);
}

// strsp n, text, x, y, columns, rows, charW, charH, spaceX, spaceY, bold, shadow [, #rrggbb]...
static void CmdStrsp(Engine& e) { TextSprite(e, TextSpriteKind::Own, true); }
// strsph n, text, x, y, columns, rows, charW, charH, spaceX, spaceY, bold, shadow [, #rrggbb]...
static void CmdStrsph(Engine& e) { TextSprite(e, TextSpriteKind::Own, false); }
// logsp n, text, x, y [, #rrggbb]...
static void CmdLogsp(Engine& e) { TextSprite(e, TextSpriteKind::Window, true); }
// logsph n, text, x, y [, #rrggbb]...
static void CmdLogsph(Engine& e) { TextSprite(e, TextSpriteKind::Window, false); }
// logsp2 n, text, x, y, charW, charH, spaceX, spaceY [, #rrggbb]...
static void CmdLogsp2(Engine& e) { TextSprite(e, TextSpriteKind::WindowWithMetrics, true); }
// logsph2 n, text, x, y, charW, charH, spaceX, spaceY [, #rrggbb]...
static void CmdLogsph2(Engine& e) { TextSprite(e, TextSpriteKind::WindowWithMetrics, false); }

// ---------------------------------------------------------------------------
// Bars and numbers
// ---------------------------------------------------------------------------

// bar n, value, x, y, width, height, maximum, #rrggbb
static void CmdBar(Engine& e) {
  const int32_t n = ReadNumberExpr(e);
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
  if (b.x != -1) AddDirty(e, b.x, b.y, Sum(b.x, b.width), Sum(b.y, b.height));
  b = v;
  AddDirty(e, b.x, b.y, Sum(b.x, b.width), Sum(b.y, b.height));
}

// barclear
static void CmdBarclear(Engine& e) {
  for (BarSlot& b : e.gfx.scene.bars) b = BarSlot{};
}

// prnum n, value, x, y, cw, ch, #rrggbb
static void CmdPrnum(Engine& e) {
  const int32_t n = ReadNumberExpr(e);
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
  if (s.x != -1) AddDirty(e, s.x, s.y, Sum(s.x, 3 * int64_t{s.cw}), Sum(s.y, s.ch));
  s = v;
  AddDirty(e, s.x, s.y, Sum(s.x, 3 * int64_t{s.cw}), Sum(s.y, s.ch));
}

// prnumclear
static void CmdPrnumclear(Engine& e) {
  for (NumberSlot& s : e.gfx.scene.numbers) s = NumberSlot{};
}

// mode_tovi
static void CmdModeTovi(Engine& e) { e.gfx.scene.modeTovi = 1; }

// ---------------------------------------------------------------------------
// Transitions
// ---------------------------------------------------------------------------

// effect n, type [, duration [, mask]]
static void CmdEffect(Engine& e) {
  const int32_t n = ReadNumberExpr(e);
  if (n < 2 || n > 255) ErrorReport(e, "パラメータエラー", "effect命令の第一パラメータは2～255です。");
  EffectDefinition& d = e.gfx.effects.table[n];
  d = EffectDefinition{};
  d.type = ReadNextNumber(e);
  if (d.type == 1 || !CommaFollows(e)) return;
  d.duration = ReadNextNumber(e);
  if ((d.type == 15 || d.type == 18) && CommaFollows(e)) {
    ExpectComma(e);
    d.mask = ReadStringExpr(e);
  }
}

// print effect...
static void CmdPrint(Engine& e) { EffectArguments(e); }

// seteffectspeed mode
static void CmdSeteffectspeed(Engine& e) { e.gfx.effects.speedMode = ReadNumberExpr(e); }

// geteffectspeed %var
static void CmdGeteffectspeed(Engine& e) {
  const int var = ReadNumVar(e, "geteffectspeedの第一引数は数字変数です。");
  StoreNumber(e, var, e.gfx.effects.speedMode);
}

// effectcut
static void CmdEffectcut(Engine& e) { e.gfx.effects.skipCut = 1; }

// effectblank ms
static void CmdEffectblank(Engine& e) { e.gfx.effects.pause = ReadNumberExpr(e); }

// quake amplitude, duration
static void CmdQuake(Engine& e) {
  const int32_t a = ReadNumberExpr(e);
  Quake(e, a, ReadNextNumber(e));
}

// quakex amplitude, duration
static void CmdQuakex(Engine& e) {
  const int32_t a = ReadNumberExpr(e);
  Swing(e, a, ReadNextNumber(e), true);
}

// quakey amplitude, duration
static void CmdQuakey(Engine& e) {
  const int32_t a = ReadNumberExpr(e);
  Swing(e, a, ReadNextNumber(e), false);
}

// flushout duration   (yugami duration)
static void CmdFlushout(Engine& e) { Flushout(e, ReadNumberExpr(e)); }

// panoramatest
static void CmdPanoramatest(Engine& e) { Panorama(e); }

// ---------------------------------------------------------------------------
// Plug-ins
// ---------------------------------------------------------------------------

// setlayer n, interval, "library/parameters"
static void CmdSetlayer(Engine& e) {
  const int32_t n = ReadNumberExpr(e);
  const int32_t interval = ReadNextNumber(e);
  ExpectComma(e);
  std::string spec = ReadStringExpr(e);
  SetLayer(e, n, interval, spec);
}

// layermessage n, "message"
static void CmdLayermessage(Engine& e) {
  const int32_t n = ReadNumberExpr(e);
  ExpectComma(e);
  std::string message = ReadStringExpr(e);
  SendLayerMessage(e, n, message);
}

// exec_dll "library/parameters"
static void CmdExecDll(Engine& e) {
  std::string spec = ReadStringExpr(e);
  RunCommandPlugin(e, spec);
}

// ---------------------------------------------------------------------------
// Movies
// ---------------------------------------------------------------------------

// avi "file", click
static void CmdAvi(Engine& e) {
  std::string name = ReadStringExpr(e);
  PlayMovie(e, name, MovieKind::Avi, ReadNextNumber(e) != 0);
}

// mpegplay "file", click
static void CmdMpegplay(Engine& e) {
  std::string name = ReadStringExpr(e);
  PlayMovie(e, name, MovieKind::Mpeg, ReadNextNumber(e) != 0);
  e.input.advance = false;
}

// mpegplay2 %var, "file", click
static void CmdMpegplay2(Engine& e) {
  const int n = ReadNumVar(e, "mpegplay2の第一引数は数字変数です。");
  ExpectComma(e);
  std::string name = ReadStringExpr(e);
  StoreNumber(e, n, PlayMovie(e, name, MovieKind::Mpeg, ReadNextNumber(e) != 0));
}

// movie "file" [, pos|position, x, y, w, h] [, click] [, loop] [, async] | movie stop
static void CmdMovie(Engine& e) {
  SkipBlanks(e);
  MovieState& m = e.gfx.movie;
  std::string word;
  if (e.Cur() == 's' || e.Cur() == 'S') {
    ReadToken(e, &word);
    if (word != "stop") ErrorReport(e, "エラー", "movie命令への指定が間違っています。");
    if (m.playback) {
      StopMovie(e);
      m.movieAsync = false;
    }
  } else {
    std::string name = ReadStringExpr(e);
    m.movieLoop = m.movieAsync = false;
    m.x = m.y = 0;
    m.width = e.screenWidth;
    m.height = e.screenHeight;
    bool click = false;
    while (CommaFollows(e)) {
      ExpectComma(e);
      ReadToken(e, &word);
      if (word == "pos" || word == "position") {
        m.x = ReadNextNumber(e);
        m.y = ReadNextNumber(e);
        m.width = ReadNextNumber(e);
        m.height = ReadNextNumber(e);
      } else if (word == "click") {
        click = true;
      } else if (word == "loop") {
        m.movieLoop = true;
      } else if (word == "async") {
        m.movieAsync = true;
      } else {
        ErrorReport(e, "エラー", "movie命令に与えるパラメータが間違っています。");
      }
    }
    PlayMovie(e, name, MovieKind::Movie, click);
  }
  Present(e);
  e.input.advance = false;
}

// swf (recognised; reads nothing)
static void CmdSwf(Engine&) {}

// ---------------------------------------------------------------------------
// Surfaces, filters and image loading
// ---------------------------------------------------------------------------

// monocro #rrggbb | off
static void CmdMonocro(Engine& e) {
  SkipBlanks(e);
  GraphicsState& g = e.gfx;
  bool ok = false;
  if (e.Cur() == '#') {
    const int32_t colour = ReadColourLiteral(e);
    g.filters.monoRed = colour >> 16 & 0xFF;
    g.filters.monoGreen = colour >> 8 & 0xFF;
    g.filters.monoBlue = colour & 0xFF;
    g.filters.monoEnabled = 1;
    ok = true;
  } else if (e.Cur() == 'o' || e.Cur() == 'O') {
    std::string word = ReadToken(e);
    if (word == "off") {
      g.filters.monoEnabled = 0;
      ok = true;
    }
  }
  if (!ok)
    ErrorReport(e, "構文エラー",
                "monocro命令の次は#rrggbbで色指定、もしくは、offでモノクロ指定を解除、です。");
  MarkAll(e);
}

// nega mode
static void CmdNega(Engine& e) {
  e.gfx.filters.negaMode = ReadNumberExpr(e);
  MarkAll(e);
}

// sp_rgb_gradation sprite, r1, g1, b1, r2, g2, b2, keyR, keyG, keyB, maskValue
static void CmdSpRgbGradation(Engine& e) {
  const auto v = ReadNumberList<11>(e);
  const int n = v[0];
  Surface* target = nullptr;
  Rect area;
  if (n == -1) {
    target = WindowPicture(e, &area);
  } else if (n >= 0 && n < limits::kSprites) {
    target = &e.gfx.sprites[n].surface;
  }
  if (!target || target->Empty()) return;
  GradientFill(*target, v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10]);
  if (n == -1)
    AddDirty(e, area.left, area.top, area.right, area.bottom);
  else
    MarkSprite(e, n);
}

// transmode leftup|copy|alpha
static void CmdTransmode(Engine& e) {
  const std::string word = ReadToken(e);
  if (word == "leftup") e.gfx.loader.defaultMode = LeftUp;
  else if (word == "copy") e.gfx.loader.defaultMode = Copy;
  else if (word == "alpha") e.gfx.loader.defaultMode = Alpha;
}

// jpegmode
static void CmdJpegmode(Engine& e) { e.gfx.loader.jpegFallback = true; }

// spi "library|ext"
static void CmdSpi(Engine& e) {
  std::string s = ReadStringExpr(e);
  if (static_cast<int>(e.gfx.loader.decoders.size()) >= limits::kPluginNames)
    ErrorReport(e, "エラー", "SPI設定が多すぎます。");
  e.gfx.loader.decoders.push_back(res::LowerSjis(s));
}

// convgif file
static void CmdConvgif(Engine& e) { ConvertToBackground(e, ReadStringExpr(e)); }

// ---------------------------------------------------------------------------
// Drawing into DestSurface
// ---------------------------------------------------------------------------

// Sets a sprite's cell (0 .. cellCount; Draw lowers cellCount itself) and
// alpha (0 .. 255) as the sprite drawing commands take them.
static void SetCellAndAlpha(Surface& s, int32_t cell, int32_t alpha) {
  s.cell = std::clamp(cell, 0, s.cellCount);
  s.alpha = std::clamp(alpha, 0, 255);
}

// drawclear
static void CmdDrawclear(Engine& e) {
  Surface& d = e.gfx.DestSurface;
  d.Fill(0, 0, d.Width(), d.Height(), 0);
}

// drawfill r, g, b
static void CmdDrawfill(Engine& e) {
  const auto c = ReadNumberList<3>(e);
  Surface& d = e.gfx.DestSurface;
  d.Fill(0, 0, d.Width(), d.Height(),
         static_cast<uint32_t>(c[2] & 0xFF) << 16 | static_cast<uint32_t>(c[1] & 0xFF) << 8 |
             static_cast<uint32_t>(c[0] & 0xFF));
}

// drawbg
static void CmdDrawbg(Engine& e) {
  const Surface& bg = e.gfx.BGSurface;
  e.gfx.DestSurface.Blit(0, 0, bg.Width(), bg.Height(), bg, 0, 0);
}

// drawbg2 x, y, scaleX, scaleY, angle
static void CmdDrawbg2(Engine& e) {
  const auto v = ReadNumberList<5>(e);
  Surface& bg = e.gfx.BGSurface;
  bg.mode = Copy;
  bg.cellCount = 1;
  bg.cell = 0;
  bg.alpha = 255;
  bg.DrawRotated(e.gfx.DestSurface, v[0], v[1], v[2], v[3], v[4]);
}

// drawsp n, cell, alpha, x, y
static void CmdDrawsp(Engine& e) {
  const auto v = ReadNumberList<5>(e);
  SpriteSlot* s = Slot(e, v[0]);
  if (!s) return;
  SetCellAndAlpha(s->surface, v[1], v[2]);
  s->surface.Draw(e.gfx.DestSurface, nullptr, v[3], v[4]);
}

// drawsp2 n, cell, alpha, x, y, scaleX, scaleY, angle
static void CmdDrawsp2(Engine& e) {
  const auto v = ReadNumberList<8>(e);
  SpriteSlot* s = Slot(e, v[0]);
  if (!s) return;
  const int32_t alpha = s->surface.alpha;
  SetCellAndAlpha(s->surface, v[1], v[2]);
  s->surface.DrawRotated(e.gfx.DestSurface, v[3], v[4], v[5], v[6], v[7]);
  s->surface.alpha = alpha;
}

// drawsp3 n, cell, alpha, x, y, m11, m12, m21, m22
static void CmdDrawsp3(Engine& e) {
  const auto v = ReadNumberList<9>(e);
  SpriteSlot* s = Slot(e, v[0]);
  if (!s) return;
  const int32_t alpha = s->surface.alpha;
  SetCellAndAlpha(s->surface, v[1], v[2]);
  s->surface.DrawAffine(e.gfx.DestSurface, v[3], v[4], v[5], v[6], v[7], v[8]);
  s->surface.alpha = alpha;
}

// drawtext
static void CmdDrawtext(Engine& e) {
  if (!e.gfx.window.shown || e.gfx.scene.menuBackdrop) return;  // as the composition does
  DrawWindowLayer(e, e.gfx.DestSurface, Rect{0, 0, e.screenWidth - 1, e.screenHeight - 1});
}

// ---------------------------------------------------------------------------
// The window
// ---------------------------------------------------------------------------

// draw
static void CmdDraw(Engine& e) { Present(e); }

// blt dx, dy, dw, dh, sx, sy [, sw, sh]
static void CmdBlt(Engine& e) {
  const auto d = ReadNumberList<6>(e);
  int32_t sw = d[2], sh = d[3];
  if (CommaFollows(e)) {
    sw = ReadNextNumber(e);
    sh = ReadNextNumber(e);
  }
  const Surface& picture = e.gfx.buttonPicture;
  if (picture.Empty()) return;
  e.gfx.effects.window.StretchBlit(d[0], d[1], d[2], d[3], picture, d[4], d[5], sw, sh, false);
  ShowWindowPicture(e);
}

// ofscpy   (ofscopy)
static void CmdOfscpy(Engine& e) {
  e.gfx.DestSurface.Blit(0, 0, e.screenWidth, e.screenHeight, e.gfx.effects.window, 0, 0);
}

// bgcopy   (bgcpy)
static void CmdBgcopy(Engine& e) {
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
static void CmdGetscreenshot(Engine& e) {
  const auto v = ReadNumberList<2>(e);
  Surface& shot = e.gfx.ScreenshotSurface;
  shot.Reset();
  if (!shot.Create(v[0], v[1], 24)) return;
  shot.StretchBlit(0, 0, v[0], v[1], e.gfx.DestSurface, 0, 0, e.screenWidth, e.screenHeight, true);
}

// Writes the screenshot as a BMP file; nothing when there is none.
static void SaveScreenshot(Engine& e, const std::string& name) {
  Surface& shot = e.gfx.ScreenshotSurface;
  if (!shot.Empty()) shot.SaveBmp(res::ResolveForWriting(e, name));
}

// savescreenshot file
static void CmdSavescreenshot(Engine& e) {
  SaveScreenshot(e, ReadStringExpr(e));
  e.gfx.ScreenshotSurface.Release();
}

// savescreenshot2 file
static void CmdSavescreenshot2(Engine& e) { SaveScreenshot(e, ReadStringExpr(e)); }

// deletescreenshot
static void CmdDeletescreenshot(Engine& e) { e.gfx.ScreenshotSurface.Release(); }

// ---------------------------------------------------------------------------
// Authoring tools
// ---------------------------------------------------------------------------

// Reads a loose BMP file of the game folder as a 24-bit picture. False
// (and `out` empty) when it is missing or holds no picture.
static bool LoadBmp24(const Engine& e, const std::string& sjisName, Surface& out) {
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
static void SaveToOut(const Engine& e, Surface& s, const std::string& name) {
  res::CreateFolder(e, "out");
  s.SaveBmp(res::ResolveForWriting(e, "out\\" + name));
}

// The alpha picture of B (on black) and W (on white, same size or larger):
// B's colours on the left, the mask on the right; `trim` drops the empty
// column pairs at the sides and the empty rows at the top.
static void WriteAlphaPicture(const Engine& e, Surface& b, Surface& w, bool trim,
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
static void CmdBw2a(Engine& e) {
  const std::string base = ReadStringExpr(e);
  Surface b, w;
  if (!LoadBmp24(e, base + "_b.bmp", b) || !LoadBmp24(e, base + "_w.bmp", w)) return;
  WriteAlphaPicture(e, b, w, true, base + ".bmp");
}

// bw2a2 base
static void CmdBw2a2(Engine& e) {
  const std::string base = ReadStringExpr(e);
  Surface b, w;
  if (!LoadBmp24(e, base + "_b.bmp", b) || !w.Create(b.Width(), b.Height(), 24)) return;
  w.Fill(0, 0, w.Width(), w.Height(), 0xFFFFFF);
  WriteAlphaPicture(e, b, w, true, base + ".bmp");
}

// bw2a3 file
static void CmdBw2a3(Engine& e) {
  const std::string name = ReadStringExpr(e);
  Surface b, w;
  if (!LoadBmp24(e, "b\\" + name, b) || !LoadBmp24(e, "w\\" + name, w)) return;
  WriteAlphaPicture(e, b, w, false, name);
}

// bmpcut tag, columns, rows
static void CmdBmpcut(Engine& e) {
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
static void CmdChainbmp(Engine& e) {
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
static void CmdCreatedummy(Engine& e) {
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
    const uint8_t* cell = glyph::SmoothedGlyph(kFace, 2 * kHalfWidth, kCharHeight, true, false, code);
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
static void CmdGrptest(Engine& e) {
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

static const CommandRow kGraphicsCommands[] = {
    // surfaces and image loading
    {"monocro", CmdMonocro, PhaseGroup::Game, "monocro #rrggbb | off",
     "tints the screen in one colour"},
    {"nega", CmdNega, PhaseGroup::Game, "nega mode", "inverts the screen's colours"},
    {"sp_rgb_gradation", CmdSpRgbGradation, PhaseGroup::Game, "sp_rgb_gradation sprite, r1, g1, b1, r2, g2, b2, keyR, keyG, keyB, mask",
     "fills a sprite with a colour gradient"},
    {"transmode", CmdTransmode, PhaseGroup::Define, "transmode leftup | copy | alpha",
     "sets how pictures without a tag are made transparent"},
    {"jpegmode", CmdJpegmode, PhaseGroup::Define, "jpegmode",
     "reads JPEG pictures with the fallback decoder"},
    {"spi", CmdSpi, PhaseGroup::Define, "spi \"library|ext\"", "adds a picture decoder plug-in"},
    {"convgif", CmdConvgif, PhaseGroup::Both, "convgif file",
     "draws a picture file onto the background"},
    // the scene, transitions and screen effects
    {"bg", CmdBg, PhaseGroup::Game, "bg picture | #rrggbb | black | white, effect...",
     "sets the background"},
    {"ld", CmdLd, PhaseGroup::Game, "ld l | c | r, tag, effect...",
     "shows a standing picture on the left, centre or right"},
    {"cl", CmdCl, PhaseGroup::Game, "cl l | c | r | a, effect...",
     "removes a standing picture (a: all)"},
    {"tal", CmdTal, PhaseGroup::Game, "tal l | c | r, alpha, effect...",
     "sets a standing picture's opacity"},
    {"humanz", CmdHumanz, PhaseGroup::Define, "humanz n",
     "sets where standing pictures stand among the sprites"},
    {"humanorder", CmdHumanorder, PhaseGroup::Game, "humanorder order, effect...",
     "sets the drawing order of the standing pictures"},
    {"humanpos", CmdHumanpos, PhaseGroup::Define, "humanpos left, centre, right",
     "sets the centre lines of the standing pictures"},
    {"underline", CmdUnderline, PhaseGroup::Define, "underline y",
     "sets the line the standing pictures stand on"},
    {"bgalia", CmdBgalia, PhaseGroup::Define, "bgalia x, y, w, h",
     "shows a part of a larger background"},
    {"lsp", CmdLsp, PhaseGroup::Game, "lsp n, tag, x, y [, alpha]", "loads sprite n and shows it"},
    {"lsph", CmdLsph, PhaseGroup::Game, "lsph n, tag, x, y [, alpha]", "loads sprite n hidden"},
    {"csp", CmdCsp, PhaseGroup::Game, "csp n | -1", "removes sprite n (-1: all)"},
    {"vsp", CmdVsp, PhaseGroup::Game, "vsp n, flag", "shows (1) or hides (0) sprite n"},
    {"cell", CmdCell, PhaseGroup::Game, "cell n, cell", "shows another cell of sprite n"},
    {"msp", CmdMsp, PhaseGroup::Game, "msp n, dx, dy [, dalpha]", "moves sprite n by an offset"},
    {"amsp", CmdAmsp, PhaseGroup::Game, "amsp n, x, y [, alpha]", "moves sprite n to a position"},
    {"spstr", CmdSpstr, PhaseGroup::Game, "spstr actions", "runs a string of sprite actions"},
    {"strsp", CmdStrsp, PhaseGroup::Game, "strsp n, text, x, y, columns, rows, charW, charH, spaceX, spaceY, bold, shadow [, #rrggbb]...",
     "makes sprite n from text and shows it"},
    {"strsph", CmdStrsph, PhaseGroup::Game, "strsph n, text, x, y, columns, rows, charW, charH, spaceX, spaceY, bold, shadow [, #rrggbb]...",
     "makes sprite n from text, hidden"},
    {"logsp", CmdLogsp, PhaseGroup::Game, "logsp n, text, x, y [, #rrggbb]...",
     "makes sprite n from backlog text"},
    {"logsph", CmdLogsph, PhaseGroup::Game, "logsph n, text, x, y [, #rrggbb]...",
     "makes sprite n from backlog text, hidden"},
    {"logsp2", CmdLogsp2, PhaseGroup::Game, "logsp2 n, text, x, y, charW, charH, spaceX, spaceY [, #rrggbb]...",
     "makes sprite n from backlog text in a given size"},
    {"logsph2", CmdLogsph2, PhaseGroup::Game, "logsph2 n, text, x, y, charW, charH, spaceX, spaceY [, #rrggbb]...",
     "as logsp2, hidden"},
    {"allsphide", CmdAllsphide, PhaseGroup::Game, "allsphide", "hides all sprites"},
    {"allspresume", CmdAllspresume, PhaseGroup::Game, "allspresume",
     "shows the sprites again after allsphide"},
    {"getspmode", CmdGetspmode, PhaseGroup::Both, "getspmode %v, n",
     "sets %v to 1 when sprite n is shown"},
    {"getspsize", CmdGetspsize, PhaseGroup::Game, "getspsize n, %w, %h [, %cells]",
     "reads the size of sprite n"},
    {"spreload", CmdSpreload, PhaseGroup::Game, "spreload n | -1",
     "reads sprite n's picture again (-1: the text window's)"},
    {"repaint", CmdRepaint, PhaseGroup::Game, "repaint", "redraws the whole screen"},
    {"bar", CmdBar, PhaseGroup::Game, "bar n, value, x, y, width, height, maximum, #rrggbb",
     "shows bar n"},
    {"barclear", CmdBarclear, PhaseGroup::Game, "barclear", "removes all bars"},
    {"prnum", CmdPrnum, PhaseGroup::Game, "prnum n, value, x, y, cw, ch, #rrggbb",
     "shows number n"},
    {"prnumclear", CmdPrnumclear, PhaseGroup::Game, "prnumclear", "removes all numbers"},
    {"mode_tovi", CmdModeTovi, PhaseGroup::Define, "mode_tovi",
     "leaves sprites 0-9, bars and numbers out behind the system menu"},
    {"effect", CmdEffect, PhaseGroup::Define, "effect n, type [, duration [, mask]]",
     "defines transition n"},
    {"print", CmdPrint, PhaseGroup::Game, "print effect...", "shows the changes with a transition"},
    {"seteffectspeed", CmdSeteffectspeed, PhaseGroup::Both, "seteffectspeed mode",
     "sets how fast transitions run"},
    {"geteffectspeed", CmdGeteffectspeed, PhaseGroup::Both, "geteffectspeed %v",
     "reads the transition speed"},
    {"effectcut", CmdEffectcut, PhaseGroup::Define, "effectcut",
     "lets a click or skip mode cut transitions short"},
    {"effectblank", CmdEffectblank, PhaseGroup::Define, "effectblank ms",
     "pauses after every transition"},
    {"quake", CmdQuake, PhaseGroup::Game, "quake amplitude, duration", "shakes the screen"},
    {"quakex", CmdQuakex, PhaseGroup::Game, "quakex amplitude, duration",
     "shakes the screen sideways"},
    {"quakey", CmdQuakey, PhaseGroup::Game, "quakey amplitude, duration",
     "shakes the screen up and down"},
    {"flushout", CmdFlushout, PhaseGroup::Game, "flushout duration", "melts the screen away"},
    {"yugami", CmdFlushout, PhaseGroup::Game, "yugami duration", "melts the screen away"},
    {"panoramatest", CmdPanoramatest, PhaseGroup::Game, "panoramatest",
     "bends the screen like a cylinder"},
    // plug-ins
    {"setlayer", CmdSetlayer, PhaseGroup::Define, "setlayer n, interval, \"library/parameters\"",
     "runs a layer plug-in"},
    {"layermessage", CmdLayermessage, PhaseGroup::Game, "layermessage n, \"message\"",
     "sends a message to layer n"},
    {"exec_dll", CmdExecDll, PhaseGroup::Both, "exec_dll \"library/parameters\"",
     "runs a command plug-in"},
    // movies
    {"avi", CmdAvi, PhaseGroup::Game, "avi \"file\", click", "plays a movie"},
    {"mpegplay", CmdMpegplay, PhaseGroup::Game, "mpegplay \"file\", click", "plays a movie"},
    {"mpegplay2", CmdMpegplay2, PhaseGroup::Game, "mpegplay2 %v, \"file\", click",
     "plays a movie and tells whether it could"},
    {"movie", CmdMovie, PhaseGroup::Game, "movie \"file\" [, pos, x, y, w, h] [, click] [, loop] [, async] | stop",
     "plays a movie, in a rectangle or in the background"},
    {"swf", CmdSwf, PhaseGroup::Game, "swf", "accepted and ignored"},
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

void RegisterCommands(CommandTable& table) { table.Register(kGraphicsCommands); }

}  // namespace mrv::gfx
