// The scene and transition commands: background, standing pictures,
// sprites, text sprites, bars, numbers, the effect definitions and the
// screen effects. Registered from one table.

#include <algorithm>

#include "script/context.h"
#include "script/error.h"
#include "script/args.h"
#include "graphics/graphics.h"
#include "input/input.h"
#include "graphics/image.h"
#include "graphics/scene_internal.h"
#include "platform/platform.h"
#include "resource/resource.h"

namespace mrv::gfx {

namespace {

// 0xRRGGBB as the 0x00BBGGRR that Fill takes.
uint32_t FillColour(int32_t rgb) {
  const uint32_t c = static_cast<uint32_t>(rgb);
  return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

// A standing position letter: 0 l, 1 c, 2 r; 3 for a (when allowed);
// -1 for anything else.
int ReadPosition(Engine& e, bool allowAll) {
  std::string word = ReadToken(e);
  if (word == "l") return kStandLeft;
  if (word == "c") return kStandCentre;
  if (word == "r") return kStandRight;
  if (allowAll && word == "a") return 3;
  return -1;
}

SpriteSlot* Slot(Engine& e, int32_t n) {
  return n >= 0 && n < limits::kSprites ? &e.gfx.sprites[n] : nullptr;
}

// Scene commands hide the text window first; `erasetextwindow` 2 keeps it
// for the standing-picture commands.
void HideWindow(Engine& e, bool standingCommand) {
  if (e.gfx.hideTextWindow) e.gfx.hideTextWindow(e, standingCommand);
}

// ---------------------------------------------------------------------------
// Background and standing pictures
// ---------------------------------------------------------------------------

}  // namespace

// The size of the background picture: the alias's when set, else the screen's.
void BackgroundSize(const Engine& e, int* w, int* h) {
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

namespace {

// bg picture | #rrggbb | black | white, effect...
void CmdBg(Engine& e) {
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
void CmdLd(Engine& e) {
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
void CmdCl(Engine& e) {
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
void CmdTal(Engine& e) {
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
void CmdHumanz(Engine& e) {
  const int32_t z = ReadNumberExpr(e);
  if (z < 0 || z >= limits::kSprites) ErrorReport(e, "エラー", "humanz指定が範囲外です。");
  e.gfx.scene.humanz = z;
}

// humanorder order, effect...
void CmdHumanorder(Engine& e) {
  e.gfx.scene.order = ReadStringExpr(e);
  MarkAll(e);
  ExpectComma(e);
  EffectArguments(e);
}

// humanpos left, centre, right
void CmdHumanpos(Engine& e) {
  int32_t* c = e.gfx.scene.centreLine;
  c[0] = ReadNumberExpr(e);
  c[1] = ReadNextNumber(e);
  c[2] = ReadNextNumber(e);
}

// underline y
void CmdUnderline(Engine& e) { e.gfx.scene.baseLine = ReadNumberExpr(e); }

// bgalia x, y, w, h
void CmdBgalia(Engine& e) {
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
void LoadSprite(Engine& e, bool show) {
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
void CmdLsp(Engine& e) { LoadSprite(e, true); }
// lsph n, tag, x, y [, alpha]
void CmdLsph(Engine& e) { LoadSprite(e, false); }

void EmptySlot(Engine& e, int n) {
  SpriteSlot& s = e.gfx.sprites[n];
  if (s.visible) MarkSprite(e, n);
  s.name.clear();
  s.surface.Release();
}

// csp n | -1
void CmdCsp(Engine& e) {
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
void CmdVsp(Engine& e) {
  HideWindow(e, false);
  const int32_t n = ReadNumberExpr(e);
  const int32_t flag = ReadNextNumber(e);
  SpriteSlot* s = Slot(e, n);
  if (!s || s->name.empty() || s->visible == flag) return;
  s->visible = flag;
  MarkSprite(e, n);
}

// cell n, cell
void CmdCell(Engine& e) {
  const int32_t n = ReadNumberExpr(e);
  const int32_t cell = ReadNextNumber(e);
  SpriteSlot* s = Slot(e, n);
  if (!s) return;
  s->surface.cell = cell;
  s->surface.animStart = e.platform.Ticks();
  if (s->visible) MarkSprite(e, n);
}

// msp / amsp n, x, y [, alpha]: relative or absolute.
void MoveSprite(Engine& e, bool relative) {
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
void CmdMsp(Engine& e) { MoveSprite(e, true); }
// amsp n, x, y [, alpha]
void CmdAmsp(Engine& e) { MoveSprite(e, false); }

// spstr actions
void CmdSpstr(Engine& e) {
  std::string actions = ReadStringExpr(e);
  RunSpriteActions(e, actions);
}

// allsphide
void CmdAllsphide(Engine& e) {
  e.gfx.scene.allHidden = 1;
  MarkAll(e);
}

// allspresume
void CmdAllspresume(Engine& e) {
  e.gfx.scene.allHidden = 0;
  MarkAll(e);
}

// getspmode %var, n
void CmdGetspmode(Engine& e) {
  const int var = ReadNumVar(e, "getspmodeの第一引数は数字変数です。");
  const SpriteSlot* s = Slot(e, ReadNextNumber(e));
  StoreNumber(e, var, s ? s->visible : 0);
}

// getspsize n, %w, %h [, %cells]
void CmdGetspsize(Engine& e) {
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
void CmdSpreload(Engine& e) {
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
void CmdRepaint(Engine& e) {
  Compose(e, nullptr);
  RunTransition(e, 1, 0, "", nullptr);
}

// ---------------------------------------------------------------------------
// Text sprites
// ---------------------------------------------------------------------------

// The colour list after a text sprite's arguments: one cell per comma.
std::vector<int32_t> ReadCellColours(Engine& e) {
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
void TextSprite(Engine& e, TextSpriteKind kind, bool show) {
  HideWindow(e, false);
  const int32_t n = ReadNumberExpr(e);
  TextSpriteRequest req;
  ExpectComma(e);
  req.text = ReadStringExpr(e);
  const int32_t x = ReadNextNumber(e);
  const int32_t y = ReadNextNumber(e);
  TextSpriteLayout& L = req.layout;
  // The window's metrics; a sprite of its own metrics takes the `spfont` face.
  if (e.gfx.textSpriteMetrics) L = e.gfx.textSpriteMetrics(e, kind == TextSpriteKind::Own);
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
void CmdStrsp(Engine& e) { TextSprite(e, TextSpriteKind::Own, true); }
// strsph n, text, x, y, columns, rows, charW, charH, spaceX, spaceY, bold, shadow [, #rrggbb]...
void CmdStrsph(Engine& e) { TextSprite(e, TextSpriteKind::Own, false); }
// logsp n, text, x, y [, #rrggbb]...
void CmdLogsp(Engine& e) { TextSprite(e, TextSpriteKind::Window, true); }
// logsph n, text, x, y [, #rrggbb]...
void CmdLogsph(Engine& e) { TextSprite(e, TextSpriteKind::Window, false); }
// logsp2 n, text, x, y, charW, charH, spaceX, spaceY [, #rrggbb]...
void CmdLogsp2(Engine& e) { TextSprite(e, TextSpriteKind::WindowWithMetrics, true); }
// logsph2 n, text, x, y, charW, charH, spaceX, spaceY [, #rrggbb]...
void CmdLogsph2(Engine& e) { TextSprite(e, TextSpriteKind::WindowWithMetrics, false); }

// ---------------------------------------------------------------------------
// Bars and numbers
// ---------------------------------------------------------------------------

// bar n, value, x, y, width, height, maximum, #rrggbb
void CmdBar(Engine& e) {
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
void CmdBarclear(Engine& e) {
  for (BarSlot& b : e.gfx.scene.bars) b = BarSlot{};
}

// prnum n, value, x, y, cw, ch, #rrggbb
void CmdPrnum(Engine& e) {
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
void CmdPrnumclear(Engine& e) {
  for (NumberSlot& s : e.gfx.scene.numbers) s = NumberSlot{};
}

// mode_tovi
void CmdModeTovi(Engine& e) { e.gfx.scene.modeTovi = 1; }

// ---------------------------------------------------------------------------
// Transitions
// ---------------------------------------------------------------------------

// effect n, type [, duration [, mask]]
void CmdEffect(Engine& e) {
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
void CmdPrint(Engine& e) { EffectArguments(e); }

// seteffectspeed mode
void CmdSeteffectspeed(Engine& e) { e.gfx.effects.speedMode = ReadNumberExpr(e); }

// geteffectspeed %var
void CmdGeteffectspeed(Engine& e) {
  const int var = ReadNumVar(e, "geteffectspeedの第一引数は数字変数です。");
  StoreNumber(e, var, e.gfx.effects.speedMode);
}

// effectcut
void CmdEffectcut(Engine& e) { e.gfx.effects.skipCut = 1; }

// effectblank ms
void CmdEffectblank(Engine& e) { e.gfx.effects.pause = ReadNumberExpr(e); }

// quake amplitude, duration
void CmdQuake(Engine& e) {
  const int32_t a = ReadNumberExpr(e);
  Quake(e, a, ReadNextNumber(e));
}

// quakex amplitude, duration
void CmdQuakex(Engine& e) {
  const int32_t a = ReadNumberExpr(e);
  Swing(e, a, ReadNextNumber(e), true);
}

// quakey amplitude, duration
void CmdQuakey(Engine& e) {
  const int32_t a = ReadNumberExpr(e);
  Swing(e, a, ReadNextNumber(e), false);
}

// flushout duration   (yugami duration)
void CmdFlushout(Engine& e) { Flushout(e, ReadNumberExpr(e)); }

// panoramatest
void CmdPanoramatest(Engine& e) { Panorama(e); }

// ---------------------------------------------------------------------------
// Plug-ins
// ---------------------------------------------------------------------------

// setlayer n, interval, "library/parameters"
void CmdSetlayer(Engine& e) {
  const int32_t n = ReadNumberExpr(e);
  const int32_t interval = ReadNextNumber(e);
  ExpectComma(e);
  std::string spec = ReadStringExpr(e);
  SetLayer(e, n, interval, spec);
}

// layermessage n, "message"
void CmdLayermessage(Engine& e) {
  const int32_t n = ReadNumberExpr(e);
  ExpectComma(e);
  std::string message = ReadStringExpr(e);
  SendLayerMessage(e, n, message);
}

// exec_dll "library/parameters"
void CmdExecDll(Engine& e) {
  std::string spec = ReadStringExpr(e);
  RunCommandPlugin(e, spec);
}

// ---------------------------------------------------------------------------
// Movies
// ---------------------------------------------------------------------------

// avi "file", click
void CmdAvi(Engine& e) {
  std::string name = ReadStringExpr(e);
  PlayMovie(e, name, MovieKind::Avi, ReadNextNumber(e) != 0);
}

// mpegplay "file", click
void CmdMpegplay(Engine& e) {
  std::string name = ReadStringExpr(e);
  PlayMovie(e, name, MovieKind::Mpeg, ReadNextNumber(e) != 0);
  e.input.advance = false;
}

// mpegplay2 %var, "file", click
void CmdMpegplay2(Engine& e) {
  const int n = ReadNumVar(e, "mpegplay2の第一引数は数字変数です。");
  ExpectComma(e);
  std::string name = ReadStringExpr(e);
  StoreNumber(e, n, PlayMovie(e, name, MovieKind::Mpeg, ReadNextNumber(e) != 0));
}

// movie "file" [, pos|position, x, y, w, h] [, click] [, loop] [, async] | movie stop
void CmdMovie(Engine& e) {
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
void CmdSwf(Engine&) {}

// ---------------------------------------------------------------------------
// Surfaces, filters and image loading
// ---------------------------------------------------------------------------

// monocro #rrggbb | off
void CmdMonocro(Engine& e) {
  SkipBlanks(e);
  GraphicsState& g = e.gfx;
  bool ok = false;
  if (e.Cur() == '#') {
    const int32_t colour = ReadColourLiteral(e);
    g.monoRed = colour >> 16 & 0xFF;
    g.monoGreen = colour >> 8 & 0xFF;
    g.monoBlue = colour & 0xFF;
    g.monoEnabled = 1;
    ok = true;
  } else if (e.Cur() == 'o' || e.Cur() == 'O') {
    std::string word = ReadToken(e);
    if (word == "off") {
      g.monoEnabled = 0;
      ok = true;
    }
  }
  if (!ok)
    ErrorReport(e, "構文エラー",
                "monocro命令の次は#rrggbbで色指定、もしくは、offでモノクロ指定を解除、です。");
  MarkAll(e);
}

// nega mode
void CmdNega(Engine& e) {
  e.gfx.negaMode = ReadNumberExpr(e);
  MarkAll(e);
}

// sp_rgb_gradation sprite, r1, g1, b1, r2, g2, b2, keyR, keyG, keyB, maskValue
void CmdSpRgbGradation(Engine& e) {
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
void CmdTransmode(Engine& e) {
  const std::string word = ReadToken(e);
  if (word == "leftup") e.gfx.loader.defaultMode = LeftUp;
  else if (word == "copy") e.gfx.loader.defaultMode = Copy;
  else if (word == "alpha") e.gfx.loader.defaultMode = Alpha;
}

// jpegmode
void CmdJpegmode(Engine& e) { e.gfx.loader.jpegFallback = true; }

// spi "library|ext"
void CmdSpi(Engine& e) {
  std::string s = ReadStringExpr(e);
  if (static_cast<int>(e.gfx.loader.decoders.size()) >= limits::kPluginNames)
    ErrorReport(e, "エラー", "SPI設定が多すぎます。");
  e.gfx.loader.decoders.push_back(res::LowerSjis(s));
}

// convgif file
void CmdConvgif(Engine& e) { ConvertToBackground(e, ReadStringExpr(e)); }

const CommandRow kGraphicsCommands[] = {
    // surfaces and image loading
    {"monocro", CmdMonocro, PhaseGroup::Game},
    {"nega", CmdNega, PhaseGroup::Game},
    {"sp_rgb_gradation", CmdSpRgbGradation, PhaseGroup::Game},
    {"transmode", CmdTransmode, PhaseGroup::Define},
    {"jpegmode", CmdJpegmode, PhaseGroup::Define},
    {"spi", CmdSpi, PhaseGroup::Define},
    {"convgif", CmdConvgif, PhaseGroup::Both},
    // the scene, transitions and screen effects
    {"bg", CmdBg, PhaseGroup::Game},
    {"ld", CmdLd, PhaseGroup::Game},
    {"cl", CmdCl, PhaseGroup::Game},
    {"tal", CmdTal, PhaseGroup::Game},
    {"humanz", CmdHumanz, PhaseGroup::Define},
    {"humanorder", CmdHumanorder, PhaseGroup::Game},
    {"humanpos", CmdHumanpos, PhaseGroup::Define},
    {"underline", CmdUnderline, PhaseGroup::Define},
    {"bgalia", CmdBgalia, PhaseGroup::Define},
    {"lsp", CmdLsp, PhaseGroup::Game},
    {"lsph", CmdLsph, PhaseGroup::Game},
    {"csp", CmdCsp, PhaseGroup::Game},
    {"vsp", CmdVsp, PhaseGroup::Game},
    {"cell", CmdCell, PhaseGroup::Game},
    {"msp", CmdMsp, PhaseGroup::Game},
    {"amsp", CmdAmsp, PhaseGroup::Game},
    {"spstr", CmdSpstr, PhaseGroup::Game},
    {"strsp", CmdStrsp, PhaseGroup::Game},
    {"strsph", CmdStrsph, PhaseGroup::Game},
    {"logsp", CmdLogsp, PhaseGroup::Game},
    {"logsph", CmdLogsph, PhaseGroup::Game},
    {"logsp2", CmdLogsp2, PhaseGroup::Game},
    {"logsph2", CmdLogsph2, PhaseGroup::Game},
    {"allsphide", CmdAllsphide, PhaseGroup::Game},
    {"allspresume", CmdAllspresume, PhaseGroup::Game},
    {"getspmode", CmdGetspmode, PhaseGroup::Both},
    {"getspsize", CmdGetspsize, PhaseGroup::Game},
    {"spreload", CmdSpreload, PhaseGroup::Game},
    {"repaint", CmdRepaint, PhaseGroup::Game},
    {"bar", CmdBar, PhaseGroup::Game},
    {"barclear", CmdBarclear, PhaseGroup::Game},
    {"prnum", CmdPrnum, PhaseGroup::Game},
    {"prnumclear", CmdPrnumclear, PhaseGroup::Game},
    {"mode_tovi", CmdModeTovi, PhaseGroup::Define},
    {"effect", CmdEffect, PhaseGroup::Define},
    {"print", CmdPrint, PhaseGroup::Game},
    {"seteffectspeed", CmdSeteffectspeed, PhaseGroup::Both},
    {"geteffectspeed", CmdGeteffectspeed, PhaseGroup::Both},
    {"effectcut", CmdEffectcut, PhaseGroup::Define},
    {"effectblank", CmdEffectblank, PhaseGroup::Define},
    {"quake", CmdQuake, PhaseGroup::Game},
    {"quakex", CmdQuakex, PhaseGroup::Game},
    {"quakey", CmdQuakey, PhaseGroup::Game},
    {"flushout", CmdFlushout, PhaseGroup::Game},
    {"yugami", CmdFlushout, PhaseGroup::Game},
    {"panoramatest", CmdPanoramatest, PhaseGroup::Game},
    // plug-ins
    {"setlayer", CmdSetlayer, PhaseGroup::Define},
    {"layermessage", CmdLayermessage, PhaseGroup::Game},
    {"exec_dll", CmdExecDll, PhaseGroup::Both},
    // movies
    {"avi", CmdAvi, PhaseGroup::Game},
    {"mpegplay", CmdMpegplay, PhaseGroup::Game},
    {"mpegplay2", CmdMpegplay2, PhaseGroup::Game},
    {"movie", CmdMovie, PhaseGroup::Game},
    {"swf", CmdSwf, PhaseGroup::Game},
};

}  // namespace

void RegisterCommands(CommandTable& table) {
  table.Register(kGraphicsCommands);
  RegisterDrawCommands(table);
}

}  // namespace mrv::gfx
