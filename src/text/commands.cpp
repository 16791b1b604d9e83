// The text subsystem's commands: one table, by topic.
#include <algorithm>

#include "graphics/graphics.h"
#include "input/input.h"
#include "persist/persist.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "resource/resource.h"
#include "script/command.h"
#include "script/context.h"
#include "script/error.h"
#include "script/args.h"
#include "script/script.h"
#include "script/sjis.h"
#include "sound/sound.h"
#include "text/cursor.h"
#include "text/draw.h"
#include "glyph/glyph.h"
#include "text/internal.h"

namespace mrv::text {

// Puts glyph metrics into a record that keeps them under the same names (the
// text window, the menu window, the sprite font).
template <typename Record>
static void SetGlyphMetrics(Record& r, const GlyphMetrics& m) {
  // Copies the six shared fields only. GlyphMetrics also carries a speed, which is left out here;
  // SetWindow takes that one over itself.
  r.charWidth = m.charWidth;
  r.charHeight = m.charHeight;
  r.pitchX = m.pitchX;
  r.pitchY = m.pitchY;
  r.bold = m.bold;
  r.shadow = m.shadow;
}

// ---------------------------------------------------------------------------
// Waiting for the player
// ---------------------------------------------------------------------------

// click
static void CmdClick(Engine& e) { ClickWait(e, -1, 0, 0); }

// lrclick
static void CmdLrclick(Engine& e) {
  // Waits on the two flags of the input state and reports through e.ret, not through a variable.
  // The reference is live, so the loop sees the flags change while input is pumped.
  input::InputState& in = e.input;
  // Both the queued input and the flags are cleared first. Without this a click made before the
  // command would end the wait at once.
  input::DiscardClicksAndKeys(e);
  in.advance = in.rightClick = false;
  // Quitting and a requested menu reset also end the loop, so that the program can close or reset
  // while the script waits here.
  while (!in.advance && !in.rightClick && !e.quitting && !e.menuResetRequested) {
    input::PumpOne(e, 5);
    WaitTick(e);
  }
  // A left click gives 1. A right click gives 0, and so does leaving because of quitting or a
  // reset; if both flags are set, the left one wins.
  e.ret.number = in.advance ? 1 : 0;
  // The click is used up here, so that the next wait does not take it for its own.
  in.advance = in.rightClick = false;
}

// wait n
static void CmdWait(Engine& e) { TimedWait(e, ReadNumberExpr(e), false); }

// delay n
static void CmdDelay(Engine& e) { TimedWait(e, ReadNumberExpr(e), true); }

// spwait n
static void CmdSpwait(Engine& e) {
  // Works out the end of a sprite's animation from its loop mode and current cell, and waits in
  // passes of WaitFor until it is reached. A sprite number out of range makes the command do
  // nothing instead of raising an error.
  int32_t n = ReadNumberExpr(e);
  if (n < 0 || n >= limits::kSprites) return;
  // The slot and its surface are held by reference, so the lambdas below see the current cell and
  // visibility on each call, not those from the start of the command.
  const gfx::SpriteSlot& slot = gfx::Sprite(e, n);
  const gfx::Surface& s = slot.surface;
  // Only a shown sprite with cells is animated.
  auto animating = [&] { return !slot.name.empty() && slot.visible && s.cellCount > 1; };
  // Loop mode 3 is not waited for, whatever the sprite shows. After this test there are at least
  // two cells.
  if (!animating() || s.loopMode == 3) return;
  auto cellTime = [&] {
    // A duration of -1 means that the cells have their own times in cellDurations. A negative cell
    // counts as cell 0, and a cell past the end of that list gets 0 ms, so the list may be shorter
    // than the cell count.
    if (s.cellDuration != -1) return s.cellDuration;
    size_t c = static_cast<size_t>(std::max(0, s.cell));
    return c < s.cellDurations.size() ? s.cellDurations[c] : 0;
  };
  // Clickable passes of 0 ms until `done`; false when the player ended them.
  // The clicks already waiting are discarded once, not before every pass,
  // so that a click during the wait is seen.
  input::DiscardClicksAndKeys(e);
  // The condition is tested before the first pass, so one that already holds returns true without
  // waiting. False comes back when the sprite stops animating, the program quits or WaitFor
  // reports that the wait was ended; the caller must then not go on waiting.
  auto until = [&](auto done) {
    while (!done()) {
      if (!animating() || e.quitting || WaitFor(e, 0, true)) return false;
    }
    return true;
  };
  // With 4 cells this is 3: the wait runs until cell 3 is up and then lasts that cell's own time,
  // so that the last picture is seen in full. Since there are at least two cells, it is 1 or more.
  const int32_t last = s.cellCount - 1;
  // An animation that stands at cell 0 must first leave it. Without that step the wait for the
  // return to cell 0 would be met before anything had moved. One caught in the middle, say at cell
  // 2, only has to come back.
  if (s.loopMode == 2) {
    // Back and forth: until the animation comes back to cell 0.
    if (s.cell == 0 && !until([&] { return s.cell != 0; })) return;
    until([&] { return s.cell == 0; });
    return;
  }
  // One-shot and looping: until the last cell, then one cell time more.
  if (until([&] { return s.cell >= last; })) WaitFor(e, cellTime(), true);
}

// resettimer
static void CmdResettimer(Engine& e) { e.text.wait.timerBase = Now(e); }

// waittimer n
static void CmdWaittimer(Engine& e) {
  // The due time is kept in unsigned arithmetic and may wrap past zero. With a base of 0xFFFFFF00
  // and n = 0x200 it is 0x100.
  uint32_t due = e.text.wait.timerBase + static_cast<uint32_t>(ReadNumberExpr(e));
  // The signed difference keeps the order right across the wrap. At 0xFFFFFF80 with a due time of
  // 0x100 it is -384, so the wait goes on, where a plain comparison would end it. A due time
  // already past returns at once, and clicks are not looked at.
  while (static_cast<int32_t>(Now(e) - due) < 0 && !e.quitting) {
    input::PumpOne(e, 2);
    WaitTick(e);
  }
}

// gettimer %v
static void CmdGettimer(Engine& e) {
  // The target is read first, so that a wrong argument is reported before the clock is looked at.
  // Reading does not restart the stopwatch: later calls still count from the last resettimer. The
  // unsigned subtraction also holds when the clock has wrapped.
  int n = ReadNumVar(e, "gettimerの引数は数字変数です。");
  StoreNumber(e, n, static_cast<int32_t>(Now(e) - e.text.wait.timerBase));
}

// autoclick n
static void CmdAutoclick(Engine& e) {
  // Zero or a negative n turns the automatic click off and stores a delay of 0. Turning it on also
  // clears pageAtATime, and turning it off again does not bring that back.
  int32_t n = ReadNumberExpr(e);
  WaitSettings& w = e.text.wait;
  w.autoClickOn = n > 0;
  w.autoClickDelay = n > 0 ? n : 0;
  if (n > 0) e.text.pageAtATime = false;
}

// automode / mode_ext
static void CmdAutomode(Engine& e) { e.text.wait.autoModeOffered = true; }

// automode_time n
static void CmdAutomodeTime(Engine& e) { e.text.wait.autoModeDelay = ReadNumberExpr(e); }

// automode_time2 min, n, max
static void CmdAutomodeTime2(Engine& e) {
  // The delay is the middle argument and goes into the same field that automode_time sets.
  // ReadNextNumber takes the comma before its number, so there is no ExpectComma between the
  // arguments. The values are stored as given, without a check that n lies between min and max.
  WaitSettings& w = e.text.wait;
  w.autoDialogMin = ReadNumberExpr(e);
  w.autoModeDelay = ReadNextNumber(e);
  w.autoDialogMax = ReadNextNumber(e);
}

// mousecursor off | file
static void CmdMousecursor(Engine& e) {
  // The first letter decides how the argument is read: o or O starts a bare word, and everything
  // else is read as a string expression. A quoted file name that begins with an o starts with the
  // quote mark and so is not mistaken for the word.
  SkipBlanks(e);
  if (e.Cur() == 'o' || e.Cur() == 'O') {
    std::string word = ReadToken(e);
    if (word != "off")
      ErrorReport(e, "エラー", "mousecursorのパラメータは、offかファイル名です。");
    // Taking the picture away and clearing customPointer go together here and in the failure case
    // below, so that the flag tells whether a picture is in use.
    e.platform.SetPointerImage(nullptr, 0, 0, 0, 0);
    e.text.wait.customPointer = false;
    return;
  }
  std::string name = ReadStringExpr(e);
  std::vector<uint8_t> bytes;
  // A file that cannot be read is a script error, while one that is read but cannot be decoded is
  // accepted and only leaves the script without a pointer picture.
  if (!res::ReadResource(e, name, &bytes))
    ErrorReport(e, "エラー", "カーソルファイルが見つかりません。");
  PointerImage img;
  if (!DecodePointerFile(bytes.data(), bytes.size(), &img)) {
    // A file the decoder does not take leaves the arrow.
    e.platform.SetPointerImage(nullptr, 0, 0, 0, 0);
    e.text.wait.customPointer = false;
    return;
  }
  // The pixels sit in the local img, so the pointer handed over is good only for the length of
  // this call. The flag is set after it.
  e.platform.SetPointerImage(img.rgba.data(), img.width, img.height, img.hotX, img.hotY);
  e.text.wait.customPointer = true;
}

// skipoff
static void CmdSkipoff(Engine& e) { e.input.skipMode = e.input.autoMode = false; }

// isskip %v
static void CmdIsskip(Engine& e) {
  // Automatic reading is asked first, so 2 is the result even when skip mode is on as well; 1
  // means skip mode alone and 0 neither.
  int n = ReadNumVar(e, "isskipの引数は数字変数です。");
  const input::InputState& in = e.input;
  StoreNumber(e, n, in.autoMode ? 2 : in.skipMode ? 1 : 0);
}

// isdown %v
static void CmdIsdown(Engine& e) {
  // Looks at the button's present state and uses up no click. A button held while the program is
  // not in the foreground counts as not pressed.
  int n = ReadNumVar(e, "isdownの引数は数字変数です。");
  const input::InputState& in = e.input;
  StoreNumber(e, n, in.foreground && in.leftDown ? 1 : 0);
}

// setcursor k, tag, x, y  /  abssetcursor k, tag, x, y
static void SetCursor(Engine& e, bool relative) {
  // Fills one of the two cursor records and then has its picture loaded. The commands for both
  // placements share it and differ only in `relative`.
  int32_t k = ReadNumberExpr(e);
  if (k < 0 || k > 1)
    ErrorReport(e, "エラー", "カーソルは０（通常）と１（クリック消去用）です。");
  // ReadStringExpr does not take a leading comma, so it is expected here by hand; the two
  // ReadNextNumber calls below take theirs. Past this point k must be 0 or 1, since it is used as
  // an index, and that rests on ErrorReport not coming back.
  ExpectComma(e);
  WaitCursor& c = e.text.wait.cursors[k];
  c.tag = ReadStringExpr(e);
  c.x = ReadNextNumber(e);
  c.y = ReadNextNumber(e);
  c.relative = relative;
  // The loader is given only the index and finds the tag in the record, so the record has to be
  // filled before this call.
  LoadWaitCursor(e, static_cast<int>(k));
}
// The flag is `relative`: true places the cursor after the text, false at a fixed point on the
// screen.
static void CmdSetcursor(Engine& e) { SetCursor(e, true); }
static void CmdAbssetcursor(Engine& e) { SetCursor(e, false); }

// Reads two "%" targets that share one message.
static void ReadTwoTargets(Engine& e, const char* message, int* a, int* b) {
  *a = ReadNumVar(e, message);
  // Both targets are read before the callers store anything, so a wrong second argument leaves the
  // first variable as it was.
  ExpectComma(e);
  *b = ReadNumVar(e, message);
}

// getcursorpos %x, %y
static void CmdGetcursorpos(Engine& e) {
  // The targets are variable numbers, resolved before the position is asked for; the storing comes
  // last.
  int a, b;
  ReadTwoTargets(e, "getcurposの第１，２引数は数字変数です。", &a, &b);
  int x, y;
  PenPosition(e, &x, &y);
  StoreNumber(e, a, x);
  StoreNumber(e, b, y);
}

// getmousepos %x, %y
static void CmdGetmousepos(Engine& e) {
  int a, b;
  ReadTwoTargets(e, "getmouseposの第１，２引数は数字変数です。", &a, &b);
  int x, y;
  e.platform.PointerPos(&x, &y);
  StoreNumber(e, a, x);
  StoreNumber(e, b, y);
}

// clickpos %x, %y
static void CmdClickpos(Engine& e) {
  // Reading the targets before the wait reports a wrong argument at once, not after the player has
  // clicked. The position is taken from the input state only after ClickWait has returned.
  int a, b;
  ReadTwoTargets(e, "clickposの第１，２引数は数字変数です。", &a, &b);
  ClickWait(e, -1, 0, 0);
  StoreNumber(e, a, e.input.clickX);
  StoreNumber(e, b, e.input.clickY);
}

// clickclear
static void CmdClickclear(Engine& e) { e.input.clickX = e.input.clickY = -1; }

// movemousecursor x, y
static void CmdMovemousecursor(Engine& e) {
  int32_t x = ReadNumberExpr(e);
  int32_t y = ReadNextNumber(e);
  e.platform.WarpPointer(x, y);
}

// lr_trap_value %v | off
static void CmdLrTrapValue(Engine& e) {
  // Chooses the variable that receives which button fired the click trap, or turns this off. The
  // trap itself is set by the trap commands and is not touched.
  input::InputState& in = e.input;
  SkipBlanks(e);
  if (e.Cur() == '%') {
    in.clickValueVar = ReadNumVar(e, "");
    in.clickValueArmed = true;
    // The variable starts at 0, so that the script can tell a trap that has not fired from one
    // that has, whatever the variable held before.
    StoreNumber(e, in.clickValueVar, 0);
    return;
  }
  std::string word = ReadToken(e);
  if (word != "off") ErrorReport(e, "構文エラー", "lr_trap_valueの引数は数字変数かoffです。");
  // Turning it off only disarms it: the variable keeps its value and clickValueVar its number.
  in.clickValueArmed = false;
}

// The argument of the trap commands: a label (*name), or off, stop, resume.
// Returns the word ("" for a label, then in *label).
static std::string ReadTrapArgument(Engine& e, const char* message, std::string* label) {
  // The first character tells the forms apart without using anything up. A star begins a label, a
  // quote mark or a dollar sign a string that holds one; the rest must be one of the three words.
  // The comma and further arguments are left to the caller.
  SkipBlanks(e);
  char c = e.Cur();
  if (c == '*' || c == '"' || c == '$') {
    *label = ReadLabel(e);
    return "";
  }
  std::string word = ReadToken(e);
  if (word != "off" && word != "stop" && word != "resume") ErrorReport(e, "エラー", message);
  return word;
}

// The words off, stop and resume of either trap; `label` is the trap's label.
static void TrapWord(Engine& e, const std::string& word, std::string* label) {
  // The mode is shared by click and timer traps. 0 is armed, 1 is held back by `stop`, and 2 is
  // the state in which the trap has gone off but its jump is still owed; `resume` makes that jump.
  TrapState& t = e.text.trap;
  if (word == "off") {
    // Only the label goes; the mode stays as it is. That does no harm to a later trap, because
    // setting a label puts the mode back to 0.
    label->clear();
  } else if (word == "stop") {
    t.mode = 1;
  } else {  // resume
    // The old mode has to be noted before it is overwritten, since it decides whether a jump is
    // owed.
    bool fired = t.mode == 2;
    t.mode = 0;
    if (fired && !label->empty()) {
      // The label is copied because the original is cleared before the jump. Clearing it makes the
      // trap fire once: the code at the target runs without it until the script sets a new one.
      std::string target = *label;
      label->clear();
      GotoLabel(e, target);
    }
  }
}

// trap / lr_trap / r_trap / trap2 / lr_trap2  *label | off | stop | resume
static void ClickTrap(Engine& e, bool left, bool right, bool skip) {
  // The kind and the three flags are set before the argument is read, so even `trap off` or
  // `lr_trap stop` makes this a click trap with that command's buttons. There is one kind at a
  // time: a timer trap set earlier stops being the current one, though its label is kept.
  TrapState& t = e.text.trap;
  t.kind = TrapState::Click;
  t.catchLeft = left;
  t.catchRight = right;
  t.catchSkip = skip;
  std::string label;
  std::string word = ReadTrapArgument(
      e, "trap命令のパラメータは、offもしくは*ラベル名もしくはstopもしくはresumeです。", &label);
  if (word.empty()) {
    // A click already waiting would otherwise fire the new trap as soon as it is set.
    input::DiscardClicksAndKeys(e);
    t.clickLabel = label;
    t.mode = 0;
    return;
  }
  TrapWord(e, word, &t.clickLabel);
}
// The flags are, in order, left click, right click and skip mode.
static void CmdTrap(Engine& e) { ClickTrap(e, true, false, false); }
static void CmdLrTrap(Engine& e) { ClickTrap(e, true, true, false); }
static void CmdRTrap(Engine& e) { ClickTrap(e, false, true, false); }
static void CmdTrap2(Engine& e) { ClickTrap(e, true, false, true); }
static void CmdLrTrap2(Engine& e) { ClickTrap(e, true, true, true); }

// timertrap *label, n | off | stop | resume
static void CmdTimertrap(Engine& e) {
  // Shares TrapState and its mode with the click traps and becomes the current kind even when the
  // argument is a word. Only the label form takes a second argument.
  TrapState& t = e.text.trap;
  t.kind = TrapState::Timer;
  std::string label;
  std::string word = ReadTrapArgument(
      e, "timertrap命令の第一パラメータは、offもしくは*ラベル名もしくはstopもしくはresumeです。",
      &label);
  if (word.empty()) {
    int32_t ms = ReadNextNumber(e);
    t.timerLabel = label;
    // The time counts from this command, after both arguments have been read. `stop` and `resume`
    // do not move it, so time spent stopped is not added. The sum is unsigned and may wrap like
    // the clock itself.
    t.timerDue = Now(e) + static_cast<uint32_t>(ms);
    t.mode = 0;
    return;
  }
  TrapWord(e, word, &t.timerLabel);
}

// ---------------------------------------------------------------------------
// The text window
// ---------------------------------------------------------------------------

// The `windowchip` sprites follow `texton` and `textoff`.
static void ShowChipSprites(Engine& e, bool visible) {
  // CmdWindowchip stores its numbers unchecked, so they are checked here before they index a
  // sprite. A slot without a picture is passed over, and so is one that already is as wanted,
  // which spares a needless change.
  for (int32_t n : e.text.window.chipSprites) {
    if (n < 0 || n >= limits::kSprites) continue;
    const gfx::SpriteSlot& s = gfx::Sprite(e, n);
    if (s.name.empty() || (s.visible != 0) == visible) continue;
    gfx::ShowSprite(e, n, visible ? 1 : 0);
  }
}

// Loads the frame picture; *width and *height become its cell's size.
static void LoadFramePicture(Engine& e, const std::string& tag, int* width, int* height) {
  // The picture is loaded into the window layer itself, which keeps it. When nothing was loaded,
  // the two sizes are left alone, and the caller relies on that to keep the old frame size.
  gfx::Surface& s = e.gfx.window.picture;
  gfx::LoadImage(e, s, tag);
  if (s.Empty()) return;
  *width = s.CellWidth();
  *height = s.Height();
}

// Reads the frame argument: "#rrggbb" (then four corners when `corners`) or
// an image tag (then two corners when `corners`).
static void ReadFrame(Engine& e, bool corners) {
  // Leaves the window with either a colour or a picture. A colour clears the picture and its tag,
  // and a picture sets frameColor to -1, so the two are not both in force.
  TextWindow& w = e.text.window;
  SkipBlanks(e);
  if (e.Cur() == '#') {
    w.frameColor = ReadColourLiteral(e);
    w.frameImage.clear();
    e.gfx.window.picture.Reset();
    // Without corners, as for setwindow2, a colour frame keeps the rectangle it had.
    if (!corners) return;
    w.frameLeft = ReadNextNumber(e);
    w.frameTop = ReadNextNumber(e);
    w.frameRight = ReadNextNumber(e);
    w.frameBottom = ReadNextNumber(e);
    return;
  }
  const std::string tag = ReadStringExpr(e);
  // The old corner is the default, used when the command gives none.
  int left = w.frameLeft, top = w.frameTop;
  if (corners) {
    left = ReadNextNumber(e);
    top = ReadNextNumber(e);
  }
  // The corners are inclusive, hence the + 1 here and the - 1 below. A frame from 10 to 629 is 620
  // wide, and 10 + 620 - 1 gives 629 again. These old sizes are used only if the picture does not
  // load; otherwise its cell's size replaces them.
  int width = w.frameRight - w.frameLeft + 1, height = w.frameBottom - w.frameTop + 1;
  LoadFramePicture(e, tag, &width, &height);
  w.frameImage = tag;
  w.frameColor = -1;
  w.frameLeft = left;
  w.frameTop = top;
  w.frameRight = left + width - 1;
  w.frameBottom = top + height - 1;
}

// setwindow / setwindow3 left, top, columns, rows, charW, charH, spaceX, spaceY,
//                        speed, bold, shadow, frame...
static void SetWindow(Engine& e, bool clearBacklog) {
  // Takes the old window down, reads the new layout and rebuilds the layer from it. The order
  // matters: hiding and clearing come first, while the record still describes the window that is
  // on the screen.
  TextWindow& w = e.text.window;
  HideNow(e);
  ClearTextPage(e);
  if (clearBacklog) ClearBacklog(e);
  const auto v = ReadNumberList<4>(e);
  ExpectComma(e);
  // The flag asks for a speed among the metrics, between the spacing and the bold flag; the menu
  // and sprite fonts pass false because their argument lists have none.
  const GlyphMetrics m = ReadGlyphMetrics(e, true);
  // Tested before the fields are written, so a negative size does not get into the record. Zero
  // columns or rows pass.
  if (v[2] < 0 || v[3] < 0) ErrorReport(e, "エラー", "setwindowの縦横文字数指定が間違っています。");
  w.left = v[0];
  w.top = v[1];
  w.columns = v[2];
  w.rows = v[3];
  SetGlyphMetrics(w, m);
  w.speed = m.speed;
  ExpectComma(e);
  ReadFrame(e, true);
  // The layer is rebuilt only now, since it draws on the metrics and the frame just stored. Then
  // the text position goes back to the first cell of the new window.
  UpdateWindowLayer(e);
  w.column = w.row = 0;
  PresentScreen(e);
}
static void CmdSetwindow(Engine& e) { SetWindow(e, true); }
static void CmdSetwindow3(Engine& e) { SetWindow(e, false); }

// setwindow2 frame
static void CmdSetwindow2(Engine& e) {
  // w refers to the live record, which ReadFrame changes. The first AddDirty therefore marks the
  // old rectangle and the second the new one; both are needed when a picture of another size moves
  // the edges, or parts of the old frame would stay on the screen.
  const TextWindow& w = e.text.window;
  gfx::WindowLayer& layer = e.gfx.window;
  layer.shown = layer.visible = false;
  gfx::AddDirty(e, w.frameLeft, w.frameTop, w.frameRight, w.frameBottom);
  ReadFrame(e, false);
  UpdateWindowLayer(e);
  layer.shown = true;
  gfx::AddDirty(e, w.frameLeft, w.frameTop, w.frameRight, w.frameBottom);
  // The change is shown with effect 1 and no duration, not with the script's windoweffect.
  // `visible` is set after that, once the frame is on the screen.
  gfx::ShowDirty(e, 1, 0, "");
  layer.visible = true;
}

// windoweffect effect [, duration [, mask]]
static void CmdWindoweffect(Engine& e) {
  // Effect 1 takes no further arguments, so reading stops there and the earlier duration and mask
  // stay stored. Effects 15 and 18 need a mask after the duration; the other effects leave the old
  // mask in place.
  TextWindow& w = e.text.window;
  w.effect = ReadNumberExpr(e);
  if (w.effect == 1) return;
  w.effectDuration = ReadNextNumber(e);
  if (w.effect == 15 || w.effect == 18) {
    ExpectComma(e);
    w.effectMask = ReadStringExpr(e);
  }
}

// windowchip n
static void CmdWindowchip(Engine& e) {
  // Numbers beyond the limit are dropped without an error. The sprite number is not checked here
  // but each time the chips are shown or hidden.
  int32_t n = ReadNumberExpr(e);
  std::vector<int32_t>& chips = e.text.window.chipSprites;
  if (static_cast<int>(chips.size()) < limits::kWindowChips) chips.push_back(n);
}

// windowback
static void CmdWindowback(Engine& e) {
  e.text.window.windowBack = 1;
  UpdateWindowLayer(e);
}

// noteraseman
static void CmdNoteraseman(Engine& e) { gfx::SetKeepStanding(e); }

// texton
static void CmdTexton(Engine& e) {
  // The chip sprites are switched on before the transition, so that they appear in the same one as
  // the window.
  const TextWindow& w = e.text.window;
  ShowChipSprites(e, true);
  // The chip sprites come with the window's rectangle.
  e.gfx.window.shown = true;
  gfx::AddDirty(e, w.frameLeft, w.frameTop, w.frameRight + 1, w.frameBottom + 1);
  gfx::ShowDirty(e, w.effect, w.effectDuration, w.effectMask);
}

// textoff
static void CmdTextoff(Engine& e) {
  // The chips are switched before the window goes, as in texton, so both leave together.
  ShowChipSprites(e, false);
  HideNow(e);
}

// texthide / textshow
static void ShowTextLayer(Engine& e, bool shown) {
  // Switches the text alone: the flag is stored, the layer rebuilt without or with the text, and
  // the frame's area shown again with the window's own transition. `shown` of the layer is not
  // changed, so the frame stays.
  TextWindow& w = e.text.window;
  w.textHidden = shown ? 0 : 1;
  UpdateWindowLayer(e);
  ComposeAndShow(e, FrameRect(w, 1), w.effect, w.effectDuration, w.effectMask);
}
static void CmdTexthide(Engine& e) { ShowTextLayer(e, false); }
static void CmdTextshow(Engine& e) { ShowTextLayer(e, true); }

// textmode n
static void CmdTextmode(Engine& e) {
  // A visible window is taken down while the old mode still holds; only then is the mode changed
  // and the layer rebuilt.
  int32_t n = ReadNumberExpr(e);
  if (e.gfx.window.visible) HideTextWindow(e);
  e.text.window.textMode = n;
  UpdateWindowLayer(e);
}

// erasetextwindow n
static void CmdErasetextwindow(Engine& e) {
  // The argument is split over two fields. 0 and 1 go into eraseMode as they are and clear
  // keepForStanding; 2 gives eraseMode 1 with keepForStanding 1.
  TextWindow& w = e.text.window;
  int32_t n = ReadNumberExpr(e);
  w.eraseMode = n == 2 ? 1 : n;
  w.keepForStanding = n == 2 ? 1 : 0;
}

// tateyoko n
static void CmdTateyoko(Engine& e) {
  // The direction changes at once only on a page where the position is still the first cell. Later
  // in a page it is just noted in verticalNext, so that a page begun across does not go on
  // downwards.
  TextWindow& w = e.text.window;
  w.verticalNext = ReadNumberExpr(e);
  if (w.column == 0 && w.row == 0) w.vertical = w.verticalNext;
}

// locate column, row
static void CmdLocate(Engine& e) {
  // Both numbers are read before either is stored, so an error in the second leaves the position
  // alone. Neither is checked against the window's columns and rows.
  TextWindow& w = e.text.window;
  int32_t c = ReadNumberExpr(e);
  int32_t r = ReadNextNumber(e);
  w.column = c;
  w.row = r;
}

// indent n
static void CmdIndent(Engine& e) { e.text.window.indent = ReadNumberExpr(e); }

// shadedistance dx, dy
static void CmdShadedistance(Engine& e) {
  // shadeSet records that the script has given a distance of its own, which values of 0 could not
  // show by themselves. The layer is rebuilt so that text already shown gets the new shadow.
  TextWindow& w = e.text.window;
  w.shadeDx = ReadNumberExpr(e);
  w.shadeDy = ReadNextNumber(e);
  w.shadeSet = true;
  UpdateWindowLayer(e);
}

// setcolor index, #rrggbb
static void CmdSetcolor(Engine& e) {
  // The number indexes the table below, so it must be refused before the write; the check rests on
  // ErrorReport not coming back.
  int32_t n = ReadNumberExpr(e);
  if (n < 0 || n > 255) ErrorReport(e, "エラー", "setcolorの番号は0-255です");
  ExpectComma(e);
  e.text.window.colorTable[n] = ReadColourLiteral(e, "setcolorの色は#rrggbbで指定してください。");
}

// linkcolor #normal, #active
static void CmdLinkcolor(Engine& e) {
  // Stores the two colours only. Text buttons already on the page are not redrawn here.
  TextWindow& w = e.text.window;
  w.linkColor = ReadColourLiteral(e, "linkcolor命令の第一引数はリンク部分の#カラー指定です。");
  ExpectComma(e);
  w.linkActiveColor = ReadColourLiteral(e, "linkcolor命令の第ニ引数はアクティブ時の#カラー指定です。");
}

// menusetwindow charW, charH, spaceX, spaceY, bold, shadow, #colour
static void CmdMenusetwindow(Engine& e) {
  // The metrics are read without a speed, since menu text has none. The last argument is lenient:
  // a colour is taken, nothing at all is accepted, and something else is skipped.
  MenuWindowSettings& m = e.text.menuWindow;
  SetGlyphMetrics(m, ReadGlyphMetrics(e, false));
  ExpectComma(e);
  SkipBlanks(e);
  if (e.Cur() == '#') {
    m.color = ReadColourLiteral(e);
  } else if (!AtArgumentsEnd(e)) {
    // Anything else leaves the colour; the argument is read past.
    const char c = e.Cur();
    // The first character picks the reader: a string, a bare word or a number. The value is thrown
    // away, but it has to be read so that the cursor ends up behind the command and the script
    // goes on at the right place.
    if (c == '"' || c == '$') ReadStringExpr(e);
    else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_') ReadToken(e);
    else ReadNumberExpr(e);
  }
}

// ---------------------------------------------------------------------------
// Printing
// ---------------------------------------------------------------------------

// puttext s
static void CmdPuttext(Engine& e) {
  // The string is printed through the same path as a text line of the script, with lineStart at -1
  // instead of a place in the script.
  std::string s = ReadStringExpr(e);
  e.text.lineStart = -1;
  PrintLine(e, s);
  // PrintLine may wait for the player, who can ask for a reset meanwhile. That only sets a flag;
  // the reset itself is done here, after printing has unwound.
  if (e.systemResetRequested) e.upcalls.resetGame(e);
}

// br
static void CmdBr(Engine& e) { NewLine(e); }

// textclear
static void CmdTextclear(Engine& e) {
  CommitPage(e);
  ClearTextPage(e);
}

// textcommit
static void CmdTextcommit(Engine& e) { CommitPage(e); }

// textspeed n
static void CmdTextspeed(Engine& e) { e.text.window.speed = ReadNumberExpr(e); }

// textspeeddefault
static void CmdTextspeeddefault(Engine& e) { e.text.window.speed = DefaultSpeed(e); }

// defaultspeed slow, normal, fast
static void CmdDefaultspeed(Engine& e) { e.text.speedTable = ReadNumberList<3>(e); }

// settextspeed min, max
static void CmdSettextspeed(Engine& e) {
  // These two are the limits of the slider and do not change the present speed or the three speeds
  // of defaultspeed.
  e.text.speedDialogMin = ReadNumberExpr(e);
  e.text.speedDialogMax = ReadNextNumber(e);
}

// clickstr s, n
static void CmdClickstr(Engine& e) {
  // The limit counts bytes, and what goes beyond it is cut off without an error. The string is
  // stored only after the comma has been found.
  std::string s = ReadStringExpr(e);
  if (s.size() > static_cast<size_t>(limits::kClickChars)) s.resize(limits::kClickChars);
  ExpectComma(e);
  e.text.clickChars = s;
  // This is the same field that linepage2 sets, so the later of the two commands wins. Unlike
  // linepage2, this command does not turn linePage2 on.
  e.text.linePage2Lines = ReadNumberExpr(e);
}

// clickskippage
static void CmdClickskippage(Engine& e) { e.text.skipPageOnClick = true; }

// linepage
static void CmdLinepage(Engine& e) { e.text.linePage = true; }

// linepage2 n
static void CmdLinepage2(Engine& e) {
  e.text.linePage2 = true;
  e.text.linePage2Lines = ReadNumberExpr(e);
}

// kinsoku on | off
static void CmdKinsoku(Engine& e) {
  // The flag is stored the other way round: `on` clears kinsokuOff. The character lists are left
  // alone, so turning the rules off and on again loses nothing.
  std::string word = ReadToken(e);
  if (word == "on") e.text.kinsokuOff = false;
  else if (word == "off") e.text.kinsokuOff = true;
  else ErrorReport(e, "構文エラー", "kinsoku命令にはonかoffを指定してください。");
}

// setkinsoku start, end  /  addkinsoku start, end
static void Kinsoku(Engine& e, bool add) {
  // Setting is clearing followed by adding, so both commands share the last two lines. With a list
  // of "ab", addkinsoku with "c" gives "abc" and setkinsoku with "c" gives "c".
  std::string start, end;
  start = ReadStringExpr(e);
  ExpectComma(e);
  end = ReadStringExpr(e);
  // The lists are cleared only after both arguments have been read, so a faulty second one does
  // not leave them empty. Characters given twice are kept twice.
  if (!add) {
    e.text.kinsokuStart.clear();
    e.text.kinsokuEnd.clear();
  }
  e.text.kinsokuStart += start;
  e.text.kinsokuEnd += end;
}
static void CmdSetkinsoku(Engine& e) { Kinsoku(e, false); }
static void CmdAddkinsoku(Engine& e) { Kinsoku(e, true); }

// getnextline %x, %y
static void CmdGetnextline(Engine& e) {
  // Works from the row the text is in, whether or not that row is full. With top 20, pitchY 30 and
  // row 2, y is 3 * 30 + 20 = 110; x is the window's left edge, without the indent.
  const char* message = "getnextlineの第１，２引数は数字変数です。";
  int a = ReadNumVar(e, message);
  ExpectComma(e);
  int b = ReadNumVar(e, message);
  const TextWindow& w = e.text.window;
  StoreNumber(e, a, w.left);
  StoreNumber(e, b, (w.row + 1) * w.pitchY + w.top);
}

// ispage %v
static void CmdIspage(Engine& e) {
  // Only looks at the kind of the pending wait; texec is what completes it.
  int n = ReadNumVar(e, "ispageの引数は数字変数です。");
  StoreNumber(e, n, e.text.pendingWaitIsPage ? 1 : 0);
}

// texec
static void CmdTexec(Engine& e) {
  // Does what would have followed the wait if the script had not handled it itself. With nothing
  // pending, the command has no effect.
  TextState& t = e.text;
  if (!t.pendingTextWait) return;
  // The flag is cleared first, so a second texec finds nothing to do.
  t.pendingTextWait = false;
  if (!t.pendingWaitIsPage) {
    // After a click wait in the middle of a line the text simply goes on. At a line's end a new
    // line is begun, but not when the position already is at column 0, which would leave an empty
    // row.
    if (t.waitAtLineEnd && t.window.column != 0) NewLine(e);
    return;
  }
  // After a page wait the position goes back to the first cell, the page is stored in the backlog
  // and the window is emptied.
  t.window.column = t.window.row = 0;
  CommitPage(e);
  ClearTextPage(e);
}

// textbtnstart n
static void CmdTextbtnstart(Engine& e) { e.text.textButtonStart = ReadNumberExpr(e); }

// textexbtn n, s
static void CmdTextexbtn(Engine& e) {
  // Gives the string to each button with this number, where gettextbtnstr stops at the first. A
  // number that no button has is not an error.
  int32_t n = ReadNumberExpr(e);
  ExpectComma(e);
  std::string s = ReadStringExpr(e);
  for (TextButton& b : e.text.buttons)
    if (b.number == n) b.extra = s;
}

// gettextbtnstr $v, n
static void CmdGettextbtnstr(Engine& e) {
  // The first button with the number is used. When none has it, the variable is set to an empty
  // text and does not keep its old value.
  int v = ReadStrVar(e, "gettextbtnstrの第１引数は文字変数です。");
  int32_t n = ReadNextNumber(e);
  std::string text;
  for (const TextButton& b : e.text.buttons)
    if (b.number == n) {
      text = b.text;
      break;
    }
  e.vars.str[v] = text;
}

// erasetextbtn
static void CmdErasetextbtn(Engine& e) {
  // Redraws the button that was highlighted last in the ordinary link colour. The list of buttons
  // itself is not emptied, and with no buttons there is nothing to redraw.
  TextState& t = e.text;
  if (t.buttons.empty()) return;
  RedrawTextButton(e, t.lastHighlightedButton, t.window.linkColor);
}

// rubyon [w, h [, face]]
static void CmdRubyon(Engine& e) {
  // The size and face are put back first, so a plain rubyon drops those of an earlier one. -1
  // stands for a size that was not given.
  TextState& t = e.text;
  t.rubyOn = true;
  t.rubyWidth = t.rubyHeight = -1;
  t.rubyFace.clear();
  if (AtArgumentsEnd(e)) return;
  t.rubyWidth = ReadNumberExpr(e);
  t.rubyHeight = ReadNextNumber(e);
  // A face can come only after both sizes, as the arguments are told apart by their order alone.
  if (CommaFollows(e)) {
    ExpectComma(e);
    t.rubyFace = ReadStringExpr(e);
  }
}

// rubyoff
static void CmdRubyoff(Engine& e) { e.text.rubyOn = false; }

// kidokuskip
static void CmdKidokuskip(Engine& e) {
  // The table has one byte for each eight of the script's length: a script of 80000 gives 10000
  // bytes. It is zeroed before the stored record is loaded, so it must have its size when
  // LoadReadFlags gets it.
  e.text.readFlags.assign(static_cast<size_t>(e.script.length) / 8, 0);
  persist::LoadReadFlags(e, e.text.readFlags);
}

// kidokumode n
static void CmdKidokumode(Engine& e) { e.text.kidokuOn = ReadNumberExpr(e) != 0; }

// ---------------------------------------------------------------------------
// Fonts
// ---------------------------------------------------------------------------

// Reads a face name argument, cut to the longest face name.
static std::string ReadFace(Engine& e) {
  std::string s = ReadStringExpr(e);
  if (s.size() > static_cast<size_t>(limits::kFaceNameBytes)) s.resize(limits::kFaceNameBytes);
  return s;
}

// setfont s  /  font s
static void CmdSetfont(Engine& e) { e.text.window.defaultFontFace = ReadFace(e); }

// defaultfont s
static void CmdDefaultfont(Engine& e) { e.text.fallbackFontFace = ReadFace(e); }

// spfont s [, w, h, spacingX, spacingY, bold, shadow]  /  spfont clear
static void CmdSpfont(Engine& e) {
  // The argument may be a string, the word `clear` or a name that stands for a string. The last
  // two both begin like a bare word, so the word is read on trial and looked up.
  SpriteFont& f = e.text.spriteFont;
  SkipBlanks(e);
  char c = e.Cur();
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_') {
    int32_t start = e.cursor;
    std::string word = ReadToken(e);
    if (word == "clear") {
      // Assigning a fresh SpriteFont drops the face and the metrics together.
      f = SpriteFont{};
      return;
    }
    if (!e.vars.FindStringAlias(word))
      ErrorReport(e, "構文エラー", "spfontの引数は、文字列もしくはclearです。");
    // The word was a string alias, so the cursor goes back and ReadFace reads it again as a string
    // expression.
    e.cursor = start;
  }
  f.face = ReadFace(e);
  // With a face alone, the sprite font takes over the text window's present metrics. This is a
  // copy: a later setwindow does not change it.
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

// mojitype n
static void CmdMojitype(Engine& e) { e.text.drawType = ReadNumberExpr(e); }

// font2bmp face, w, h
static void CmdFont2bmp(Engine& e) {
  // Draws 57 characters side by side into one picture and writes it into the game's folder.
  std::string face = ReadFace(e);
  int32_t w = ReadNextNumber(e);
  int32_t h = ReadNextNumber(e);
  static const char kStrip[] = " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ'.?!+-=*/<>[]^\\%&$\":";
  // sizeof also counts the closing zero byte, which is not a character to draw. The assertion
  // catches a change to the string that alters its length.
  constexpr int kCount = sizeof kStrip - 1;
  static_assert(kCount == 57);
  // Sizes of zero or less, or above the cell limit, end the command quietly. This comes before the
  // products below, which set the size of the picture and of the buffer.
  if (w <= 0 || h <= 0 || w > limits::kGlyphCellMax || h > limits::kGlyphCellMax) return;
  gfx::Surface strip;
  if (!strip.Create(kCount * w, h, 24)) return;
  Pixels px = PixelsOf(strip);
  // One byte for each pixel of a single character; the buffer is used again for the next one.
  std::vector<uint8_t> cell(static_cast<size_t>(w) * h);
  glyph::FontRequest font;
  font.face = face;
  font.height = h;
  font.width = w;
  for (int i = 0; i < kCount; ++i) {
    glyph::RenderChar(font, static_cast<uint8_t>(kStrip[i]), false, cell.data(), w, h);
    // Character i begins at column i * w: with w = 16, the letter A is number 11 and starts at
    // 176. The strip has 24 bits per pixel, so the same value goes into three bytes and gives a
    // grey.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) std::fill(px.At(i * w + x, y), px.At(i * w + x, y) + 3, cell[y * w + x]);
  }
  // The name is fixed, so each call writes to the same file.
  strip.SaveBmp(JoinPath(e.gameFolder, "testfont.bmp"));
}

// ---------------------------------------------------------------------------
// Choices
// ---------------------------------------------------------------------------

// After an item: a comma continues the list, also across line ends, and so
// does a line that begins with a comma. False at the end of the list.
static bool MoreItems(Engine& e) {
  // Passes over blanks, tabs and line ends alike. It moves the cursor in earnest, so a caller that
  // only wants to look ahead must note the place first.
  auto skipLines = [&e] {
    for (char c = e.Cur(); c == ' ' || c == '\t' || c == '\n' || c == '\r'; c = e.Cur()) ++e.cursor;
  };
  SkipBlanks(e);
  if (e.Cur() == '\n' || e.Cur() == '\r') {
    // Looking past the line end is a trial. If the next thing is not a comma, it belongs to the
    // next command, and the cursor goes back to the line end so that nothing of it is lost.
    int32_t lineEnd = e.cursor;
    skipLines();
    if (e.Cur() != ',') {
      e.cursor = lineEnd;
      return false;
    }
  }
  if (e.Cur() != ',') return false;
  // The comma is taken here, along with line ends after it, so the caller starts right at the next
  // item and must not expect a comma of its own.
  ++e.cursor;
  skipLines();
  return true;
}

// An item list "text, label, ...", at most kSelectItems of them.
static std::vector<ChoiceItem> ReadItems(Engine& e, const char* command) {
  std::vector<ChoiceItem> items;
  // The body runs before MoreItems is asked, so a list has at least one item; a command without
  // arguments fails in the first read.
  do {
    ChoiceItem item;
    ReadStringExpr(e, &item.text);
    ExpectComma(e);
    ReadLabel(e, &item.label);
    // Tested before the item is added: a list of exactly kSelectItems passes, and one more raises
    // the error.
    if (static_cast<int>(items.size()) >= limits::kSelectItems)
      ErrorReport(e, "エラー", Format("%sの選択肢は%d個までです。", command, limits::kSelectItems));
    items.push_back(std::move(item));
  } while (MoreItems(e));
  return items;
}

// Runs the selection over the items whose text is not empty; the index of
// the item chosen in `items`, or -1.
static int SelectShown(Engine& e, const std::vector<ChoiceItem>& items, const char* command) {
  // The player sees a shorter list, and `index` leads back from it. For the texts "A", "" and "C",
  // index is 0, 2, so choosing the second line shown returns 2. Scripts use empty texts to leave a
  // choice out, and the numbers of the others stay the same.
  std::vector<ChoiceItem> shown;
  std::vector<int> index;
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].text.empty()) continue;
    shown.push_back(items[i]);
    index.push_back(static_cast<int>(i));
  }
  // With nothing to show there would be nothing to choose, so this is an error and not a wait.
  if (shown.empty()) ErrorReport(e, "エラー", Format("%sの選択肢がすべて空です。", command));
  const TextWindow& w = e.text.window;
  int chosen = Select(e, shown, w.column, w.row, false);
  // Without a choice the page stays as it is; clearing and storing it are left for a real choice.
  if (chosen < 0) return -1;
  ClearTextPage(e);
  CommitPage(e);
  return index[static_cast<size_t>(chosen)];
}

