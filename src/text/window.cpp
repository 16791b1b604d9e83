// The text window: its record and the scene layer it keeps up to date, the
// text layer, showing, hiding and clearing the window; and the commands that set the
// window up, their rows at the end.

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/memory.h"
#include "script/context.h"
#include "graphics/graphics.h"
#include "persist/persist.h"
#include "text/text.h"
#include "text/draw.h"
#include "text/internal.h"
#include "script/args.h"
#include "script/error.h"

namespace mrv::text {

// ---------------------------------------------------------------------------
// The text layer and the window record
// ---------------------------------------------------------------------------

void ClearTextLayer(Engine& e) {
  gfx::TextLayer& l = e.gfx.window.layer;
  // The cast widens the product before it is taken, so it is worked out in size_t rather than int.
  // There is one coverage entry for each screen pixel: 640 x 480 gives 307200.
  const size_t size = static_cast<size_t>(e.screenWidth) * e.screenHeight;
  // A new layer is taken zeroed from the system: its pages cost nothing
  // until text is drawn on them. Without memory there is no layer (0 x 0).
  if (l.coverage.size() == size) {
    // A buffer of the right size is zeroed where it stands, so a page turn at an unchanged screen
    // size allocates no coverage buffer and cannot reach the throw below.
    std::memset(l.coverage.data(), 0, size);
  } else if (!l.coverage.Reset(size)) {
    // The size is set to 0 x 0 before throwing so that the layer never claims pixels it has no
    // coverage for. ClearLayerArea then finds either a mismatch with the colours or an empty
    // range, and writes nothing.
    l.width = l.height = 0;
    throw std::bad_alloc();
  }
  // Width and height are stored on both successful paths, because an equal entry count does not
  // mean an equal shape: 640 x 480 and 480 x 640 both need 307200 entries.
  l.width = e.screenWidth;
  l.height = e.screenHeight;
  // The colours are filled over the surface's own size, not the layer's. Nothing here resizes the
  // surface, and ClearLayerArea checks that the two sizes agree before it writes.
  gfx::Surface& s = e.gfx.window.layer.colours;
  s.Fill(0, 0, s.Width(), s.Height(), 0);
}

// ClearTextLayer for a game reset: the pages are given back rather than
// written (a page turn writes them, as they are drawn on again at once).
static void ClearTextLayerForReset(Engine& e) {
  gfx::TextLayer& l = e.gfx.window.layer;
  const size_t size = static_cast<size_t>(e.screenWidth) * e.screenHeight;
  // The quick path below leaves width, height and the buffer as they are, so all three must
  // already fit the screen. Comparing the entry count alone would let a layer of another shape
  // through; such cases go to ClearTextLayer, which sets everything.
  if (l.width != e.screenWidth || l.height != e.screenHeight || l.coverage.size() != size)
    return ClearTextLayer(e);
  ZeroBytes(l.coverage.data(), size);
  e.gfx.window.layer.colours.Clear();
}

// Wipes the coverage and colour of one rectangle of the text layer without composing or showing
// anything. The right and bottom edges are inclusive, and the rectangle is clipped to the layer:
// on a 640 x 480 layer, l = -5 and r = 700 become 0 and 639. A rectangle wholly outside, or with r
// below l, leaves the loops nothing to do.
void ClearLayerArea(Engine& e, int l, int t, int r, int b) {
  gfx::TextLayer& layer = e.gfx.window.layer;
  Pixels colours = PixelsOf(e.gfx.window.layer.colours);
  // One pair of coordinates indexes both buffers, but the clipping below uses the layer's size
  // only. With colours of another size, At could be asked for pixels outside the surface.
  if (colours.width != layer.width || colours.height != layer.height) return;
  l = std::max(l, 0);
  t = std::max(t, 0);
  r = std::min(r, layer.width - 1);
  b = std::min(b, layer.height - 1);
  for (int y = t; y <= b; ++y)
    for (int x = l; x <= r; ++x) {
      // Coverage is stored row by row, so in a layer 640 wide the pixel (10, 2) is entry 2 * 640 +
      // 10 = 1290.
      layer.coverage[static_cast<size_t>(y) * layer.width + x] = 0;
      std::memset(colours.At(x, y), 0, 3);
    }
}

// Puts the window back to its starting state from a default-constructed record, field by field
// rather than by assigning the whole record. Fields not named here, such as the effect,
// windowBack, the chip sprites and the colour table, keep their values. A field added to
// TextWindow survives a reset unless it is added to this list.
void ResetWindow(Engine& e) {
  TextWindow& w = e.text.window;
  const TextWindow d;
  w.left = d.left;
  w.top = d.top;
  w.columns = d.columns;
  w.rows = d.rows;
  w.charWidth = d.charWidth;
  w.charHeight = d.charHeight;
  w.pitchX = d.pitchX;
  w.pitchY = d.pitchY;
  w.speed = d.speed;
  w.bold = d.bold;
  w.shadow = d.shadow;
  w.frameColor = d.frameColor;
  w.frameImage.clear();
  w.frameLeft = d.frameLeft;
  w.frameTop = d.frameTop;
  // The right and bottom edges come from the engine's screen size, which a default record cannot
  // know; the left and top do come from the record.
  w.frameRight = e.screenWidth;
  w.frameBottom = e.screenHeight;
  w.column = d.column;
  w.row = d.row;
  w.textRed = d.textRed;
  w.textGreen = d.textGreen;
  w.textBlue = d.textBlue;
  w.textMode = d.textMode;
  w.eraseMode = d.eraseMode;
  w.indent = d.indent;
  w.textHidden = d.textHidden;
  e.gfx.window.shown = e.gfx.window.visible = false;
  // The default face is taken from the live record, not from d, so a face chosen as the default
  // outlives the reset.
  w.fontFace = w.defaultFontFace;
  ClearTextLayerForReset(e);
  // This comes last because it copies the fields set above; called earlier, it would leave the
  // scene layer with the old frame and tint.
  UpdateWindowLayer(e);
}

// Copies the record's settings one way into the scene layer. It neither composes nor shows
// anything and does not touch shown or visible, so a command that changes one of these fields
// calls it first and then redraws if the change should be seen at once.
void UpdateWindowLayer(Engine& e) {
  const TextWindow& w = e.text.window;
  gfx::WindowLayer& l = e.gfx.window;
  l.back = w.windowBack != 0;
  l.drawn = w.textMode != 0;
  // While the backlog viewer shows a page the window's own text is not drawn.
  l.textHidden = w.textHidden != 0 || e.text.backlog.viewerOpen;
  l.frame = gfx::Rect{w.frameLeft, w.frameTop, w.frameRight, w.frameBottom};
  l.tint = w.frameColor;
  l.pictureTag = w.frameImage;
  l.shadow = w.shadow != 0;
  // The flag travels with the two distances so that a shadow set to 0, 0 can be told from one that
  // was never set.
  l.shadeSet = w.shadeSet;
  l.shadeDx = w.shadeDx;
  l.shadeDy = w.shadeDy;
}

// ---------------------------------------------------------------------------
// Bringing the window to the screen
// ---------------------------------------------------------------------------

void PresentScreen(Engine& e) { gfx::Present(e); }

// Builds the window's rectangle for composing, moving only the right and bottom edges by grow. A
// frame of 20, 310, 619, 459 with grow 2 gives 20, 310, 621, 461.
gfx::Rect FrameRect(const TextWindow& w, int grow) {
  return gfx::Rect{w.frameLeft, w.frameTop, w.frameRight + grow, w.frameBottom + grow};
}

// Composes the scene inside r and then runs the transition over the same rectangle. The order
// matters: the transition brings forward what has just been composed, so record and layer changes
// must be finished before this is called.
void ComposeAndShow(Engine& e, const gfx::Rect& r, int effect, int duration, const std::string& mask) {
  gfx::Compose(e, &r);
  gfx::RunTransition(e, effect, duration, mask, &r);
}

// Effect 1 with no duration and no mask puts the area on the screen at once, whatever effect the
// window itself is set to.
void RecomposeArea(Engine& e, int l, int t, int r, int b) {
  ComposeAndShow(e, gfx::Rect{l, t, r, b}, 1, 0, "");
}

// Shows the window with its transition; composing it makes it visible.
static void ShowWindowNow(Engine& e, int grow) {
  const TextWindow& w = e.text.window;
  // The flag has to be set before composing, since composing is what turns a window that should be
  // shown into a visible one.
  e.gfx.window.shown = true;
  ComposeAndShow(e, FrameRect(w, grow), w.effect, w.effectDuration, w.effectMask);
}

void ShowTextWindow(Engine& e) { ShowWindowNow(e, 2); }

// Hides the window whatever eraseMode says; HideTextWindow is the form that respects it. SetWindow
// and textoff call this one because they must hide the window in every mode.
void HideNow(Engine& e) {
  const TextWindow& w = e.text.window;
  gfx::WindowLayer& layer = e.gfx.window;
  // The old state is saved before both flags are cleared, as it decides whether there is anything
  // to take off the screen. A window that was not visible has its flags cleared and runs no
  // transition.
  const bool wasVisible = layer.visible;
  layer.shown = layer.visible = false;
  if (!wasVisible) return;
  gfx::AddDirty(e, w.frameLeft, w.frameTop, w.frameRight, w.frameBottom);
  gfx::ShowDirty(e, w.effect, w.effectDuration, w.effectMask);
}

// The hiding used where the window may be told to stay: with eraseMode 0, or with no window on the
// screen, it changes nothing.
void HideTextWindow(Engine& e) {
  if (!e.gfx.window.visible || e.text.window.eraseMode == 0) return;
  HideNow(e);
}

// Starts an empty page: text position, buttons, font face and text layer all go back to their
// starting state. A visible window is redrawn empty at once, without its own effect; a hidden one
// stays hidden.
void ClearTextPage(Engine& e) {
  TextState& t = e.text;
  TextWindow& w = t.window;
  w.column = w.row = 0;
  e.persist.savePointPending = true;
  // A direction that tateyoko asked for in the middle of a page takes effect here, so one page is
  // never written in both directions.
  w.vertical = w.verticalNext;
  t.buttons.clear();
  // Button numbering starts over together with the emptied list, and -1 below stands for no
  // highlighted button, since an index kept from the old page would point past the end of the
  // list.
  t.nextTextButton = t.textButtonStart;
  t.lastHighlightedButton = -1;
  t.skippingToPageEnd = false;
  // The layer must be cleared before the composing below, or the old page's text would be drawn
  // once more.
  ClearTextLayer(e);
  w.fontFace = w.defaultFontFace;
  if (e.gfx.window.visible) {
    ComposeAndShow(e, FrameRect(w, 2), 1, 0, "");
    // A window that was visible on entry leaves with both flags set, even if shown had been off.
    e.gfx.window.shown = e.gfx.window.visible = true;
  }
}

// ---------------------------------------------------------------------------
// The text window
// ---------------------------------------------------------------------------

// The `windowchip` sprites follow `texton` and `textoff`.
static void ShowChipSprites(Engine& e, bool visible) {
  for (int32_t n : e.text.window.chipSprites) {
    // CmdWindowchip stores numbers without checking them, so a number outside the sprite table is
    // passed over here, before it is used to look up a slot.
    if (n < 0 || n >= limits::kSprites) continue;
    const gfx::SpriteSlot& s = gfx::Sprite(e, n);
    // Empty slots are skipped, and so are sprites already in the wanted state. The slot's number
    // is turned into a bool first, so any nonzero value counts as visible.
    if (s.name.empty() || (s.visible != 0) == visible) continue;
    gfx::ShowSprite(e, n, visible ? 1 : 0);
  }
}

// Loads the frame picture; *width and *height become its cell's size.
static void LoadFramePicture(Engine& e, const std::string& tag, int* width, int* height) {
  gfx::Surface& s = e.gfx.window.picture;
  gfx::LoadImage(e, s, tag);
  // With no picture loaded, the sizes keep what the caller put in them; ReadFrame passes in the
  // present frame's size, so the frame then keeps its extent.
  if (s.Empty()) return;
  *width = s.CellWidth();
  *height = s.Height();
}

// Reads the frame argument: "#rrggbb" (then four corners when `corners`) or
// an image tag (then two corners when `corners`).
static void ReadFrame(Engine& e, bool corners) {
  TextWindow& w = e.text.window;
  // Peeking leaves the argument unread, so the chosen branch still reads it whole, as a colour or
  // as a string.
  if (PeekArgument(e) == '#') {
    w.frameColor = ReadColourLiteral(e);
    w.frameImage.clear();
    // A colour frame drops the loaded picture as well as its tag, so that nothing of the former
    // frame stays behind.
    e.gfx.window.picture.Reset();
    // setwindow2 ends here with a new colour and the old corners; only setwindow and setwindow3 go
    // on to read four more numbers.
    if (!corners) return;
    w.frameLeft = ReadNextNumber(e);
    w.frameTop = ReadNextNumber(e);
    w.frameRight = ReadNextNumber(e);
    w.frameBottom = ReadNextNumber(e);
    return;
  }
  const std::string tag = ReadStringExpr(e);
  // The new corner is held in locals, and the record is written only after the arguments are read
  // and the picture is loaded. Without corners, as for setwindow2, the picture goes to the frame's
  // present place.
  int left = w.frameLeft, top = w.frameTop;
  if (corners) {
    left = ReadNextNumber(e);
    top = ReadNextNumber(e);
  }
  // The corners are inclusive, hence the + 1: 20 to 619 is 600 pixels wide and 310 to 459 is 150
  // high. These sizes serve only when the picture yields none.
  int width = w.frameRight - w.frameLeft + 1, height = w.frameBottom - w.frameTop + 1;
  LoadFramePicture(e, tag, &width, &height);
  w.frameImage = tag;
  // A picture frame is marked by colour -1 together with a tag, the reverse of the colour branch,
  // which stores a colour and clears the tag.
  w.frameColor = -1;
  w.frameLeft = left;
  w.frameTop = top;
  // The size is turned back into inclusive corners: a cell 200 wide and 100 high placed at 20, 310
  // ends at 219, 409.
  w.frameRight = left + width - 1;
  w.frameBottom = top + height - 1;
}

// setwindow and setwindow3 (which keeps the backlog).
static void SetWindow(Engine& e, bool clearBacklog) {
  TextWindow& w = e.text.window;
  // The old window is hidden before any argument is read, while the record still holds the frame
  // that has to be redrawn. ClearTextPage then finds the window not visible and clears the page
  // without composing it.
  HideNow(e);
  ClearTextPage(e);
  if (clearBacklog) ClearBacklog(e);
  // The arguments must be read in the order of the script line. For "40, 320, 22, 4, 24, 24, 2, 6,
  // 20, 1, 1" this takes the first four numbers, and ReadGlyphMetrics takes the other seven, the
  // speed included.
  const auto v = ReadNumberList<4>(e);
  ExpectComma(e);
  const GlyphMetrics m = ReadGlyphMetrics(e, true);
  // Only negative counts are refused; 0 columns or 0 rows pass this test.
  if (v[2] < 0 || v[3] < 0) ErrorReport(e, "エラー", "setwindowの縦横文字数指定が間違っています。");
  w.left = v[0];
  w.top = v[1];
  w.columns = v[2];
  w.rows = v[3];
  SetGlyphMetrics(w, m);
  // The speed is stored apart from the other metrics because SetGlyphMetrics also serves the
  // menu's settings, whose command takes no speed.
  w.speed = m.speed;
  ExpectComma(e);
  ReadFrame(e, true);
  // The layer is updated only now, when ReadFrame has settled the frame. Both flags are still off
  // from HideNow, so the window itself stays hidden after this command.
  UpdateWindowLayer(e);
  w.column = w.row = 0;
  PresentScreen(e);
}
static void CmdSetwindow(Engine& e) { SetWindow(e, true); }
static void CmdSetwindow3(Engine& e) { SetWindow(e, false); }

static void CmdSetwindow2(Engine& e) {
  // This is a reference, not a copy: the first AddDirty below uses the old corners and the second
  // uses those that ReadFrame has just written.
  const TextWindow& w = e.text.window;
  gfx::WindowLayer& layer = e.gfx.window;
  // The flags are cleared directly instead of through HideNow, which would run the window's
  // transition; here the change of frame is shown in one step.
  layer.shown = layer.visible = false;
  gfx::AddDirty(e, w.frameLeft, w.frameTop, w.frameRight, w.frameBottom);
  ReadFrame(e, false);
  UpdateWindowLayer(e);
  layer.shown = true;
  // Both the old and the new area must be marked. If a frame 600 wide gives way to a picture 200
  // wide, the other 400 columns are redrawn only because of the first mark.
  gfx::AddDirty(e, w.frameLeft, w.frameTop, w.frameRight, w.frameBottom);
  gfx::ShowDirty(e, 1, 0, "");
  // The command leaves the window on the screen even if it was hidden before.
  layer.visible = true;
}

static void CmdWindoweffect(Engine& e) {
  TextWindow& w = e.text.window;
  w.effect = ReadNumberExpr(e);
  // Effect 1 takes no further arguments, so duration and mask keep whatever an earlier command
  // gave them.
  if (w.effect == 1) return;
  w.effectDuration = ReadNextNumber(e);
  // Only these two effects are followed by a mask. "windoweffect 10, 300" stores effect 10 and
  // duration 300 and leaves the mask alone.
  if (w.effect == 15 || w.effect == 18) {
    ExpectComma(e);
    w.effectMask = ReadStringExpr(e);
  }
}

static void CmdWindowchip(Engine& e) {
  int32_t n = ReadNumberExpr(e);
  std::vector<int32_t>& chips = e.text.window.chipSprites;
  // The number is read before the limit is tested, so the argument is used up even when the list
  // is full; a number beyond the limit is dropped without an error.
  if (static_cast<int>(chips.size()) < limits::kWindowChips) chips.push_back(n);
}

static void CmdWindowback(Engine& e) {
  // No command in this table sets this back to 0, and ResetWindow does not restore it either.
  e.text.window.windowBack = 1;
  UpdateWindowLayer(e);
}

static void CmdNoteraseman(Engine& e) { gfx::SetKeepStanding(e); }

static void CmdTexton(Engine& e) {
  const TextWindow& w = e.text.window;
  ShowChipSprites(e, true);
  // The chip sprites come with the window's rectangle.
  e.gfx.window.shown = true;
  gfx::AddDirty(e, w.frameLeft, w.frameTop, w.frameRight + 1, w.frameBottom + 1);
  gfx::ShowDirty(e, w.effect, w.effectDuration, w.effectMask);
}

static void CmdTextoff(Engine& e) {
  // The sprites change first, so that they leave with the window's transition. HideNow is used so
  // that textoff works under "erasetextwindow 0" too.
  ShowChipSprites(e, false);
  HideNow(e);
}

// Hides or shows the text layer of the window (texthide, textshow).
static void ShowTextLayer(Engine& e, bool shown) {
  TextWindow& w = e.text.window;
  w.textHidden = shown ? 0 : 1;
  // The layer has to learn the new state before the composing below, which would otherwise draw
  // the text as it was.
  UpdateWindowLayer(e);
  ComposeAndShow(e, FrameRect(w, 1), w.effect, w.effectDuration, w.effectMask);
}
static void CmdTexthide(Engine& e) { ShowTextLayer(e, false); }
static void CmdTextshow(Engine& e) { ShowTextLayer(e, true); }

static void CmdTextmode(Engine& e) {
  int32_t n = ReadNumberExpr(e);
  // The window is hidden while the layer still holds the old mode; only then is the new one stored
  // and copied.
  if (e.gfx.window.visible) HideTextWindow(e);
  e.text.window.textMode = n;
  UpdateWindowLayer(e);
}

static void CmdErasetextwindow(Engine& e) {
  TextWindow& w = e.text.window;
  int32_t n = ReadNumberExpr(e);
  // Mode 2 is split into two fields: 2 gives eraseMode 1 with keepForStanding 1, while 1 gives 1
  // and 0, and 0 gives 0 and 0. Tests of eraseMode therefore need not know about 2.
  w.eraseMode = n == 2 ? 1 : n;
  w.keepForStanding = n == 2 ? 1 : 0;
}

static void CmdTateyoko(Engine& e) {
  TextWindow& w = e.text.window;
  w.verticalNext = ReadNumberExpr(e);
  // At the first cell the direction changes at once; anywhere else it waits in verticalNext until
  // ClearTextPage takes it over.
  if (w.column == 0 && w.row == 0) w.vertical = w.verticalNext;
}

static void CmdLocate(Engine& e) {
  TextWindow& w = e.text.window;
  int32_t c = ReadNumberExpr(e);
  int32_t r = ReadNextNumber(e);
  w.column = c;
  w.row = r;
}

static void CmdIndent(Engine& e) { e.text.window.indent = ReadNumberExpr(e); }

static void CmdShadedistance(Engine& e) {
  TextWindow& w = e.text.window;
  w.shadeDx = ReadNumberExpr(e);
  w.shadeDy = ReadNextNumber(e);
  // Setting the flag makes even "shadedistance 0, 0" count as a chosen distance.
  w.shadeSet = true;
  UpdateWindowLayer(e);
}

static void CmdSetcolor(Engine& e) {
  int32_t n = ReadNumberExpr(e);
  // The number is tested before it is used as an index below; 0 and 255 are both allowed.
  if (n < 0 || n > 255) ErrorReport(e, "エラー", "setcolorの番号は0-255です");
  ExpectComma(e);
  e.text.window.colorTable[n] = ReadColourLiteral(e, "setcolorの色は#rrggbbで指定してください。");
}

static void CmdLinkcolor(Engine& e) {
  TextWindow& w = e.text.window;
  w.linkColor = ReadColourLiteral(e, "linkcolor命令の第一引数はリンク部分の#カラー指定です。");
  ExpectComma(e);
  w.linkActiveColor = ReadColourLiteral(e, "linkcolor命令の第ニ引数はアクティブ時の#カラー指定です。");
}

static void CmdMenusetwindow(Engine& e) {
  MenuWindowSettings& m = e.text.menuWindow;
  // The false leaves out the speed, so six numbers come before the colour: in "24, 24, 0, 4, 1, 1,
  // #808080" the last two are bold and shadow. The metrics go into the menu's own settings, so the
  // text window's layer needs no update.
  SetGlyphMetrics(m, ReadGlyphMetrics(e, false));
  ExpectComma(e);
  if (PeekArgument(e) == '#') {
    m.color = ReadColourLiteral(e);
  } else if (!AtArgumentsEnd(e)) {
    // Anything else leaves the colour; the argument is read past.
    const char c = e.Cur();
    // The first character picks the reader: a quote or $ begins a string, a letter or underscore a
    // bare word, and anything else, such as 0 or %1, is read as a number. The value is dropped,
    // but it must be read so that the script goes on after the argument.
    if (c == '"' || c == '$') ReadStringExpr(e);
    else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_') ReadToken(e);
    else ReadNumberExpr(e);
  }
}

// Each row ties a command's name to its handler, the phase it may be used in, its syntax and a
// summary. The syntax is more than help text: the check tool judges a script's arguments by it, so
// it must change together with what the handler reads. By the setwindow row, a colour frame with
// only three corner numbers is reported as having too few arguments.
static const CommandRow kWindowCommands[] = {
    // the text window
    {"setwindow", CmdSetwindow, PhaseGroup::Game,
     "setwindow left, top, columns, rows, charW, charH, spaceX, spaceY, speed, bold, shadow, "
     "(#frame, x1, y1, x2, y2 | frame:picture, x, y)",
     "sets the text window: place, characters, speed and frame (#colour or picture)"},
    {"setwindow2", CmdSetwindow2, PhaseGroup::Game, "setwindow2 #frame | frame:picture",
     "changes the text window's frame (#colour or picture)"},
    {"setwindow3", CmdSetwindow3, PhaseGroup::Game,
     "setwindow3 left, top, columns, rows, charW, charH, spaceX, spaceY, speed, bold, shadow, "
     "(#frame, x1, y1, x2, y2 | frame:picture, x, y)",
     "as setwindow, keeping the backlog"},
    {"windoweffect", CmdWindoweffect, PhaseGroup::Both,
     "windoweffect effect [, duration [, mask:picture]]",
     "sets the transition that shows and hides the text window"},
    {"windowchip", CmdWindowchip, PhaseGroup::Define, "windowchip n",
     "hides sprite n together with the text window"},
    {"windowback", CmdWindowback, PhaseGroup::Define, "windowback",
     "draws the text window under the sprites"},
    {"noteraseman", CmdNoteraseman, PhaseGroup::Define, "noteraseman",
     "keeps the standing pictures when all sprites are hidden"},
    {"texton", CmdTexton, PhaseGroup::Game, "texton", "shows the text window again"},
    {"textoff", CmdTextoff, PhaseGroup::Game, "textoff", "hides the text window"},
    {"texthide", CmdTexthide, PhaseGroup::Game, "texthide",
     "hides the text but keeps the window's frame"},
    {"textshow", CmdTextshow, PhaseGroup::Game, "textshow", "shows the text again after texthide"},
    {"textmode", CmdTextmode, PhaseGroup::Game, "textmode n",
     "turns the text window off (0) or on"},
    {"erasetextwindow", CmdErasetextwindow, PhaseGroup::Game, "erasetextwindow n",
     "sets whether pictures and effects hide the text window"},
    {"tateyoko", CmdTateyoko, PhaseGroup::Game, "tateyoko n", "writes text across (0) or down (1)"},
    {"locate", CmdLocate, PhaseGroup::Game, "locate column, row",
     "moves the text position in the window"},
    {"indent", CmdIndent, PhaseGroup::Game, "indent n",
     "indents automatically wrapped lines by n characters"},
    {"shadedistance", CmdShadedistance, PhaseGroup::Both, "shadedistance dx, dy",
     "sets how far the text's shadow falls"},
    {"setcolor", CmdSetcolor, PhaseGroup::Both, "setcolor index, #colour",
     "sets a colour of the colour table"},
    {"linkcolor", CmdLinkcolor, PhaseGroup::Both, "linkcolor #normal, #active",
     "sets the colours of text buttons"},
    {"menusetwindow", CmdMenusetwindow, PhaseGroup::Define,
     "menusetwindow charW, charH, spaceX, spaceY, bold, shadow, #colour",
     "sets the characters of the system menu's windows"},
};

// The reference entries of the text window commands (see CommandDoc).
static const CommandDoc kWindowDocs[] = {
    {"setwindow",
     "left: the x of the first character on the screen\n"
     "top: its y\n"
     "columns: characters in a row (full-width ones; an ASCII letter is half of one)\n"
     "rows: rows of text in the window\n"
     "charW: a character's width in pixels\n"
     "charH: its height\n"
     "spaceX: pixels between two characters\n"
     "spaceY: pixels between two rows\n"
     "speed: milliseconds for each character (0: a line at once)\n"
     "bold: 1 for bold letters, 0 for plain\n"
     "shadow: 1 for a shadow under the letters, 0 for none\n"
     "#frame: the window's colour, multiplied into the picture behind it (`#ffffff` leaves the "
     "picture as it is, `#808080` darkens it by half); then x1, y1, x2, y2 are the frame's "
     "corners on the screen\n"
     "x1: the frame's left edge\n"
     "y1: its top edge\n"
     "x2: its right edge (with a colour frame only)\n"
     "y2: its bottom edge (with a colour frame only)\n"
     "frame: a picture to put behind the text instead; only x, y follow, its size is the "
     "picture's\n"
     "x: the picture's left edge\n"
     "y: its top edge",
     "Sets up the text window at once: hides it, clears its page and the backlog, and puts the "
     "text position at its first character. It is shown again with the next text.",
     "`setwindowの縦横文字数指定が間違っています。`: columns or rows is negative\n"
     "`ロードエラー` `ファイル…を開けません。`: the frame picture is not found",
     "nothing",
     "setwindow 40, 320, 22, 4, 24, 24, 2, 6, 20, 1, 1, #999999, 20, 310, 619, 459\n"
     "setwindow 40, 320, 22, 4, 24, 24, 2, 6, 20, 1, 1, \"bg.png\", 20, 310"},
    {"setwindow2",
     "#frame: a new colour for the window, as for `setwindow`\n"
     "frame: a new frame picture, at the frame's place",
     "Changes only the window's frame, keeping its text, place and settings, and shows it at "
     "once.",
     "`ロードエラー` `ファイル…を開けません。`: the frame picture is not found", "nothing",
     "setwindow2 #c0c0ff"},
    {"textoff", "",
     "Hides the text window (and its `windowchip` sprites) at once; the next text shows it "
     "again.",
     "none", "nothing", "textoff\nwait 1000\ntexton"},
    {"texton", "",
     "Shows the text window again with its `windoweffect`, after `textoff`.", "none", "nothing",
     "textoff\ntexton"},
    {"setwindow3",
     "left: the x of the first character on the screen\n"
     "top: its y\n"
     "columns: characters in a row (full-width ones)\n"
     "rows: rows of text in the window\n"
     "charW: a character's width in pixels\n"
     "charH: its height\n"
     "spaceX: pixels between two characters\n"
     "spaceY: pixels between two rows\n"
     "speed: milliseconds for each character (0: a line at once)\n"
     "bold: 1 for bold letters, 0 for plain\n"
     "shadow: 1 for a shadow under the letters, 0 for none\n"
     "#frame: the window's colour, multiplied into the picture behind it; then x1, y1, x2, y2 "
     "are the frame's corners\n"
     "x1: the frame's left edge\n"
     "y1: its top edge\n"
     "x2: its right edge (with a colour frame only)\n"
     "y2: its bottom edge (with a colour frame only)\n"
     "frame: a picture to put behind the text instead; its size is the picture's\n"
     "x: the picture's left edge\n"
     "y: its top edge",
     "Sets up the text window as `setwindow` does (hides it, clears its page, puts the text "
     "position at its start), but keeps the backlog, so that the player can still read back "
     "past the change.",
     "`エラー` `setwindowの縦横文字数指定が間違っています。`: columns or rows is negative\n"
     "`ロードエラー` `ファイル…を開けません。`: the frame picture is not found",
     "nothing", "setwindow3 40, 320, 22, 4, 24, 24, 2, 6, 20, 1, 1, #999999, 20, 310, 619, 459"},
    {"windoweffect",
     "effect: the effect number that shows and hides the window, as `effect` and `print` "
     "number them; 1 (the default) shows it at once and reads nothing more\n"
     "duration: the effect's length in milliseconds\n"
     "mask: the mask picture, read only for the mask effects 15 and 18",
     "Sets the transition the text window appears and disappears with, from the next time it "
     "is shown or hidden.",
     "none", "nothing", "windoweffect 10, 300"},
    {"windowchip",
     "n: a sprite number; up to 1000 sprites may be named, one command each",
     "Ties sprite n to the text window: `textoff` hides it and `texton` shows it again, with "
     "the window (a name plate, say).",
     "none", "nothing", "windowchip 5\nwindowchip 6"},
    {"windowback", "",
     "Draws the text window under the front sprites (numbers 0 up to `humanz`), instead of "
     "over every sprite, so that a character can stand in front of it.",
     "none", "nothing", "windowback"},
    {"noteraseman", "",
     "Keeps the standing pictures (`ld`) on the screen when the sprites are all hidden at once.",
     "none", "nothing", "noteraseman"},
    {"texthide", "",
     "Hides the window's text, leaving its frame on the screen, with the window's "
     "`windoweffect`; `textshow` brings the text back.",
     "none", "nothing", "texthide\nwait 500\ntextshow"},
    {"textshow", "",
     "Shows the window's text again after `texthide`, with the window's `windoweffect`.",
     "none", "nothing", "texthide\ntextshow"},
    {"textmode",
     "n: 0 never draws the window; any other number draws it (the default, 1)",
     "Hides the window now when it is shown, and sets whether it is drawn at all. While it is "
     "0 the click waits `@` and `\\` in text do not wait, and text to be printed stops the "
     "game: it is for scenes made of pictures and buttons alone.",
     "`エラー！` `textmodeが非表示設定なのに文字を書こうとしました。`: text is printed while "
     "the mode is 0 (raised by the text, not by this command)",
     "nothing", "textmode 0\nbg \"bg.png\", 1\ntextmode 1"},
    {"erasetextwindow",
     "n: 1 (the default) hides the window when pictures change or an effect runs; 0 keeps it "
     "on the screen; 2 hides it as 1 does, except for the standing-picture commands (`ld`, "
     "`cl`)",
     "Sets whether a change of the scene takes the text window away first. The window comes "
     "back with the next text.",
     "none", "nothing", "erasetextwindow 0"},
    {"tateyoko",
     "n: 0 writes across, left to right (the default); 1 writes down, in columns from right to "
     "left",
     "Sets the direction of the text. It takes effect at once on an empty page, otherwise "
     "from the next page.",
     "none", "nothing", "tateyoko 1\nこの文章は縦に書かれます。\\\ntateyoko 0"},
    {"locate",
     "column: the character cell across, from 0 at the window's left\n"
     "row: the row, from 0 at the top",
     "Moves the text position; the next character is drawn there.",
     "none", "nothing", "locate 0, 2\n下の行から書きます。@"},
    {"indent",
     "n: how many character cells a line that wraps by itself starts in; 0 (the default) none",
     "Indents the lines that the window wraps because a row is full, such as the lines of a "
     "speech after its opening bracket; lines broken by the script are not indented.",
     "none", "nothing", "indent 1"},
    {"shadedistance",
     "dx: pixels the shadow falls to the right (negative: to the left)\n"
     "dy: pixels it falls down (negative: up)",
     "Sets where the letters' shadow falls, when the window has one (`setwindow`'s shadow 1). "
     "Without this command the shadow falls one pixel to the right.",
     "none", "nothing", "shadedistance 2, 2"},
    {"setcolor",
     "index: the colour's number, 0 to 255\n"
     "#colour: the colour, `#rrggbb` as written",
     "Sets a colour of the table that the text picks from with `&index` (`&3` writes the next "
     "letters in colour 3). Every colour starts black.",
     "`エラー` `setcolorの番号は0-255です`: index is outside 0 to 255\n"
     "`setcolorの色は#rrggbbで指定してください。`: the colour is not written `#rrggbb`",
     "nothing", "setcolor 3, #ff8080"},
    {"linkcolor",
     "#normal: the colour of text buttons (`<n text>` in text); `#ffff00` at the start\n"
     "#active: their colour while the pointer is on them; `#88ffff` at the start",
     "Sets the colours of the text buttons printed from now on.",
     "`linkcolor命令の第一引数はリンク部分の#カラー指定です。`: #normal is not a colour\n"
     "`linkcolor命令の第ニ引数はアクティブ時の#カラー指定です。`: #active is not a colour",
     "nothing", "linkcolor #ffff00, #ff8800"},
    {"menusetwindow",
     "charW: a character's width in pixels (26 at the start)\n"
     "charH: its height (26)\n"
     "spaceX: pixels between two characters (0)\n"
     "spaceY: pixels between two rows (2)\n"
     "bold: 1 for bold letters (the start), 0 for plain\n"
     "shadow: 1 for a shadow (the start), 0 for none\n"
     "#colour: the colour multiplied into the screen behind the menus (`#999999` at the "
     "start); anything else leaves the colour as it is",
     "Sets how the system menu (`rmenu`) and its save and load screens draw their letters and "
     "darken the screen behind them.",
     "none", "nothing", "menusetwindow 24, 24, 0, 4, 1, 1, #808080"},
};

void RegisterWindowCommands(CommandTable& table) {
  // The rows and the reference entries stand in different orders, so an entry belongs to its row
  // by the command's name, which must be spelled alike in both.
  table.Register("The text window", kWindowCommands, kWindowDocs);
}

}  // namespace mrv::text
