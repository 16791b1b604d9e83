// Waiting for the player: the menu items that change text settings, the
// click and timed waits, the right click inside a wait and the traps; and the commands of waiting, the
// pointer and the traps, their rows at the end.

#include <algorithm>
#include <cstring>
#include <optional>

#include "script/context.h"
#include "graphics/graphics.h"
#include "text/text.h"
#include "sound/sound.h"
#include "input/input.h"
#include "script/script.h"
#include "platform/platform.h"
#include "text/internal.h"
#include "text/cursor.h"
#include "resource/resource.h"
#include "script/args.h"
#include "script/error.h"

namespace mrv::text {

// ---------------------------------------------------------------------------
// Menu items
// ---------------------------------------------------------------------------

void RequestSkipMode(Engine& e) {
  // Skip mode is granted only over text the player has already read, when tracking is on and there
  // is a table of read flags. With tracking off or an empty table the request is always granted.
  TextState& t = e.text;
  if (t.kidokuOn && !t.readFlags.empty()) {
    // The table holds one bit per script position, lowest bit first: position 19 is bit 3 of byte
    // 2. A position past the end of the table counts as unread, so the size test has to come
    // before the byte is looked up.
    size_t byte = static_cast<size_t>(e.cursor) / 8;
    bool read = byte < t.readFlags.size() && (t.readFlags[byte] >> (e.cursor % 8) & 1);
    if (!read) return;
  }
  e.input.skipMode = true;
}

// Turns a menu item's number into a change of text or input settings. Numbers not listed do
// nothing. The skip item alone can be refused, because it goes through RequestSkipMode.
void MenuCommand(Engine& e, int id) {
  TextState& t = e.text;
  switch (id) {
    case 40006: RequestSkipMode(e); break;
    case 40019: e.input.autoMode = true; break;
    // Page-at-a-time display is not turned on while autoclick is on. CmdAutoclick clears the same
    // flag when it starts, so between them the two settings stay exclusive.
    case 40007: if (!t.wait.autoClickOn) t.pageAtATime = true; break;
    case 40008: t.pageAtATime = false; break;
    // The three speed items have consecutive numbers, so the subtraction gives choice 0, 1 or 2.
    // Renumbering one of them would break this.
    case 40014: case 40015: case 40016: t.speedChoice = id - 40014; break;
    // The flag is consulted when skip mode is next requested; a skip mode already running is not
    // ended here.
    case 40025: t.kidokuOn = true; break;
    case 40026: t.kidokuOn = false; break;
    default: break;
  }
}

// ---------------------------------------------------------------------------
// The waiting loops' pieces
// ---------------------------------------------------------------------------

// Animated sprites redraw their rectangles from the scene, so they stand
// still while the menu's tinted copy of the scene is on the screen.
void WaitTick(Engine& e) {
  // The waiting loops below call this on their passes, and that is what keeps sprites moving while
  // the script stands still.
  if (!e.text.systemMenu.backdropShown) gfx::AnimationTick(e);
}

// The millisecond count is unsigned and wraps around. Callers therefore subtract two readings, or
// look at the sign of the difference to a deadline, and never compare two readings directly. The
// sign test holds for spans below 2^31 ms, about 24 days.
uint32_t Now(Engine& e) { return e.platform.Ticks(); }

// ---------------------------------------------------------------------------
// Click wait and timed wait
// ---------------------------------------------------------------------------

// Milliseconds auto mode waits after the last line.
static uint32_t AutoModeDelay(const Engine& e) {
  int32_t d = e.text.wait.autoModeDelay;
  if (d >= 0) return static_cast<uint32_t>(d);
  // The value is widened to 64 bits before its sign is turned, since the lowest 32-bit number has
  // no positive counterpart. Halving drops an odd byte, so 41 bytes count as 20 pairs.
  return static_cast<uint32_t>(-static_cast<int64_t>(d) * (e.text.wait.lastLineBytes / 2));
}

// Waits until the player, auto mode, autoclick or skip mode lets the text go on (Advanced), or
// until something else takes over (Interrupted). `cursor` is 0 for a click wait, 1 for a page
// wait, and -1 for a bare wait without cursor, right click, backlog, rollback or click sound.
WaitEnd ClickWait(Engine& e, int cursor, int penX, int penY) {
  input::InputState& in = e.input;
  const WaitSettings& w = e.text.wait;
  // Input from before the wait must not end it, so both the queued events and the flags left by
  // events already handled are dropped first.
  input::DiscardClicksAndKeys(e);
  in.advance = in.rightClick = false;
  // Skipping returns before a cursor is drawn or a sound played. With autoclick on this shortcut
  // is not taken, and the wait runs for its set delay instead.
  if (!w.autoClickOn && input::IsSkipping(e)) return WaitEnd::Advanced;

  CursorShow shown;
  if (cursor >= 0) shown = ShowWaitCursor(e, cursor, penX, penY);
  // This object lives until the function returns, so it covers the whole loop. The early return
  // above happens before it is made.
  input::WaitingForPlayer waiting(e, {});
  // The clock starts once the cursor is up; the auto mode and autoclick delays and the one-second
  // save below all count from here.
  uint32_t t0 = Now(e);
  WaitEnd end = WaitEnd::Advanced;
  bool saved = false;
  for (;;) {
    uint32_t elapsed = Now(e) - t0;
    // A player who stops to read: the files that outlive the run are
    // written once, so a crash later loses little.
    if (!saved && elapsed > 1000) {
      // The flag belongs to this one wait: a player who clicks on within a second causes no write,
      // and one who stays for minutes causes a single one.
      saved = true;
      e.upcalls.savePersistentData(e);
    }
    // Both conditions are tested on the same pass, and the time counts from the start of the wait,
    // not from the end of the voice. With a delay of 1000 ms and a voice that ends at 3000 ms, the
    // wait ends on the first pass after the voice stops.
    if (in.autoMode && !snd::VoicePlaying(e) && elapsed >= AutoModeDelay(e)) break;
    // CmdAutoclick stores a positive delay whenever it turns autoclick on, so the conversion to
    // unsigned does not change the value.
    if (w.autoClickOn && elapsed >= static_cast<uint32_t>(w.autoClickDelay)) break;
    Event ev;
    bool got = input::PumpOne(e, 5, &ev);
    // While autoclick is on, clicks, the skip key and skip mode are all passed over, and the delay
    // alone sets the pace.
    if (!w.autoClickOn) {
      if (in.advance || input::IsSkipKeyDown(e)) {
        // The click is used up here. Left set, the flag would still be there for
        // TrapConditionHolds, and a click trap would fire on a click that had already moved the
        // text on.
        in.advance = false;
        break;
      }
      // Skip mode can be switched on during the wait, for instance through MenuCommand, so it is
      // tested on each pass as well as at the start.
      if (in.skipMode) break;
    }
    // Right click, backlog and rollback belong to text waits. Bare waits such as those of click
    // and clickpos pass -1 and leave this block out, as does a running autoclick.
    if (cursor >= 0 && !w.autoClickOn) {
      Platform& p = e.platform;
      if (in.rightClick || (in.foreground && p.IsKeyDown(kKeyEscape))) {
        while (in.foreground && p.IsKeyDown(kKeyEscape)) input::PumpOne(e, 5);
        in.rightClick = false;
        // The cursor is taken down before other screens draw and put up again at the same pen
        // position afterwards. The backlog and rollback branches keep the same order.
        HideWaitCursor(e, &shown);
        // The action is told which kind of wait it came from, by the text character for it: a
        // backslash for the page wait, @ for the click wait. A true result or a requested system
        // reset means the script must not simply read on from here.
        if (RightClickAction(e, e.cursor, cursor == 1 ? '\\' : '@') || e.systemResetRequested) {
          end = WaitEnd::Interrupted;
          break;
        }
        shown = ShowWaitCursor(e, cursor, penX, penY);
      }
      // A positive wheel delta opens the backlog; the other direction does nothing here. The wait
      // goes on afterwards with its clock still running from the original start.
      if (got && ev.type == EventType::Wheel && ev.delta > 0) {
        HideWaitCursor(e, &shown);
        ViewBacklog(e);
        shown = ShowWaitCursor(e, cursor, penX, penY);
      }
      // Backspace steps back a page (rollback), where there is one.
      if (got && ev.type == EventType::KeyDown && ev.key == kKeyBackspace) {
        HideWaitCursor(e, &shown);
        // A true result from rollback means the wait no longer applies, so it ends as Interrupted.
        // Otherwise the key has no effect beyond hiding and showing the cursor.
        if (e.upcalls.rollback(e)) {
          end = WaitEnd::Interrupted;
          break;
        }
        shown = ShowWaitCursor(e, cursor, penX, penY);
      }
    }
    WaitTick(e);
    if (cursor >= 0) AnimateWaitCursor(e, &shown);
    // This is tested at the end of each pass, so a click found earlier in the same pass still ends
    // the wait as Advanced.
    if (e.quitting || e.menuResetRequested || e.systemResetRequested) {
      end = WaitEnd::Interrupted;
      break;
    }
  }
  // The sound is played however the wait advanced, by click, auto mode or autoclick, but not after
  // an interruption. A page wait stays silent if skip mode is on by now, while a click wait still
  // sounds. The test for 0 or more must come first, because `cursor` indexes the voices.
  if (cursor >= 0 && end == WaitEnd::Advanced && (cursor == 0 || !in.skipMode)) {
    const std::string& voice = e.text.systemMenu.clickVoices[cursor];
    if (!voice.empty()) snd::PlaySystemSound(e, voice, false);
  }
  // Every way out of the loop passes here. The interrupted branches have already hidden the
  // cursor, so HideWaitCursor has to accept the same record a second time.
  if (cursor >= 0) HideWaitCursor(e, &shown);
  return end;
}

// Returns true when the player ended the wait early, false when the time ran out or the program is
// quitting. Input from before the call is not discarded here: TimedWait does that for single
// waits, and CmdSpwait does it once for its whole series of calls.
bool WaitFor(Engine& e, int32_t ms, bool clickable) {
  input::InputState& in = e.input;
  // A negative time counts as 0. The sum may wrap around, which the signed comparison at the end
  // of the loop allows for.
  uint32_t deadline = Now(e) + static_cast<uint32_t>(ms < 0 ? 0 : ms);
  // Enter ends the wait on its release, and only if this loop has seen it down before. This
  // applies to waits that are not clickable too, so wait can be cut short by Enter though not by a
  // click.
  bool enterHeld = false;
  // Held in an optional so that only a clickable wait announces itself, while the object still
  // lives until the function returns.
  std::optional<input::WaitingForPlayer> waiting;
  if (clickable) waiting.emplace(e, PlayerWait{PlayerWait::Kind::TimedClick, {}, {}});
  while (!e.quitting) {
    Event ev;
    bool got = input::PumpOne(e, 2, &ev);
    // The release of the left button counts, not the press. Unlike ClickWait, this loop leaves
    // in.advance as it is, so if the click set that flag, a click trap can still fire on it once
    // the wait is over.
    if (clickable && got && ev.type == EventType::MouseUp && ev.button == kButtonLeft) return true;
    if (clickable && input::IsSkipKeyDown(e)) return true;
    if (in.foreground && e.platform.IsKeyDown(kKeyReturn)) enterHeld = true;
    else if (enterHeld) return true;
    if (clickable && in.skipMode) return true;
    WaitTick(e);
    // The deadline is tested last, so even a wait of 0 ms handles one round of events and one
    // animation step. CmdSpwait is built on such passes; testing at the top would leave its sprite
    // standing still.
    if (static_cast<int32_t>(Now(e) - deadline) >= 0) return false;
  }
  return false;
}

bool TimedWait(Engine& e, int32_t ms, bool clickable) {
  // Without this, a click made before the wait could end a clickable one at once.
  input::DiscardClicksAndKeys(e);
  return WaitFor(e, ms, clickable);
}

// ---------------------------------------------------------------------------
// Traps
// ---------------------------------------------------------------------------

bool TrapConditionHolds(Engine& e) {
  // Clicks are passing flags that CheckTraps clears, but skip mode is a lasting state: a trap that
  // catches skipping fires at the next check if skip mode was already on when it was armed.
  const TrapState& t = e.text.trap;
  const input::InputState& in = e.input;
  return (t.catchSkip && in.skipMode) || (t.catchLeft && in.advance) ||
         (t.catchRight && in.rightClick);
}

void CheckTraps(Engine& e) {
  // Fires the trap whose kind was named last; the other one is not looked at. `mode` is 0 when the
  // trap may jump, 1 when it is held, and 2 when it was held and has since fired, which TrapWord
  // turns into a jump on resume.
  TrapState& t = e.text.trap;
  input::InputState& in = e.input;
  if (t.kind == TrapState::Timer) {
    if (t.timerLabel.empty()) return;
    // A negative difference means the due time is still ahead. Taking the difference first keeps
    // this right when the tick count wraps around between arming and firing.
    if (static_cast<int32_t>(Now(e) - t.timerDue) < 0) return;
    if (t.mode == 2) return;
    if (t.mode == 1) {
      // A held trap only notes that its time has come. The label stays in place, because resume
      // needs it for the late jump.
      t.mode = 2;
      return;
    }
    // The label is copied and cleared before the jump, so the trap is already used up when the
    // script goes on at its target, and a trap armed there is not wiped out.
    std::string label = t.timerLabel;
    t.timerLabel.clear();
    GotoLabel(e, label);
    return;
  }
  if (t.clickLabel.empty()) return;
  // A button release still in the queue fires the trap without reaching the
  // waits; the right button only for the kinds that catch it.
  Event up;
  bool fired = e.platform.TakePendingIf(
      [&t](const Event& x) {
        return x.type == EventType::MouseUp && ((x.button == kButtonLeft && t.catchLeft) ||
                                                (x.button == kButtonRight && t.catchRight));
      },
      &up);
  // If the queue had no matching release, the click may already have been handled and left as a
  // flag, or skip mode may be the cause.
  if (!fired) fired = TrapConditionHolds(e);
  // In mode 2 a click is already remembered, and one is enough; further clicks change nothing
  // until resume, stop or a new label.
  if (!fired || t.mode == 2) return;
  // The flags are cleared so that one click is not acted on twice. Skip mode is left on, so a
  // trap2 armed again at the target fires at the next check while skipping lasts.
  in.advance = in.rightClick = false;
  if (t.mode == 1) {
    t.mode = 2;
    return;
  }
  std::string label = t.clickLabel;
  t.clickLabel.clear();
  GotoLabel(e, label);
}

// ---------------------------------------------------------------------------
// Start of game
// ---------------------------------------------------------------------------

void ResetInput(Engine& e) {
  // Emptying both labels is enough to disarm the traps, since CheckTraps returns on an empty
  // label. The kind and the catch flags may keep old values, as each trap command sets the ones it
  // needs.
  TrapState& t = e.text.trap;
  t.clickLabel.clear();
  t.timerLabel.clear();
  // The starting mode is taken from a fresh TrapState, so the default is written down in one place
  // only.
  t.mode = TrapState{}.mode;
  ResetWaitCursors(e);
}

// ---------------------------------------------------------------------------
// Waiting for the player
// ---------------------------------------------------------------------------

static void CmdClick(Engine& e) { ClickWait(e, -1, 0, 0); }

static void CmdLrclick(Engine& e) {
  // A loop of its own is used because ClickWait does not report which button ended it. Skip mode
  // and auto mode are not tested, so neither of them passes this wait.
  input::InputState& in = e.input;
  input::DiscardClicksAndKeys(e);
  in.advance = in.rightClick = false;
  input::WaitingForPlayer waiting(e, {});
  while (!in.advance && !in.rightClick && !e.quitting && !e.menuResetRequested) {
    input::PumpOne(e, 5);
    WaitTick(e);
  }
  // If both flags are set the left button wins. A loop left by quitting or a menu reset without a
  // left click also gives 0.
  e.ret.number = in.advance ? 1 : 0;
  // Both flags are used up here, so the answer given to the script does not fire a click trap as
  // well.
  in.advance = in.rightClick = false;
}

static void CmdWait(Engine& e) { TimedWait(e, ReadNumberExpr(e), false); }

static void CmdDelay(Engine& e) { TimedWait(e, ReadNumberExpr(e), true); }

static void CmdSpwait(Engine& e) {
  int32_t n = ReadNumberExpr(e);
  // The range is tested before the number is used to look up a sprite slot.
  if (n < 0 || n >= limits::kSprites) return;
  // These are references on purpose: the animation changes the cell while this command waits, and
  // the small functions below must see the current value on every pass.
  const gfx::SpriteSlot& slot = gfx::Sprite(e, n);
  const gfx::Surface& s = slot.surface;
  // Only a shown sprite with cells is animated.
  auto animating = [&] { return !slot.name.empty() && slot.visible && s.cellCount > 1; };
  // Loop mode 3 is turned away as well, because a sprite that does not animate might never reach
  // the cell waited for.
  if (!animating() || s.loopMode == 3) return;
  auto cellTime = [&] {
    // A duration of -1 means that each cell has its own time in the list. The cell number is
    // raised to at least 0 before it becomes an unsigned index, and a cell beyond the list gets 0
    // ms.
    if (s.cellDuration != -1) return s.cellDuration;
    size_t c = static_cast<size_t>(std::max(0, s.cell));
    return c < s.cellDurations.size() ? s.cellDurations[c] : 0;
  };
  // Clickable passes of 0 ms until `done`; false when the player ended them.
  // The clicks already waiting are discarded once, not before every pass,
  // so that a click during the wait is seen.
  input::DiscardClicksAndKeys(e);
  // The condition is tested first, so one that already holds costs no pass. Each pass pumps events
  // and moves the animation on through WaitFor. A sprite that is hidden or unloaded meanwhile also
  // gives false, which keeps the loop from running forever.
  auto until = [&](auto done) {
    while (!done()) {
      if (!animating() || e.quitting || WaitFor(e, 0, true)) return false;
    }
    return true;
  };
  // Cells count from 0, so a sprite of four cells has played through when it shows cell 3.
  const int32_t last = s.cellCount - 1;
  if (s.loopMode == 2) {
    // Back and forth: until the animation comes back to cell 0.
    if (s.cell == 0 && !until([&] { return s.cell != 0; })) return;
    until([&] { return s.cell == 0; });
    return;
  }
  // One-shot and looping: until the last cell, then one cell time more.
  if (until([&] { return s.cell >= last; })) WaitFor(e, cellTime(), true);
}

// Nothing runs in the background: the stopwatch is just this start time, which waittimer and
// gettimer measure against.
static void CmdResettimer(Engine& e) { e.text.wait.timerBase = Now(e); }

static void CmdWaittimer(Engine& e) {
  // The target is counted from resettimer, not from now. If the script has used 100 ms since then,
  // waittimer 300 waits the remaining 200, and if 300 have passed already the loop is not entered.
  uint32_t due = e.text.wait.timerBase + static_cast<uint32_t>(ReadNumberExpr(e));
  while (static_cast<int32_t>(Now(e) - due) < 0 && !e.quitting) {
    // Events are pumped to keep the window alive, but none is examined, so neither a click nor a
    // key shortens this wait.
    input::PumpOne(e, 2);
    WaitTick(e);
  }
}

static void CmdGettimer(Engine& e) {
  int n = ReadNumVar(e, "gettimerの引数は数字変数です。");
  // With a stopwatch started at tick 1000 and read at 3500, the variable gets 2500. The unsigned
  // subtraction stays right across a wrap of the tick count; the signed result turns negative
  // after 2^31 ms.
  StoreNumber(e, n, static_cast<int32_t>(Now(e) - e.text.wait.timerBase));
}

static void CmdAutoclick(Engine& e) {
  int32_t n = ReadNumberExpr(e);
  WaitSettings& w = e.text.wait;
  // Zero and negative numbers both turn autoclick off, and the delay is then stored as 0.
  w.autoClickOn = n > 0;
  w.autoClickDelay = n > 0 ? n : 0;
  // Paging is switched off along with it, matching the refusal in MenuCommand. Turning autoclick
  // off later does not bring paging back.
  if (n > 0) e.text.pageAtATime = false;
}

// This only allows the menu to offer auto mode; the mode itself starts when MenuCommand handles
// the player's choice.
static void CmdAutomode(Engine& e) { e.text.wait.autoModeOffered = true; }

// Negative numbers are kept as they are, because AutoModeDelay reads them as a time per two bytes
// of text.
static void CmdAutomodeTime(Engine& e) { e.text.wait.autoModeDelay = ReadNumberExpr(e); }

static void CmdAutomodeTime2(Engine& e) {
  WaitSettings& w = e.text.wait;
  // The delay is the middle argument, between the two ends of the slider's range, so the three
  // reads must stay in this order.
  w.autoDialogMin = ReadNumberExpr(e);
  w.autoModeDelay = ReadNextNumber(e);
  w.autoDialogMax = ReadNextNumber(e);
}

static void CmdMousecursor(Engine& e) {
  // The first character decides the form: a bare word starting with o can only be the keyword, and
  // everything else is read as a string expression giving a file name.
  if (const char c = PeekArgument(e); c == 'o' || c == 'O') {
    if (ReadKeyword(e, {"off"}) < 0)
      ErrorReport(e, "エラー", "mousecursorのパラメータは、offかファイル名です。");
    // A null image of size 0 asks the platform for its own arrow. customPointer is changed
    // together with the image in each branch, so that the flag keeps matching what is shown.
    e.platform.SetPointerImage(nullptr, 0, 0, 0, 0);
    e.text.wait.customPointer = false;
    return;
  }
  std::string name = ReadStringExpr(e);
  std::vector<uint8_t> bytes;
  // A file that cannot be found is reported as an error, while one that is found but cannot be
  // decoded quietly falls back to the arrow below.
  if (!res::ReadResource(e, name, &bytes))
    ErrorReport(e, "エラー", "カーソルファイルが見つかりません。");
  PointerImage img;
  if (!DecodePointerFile(bytes.data(), bytes.size(), &img)) {
    // A file the decoder does not take leaves the arrow.
    e.platform.SetPointerImage(nullptr, 0, 0, 0, 0);
    e.text.wait.customPointer = false;
    return;
  }
  e.platform.SetPointerImage(img.rgba.data(), img.width, img.height, img.hotX, img.hotY);
  e.text.wait.customPointer = true;
}

static void CmdSkipoff(Engine& e) { e.input.skipMode = e.input.autoMode = false; }

static void CmdIsskip(Engine& e) {
  int n = ReadNumVar(e, "isskipの引数は数字変数です。");
  const input::InputState& in = e.input;
  // Auto mode is tested first, so with both modes on the script gets 2.
  StoreNumber(e, n, in.autoMode ? 2 : in.skipMode ? 1 : 0);
}

static void CmdIsdown(Engine& e) {
  int n = ReadNumVar(e, "isdownの引数は数字変数です。");
  const input::InputState& in = e.input;
  // The button counts only while the window is in the foreground; held down over another program
  // it reads as 0.
  StoreNumber(e, n, in.foreground && in.leftDown ? 1 : 0);
}

// Wait cursor k, placed after the text (setcursor) or on the screen
// (abssetcursor).
static void SetCursor(Engine& e, bool relative) {
  // Both commands share the same arguments and checks, and differ only in whether x and y are
  // offsets from the pen or a place on the screen.
  int32_t k = ReadNumberExpr(e);
  if (k < 0 || k > 1)
    ErrorReport(e, "エラー", "カーソルは０（通常）と１（クリック消去用）です。");
  ExpectComma(e);
  // k indexes the cursor array, so from here on the code counts on ErrorReport not returning for
  // any other number.
  WaitCursor& c = e.text.wait.cursors[k];
  c.tag = ReadStringExpr(e);
  c.x = ReadNextNumber(e);
  c.y = ReadNextNumber(e);
  c.relative = relative;
  // Loading comes last, once the record has its new tag and placement, since LoadWaitCursor is
  // given only the index and finds the record through the engine.
  LoadWaitCursor(e, static_cast<int>(k));
}
static void CmdSetcursor(Engine& e) { SetCursor(e, true); }
static void CmdAbssetcursor(Engine& e) { SetCursor(e, false); }

// Reads two "%" targets that share one message.
static void ReadTwoTargets(Engine& e, const char* message, int* a, int* b) {
  *a = ReadNumVar(e, message);
  // Both variables are read before the caller does its work, so a wrong argument is reported
  // before any wait begins or any value is stored.
  ExpectComma(e);
  *b = ReadNumVar(e, message);
}

static void CmdGetcursorpos(Engine& e) {
  int a, b;
  ReadTwoTargets(e, "getcurposの第１，２引数は数字変数です。", &a, &b);
  int x, y;
  PenPosition(e, &x, &y);
  StoreNumber(e, a, x);
  StoreNumber(e, b, y);
}

static void CmdGetmousepos(Engine& e) {
  int a, b;
  ReadTwoTargets(e, "getmouseposの第１，２引数は数字変数です。", &a, &b);
  int x, y;
  e.platform.PointerPos(&x, &y);
  StoreNumber(e, a, x);
  StoreNumber(e, b, y);
}

static void CmdClickpos(Engine& e) {
  int a, b;
  ReadTwoTargets(e, "clickposの第１，２引数は数字変数です。", &a, &b);
  // The wait may also end without a click, for instance through skip mode or auto mode. The
  // variables then get whatever position is still recorded, which is -1, -1 after clickclear.
  ClickWait(e, -1, 0, 0);
  StoreNumber(e, a, e.input.clickX);
  StoreNumber(e, b, e.input.clickY);
}

static void CmdClickclear(Engine& e) { e.input.clickX = e.input.clickY = -1; }

static void CmdMovemousecursor(Engine& e) {
  int32_t x = ReadNumberExpr(e);
  int32_t y = ReadNextNumber(e);
  e.platform.WarpPointer(x, y);
}

static void CmdLrTrapValue(Engine& e) {
  input::InputState& in = e.input;
  if (PeekArgument(e) == '%') {
    // The variable's number is remembered so that a later click can be stored in it. Writing 0 now
    // lets the script tell that no click has come yet.
    in.clickValueVar = ReadNumVar(e, "");
    in.clickValueArmed = true;
    StoreNumber(e, in.clickValueVar, 0);
    return;
  }
  if (ReadKeyword(e, {"off"}) < 0)
    ErrorReport(e, "構文エラー", "lr_trap_valueの引数は数字変数かoffです。");
  // Only the watch is stopped; the variable keeps its last value.
  in.clickValueArmed = false;
}

// The argument of the trap commands: a label (into *label), or one of the
// words off, stop and resume.
enum TrapArgument { kTrapLabel = -1, kTrapOff, kTrapStop, kTrapResume };
static int ReadTrapArgument(Engine& e, const char* message, std::string* label) {
  // A label may be written directly with * or come from a string, so a quote or a $ also leads to
  // ReadLabel. Anything else must be one of the three words.
  char c = PeekArgument(e);
  if (c == '*' || c == '"' || c == '$') {
    *label = ReadLabel(e);
    return kTrapLabel;
  }
  // ReadKeyword gives the word's place in this list, which is returned as a TrapArgument. The list
  // and the enum must therefore keep the same order.
  const int word = ReadKeyword(e, {"off", "stop", "resume"});
  if (word < 0) ErrorReport(e, "エラー", message);
  return word;
}

// The words off, stop and resume of either trap; `label` is the trap's label.
static void TrapWord(Engine& e, int word, std::string* label) {
  // The click trap and the timer trap share one mode, so a stop given for one also holds the
  // other; each has its own label.
  TrapState& t = e.text.trap;
  if (word == kTrapOff) {
    // The mode is left alone: after stop and then off it is still 1, and arming a new label sets
    // it back to 0.
    label->clear();
  } else if (word == kTrapStop) {
    t.mode = 1;
  } else {  // resume
    // Whether the trap fired while held must be read before the mode goes back to 0, which would
    // lose it. After an off the label is empty, and resume then has nowhere to jump.
    bool fired = t.mode == 2;
    t.mode = 0;
    if (fired && !label->empty()) {
      // `label` points at the trap's own string, so the name is copied first; clearing it and then
      // passing it on would send the script to an empty label.
      std::string target = *label;
      label->clear();
      GotoLabel(e, target);
    }
  }
}

// The click traps: which clicks they catch, and the skip key with them.
static void ClickTrap(Engine& e, bool left, bool right, bool skip) {
  TrapState& t = e.text.trap;
  // The kind and the catch flags are set before the argument is read, so they change even for off,
  // stop and resume. An lr_trap followed by `trap resume` thus catches only left clicks from then
  // on.
  t.kind = TrapState::Click;
  t.catchLeft = left;
  t.catchRight = right;
  t.catchSkip = skip;
  // The label is read into a local string, which leaves the armed trap's label in place when the
  // argument turns out to be a word.
  std::string label;
  const int word = ReadTrapArgument(
      e, "trap命令のパラメータは、offもしくは*ラベル名もしくはstopもしくはresumeです。", &label);
  if (word == kTrapLabel) {
    // Clicks made before the trap was armed are dropped, or the next check could jump at once.
    // Setting the mode to 0 below also ends an earlier hold.
    input::DiscardClicksAndKeys(e);
    t.clickLabel = label;
    t.mode = 0;
    return;
  }
  TrapWord(e, word, &t.clickLabel);
}
// The three switches of these commands are left click, right click and skip mode, in that order.
static void CmdTrap(Engine& e) { ClickTrap(e, true, false, false); }
static void CmdLrTrap(Engine& e) { ClickTrap(e, true, true, false); }
static void CmdRTrap(Engine& e) { ClickTrap(e, false, true, false); }
static void CmdTrap2(Engine& e) { ClickTrap(e, true, false, true); }
static void CmdLrTrap2(Engine& e) { ClickTrap(e, true, true, true); }

static void CmdTimertrap(Engine& e) {
  TrapState& t = e.text.trap;
  // Naming the timer makes CheckTraps stop looking at the click trap, even if only a word follows.
  // The click trap's label is kept, so a later click trap command with resume can bring it back
  // into play.
  t.kind = TrapState::Timer;
  std::string label;
  const int word = ReadTrapArgument(
      e, "timertrap命令の第一パラメータは、offもしくは*ラベル名もしくはstopもしくはresumeです。",
      &label);
  if (word == kTrapLabel) {
    int32_t ms = ReadNextNumber(e);
    t.timerLabel = label;
    // The time runs from this moment, after the arguments have been read: 3000 at tick 10000 is
    // due at 13000. A negative number lies in the past and fires at the next check. Pending clicks
    // are not discarded, as they do not matter to the timer.
    t.timerDue = Now(e) + static_cast<uint32_t>(ms);
    t.mode = 0;
    return;
  }
  TrapWord(e, word, &t.timerLabel);
}

// Each row gives the command's name, its handler, the phases of the script in which it belongs,
// its form and a short summary. The entries in kWaitDocs carry the same names in another order, so
// a new command needs a row here and an entry there.
static const CommandRow kWaitCommands[] = {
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
    {"mousecursor", CmdMousecursor, PhaseGroup::Both, "mousecursor {off} | file:pointer",
     "uses a cursor file as the mouse pointer, or brings back the arrow"},
    {"automode_time", CmdAutomodeTime, PhaseGroup::Both, "automode_time n",
     "sets the automatic reading delay in milliseconds"},
    {"automode_time2", CmdAutomodeTime2, PhaseGroup::Both, "automode_time2 min, n, max",
     "sets the automatic reading delay and its slider's range"},
    {"skipoff", CmdSkipoff, PhaseGroup::Game, "skipoff", "ends skip mode"},
    {"isskip", CmdIsskip, PhaseGroup::Game, "isskip %v",
     "sets %v to the skip or automatic reading state"},
    {"isdown", CmdIsdown, PhaseGroup::Game, "isdown %v",
     "sets %v to 1 while the left mouse button is held"},
    {"setcursor", CmdSetcursor, PhaseGroup::Game, "setcursor k, tag:picture, x, y",
     "sets the click-wait (0) or page-wait (1) cursor, placed after the text"},
    {"abssetcursor", CmdAbssetcursor, PhaseGroup::Game, "abssetcursor k, tag:picture, x, y",
     "sets a wait cursor at a fixed position on the screen"},
    {"getcursorpos", CmdGetcursorpos, PhaseGroup::Game, "getcursorpos %x, %y",
     "reads where the next character will be drawn"},
    {"getmousepos", CmdGetmousepos, PhaseGroup::Game, "getmousepos %x, %y",
     "reads the pointer's position"},
    {"clickpos", CmdClickpos, PhaseGroup::Game, "clickpos %x, %y",
     "waits for a click and reads where it was"},
    {"clickclear", CmdClickclear, PhaseGroup::Game, "clickclear", "forgets clicks not yet taken"},
    {"movemousecursor", CmdMovemousecursor, PhaseGroup::Game, "movemousecursor x, y",
     "moves the pointer"},
    {"lr_trap_value", CmdLrTrapValue, PhaseGroup::Game, "lr_trap_value %v | {off}",
     "stores which button fired the click trap in %v"},
    {"trap", CmdTrap, PhaseGroup::Game, "trap *label | {off|stop|resume}",
     "jumps to a label when the player clicks"},
    {"lr_trap", CmdLrTrap, PhaseGroup::Game, "lr_trap *label | {off|stop|resume}",
     "jumps to a label on a left or right click"},
    {"r_trap", CmdRTrap, PhaseGroup::Game, "r_trap *label | {off|stop|resume}",
     "jumps to a label on a right click"},
    {"trap2", CmdTrap2, PhaseGroup::Game, "trap2 *label | {off|stop|resume}",
     "jumps to a label on a click or in skip mode"},
    {"lr_trap2", CmdLrTrap2, PhaseGroup::Game, "lr_trap2 *label | {off|stop|resume}",
     "jumps to a label on a left or right click or in skip mode"},
    {"timertrap", CmdTimertrap, PhaseGroup::Game, "timertrap *label, n | {off|stop|resume}",
     "jumps to a label after n milliseconds"},
};
// The reference entries of the waits (see CommandDoc).
static const CommandDoc kWaitDocs[] = {
    {"spwait",
     "n: the sprite, 0 to 999; another number does nothing",
     "Waits while sprite n's cell animation plays: for a one-shot or looping animation until its "
     "last cell has been shown for its time, for a back-and-forth one until it is back at cell "
     "0. A left click, Enter or the skip key ends the wait early. A sprite that is hidden, not "
     "loaded, has one cell or does not animate (loop mode 3) does not wait at all.",
     "none", "nothing",
     "lsp 10, \":a/4,100,0;aoi.png\", 0, 0\nprint 1\nspwait 10"},
    {"autoclick",
     "n: milliseconds after which each click wait goes on by itself; 0 or less turns it off "
     "(default off)",
     "While on, every click and page wait in text, `click` and `clickpos` end by themselves after "
     "n ms, and the player's clicks and keys do not end them sooner. Turning it on also turns "
     "off page-at-a-time display. For unattended demos.",
     "none", "nothing", "autoclick 1500\nこんにちは。@\nautoclick 0"},
    {"automode", "",
     "Keeps the auto mode item in the window's menu bar, so the player can turn on automatic "
     "reading there: without it the item is taken out when the game starts. In auto mode a "
     "click wait goes on by itself once the voice has ended and the delay of `automode_time` "
     "has passed; a click or `skipoff` ends it.",
     "none", "nothing", "automode\nautomode_time 1500"},
    {"mode_ext", "",
     "Another name for `automode`: it sets the same setting.",
     "none", "nothing", "mode_ext"},
    {"mousecursor",
     "file: a cursor file (`.cur`, `.ico`, or an `.ani`, of which the first frame is used), in "
     "the game folder or its archives; the word `off` instead brings back the platform's arrow",
     "Sets the mouse pointer over the window at once, until the next `mousecursor`. A file the "
     "decoder does not read leaves the arrow.",
     "`mousecursorのパラメータは、offかファイル名です。`: a word beginning with `o` that is not "
     "`off`\n"
     "`カーソルファイルが見つかりません。`: the file is neither in the folder nor in an archive",
     "nothing", "mousecursor off"},
    {"automode_time",
     "n: milliseconds auto mode waits at a click wait after the voice has ended (default 1000); "
     "a negative n waits -n ms for every two bytes of the line just shown (one full-width "
     "character)",
     "Sets the delay of auto mode, from the next click wait on. The settings file envdata keeps "
     "the delay between runs, and from the second run on its value replaces the one set in the "
     "define block; set in the game, it counts at once.",
     "none", "nothing", "automode_time -50"},
    {"automode_time2",
     "min: the lowest value the auto mode speed slider offers\n"
     "n: the delay of auto mode, as for `automode_time`\n"
     "max: the highest value the slider offers",
     "Sets the delay of auto mode and the range of the slider of the window menu's auto mode "
     "speed dialog, where the player can change it.",
     "none", "nothing", "automode_time2 200, 1000, 5000"},
    {"isdown",
     "%v: set to the answer",
     "Asks whether the left mouse button is held down now, with the window in front. Poll it in "
     "a loop with short waits for dragging or holding.",
     "`isdownの引数は数字変数です。`: the argument is not a numeric variable",
     "1 in %v while the button is held, else 0", "isdown %0\nif %0 == 1 wait 10"},
    {"setcursor",
     "k: which cursor: 0 the click wait cursor (after `@`), 1 the page wait cursor (after `\\`)\n"
     "tag: its picture, an image tag; several cells animate it (default "
     "`:l/3,160,2;cursor0.bmp` and `cursor1.bmp`)\n"
     "x: how far right of the next character's place it is drawn, in pixels\n"
     "y: how far below it",
     "Sets the wait cursor that blinks at text waits, placed by the text: it follows the pen. "
     "It is loaded at once and is seen at the next wait. A picture that cannot be loaded shows "
     "as a small placeholder. A reset brings back the defaults.",
     "`カーソルは０（通常）と１（クリック消去用）です。`: k is not 0 or 1", "nothing",
     "setcursor 0, \":l/2,300,0;aoi.png\", 4, 0"},
    {"abssetcursor",
     "k: which cursor: 0 the click wait cursor, 1 the page wait cursor\n"
     "tag: its picture, an image tag\n"
     "x: its left edge on the screen\n"
     "y: its top edge on the screen",
     "As `setcursor`, but the cursor stands at a fixed place on the screen, wherever the text "
     "ends.",
     "`カーソルは０（通常）と１（クリック消去用）です。`: k is not 0 or 1", "nothing",
     "abssetcursor 1, \":a;aoi.png\", 600, 440"},
    {"getcursorpos",
     "%x: set to the left edge of the next character's place, in screen pixels\n"
     "%y: set to its top edge",
     "Reads where the text window will draw the next character (without any ruby above it), "
     "to place a picture after the text.",
     "`getcurposの第１，２引数は数字変数です。`: an argument is not a numeric variable",
     "the two variables", "getcursorpos %0, %1"},
    {"clickclear", "",
     "Forgets where the last click was: `clickpos` and the click position read elsewhere give "
     "-1, -1 until the next click.",
     "none", "nothing", "clickclear"},
    {"movemousecursor",
     "x: where to put the pointer, in the window's picture (0 is its left edge)\n"
     "y: the same, down from the top edge",
     "Moves the mouse pointer at once, for example onto the first button of a menu.",
     "none", "nothing", "movemousecursor 320, 240"},
    {"lr_trap_value",
     "%v: the variable to set; the word `off` instead stops watching",
     "Watches for the next click: %v is set to 0 now, then to 1 by the next left click or to -1 "
     "by the next right click, after which the watch ends by itself. With a click trap it tells "
     "which button fired it.",
     "`lr_trap_valueの引数は数字変数かoffです。`: the argument is neither a numeric variable "
     "nor `off`",
     "0 in %v at once; 1 or -1 at the next click",
     "lr_trap_value %0\nlr_trap *clicked\nwait 1000\n*clicked\nlr_trap off"},
    {"trap",
     "*label: where to jump when the trap fires (a string expression beginning with `*` may "
     "name it); arms the trap\n"
     "{off|stop|resume}: `off` takes the trap away; `stop` holds it: a click is remembered "
     "but does not jump; `resume` lets it act again and, if it was clicked while held, jumps at "
     "once",
     "Arms the click trap: from then on, a left click makes the script jump to the label, once (the "
     "trap is then used up; arm it again for the next). The trap is looked at before each "
     "statement, so a click during `wait` or `waittimer` jumps when that wait ends (`delay` "
     "ends at the click, then jumps); a click a click wait (`@`, `\\`, `click`) or a button "
     "wait takes for itself does not fire it. Arming it throws "
     "away clicks and keys not yet taken. There is one click trap: `trap`, `lr_trap`, `r_trap`, "
     "`trap2` and `lr_trap2` each replace it (and set which clicks it catches, also with "
     "`off`, `stop` or `resume`).",
     "`trap命令のパラメータは、offもしくは*ラベル名もしくはstopもしくはresumeです。`: the "
     "argument is no label and no one of the three words",
     "nothing",
     "trap *skipped\nwait 2000\n*skipped\ntrap off"},
    {"lr_trap",
     "*label: where to jump, as for `trap`\n"
     "{off|stop|resume}: as for `trap`",
     "As `trap`: the one click trap, armed and held in the same way, but "
     "a left or a right click fires it.",
     "`trap命令のパラメータは、offもしくは*ラベル名もしくはstopもしくはresumeです。`: the "
     "argument is no label and no one of the three words",
     "nothing",
     "lr_trap *clicked\nwait 2000\n*clicked"},
    {"r_trap",
     "*label: where to jump, as for `trap`\n"
     "{off|stop|resume}: as for `trap`",
     "As `trap`: the one click trap, armed and held in the same way, but "
     "a right click fires it.",
     "`trap命令のパラメータは、offもしくは*ラベル名もしくはstopもしくはresumeです。`: the "
     "argument is no label and no one of the three words",
     "nothing",
     "r_trap *cancel\nwait 2000\n*cancel"},
    {"trap2",
     "*label: where to jump, as for `trap`\n"
     "{off|stop|resume}: as for `trap`",
     "As `trap`: the one click trap, armed and held in the same way, but "
     "a left click or skip mode being on fires it.",
     "`trap命令のパラメータは、offもしくは*ラベル名もしくはstopもしくはresumeです。`: the "
     "argument is no label and no one of the three words",
     "nothing",
     "trap2 *skipped\nwait 2000\n*skipped"},
    {"lr_trap2",
     "*label: where to jump, as for `trap`\n"
     "{off|stop|resume}: as for `trap`",
     "As `trap`: the one click trap, armed and held in the same way, but "
     "a left or a right click or skip mode being on fires it.",
     "`trap命令のパラメータは、offもしくは*ラベル名もしくはstopもしくはresumeです。`: the "
     "argument is no label and no one of the three words",
     "nothing",
     "lr_trap2 *out\nlr_trap2 stop\nwait 500\nlr_trap2 resume\n*out"},
    {"timertrap",
     "*label: where to jump when the time is up; arms the timer trap\n"
     "n: milliseconds from now\n"
     "{off|stop|resume}: `off` takes the trap away; `stop` holds it: the time running out is "
     "remembered but does not jump; `resume` lets it act again and, if the time ran out while "
     "held, jumps at once",
     "Arms the timer trap: once n ms have passed, the script jumps to the label before the next "
     "statement (a running `wait` is finished first), once. There is one timer trap beside the "
     "click trap, but only the kind named by the last trap command is watched: after "
     "`timertrap` (also with a word) the click trap lies still until a click trap command names "
     "it again. The hold of `stop` is shared by the two.",
     "`timertrap命令の第一パラメータは、offもしくは*ラベル名もしくはstopもしくはresumeです。`: "
     "the first argument is no label and no one of the three words",
     "nothing",
     "timertrap *late, 3000\n*loop\nwait 10\ngoto *loop\n*late"},
    {"click", "",
     "Stops the script until the player clicks (or presses Enter or Space). No wait cursor "
     "shows and a right click does not open the system menu. Skip mode passes it at once.",
     "none", "nothing", "click"},
    {"lrclick", "",
     "Stops the script until the player clicks the left or the right button.",
     "none", "`getret` gives 1 after a left click, 0 after a right click",
     "lrclick\ngetret %0\nif %0 == 0 goto *back\n*back"},
    {"wait", "n: milliseconds to wait, 0 or more (a negative n waits not at all)",
     "Stops the script for n milliseconds: clicks and skip mode do not shorten it (Enter, "
     "pressed and let go, does). Animations go on meanwhile.",
     "none", "nothing", "wait 500"},
    {"delay", "n: milliseconds to wait, 0 or more",
     "As `wait`, but a click, the skip key or skip mode ends the wait early.",
     "none", "nothing", "delay 2000"},
    {"resettimer", "",
     "Starts the script's stopwatch from 0 now; `gettimer` and `waittimer` measure from here.",
     "none", "nothing", "resettimer"},
    {"waittimer", "n: milliseconds after the last `resettimer`",
     "Stops the script until the stopwatch reaches n; when it is already past n it goes on at "
     "once. Keeps a steady pace however long the lines before it took. Clicks do not end it.",
     "none", "nothing", "resettimer\nwait 100\nwaittimer 300"},
    {"gettimer", "%v: set to the time",
     "Reads the stopwatch.",
     "`gettimerの引数は数字変数です。`: the argument is not a numeric variable",
     "the milliseconds since the last `resettimer` in %v", "resettimer\ngettimer %0"},
    {"clickpos",
     "%x: set to the click's x on the screen\n"
     "%y: set to its y",
     "Stops the script until the player clicks, then stores where.",
     "`clickposの第１，２引数は数字変数です。`: an argument is not a numeric variable",
     "the click's position in %x and %y", "clickpos %0, %1"},
    {"getmousepos",
     "%x: set to the pointer's x on the screen\n"
     "%y: set to its y",
     "Reads where the pointer is now, without waiting.",
     "`getmouseposの第１，２引数は数字変数です。`: an argument is not a numeric variable",
     "the position in %x and %y", "getmousepos %0, %1"},
    {"skipoff", "", "Turns skip mode and automatic reading off at once.", "none", "nothing",
     "skipoff"},
    {"isskip", "%v: set to the state",
     "Asks whether the player is skipping or reading automatically.",
     "`isskipの引数は数字変数です。`: the argument is not a numeric variable",
     "in %v: 0 for neither, 1 in skip mode, 2 in automatic reading", "isskip %0"},
};


void RegisterWaitCommands(CommandTable& table) {
  // Both tables are static, so they exist for the whole run of the program, whatever the command
  // table keeps of them.
  table.Register("Waits, clicks, the mouse and traps", kWaitCommands, kWaitDocs);
}

}  // namespace mrv::text