// select text1, *label1, text2, *label2, ...
static void CmdSelect(Engine& e) {
  // When SelectShown gives -1 there is no jump, and the script goes on behind the list.
  std::vector<ChoiceItem> items = ReadItems(e, "select");
  int chosen = SelectShown(e, items, "select");
  if (chosen >= 0) GotoLabel(e, items[static_cast<size_t>(chosen)].label);
}

// selgosub text1, *label1, text2, *label2, ...
static void CmdSelgosub(Engine& e) {
  std::vector<ChoiceItem> items = ReadItems(e, "selgosub");
  int chosen = SelectShown(e, items, "selgosub");
  if (chosen < 0) return;
  // By now the cursor is behind the whole item list, which makes it the place to return to. It has
  // to be saved before GotoLabel moves it.
  PushGosub(e, e.cursor, "gosub文のせいでスタックが溢れました。");
  GotoLabel(e, items[static_cast<size_t>(chosen)].label);
}

// selnum %v, text1, text2, ...
static void CmdSelnum(Engine& e) {
  // The items have no labels. The loop asks MoreItems first, unlike ReadItems, because the comma
  // after the variable still has to be taken.
  int v = ReadNumVar(e, "selnumの第一引数は数値変数です。");
  std::vector<ChoiceItem> items;
  while (MoreItems(e)) {
    ChoiceItem item;
    ReadStringExpr(e, &item.text);
    if (static_cast<int>(items.size()) >= limits::kSelectItems)
      ErrorReport(e, "エラー", Format("selnumの選択肢は%d個までです。", limits::kSelectItems));
    items.push_back(std::move(item));
  }
  int chosen = SelectShown(e, items, "selnum");
  // The number counts from 0 and includes items left out for their empty text. Without a choice
  // the variable keeps its value.
  if (chosen >= 0) StoreNumber(e, v, chosen);
}

// The custom item n, or the error of `command`.
static const ChoiceItem& CustomItem(Engine& e, int32_t n, const char* command) {
  // Returns a reference into the stored list, which is good until the next csel replaces that
  // list. The index at the end rests on ErrorReport not coming back.
  const std::vector<ChoiceItem>& items = e.text.choice.custom;
  if (n < 0 || n >= static_cast<int32_t>(items.size()))
    ErrorReport(e, "エラー", Format("%sの番号%dのカスタム選択肢はありません。", command, n));
  return items[static_cast<size_t>(n)];
}

// csel text1, *label1, text2, *label2, ...
static void CmdCsel(Engine& e) {
  // Only stores the items, replacing those of an earlier csel, and hands over to the script. The
  // selection is then built with getcselnum, getcselstr and cselbtn and finished by cselgoto.
  e.text.choice.custom = ReadItems(e, "csel");
  // Save points stay off until something turns them on again, such as `saveon`; cselgoto does not.
  e.text.savePointsOn = false;
  const TextWindow& w = e.text.window;
  e.gfx.window.shown = true;
  RecomposeArea(e, w.frameLeft, w.frameTop, w.frameRight + 2, w.frameBottom + 2);
  // The label name is fixed, so a script that uses csel has to define it.
  GotoLabel(e, "customsel");
}

// cselgoto n
static void CmdCselgoto(Engine& e) {
  // The label is copied out of the list before the page is cleared and stored, so the jump does
  // not depend on the list still being the same.
  const ChoiceItem& item = CustomItem(e, ReadNumberExpr(e), "cselgoto");
  std::string label = item.label;
  ClearTextPage(e);
  CommitPage(e);
  GotoLabel(e, label);
}

// getcselnum %v
static void CmdGetcselnum(Engine& e) {
  // Items with an empty text are counted too, since csel keeps them and their numbers.
  int v = ReadNumVar(e, "getcselnumの第一引数は数字変数です。");
  StoreNumber(e, v, static_cast<int32_t>(e.text.choice.custom.size()));
}

// getcselstr $v, n
static void CmdGetcselstr(Engine& e) {
  // A number outside the list gives an empty text, where cselgoto and cselbtn raise an error.
  int v = ReadStrVar(e, "getcselstrの第一引数は文字変数です。");
  ExpectComma(e);
  int32_t n = ReadNumberExpr(e);
  const std::vector<ChoiceItem>& items = e.text.choice.custom;
  e.vars.str[v] = n >= 0 && n < static_cast<int32_t>(items.size()) ? items[static_cast<size_t>(n)].text : "";
}

// cselbtn k, n, x, y
static void CmdCselbtn(Engine& e) {
  // The first number is the csel item, the second the number that the button returns; they need
  // not be equal.
  const auto v = ReadNumberList<4>(e);
  const int32_t length = static_cast<int32_t>(CustomItem(e, v[0], "cselbtn").text.size());
  const TextWindow& w = e.text.window;
  Button b;
  b.number = v[1];
  b.x = v[2];
  b.y = v[3];
  // The length is in bytes, and a full-width Shift_JIS character has two, hence the half. Four
  // such characters are 8 bytes, and with pitchX 26 that makes 8 * 26 / 2 = 104 pixels by one
  // pitchY. For text written downwards the two sides change roles.
  b.width = w.vertical ? w.pitchX : length * w.pitchX / 2;
  b.height = w.vertical ? length * w.pitchY / 2 : w.pitchY;
  b.kind = ButtonKind::Custom;
  // The item's index travels with the button, since the button does not hold the text itself.
  b.item = v[0];
  AddButton(e, std::move(b), false);
}

// selectcolor #normal, #hover
static void CmdSelectcolor(Engine& e) {
  const char* message = "selectcolorのパラメータが違います。";
  ChoiceSettings& c = e.text.choice;
  c.normalColor = ReadColourLiteral(e, message);
  ExpectComma(e);
  c.hoverColor = ReadColourLiteral(e, message);
}

// selectvoice shown, onto an item, chosen
static void CmdSelectvoice(Engine& e) {
  // The strings are read straight into their places, in the order 0 shown, 1 moved onto an item, 2
  // chosen. An error in the middle leaves the ones before it replaced.
  std::string* voices = e.text.choice.voices;
  for (int i = 0; i < 3; ++i) {
    if (i) ExpectComma(e);
    ReadStringExpr(e, &voices[i]);
  }
}

// mode_zerin
static void CmdModeZerin(Engine& e) { e.text.choice.pointerMessage = false; }

// ---------------------------------------------------------------------------
// Buttons
// ---------------------------------------------------------------------------

// btndef file | clear
static void CmdBtndef(Engine& e) {
  // The argument is first read as a bare word, to recognise `clear`. If it is something else, the
  // cursor goes back and the argument is read again as a string expression.
  SkipBlanks(e);
  int32_t start = e.cursor;
  std::string word;
  ReadToken(e, &word);
  // The old buttons go in both cases, and before the new picture is set, since they were cut from
  // the old one.
  ClearButtons(e);
  if (word == "clear") return;
  e.cursor = start;
  std::string file;
  ReadStringExpr(e, &file);
  gfx::SetButtonPicture(e, file);
}

// btn n, x, y, w, h, ox, oy
static void CmdBtn(Engine& e) {
  // The order is number, place, size and then the top left corner of the part in the btndef
  // picture.
  const auto v = ReadNumberList<7>(e);
  Button b;
  b.number = v[0];
  b.x = v[1];
  b.y = v[2];
  b.width = v[3];
  b.height = v[4];
  b.srcX = v[5];
  b.srcY = v[6];
  AddButton(e, std::move(b), false);
}

// Sprite buttons: sprite, n [, action]; `minCells` cells or more, and only
// over a sprite that is there.
static void SpriteButton(Engine& e, ButtonKind kind, int minCells, bool replace) {
  // Shared by the six sprite button commands. All arguments are read before the sprite is looked
  // at, so that a button not made still leaves the cursor behind the command.
  int32_t sprite = ReadNumberExpr(e);
  ExpectComma(e);
  int32_t number = ReadNumberExpr(e);
  std::string action;
  if (kind == ButtonKind::Extended) {
    ExpectComma(e);
    ReadStringExpr(e, &action);
    // The action is checked even if the sprite turns out to be missing, so a mistake in it shows
    // up wherever the line is run.
    gfx::CheckSpriteActions(e, action);
  }
  if (sprite < 0 || sprite >= limits::kSprites) return;
  // A minimum of 1 passes over a slot without cells, and the cellcheck commands ask for 2, which a
  // sprite of one picture does not have. Neither case is an error, so scripts can offer buttons
  // for sprites that may be absent.
  if (gfx::Sprite(e, sprite).surface.cellCount < minCells) return;
  AddSpriteButton(e, sprite, number, kind, action, replace);
}
// spbtn sprite, n
static void CmdSpbtn(Engine& e) { SpriteButton(e, ButtonKind::Sprite, 1, false); }
// spbtn2 sprite, n
static void CmdSpbtn2(Engine& e) { SpriteButton(e, ButtonKind::Sprite, 1, true); }
// cellcheckspbtn sprite, n
static void CmdCellcheckspbtn(Engine& e) { SpriteButton(e, ButtonKind::Sprite, 2, false); }
// existspbtn sprite, n
static void CmdExistspbtn(Engine& e) { SpriteButton(e, ButtonKind::Sprite, 1, false); }
// exbtn sprite, n, action
static void CmdExbtn(Engine& e) { SpriteButton(e, ButtonKind::Extended, 1, false); }
// cellcheckexbtn sprite, n, action
static void CmdCellcheckexbtn(Engine& e) { SpriteButton(e, ButtonKind::Extended, 2, false); }

// exbtn_d action
static void CmdExbtnD(Engine& e) {
  std::string action;
  ReadStringExpr(e, &action);
  // Checked in the same way as the action of exbtn, and before it is stored, so a faulty one does
  // not replace the last.
  gfx::CheckSpriteActions(e, action);
  e.text.buttonTable.defaultAction = action;
}

// delbtn n
static void CmdDelbtn(Engine& e) {
  // The entry is moved aside and stays in the table, so the others keep their places and btncancel
  // still counts it. Each button with the number is moved.
  int32_t n = ReadNumberExpr(e);
  for (Button& b : e.text.buttonTable.entries)
    if (b.number == n) {
      // The right edge is shifted first, because it needs the old x. A button from 100 to 199 gets
      // right = 199 + 899 = 1098 and then x = 999, which keeps its width.
      b.right += 999 - b.x;
      b.x = 999;
    }
}

// btncancel n
static void CmdBtncancel(Engine& e) {
  int32_t n = ReadNumberExpr(e);
  std::vector<Button>& table = e.text.buttonTable.entries;
  // Takes buttons off the end, so those added last go first. Of 5 buttons, n = 2 leaves 3, n = 9
  // leaves none and a negative n leaves all 5; without the limits the subtraction would wrap below
  // zero.
  table.resize(table.size() - std::clamp<size_t>(static_cast<size_t>(std::max(n, 0)), 0, table.size()));
}

// btnarea n
static void CmdBtnarea(Engine& e) { e.text.buttonTable.areaLimit = ReadNumberExpr(e); }
// btndown n
static void CmdBtndown(Engine& e) { e.text.buttonTable.pressSelects = ReadNumberExpr(e); }
// maskbtn n
static void CmdMaskbtn(Engine& e) { e.text.buttonTable.maskButton = ReadNumberExpr(e); }
// transbtn
static void CmdTransbtn(Engine& e) { e.text.buttonTable.transparentHit = true; }
// btnnowindowerase
static void CmdBtnnowindowerase(Engine& e) { e.text.buttonOptions.keepWindow = true; }

// getmouseover min, max
static void CmdGetmouseover(Engine& e) {
  ButtonTable& bt = e.text.buttonTable;
  bt.hoverMin = ReadNumberExpr(e);
  ExpectComma(e);
  bt.hoverMax = ReadNumberExpr(e);
}

// btntime n  /  btntimer n  /  btntime2 n
static void ButtonTimeout(Engine& e, bool waitForVoice) {
  // The two fields are set together, so a btntime after a btntime2 also stops the wait for the
  // voice.
  e.text.buttonTable.timeout = ReadNumberExpr(e);
  e.text.buttonTable.waitForVoice = waitForVoice;
}
static void CmdBtntime(Engine& e) { ButtonTimeout(e, false); }
static void CmdBtntime2(Engine& e) { ButtonTimeout(e, true); }

// The result variable of the button waits: "%" (or "$", which gets the
// number as text); anything else is the command's error.
struct ResultTarget {
  // Tells which set of variables n belongs to: the strings when true, the numbers when false.
  // StoreResult goes by it, so the two fields have to stay together.
  bool text = false;
  int n = 0;
};
static ResultTarget ReadResultTarget(Engine& e, const char* message) {
  // The first character decides. Everything except a dollar sign goes to ReadNumVar, which is
  // where a wrong argument gets the command's message. The button commands read their target
  // before they wait, so the mistake shows at once.
  SkipBlanks(e);
  ResultTarget r;
  r.text = e.Cur() == '$';
  r.n = r.text ? ReadStrVar(e, message) : ReadNumVar(e, message);
  return r;
}
static void StoreResult(Engine& e, const ResultTarget& r, int32_t value) {
  if (r.text) e.vars.str[r.n] = std::to_string(value);
  else StoreNumber(e, r.n, value);
}

// btnwait %v
static void CmdBtnwait(Engine& e) {
  // The table is emptied only for a result above 0. After 0 or a negative result the buttons and
  // their picture stay, and the script can wait for the same ones again.
  ResultTarget r = ReadResultTarget(e, "btnwaitの第一引数は数字変数です。");
  int32_t result = ButtonWait(e, false, false);
  if (result > 0) {
    gfx::SetButtonPicture(e, "");
    e.text.buttonTable.entries.clear();
  }
  StoreResult(e, r, result);
}

// btnwait2 %v
static void CmdBtnwait2(Engine& e) {
  ResultTarget r = ReadResultTarget(e, "btnwaitの第一引数は数字変数です。");
  // Runs the same wait as btnwait, but keeps the picture and the buttons whatever the result is.
  StoreResult(e, r, ButtonWait(e, false, false));
}

// textbtnwait %v
static void CmdTextbtnwait(Engine& e) {
  ResultTarget r = ReadResultTarget(e, "textbtnwaitの第一引数は数字変数です。");
  // The first flag lets the page's text buttons take part beside the ordinary ones.
  StoreResult(e, r, ButtonWait(e, true, false));
}

// selectbtnwait %v
static void CmdSelectbtnwait(Engine& e) {
  ResultTarget r = ReadResultTarget(e, "textbtnwaitの第一引数は数字変数です。");
  // The second flag is what sets this command apart from textbtnwait.
  StoreResult(e, r, ButtonWait(e, true, true));
}

// tbtnwait %v
static void CmdTbtnwait(Engine& e) {
  ResultTarget r = ReadResultTarget(e, "tbtnwaitの第一引数は数字変数です。");
  // No wait takes place here. The highlighted button is remembered by its place in the list, so it
  // must go back to -1 when the list is emptied.
  e.text.buttons.clear();
  e.text.lastHighlightedButton = -1;
  StoreResult(e, r, 0);
}

// getbtntimer %v
static void CmdGetbtntimer(Engine& e) {
  ResultTarget r = ReadResultTarget(e, "getbtntimerの第一引数は数字変数です。");
  StoreResult(e, r, e.text.buttonOptions.lastWaitTime);
}

// getenter, gettab, getfunction, getcursor, getzxc, getinsert, getpage,
// getpageup, getskipoff
static void CmdGetenter(Engine& e) { e.text.buttonTable.getEnter = true; }
// These commands only switch a key on; the command table has none that switches a single one off
// again.
static void CmdGettab(Engine& e) { e.text.buttonTable.getTab = true; }
static void CmdGetfunction(Engine& e) { e.text.buttonTable.getFunction = true; }
static void CmdGetcursor(Engine& e) { e.text.buttonTable.getCursor = true; }
static void CmdGetzxc(Engine& e) { e.text.buttonTable.getZxc = true; }
static void CmdGetinsert(Engine& e) { e.text.buttonTable.getInsert = true; }
static void CmdGetpage(Engine& e) { e.text.buttonTable.getPage = true; }
static void CmdGetpageup(Engine& e) { e.text.buttonTable.getPageUp = true; }
static void CmdGetskipoff(Engine& e) { e.text.buttonTable.getSkipOff = true; }
// usewheel
static void CmdUsewheel(Engine& e) { e.text.buttonOptions.useWheel = true; }
// useescspc
static void CmdUseescspc(Engine& e) { e.text.buttonOptions.useEscape = true; }
// spclclk
static void CmdSpclclk(Engine& e) { e.text.buttonOptions.spaceReturns = false; }

// escoutcursor x, y
static void CmdEscoutcursor(Engine& e) {
  // The two numbers can hold any position, so a flag of its own tells that one was given. It is
  // set last, after both have been read.
  ButtonOptions& o = e.text.buttonOptions;
  o.escapeX = ReadNumberExpr(e);
  ExpectComma(e);
  o.escapeY = ReadNumberExpr(e);
  o.escapeMoves = true;
}

// ---------------------------------------------------------------------------
// The backlog
// ---------------------------------------------------------------------------

// maxkaisoupage n
static void CmdMaxkaisoupage(Engine& e) { e.text.backlog.maxPages = ReadNumberExpr(e); }
// lookbackon
static void CmdLookbackon(Engine& e) { e.text.backlog.logOn = true; }
// lookbackoff
static void CmdLookbackoff(Engine& e) { e.text.backlog.logOn = false; }
// lookbackflush
static void CmdLookbackflush(Engine& e) { ClearBacklog(e); }
// rlookback
static void CmdRlookback(Engine& e) { e.rightClickMode = kRightClickBacklog; }

// lookbackbutton upOn, upOff, downOn, downOff
static void CmdLookbackbutton(Engine& e) {
  // The order is up on, up off, down on, down off, as indexes 0 to 3. Commas stand between the
  // tags only, so none is expected before the first.
  std::string* tags = e.text.backlog.buttonTags;
  for (int i = 0; i < 4; ++i) {
    if (i) ExpectComma(e);
    ReadStringExpr(e, &tags[i]);
  }
}

// lookbackcolor #rrggbb
static void CmdLookbackcolor(Engine& e) {
  e.text.backlog.textColor = ReadColourLiteral(e, "lookbackcolorのパラメータは#rrggbbの色指定です。");
}

// lookbackvoice s
static void CmdLookbackvoice(Engine& e) { ReadStringExpr(e, &e.text.backlog.voice); }

// lookbacksp up, down
static void CmdLookbacksp(Engine& e) {
  // Stores the two sprite numbers without checking that they are in range.
  Backlog& b = e.text.backlog;
  b.upSprite = ReadNumberExpr(e);
  ExpectComma(e);
  b.downSprite = ReadNumberExpr(e);
}

// gettext $v
static void CmdGettext(Engine& e) {
  // Gives the page still being written, as it is kept: ruby is not taken out of it, as getlogtext
  // does for stored pages.
  int v = ReadStrVar(e, "gettextの引数は文字変数です。");
  e.vars.str[v] = e.text.backlog.currentPage;
}

// getlog $v, n  /  getlogtext $v, n
static void GetLog(Engine& e, const char* message, bool readable) {
  // Both commands look up the same page; `readable` only decides whether the ruby is taken out of
  // the copy. The pointer leads into the backlog and is used at once.
  int v = ReadStrVar(e, message);
  ExpectComma(e);
  const std::string* page = GetPage(e, ReadNumberExpr(e));
  // A null page means that there is none with this number, and the variable then gets an empty
  // text, not an error. checkpage lets a script ask beforehand.
  e.vars.str[v] = !page ? "" : readable ? WithoutRuby(*page) : *page;
}
static void CmdGetlog(Engine& e) { GetLog(e, "getlogの引数は文字変数です。", false); }
static void CmdGetlogtext(Engine& e) { GetLog(e, "getlogtextの引数は文字変数です。", true); }

// gettaglog $v, n
static void CmdGettaglog(Engine& e) {
  // Counts back from the newest name. With 5 names, n = 0 gives entry 4 and n = 4 gives entry 0; n
  // = 5 or a negative n gives an empty text. The range is tested first because the subtraction is
  // unsigned.
  int v = ReadStrVar(e, "gettaglogの引数は文字変数です。");
  ExpectComma(e);
  int32_t n = ReadNumberExpr(e);
  const std::vector<std::string>& names = e.text.backlog.names;
  e.vars.str[v] = n >= 0 && n < static_cast<int32_t>(names.size())
                      ? names[names.size() - 1 - static_cast<size_t>(n)]
                      : "";
}

// checkpage %v, n
static void CmdCheckpage(Engine& e) {
  // Uses the same lookup as getlog, so a 1 here means that getlog finds a page for the same
  // number.
  int v = ReadNumVar(e, "checkpageの第一引数は数字変数です。");
  ExpectComma(e);
  StoreNumber(e, v, GetPage(e, ReadNumberExpr(e)) ? 1 : 0);
}


// ---------------------------------------------------------------------------
// The system menu and the dialogs
// ---------------------------------------------------------------------------

// What ActionOf gives besides the menu actions.
constexpr int32_t kNoAction = -100;       // not a keyword of the command
// This and kNoAction share one integer with the kMenu actions, so they must stay different from
// all of those.
constexpr int32_t kAutoModeAction = -101; // `systemcall automode`

// The action of a keyword of `rmenu` (menu) or `systemcall` (call).
static int32_t ActionOf(const std::string& word, bool call) {
  // One table serves both commands, because most keywords are common to them. The two flags keep
  // out the others: `end` and `lookback2` work only in rmenu; `rmenu`, `loaddlg` and `savedlg`
  // only in systemcall.
  struct Keyword {
    const char* word;
    int32_t action;
    bool menu, call;  // a keyword of rmenu, of systemcall
  };
  static const Keyword kKeywords[] = {
      {"lookback", kMenuLookback, true, true},    {"lookback2", kMenuLookback2, true, false},
      {"windowerase", kMenuWindowErase, true, true}, {"reset", kMenuReset, true, true},
      {"resetdlg", kMenuResetDialog, true, true}, {"skip", kMenuSkip, true, true},
      {"load", kMenuLoad, true, true},            {"save", kMenuSave, true, true},
      {"end", kMenuEnd, true, false},             {"rmenu", kMenuOpen, false, true},
      {"loaddlg", kMenuLoadDialog, false, true},  {"savedlg", kMenuSaveDialog, false, true},
  };
  for (const Keyword& k : kKeywords)
    if (word == k.word && (call ? k.call : k.menu)) return k.action;
  // `automode` is handled apart from the table since it is no action of the menu; in rmenu it
  // counts as an unknown word.
  return call && word == "automode" ? kAutoModeAction : kNoAction;
}

// rmenu name1, keyword1, name2, keyword2, ...
static void CmdRmenu(Engine& e) {
  const char* message = "rmenu命令へのパラメータが間違っています。";
  std::vector<MenuItem> items;
  // The list is built in a local vector and moved into the settings when it is complete, so an
  // error half way leaves the old menu whole.
  do {
    MenuItem item;
    ReadStringExpr(e, &item.name);
    ExpectComma(e);
    item.action = ActionOf(ReadToken(e), false);
    if (item.action == kNoAction) ErrorReport(e, "構文エラー", message);
    if (static_cast<int>(items.size()) >= limits::kMenuItems)
      ErrorReport(e, "エラー", Format("rmenuの項目は%d個までです。", limits::kMenuItems));
    items.push_back(std::move(item));
  } while (MoreItems(e));
  e.text.systemMenu.items = std::move(items);
  // rlookback and roff write the same field, so the last of the three commands decides what a
  // right click does.
  e.rightClickMode = kRightClickMenu;
}

// roff
static void CmdRoff(Engine& e) { e.rightClickMode = kRightClickOff; }

// rmode n
static void CmdRmode(Engine& e) { e.text.rightClickEnabled = ReadNumberExpr(e) != 0; }

// systemcall keyword [, text]
static void CmdSystemcall(Engine& e) {
  // Translates the keyword and runs the action as the menu would, without the menu being open.
  const int32_t action = ActionOf(ReadToken(e), true);
  if (action == kNoAction) ErrorReport(e, "構文エラー", "systemcall命令へのパラメータが間違っています。");
  if (action == kAutoModeAction) {
    // Automatic reading is switched by a menu command of the program and not by SystemCall, so it
    // goes out through the upcalls and ends here.
    e.upcalls.menuCommand(e, 40019);
    return;
  }
  // The dialogs' text argument: the slot screens have their own titles.
  if ((action == kMenuSaveDialog || action == kMenuLoadDialog) && CommaFollows(e)) {
    // CommaFollows has found the comma, which is stepped over here. The text is then read and
    // dropped; if it were left, the script would go on in the middle of the line.
    ++e.cursor;
    ReadStringExpr(e);
  }
  SystemCall(e, action);
  // An action such as a reset only raises the flag; the reset is done here, after SystemCall has
  // returned.
  if (e.systemResetRequested) e.upcalls.resetGame(e);
}

// saveon
static void CmdSaveon(Engine& e) { e.text.savePointsOn = true; }

// saveoff
static void CmdSaveoff(Engine& e) { e.text.savePointsOn = false; }

// savename saveTitle, loadTitle, slotName
static void CmdSavename(Engine& e) {
  // All three texts are required, and each is stored as soon as it is read.
  SystemMenuSettings& m = e.text.systemMenu;
  ReadStringExpr(e, &m.saveTitle);
  ExpectComma(e);
  ReadStringExpr(e, &m.loadTitle);
  ExpectComma(e);
  ReadStringExpr(e, &m.slotName);
}

// clickvoice clickWait, pageWait
static void CmdClickvoice(Engine& e) {
  // Index 0 is the sound for a click wait and 1 that for a page wait.
  std::string* v = e.text.systemMenu.clickVoices;
  ReadStringExpr(e, &v[0]);
  ExpectComma(e);
  ReadStringExpr(e, &v[1]);
}

// menuselectcolor #hover, #normal, #disabled
static void CmdMenuselectcolor(Engine& e) {
  const char* message = "menuselectcolorのパラメータが違います。";
  SystemMenuSettings& m = e.text.systemMenu;
  // The hover colour comes first here, whereas selectcolor takes the normal one first.
  m.hoverColor = ReadColourLiteral(e, message);
  ExpectComma(e);
  m.normalColor = ReadColourLiteral(e, message);
  ExpectComma(e);
  m.disabledColor = ReadColourLiteral(e, message);
}

// menuselectvoice opened, cancelled, ontoItem, chosen, question, yes, no
static void CmdMenuselectvoice(Engine& e) {
  // The places are fixed by the order of the arguments: 0 opened, 1 cancelled, 2 moved onto an
  // item, 3 chosen, 4 question, 5 yes and 6 no.
  std::string* v = e.text.systemMenu.voices;
  for (int i = 0; i < 7; ++i) {
    if (i) ExpectComma(e);
    ReadStringExpr(e, &v[i]);
  }
}

// mesbox message, title
static void CmdMesbox(Engine& e) {
  // The script gives the message first, while the platform call wants the title first. Script
  // strings are Shift_JIS and are turned into UTF-8 on the way out.
  const std::string message = ReadStringExpr(e);
  ExpectComma(e);
  const std::string title = ReadStringExpr(e);
  e.platform.MessageBox(SjisToUtf8(title), SjisToUtf8(message), MessageButtons::Ok,
                        MessageIcon::None);
}

// yesnobox %v, message, title  /  okcancelbox %v, message, title
static void AskBox(Engine& e, const char* notNumeric, MessageButtons buttons, MessageResult one) {
  // Both box commands run through here. `one` is the answer that counts as 1; the other button
  // gives 0, and so does any further result the platform may return.
  const int v = ReadNumVar(e, notNumeric);
  ExpectComma(e);
  const std::string message = ReadStringExpr(e);
  ExpectComma(e);
  const std::string title = ReadStringExpr(e);
  const MessageResult r =
      e.platform.MessageBox(SjisToUtf8(title), SjisToUtf8(message), buttons, MessageIcon::Question);
  StoreNumber(e, v, r == one ? 1 : 0);
}
static void CmdYesnobox(Engine& e) {
  AskBox(e, "yesnoboxの引数は数字変数です。", MessageButtons::YesNo, MessageResult::Yes);
}
static void CmdOkcancelbox(Engine& e) {
  AskBox(e, "okcancelboxの引数は数字変数です。", MessageButtons::OkCancel, MessageResult::Ok);
}

// The placement ", x, y, w, h" that may end an input command. The platform
// places its dialogs itself.
static void ReadPlacement(Engine& e) {
  // The placement is given whole or not at all: once a first comma is there, four numbers are
  // required. They are read only to bring the cursor to the end of the command.
  if (!CommaFollows(e)) return;
  for (int i = 0; i < 4; ++i) {
    ExpectComma(e);
    ReadNumberExpr(e);
  }
}

// inputstr $v, prompt, max, fullWidth [, x, y, w, h]
// input $v, prompt, default, max, fullWidth [, x, y, w, h]
static void InputText(Engine& e, const char* notString, bool withDefault) {
  // Reads the arguments in the script's order and opens the dialog last, so mistakes are reported
  // before the player is asked.
  const int v = ReadStrVar(e, notString);
  ExpectComma(e);
  const std::string prompt = ReadStringExpr(e);
  // Serves both ways: it carries the default into the dialog and the answer out. For inputstr it
  // starts empty.
  std::string value;
  if (withDefault) {
    ExpectComma(e);
    ReadStringExpr(e, &value);
  }
  ExpectComma(e);
  const int32_t max = ReadNumberExpr(e);
  ExpectComma(e);
  const bool fullWidth = ReadNumberExpr(e) != 0;
  ReadPlacement(e);
  // When AskText returns false, the variable keeps what it had.
  if (AskText(e, prompt, max, fullWidth, &value)) e.vars.str[v] = value;
}
static void CmdInputstr(Engine& e) { InputText(e, "inputstrの第一引数は文字変数です。", false); }
static void CmdInput(Engine& e) { InputText(e, "inputの第一引数は文字変数です。", true); }

// inputnum %v, prompt [, x, y, w, h]
static void CmdInputnum(Engine& e) {
  const int v = ReadNumVar(e, "inputnumの第一引数は数字変数です。");
  ExpectComma(e);
  const std::string prompt = ReadStringExpr(e);
  ReadPlacement(e);
  // The dialog starts from 0, not from the variable's present value, and the variable is written
  // only when an answer was given.
  int32_t n = 0;
  if (AskNumber(e, prompt, &n)) StoreNumber(e, v, n);
}

// Each row holds the name in the script, the handler, the phases in which the command may run, its
// usage and a short help text. A handler cannot be reached without a row here. Some names share
// one: automode and mode_ext, setfont and font, btntime and btntimer. When arguments change, the
// usage text must be changed by hand.
static const CommandRow kTextCommands[] = {
    // waiting for the player
    {"click", CmdClick, PhaseGroup::Game, "click", "waits for a click"},
    {"lrclick", CmdLrclick, PhaseGroup::Game, "lrclick", "waits for a left or right click"},
    {"wait", CmdWait, PhaseGroup::Game, "wait n", "waits n milliseconds"},
    {"delay", CmdDelay, PhaseGroup::Game, "delay n", "waits n milliseconds; a click ends the wait"},
    {"spwait", CmdSpwait, PhaseGroup::Game, "spwait n",
     "waits until sprite n's animation has played through"},
    {"resettimer", CmdResettimer, PhaseGroup::Game, "resettimer",
     "starts the script's stopwatch from 0"},
    {"waittimer", CmdWaittimer, PhaseGroup::Game, "waittimer n",
     "waits until n milliseconds after resettimer"},
    {"gettimer", CmdGettimer, PhaseGroup::Game, "gettimer %v",
     "reads the milliseconds since resettimer"},
    {"autoclick", CmdAutoclick, PhaseGroup::Game, "autoclick n",
     "clicks by itself after n milliseconds at every click wait"},
    {"automode", CmdAutomode, PhaseGroup::Define, "automode",
     "lets the system menu offer automatic reading"},
    {"mode_ext", CmdAutomode, PhaseGroup::Define, "mode_ext",
     "lets the system menu offer automatic reading"},
    {"mousecursor", CmdMousecursor, PhaseGroup::Both, "mousecursor off | file",
     "hides the pointer, or uses a picture as the pointer"},
    {"automode_time", CmdAutomodeTime, PhaseGroup::Both, "automode_time n",
     "sets the automatic reading delay in milliseconds"},
    {"automode_time2", CmdAutomodeTime2, PhaseGroup::Both, "automode_time2 min, n, max",
     "sets the automatic reading delay and its slider's range"},
    {"skipoff", CmdSkipoff, PhaseGroup::Game, "skipoff", "ends skip mode"},
    {"isskip", CmdIsskip, PhaseGroup::Game, "isskip %v",
     "sets %v to the skip or automatic reading state"},
    {"isdown", CmdIsdown, PhaseGroup::Game, "isdown %v",
     "sets %v to 1 while the left mouse button is held"},
    {"setcursor", CmdSetcursor, PhaseGroup::Game, "setcursor k, tag, x, y",
     "sets the click-wait (0) or page-wait (1) cursor, placed after the text"},
    {"abssetcursor", CmdAbssetcursor, PhaseGroup::Game, "abssetcursor k, tag, x, y",
     "sets a wait cursor at a fixed position on the screen"},
    {"getcursorpos", CmdGetcursorpos, PhaseGroup::Game, "getcursorpos %x, %y",
     "reads where the next character will be drawn"},
    {"getmousepos", CmdGetmousepos, PhaseGroup::Game, "getmousepos %x, %y",
     "reads the pointer's position"},
    {"clickpos", CmdClickpos, PhaseGroup::Game, "clickpos %x, %y",
     "reads where the last click was"},
    {"clickclear", CmdClickclear, PhaseGroup::Game, "clickclear", "forgets clicks not yet taken"},
    {"movemousecursor", CmdMovemousecursor, PhaseGroup::Game, "movemousecursor x, y",
     "moves the pointer"},
    {"lr_trap_value", CmdLrTrapValue, PhaseGroup::Game, "lr_trap_value %v | off",
     "stores which button fired the click trap in %v"},
    {"trap", CmdTrap, PhaseGroup::Game, "trap *label | off | stop | resume",
     "jumps to a label when the player clicks"},
    {"lr_trap", CmdLrTrap, PhaseGroup::Game, "lr_trap *label | off | stop | resume",
     "jumps to a label on a left or right click"},
    {"r_trap", CmdRTrap, PhaseGroup::Game, "r_trap *label | off | stop | resume",
     "jumps to a label on a right click"},
    {"trap2", CmdTrap2, PhaseGroup::Game, "trap2 *label | off | stop | resume",
     "jumps to a label on a click or in skip mode"},
    {"lr_trap2", CmdLrTrap2, PhaseGroup::Game, "lr_trap2 *label | off | stop | resume",
     "jumps to a label on a left or right click or in skip mode"},
    {"timertrap", CmdTimertrap, PhaseGroup::Game, "timertrap *label, n | off | stop | resume",
     "jumps to a label after n milliseconds"},
    // the text window
    {"setwindow", CmdSetwindow, PhaseGroup::Game, "setwindow left, top, columns, rows, charW, charH, spaceX, spaceY, speed, bold, shadow, frame, x1, y1, x2, y2",
     "sets the text window: place, characters, speed and frame (#colour or picture)"},
    {"setwindow2", CmdSetwindow2, PhaseGroup::Game, "setwindow2 frame",
     "changes the text window's frame (#colour or picture)"},
    {"setwindow3", CmdSetwindow3, PhaseGroup::Game, "setwindow3 left, top, columns, rows, charW, charH, spaceX, spaceY, speed, bold, shadow, frame, x1, y1, x2, y2",
     "as setwindow, keeping the backlog"},
    {"windoweffect", CmdWindoweffect, PhaseGroup::Both, "windoweffect effect [, duration [, mask]]",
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
    {"setcolor", CmdSetcolor, PhaseGroup::Both, "setcolor index, #rrggbb",
     "sets a colour of the colour table"},
    {"linkcolor", CmdLinkcolor, PhaseGroup::Both, "linkcolor #normal, #active",
     "sets the colours of text buttons"},
    {"menusetwindow", CmdMenusetwindow, PhaseGroup::Define, "menusetwindow charW, charH, spaceX, spaceY, bold, shadow, #colour",
     "sets the characters of the system menu's windows"},
    // printing
    {"puttext", CmdPuttext, PhaseGroup::Game, "puttext string", "prints a string as a text line"},
    {"br", CmdBr, PhaseGroup::Game, "br", "starts a new line in the text window"},
    {"textclear", CmdTextclear, PhaseGroup::Game, "textclear", "clears the text window's page"},
    {"textcommit", CmdTextcommit, PhaseGroup::Game, "textcommit",
     "stores the current page in the backlog"},
    {"textspeed", CmdTextspeed, PhaseGroup::Game, "textspeed n",
     "sets the milliseconds per character"},
    {"textspeeddefault", CmdTextspeeddefault, PhaseGroup::Game, "textspeeddefault",
     "goes back to the player's text speed"},
    {"defaultspeed", CmdDefaultspeed, PhaseGroup::Define, "defaultspeed slow, normal, fast",
     "sets the three text speeds of the menu"},
    {"settextspeed", CmdSettextspeed, PhaseGroup::Define, "settextspeed min, max",
     "sets the range of the text speed slider"},
    {"clickstr", CmdClickstr, PhaseGroup::Define, "clickstr chars, n",
     "waits for a click after these characters (and a page after n lines)"},
    {"clickskippage", CmdClickskippage, PhaseGroup::Define, "clickskippage",
     "a click while text is shown skips to the page's end"},
    {"linepage", CmdLinepage, PhaseGroup::Define, "linepage", "clears the page at every line end"},
    {"linepage2", CmdLinepage2, PhaseGroup::Define, "linepage2 n",
     "waits at every line end and clears the page after n lines"},
    {"kinsoku", CmdKinsoku, PhaseGroup::Game, "kinsoku on | off",
     "turns the line-breaking rules on or off"},
    {"setkinsoku", CmdSetkinsoku, PhaseGroup::Define, "setkinsoku start, end",
     "sets the characters that may not begin or end a line"},
    {"addkinsoku", CmdAddkinsoku, PhaseGroup::Define, "addkinsoku start, end",
     "adds to the characters that may not begin or end a line"},
    {"getnextline", CmdGetnextline, PhaseGroup::Game, "getnextline %x, %y",
     "reads where the next line of text begins"},
    {"ispage", CmdIspage, PhaseGroup::Game, "ispage %v",
     "sets %v to 1 when the wait handed to textgosub is a page wait"},
    {"texec", CmdTexec, PhaseGroup::Both, "texec",
     "completes the wait handed to the textgosub routine"},
    {"textbtnstart", CmdTextbtnstart, PhaseGroup::Both, "textbtnstart n",
     "sets the first number of the page's text buttons"},
    {"textexbtn", CmdTextexbtn, PhaseGroup::Game, "textexbtn n, string",
     "gives text button n an extended-button string"},
    {"gettextbtnstr", CmdGettextbtnstr, PhaseGroup::Game, "gettextbtnstr $v, n",
     "reads the text of text button n"},
    {"erasetextbtn", CmdErasetextbtn, PhaseGroup::Game, "erasetextbtn",
     "forgets the page's text buttons"},
    {"rubyon", CmdRubyon, PhaseGroup::Both, "rubyon [w, h [, face]]",
     "shows \"(base/ruby)\" in text as ruby"},
    {"rubyoff", CmdRubyoff, PhaseGroup::Both, "rubyoff", "shows \"(base/ruby)\" as plain text"},
    {"kidokuskip", CmdKidokuskip, PhaseGroup::Define, "kidokuskip",
     "keeps a record of the text already read"},
    {"kidokumode", CmdKidokumode, PhaseGroup::Both, "kidokumode n",
     "stops skipping at unread text (1) or not (0)"},
    // fonts
    {"setfont", CmdSetfont, PhaseGroup::Game, "setfont face", "sets the text window's font"},
    {"font", CmdSetfont, PhaseGroup::Game, "font face", "sets the text window's font"},
    {"defaultfont", CmdDefaultfont, PhaseGroup::Define, "defaultfont face",
     "sets the font used at start"},
    {"spfont", CmdSpfont, PhaseGroup::Both, "spfont face [, w, h, spaceX, spaceY, bold, shadow] | clear",
     "sets the font of text sprites"},
    {"mojitype", CmdMojitype, PhaseGroup::Both, "mojitype n",
     "draws sprite and menu text smoothed (0), plain (1) or outlined (2)"},
    {"font2bmp", CmdFont2bmp, PhaseGroup::Both, "font2bmp face, w, h",
     "writes a test strip of a font as testfont.bmp"},
    // choices
    {"select", CmdSelect, PhaseGroup::Game, "select text1, *label1, text2, *label2, ...",
     "offers a choice and jumps to the chosen label"},
    {"selgosub", CmdSelgosub, PhaseGroup::Game, "selgosub text1, *label1, text2, *label2, ...",
     "offers a choice and calls the chosen label"},
    {"selnum", CmdSelnum, PhaseGroup::Game, "selnum %v, text1, text2, ...",
     "offers a choice and stores its number in %v"},
    {"csel", CmdCsel, PhaseGroup::Game, "csel text1, *label1, text2, *label2, ...",
     "keeps a choice for the script to show in its own way"},
    {"cselgoto", CmdCselgoto, PhaseGroup::Game, "cselgoto n",
     "jumps to the label of choice n of csel"},
    {"getcselnum", CmdGetcselnum, PhaseGroup::Game, "getcselnum %v",
     "sets %v to the number of csel choices"},
    {"getcselstr", CmdGetcselstr, PhaseGroup::Game, "getcselstr $v, n",
     "reads the text of csel choice n"},
    {"cselbtn", CmdCselbtn, PhaseGroup::Game, "cselbtn k, n, x, y",
     "makes button n of csel choice k at x, y"},
    {"selectcolor", CmdSelectcolor, PhaseGroup::Define, "selectcolor #normal, #hover",
     "sets the colours of choices"},
    {"selectvoice", CmdSelectvoice, PhaseGroup::Define, "selectvoice shown, hover, chosen",
     "sets the sounds of choices"},
    {"mode_zerin", CmdModeZerin, PhaseGroup::Define, "mode_zerin",
     "does not light the item under the pointer when a choice opens"},
    // buttons
    {"btndef", CmdBtndef, PhaseGroup::Game, "btndef file | clear",
     "loads the picture buttons are cut from, and clears the buttons"},
    {"btn", CmdBtn, PhaseGroup::Game, "btn n, x, y, w, h, ox, oy",
     "makes button n from a part of the btndef picture"},
    {"spbtn", CmdSpbtn, PhaseGroup::Game, "spbtn sprite, n", "makes a sprite button n"},
    {"spbtn2", CmdSpbtn2, PhaseGroup::Game, "spbtn2 sprite, n",
     "makes a sprite button n that lights its second cell"},
    {"cellcheckspbtn", CmdCellcheckspbtn, PhaseGroup::Game, "cellcheckspbtn sprite, n",
     "makes a sprite button when the sprite has several cells"},
    {"existspbtn", CmdExistspbtn, PhaseGroup::Game, "existspbtn sprite, n",
     "makes a sprite button when the sprite is shown"},
    {"exbtn", CmdExbtn, PhaseGroup::Game, "exbtn sprite, n, action",
     "makes a button that runs sprite actions while the pointer is on it"},
    {"cellcheckexbtn", CmdCellcheckexbtn, PhaseGroup::Game, "cellcheckexbtn sprite, n, action",
     "makes an extended button when the sprite has several cells"},
    {"exbtn_d", CmdExbtnD, PhaseGroup::Game, "exbtn_d action",
     "sets the sprite actions when no button is under the pointer"},
    {"delbtn", CmdDelbtn, PhaseGroup::Game, "delbtn n", "removes button n"},
    {"btncancel", CmdBtncancel, PhaseGroup::Game, "btncancel n", "removes the last n buttons"},
    {"btnarea", CmdBtnarea, PhaseGroup::Game, "btnarea n",
     "limits where buttons react to the pointer"},
    {"btndown", CmdBtndown, PhaseGroup::Game, "btndown n",
     "selects a button when it is pressed, not released (1)"},
    {"maskbtn", CmdMaskbtn, PhaseGroup::Game, "maskbtn n",
     "sets the button whose picture masks the others"},
    {"transbtn", CmdTransbtn, PhaseGroup::Both, "transbtn",
     "lets transparent pixels of sprite buttons ignore the pointer"},
    {"btnnowindowerase", CmdBtnnowindowerase, PhaseGroup::Define, "btnnowindowerase",
     "keeps the text window shown during button waits"},
    {"getmouseover", CmdGetmouseover, PhaseGroup::Game, "getmouseover min, max",
     "returns buttons from min to max when the pointer moves onto them"},
    {"btntime", CmdBtntime, PhaseGroup::Game, "btntime n",
     "ends the next button waits after n milliseconds"},
    {"btntimer", CmdBtntime, PhaseGroup::Game, "btntimer n",
     "ends the next button waits after n milliseconds"},
    {"btntime2", CmdBtntime2, PhaseGroup::Game, "btntime2 n",
     "ends the next button waits after n milliseconds, once the voice has ended"},
    {"btnwait", CmdBtnwait, PhaseGroup::Game, "btnwait %v",
     "waits for a button and stores its number in %v; clears the buttons"},
    {"btnwait2", CmdBtnwait2, PhaseGroup::Game, "btnwait2 %v",
     "waits for a button and stores its number in %v; keeps the buttons"},
    {"textbtnwait", CmdTextbtnwait, PhaseGroup::Game, "textbtnwait %v",
     "waits for a button or a text button"},
    {"selectbtnwait", CmdSelectbtnwait, PhaseGroup::Game, "selectbtnwait %v",
     "waits for a button or a text button, keeping the page"},
    {"tbtnwait", CmdTbtnwait, PhaseGroup::Game, "tbtnwait %v",
     "sets %v to 0 and forgets the page's text buttons"},
    {"getbtntimer", CmdGetbtntimer, PhaseGroup::Game, "getbtntimer %v",
     "reads how long the last button wait took"},
    {"getenter", CmdGetenter, PhaseGroup::Game, "getenter",
     "lets button waits return the Enter key"},
    {"gettab", CmdGettab, PhaseGroup::Game, "gettab", "lets button waits return the Tab key"},
    {"getfunction", CmdGetfunction, PhaseGroup::Game, "getfunction",
     "lets button waits return the function keys"},
    {"getcursor", CmdGetcursor, PhaseGroup::Game, "getcursor",
     "lets button waits return the arrow keys"},
    {"getzxc", CmdGetzxc, PhaseGroup::Game, "getzxc",
     "lets button waits return the Z, X and C keys"},
    {"getinsert", CmdGetinsert, PhaseGroup::Game, "getinsert",
     "lets button waits return the Insert key"},
    {"getpage", CmdGetpage, PhaseGroup::Game, "getpage",
     "lets button waits return Page Up and Page Down"},
    {"getpageup", CmdGetpageup, PhaseGroup::Game, "getpageup", "lets button waits return Page Up"},
    {"getskipoff", CmdGetskipoff, PhaseGroup::Game, "getskipoff", "lets button waits return Ctrl"},
    {"usewheel", CmdUsewheel, PhaseGroup::Define, "usewheel",
     "lets button waits return the mouse wheel"},
    {"useescspc", CmdUseescspc, PhaseGroup::Define, "useescspc", "lets button waits return Escape"},
    {"spclclk", CmdSpclclk, PhaseGroup::Game, "spclclk", "makes Space a click in button waits"},
    {"escoutcursor", CmdEscoutcursor, PhaseGroup::Game, "escoutcursor x, y",
     "moves the pointer there when Escape is pressed in a button wait"},
    // the backlog
    {"maxkaisoupage", CmdMaxkaisoupage, PhaseGroup::Define, "maxkaisoupage n",
     "keeps the last n pages in the backlog"},
    {"lookbackon", CmdLookbackon, PhaseGroup::Game, "lookbackon",
     "lets the player open the backlog"},
    {"lookbackoff", CmdLookbackoff, PhaseGroup::Game, "lookbackoff",
     "keeps the player from opening the backlog"},
    {"lookbackflush", CmdLookbackflush, PhaseGroup::Game, "lookbackflush", "empties the backlog"},
    {"rlookback", CmdRlookback, PhaseGroup::Define, "rlookback",
     "opens the backlog on a right click"},
    {"lookbackbutton", CmdLookbackbutton, PhaseGroup::Define, "lookbackbutton upOn, upOff, downOn, downOff",
     "sets the backlog's scroll button pictures"},
    {"lookbackcolor", CmdLookbackcolor, PhaseGroup::Define, "lookbackcolor #rrggbb",
     "sets the colour of text in the backlog"},
    {"lookbackvoice", CmdLookbackvoice, PhaseGroup::Define, "lookbackvoice sound",
     "sets the sound played when the backlog opens"},
    {"lookbacksp", CmdLookbacksp, PhaseGroup::Define, "lookbacksp up, down",
     "uses two sprites as the backlog's scroll buttons"},
    {"gettext", CmdGettext, PhaseGroup::Game, "gettext $v", "reads the text of the current page"},
    {"getlog", CmdGetlog, PhaseGroup::Game, "getlog $v, n", "reads the backlog page n back"},
    {"getlogtext", CmdGetlogtext, PhaseGroup::Game, "getlogtext $v, n",
     "reads the text of the backlog page n back"},
    {"gettaglog", CmdGettaglog, PhaseGroup::Game, "gettaglog $v, n",
     "reads the speaker name n lines back"},
    {"checkpage", CmdCheckpage, PhaseGroup::Game, "checkpage %v, n",
     "sets %v to 1 when backlog page n exists"},
    // the system menu and the dialogs
    {"rmenu", CmdRmenu, PhaseGroup::Define, "rmenu name1, keyword1, name2, keyword2, ...",
     "defines the right-click menu and opens it on a right click"},
    {"roff", CmdRoff, PhaseGroup::Define, "roff", "a right click does nothing"},
    {"rmode", CmdRmode, PhaseGroup::Game, "rmode n", "0 turns the right click off, 1 on"},
    {"systemcall", CmdSystemcall, PhaseGroup::Game, "systemcall keyword [, text]",
     "runs a system-menu action (or opens the menu)"},
    {"saveon", CmdSaveon, PhaseGroup::Game, "saveon", "page starts become save points again"},
    {"saveoff", CmdSaveoff, PhaseGroup::Game, "saveoff", "page starts are no save points"},
    {"savename", CmdSavename, PhaseGroup::Define, "savename saveTitle, loadTitle, slotName",
     "sets the titles of the save and load screens and the slots' name"},
    {"clickvoice", CmdClickvoice, PhaseGroup::Define, "clickvoice clickWait, pageWait",
     "sets the sounds played when a click or page wait ends"},
    {"menuselectcolor", CmdMenuselectcolor, PhaseGroup::Define,
     "menuselectcolor #hover, #normal, #disabled", "sets the colours of the system menu"},
    {"menuselectvoice", CmdMenuselectvoice, PhaseGroup::Define,
     "menuselectvoice opened, cancelled, onto, chosen, question, yes, no",
     "sets the sounds of the system menu"},
    {"mesbox", CmdMesbox, PhaseGroup::Both, "mesbox message, title", "shows a message box"},
    {"yesnobox", CmdYesnobox, PhaseGroup::Both, "yesnobox %v, message, title",
     "asks yes or no; %v is 1 for yes"},
    {"okcancelbox", CmdOkcancelbox, PhaseGroup::Both, "okcancelbox %v, message, title",
     "asks OK or cancel; %v is 1 for OK"},
    {"input", CmdInput, PhaseGroup::Game,
     "input $v, prompt, default, max, fullWidth [, x, y, w, h]",
     "asks for a text, offering a default"},
    {"inputstr", CmdInputstr, PhaseGroup::Game, "inputstr $v, prompt, max, fullWidth [, x, y, w, h]",
     "asks for a text"},
    {"inputnum", CmdInputnum, PhaseGroup::Game, "inputnum %v, prompt [, x, y, w, h]",
     "asks for a number"},
};

// The rows have static storage, so the table may go on pointing to them after this call.
void RegisterCommands(CommandTable& table) { table.Register(kTextCommands); }

}  // namespace mrv::text
