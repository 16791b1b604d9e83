// Waiting for the player: the menu items that change text settings, the
// click and timed waits, the right click inside a wait and the traps.

#include <algorithm>
#include <cstring>

#include "script/context.h"
#include "graphics/graphics.h"
#include "text/text.h"
#include "sound/sound.h"
#include "input/input.h"
#include "script/script.h"
#include "platform/platform.h"
#include "text/internal.h"
#include "text/cursor.h"

namespace mrv::text {

// ---------------------------------------------------------------------------
// Menu items
// ---------------------------------------------------------------------------

void RequestSkipMode(Engine& e) {
  TextState& t = e.text;
  // With no read flags loaded the check is passed over, so skipping starts anywhere.
  if (t.kidokuOn && !t.readFlags.empty()) {
    size_t byte = static_cast<size_t>(e.cursor) / 8;
    // One bit per script position, lowest bit first: cursor 19 looks at byte 2, bit 3. A position
    // beyond the table counts as unread, and the request is then dropped silently.
    bool read = byte < t.readFlags.size() && (t.readFlags[byte] >> (e.cursor % 8) & 1);
    if (!read) return;
  }
  e.input.skipMode = true;
}

void MenuCommand(Engine& e, int id) {
  TextState& t = e.text;
  switch (id) {
    case 40006: RequestSkipMode(e); break;
    case 40019: e.input.autoMode = true; break;
    // Ignored while automatic clicks are on; 40008 clears the flag either way.
    case 40007: if (!t.wait.autoClickOn) t.pageAtATime = true; break;
    case 40008: t.pageAtATime = false; break;
    // The three ids are consecutive, so the subtraction gives choices 0, 1 and 2.
    case 40014: case 40015: case 40016: t.speedChoice = id - 40014; break;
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
  if (!e.text.systemMenu.backdropShown) gfx::AnimationTick(e);
}

// Callers subtract two of these values rather than comparing them, so a wrap of the 32-bit count
// does no harm: from 0xFFFFFFF0 to 0x10 is still 32 ms.
uint32_t Now(Engine& e) { return e.platform.Ticks(); }

// ---------------------------------------------------------------------------
// Click wait and timed wait
// ---------------------------------------------------------------------------

// Milliseconds auto mode waits after the last line.
static uint32_t AutoModeDelay(const Engine& e) {
  // Zero or more is a fixed delay. A negative value is a time per two bytes of the last line: -50
  // with 41 bytes gives 50 * 20 = 1000 ms.
  int32_t d = e.text.wait.autoModeDelay;
  if (d >= 0) return static_cast<uint32_t>(d);
  return static_cast<uint32_t>(-static_cast<int64_t>(d) * (e.text.wait.lastLineBytes / 2));
}

WaitEnd ClickWait(Engine& e, int cursor, int penX, int penY) {
  input::InputState& in = e.input;
  const WaitSettings& w = e.text.wait;
  // Input from before the wait must not end it, so the queue and both flags are emptied first.
  input::DiscardClicksAndKeys(e);
  in.advance = in.rightClick = false;
  // Skipping leaves before the cursor, the click sound and the first pump; automatic clicks take
  // precedence and run their full delay.
  if (!w.autoClickOn && input::IsSkipping(e)) return WaitEnd::Advanced;

  CursorShow shown;
  if (cursor >= 0) shown = ShowWaitCursor(e, cursor, penX, penY);
  uint32_t t0 = Now(e);
  WaitEnd end = WaitEnd::Advanced;
  bool saved = false;
  for (;;) {
    uint32_t elapsed = Now(e) - t0;
    // A player who stops to read: the files that outlive the run are
    // written once, so a crash later loses little.
    if (!saved && elapsed > 1000) {
      saved = true;
      e.upcalls.savePersistentData(e);
    }
    // The delay counts from the start of the wait, not from the end of the voice: with a 3000 ms
    // voice and a 1000 ms delay the wait ends as soon as the voice stops.
    if (in.autoMode && !snd::VoicePlaying(e) && elapsed >= AutoModeDelay(e)) break;
    if (w.autoClickOn && elapsed >= static_cast<uint32_t>(w.autoClickDelay)) break;
    Event ev;
    bool got = input::PumpOne(e, 5, &ev);
    // Under automatic clicks neither a click nor skip mode shortens the wait.
    if (!w.autoClickOn) {
      if (in.advance || input::IsSkipKeyDown(e)) {
        in.advance = false;
        break;
      }
      if (in.skipMode) break;
    }
    // Waits without a cursor offer neither the right-click action nor the backlog.
    if (cursor >= 0 && !w.autoClickOn) {
      Platform& p = e.platform;
      if (in.rightClick || (in.foreground && p.IsKeyDown(kKeyEscape))) {
        while (in.foreground && p.IsKeyDown(kKeyEscape)) input::PumpOne(e, 5);
        // Cleared after Escape is let go and before the action runs, so that one press gives one
        // action.
        in.rightClick = false;
        HideWaitCursor(e, &shown);
        // The action is told which kind of wait it interrupts: cursor 1 stands for '\\', other
        // cursors for '@'. If it returns false the cursor is put back and the same wait goes on
        // with its old start time.
        if (RightClickAction(e, e.cursor, cursor == 1 ? '\\' : '@') || e.systemResetRequested) {
          end = WaitEnd::Interrupted;
          break;
        }
        shown = ShowWaitCursor(e, cursor, penX, penY);
      }
      // `ev` is filled only when PumpOne got an event, hence the test of `got` first.
      if (got && ev.type == EventType::Wheel && ev.delta > 0) {
        HideWaitCursor(e, &shown);
        ViewBacklog(e);
        shown = ShowWaitCursor(e, cursor, penX, penY);
      }
    }
    WaitTick(e);
    if (cursor >= 0) AnimateWaitCursor(e, &shown);
    if (e.quitting || e.menuResetRequested || e.systemResetRequested) {
      end = WaitEnd::Interrupted;
      break;
    }
  }
  // An interrupted wait is silent. Cursor 0 sounds even when skip mode ended the wait, the others
  // do not. `cursor` also indexes clickVoices, so it must lie within that table.
  if (cursor >= 0 && end == WaitEnd::Advanced && (cursor == 0 || !in.skipMode)) {
    const std::string& voice = e.text.systemMenu.clickVoices[cursor];
    if (!voice.empty()) snd::PlaySystemSound(e, voice, false);
  }
  if (cursor >= 0) HideWaitCursor(e, &shown);
  return end;
}

// True means the player ended the wait, false that the time ran out or the engine is quitting.
// Input already queued counts here; TimedWait discards it first. A negative time is taken as 0,
// which still pumps once.
bool WaitFor(Engine& e, int32_t ms, bool clickable) {
  input::InputState& in = e.input;
  uint32_t deadline = Now(e) + static_cast<uint32_t>(ms < 0 ? 0 : ms);
  bool enterHeld = false;
  while (!e.quitting) {
    Event ev;
    bool got = input::PumpOne(e, 2, &ev);
    if (clickable && got && ev.type == EventType::MouseUp && ev.button == kButtonLeft) return true;
    if (clickable && input::IsSkipKeyDown(e)) return true;
    // Enter ends the wait when it is released, not when pressed, and does so whatever `clickable`
    // says.
    if (in.foreground && e.platform.IsKeyDown(kKeyReturn)) enterHeld = true;
    else if (enterHeld) return true;
    if (clickable && in.skipMode) return true;
    WaitTick(e);
    // The signed difference keeps the test right when the deadline lies past the wrap of the tick
    // count.
    if (static_cast<int32_t>(Now(e) - deadline) >= 0) return false;
  }
  return false;
}

bool TimedWait(Engine& e, int32_t ms, bool clickable) {
  input::DiscardClicksAndKeys(e);
  return WaitFor(e, ms, clickable);
}

// ---------------------------------------------------------------------------
// Traps
// ---------------------------------------------------------------------------

bool TrapConditionHolds(Engine& e) {
  // Reads the input flags without clearing them; CheckTraps clears them once it acts.
  const TrapState& t = e.text.trap;
  const input::InputState& in = e.input;
  return (t.catchSkip && in.skipMode) || (t.catchLeft && in.advance) ||
         (t.catchRight && in.rightClick);
}

void CheckTraps(Engine& e) {
  TrapState& t = e.text.trap;
  input::InputState& in = e.input;
  if (t.kind == TrapState::Timer) {
    if (t.timerLabel.empty()) return;
    if (static_cast<int32_t>(Now(e) - t.timerDue) < 0) return;
    // Mode 1 records the firing by moving to mode 2 instead of jumping. Mode 2 then keeps the trap
    // from acting again until the mode is set anew.
    if (t.mode == 2) return;
    if (t.mode == 1) {
      t.mode = 2;
      return;
    }
    // The label is copied and cleared before the jump, so the trap fires once and GotoLabel gets a
    // string that the clearing does not touch.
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
  if (!fired) fired = TrapConditionHolds(e);
  if (!fired || t.mode == 2) return;
  // The click is used up by the trap; left set, these flags could also be seen by other code that
  // reads them.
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
  TrapState& t = e.text.trap;
  t.clickLabel.clear();
  t.timerLabel.clear();
  // An empty label disarms either kind in CheckTraps, so `kind`, `timerDue` and the catch flags
  // can stay as they are. The mode is taken from a fresh TrapState to keep its default in one
  // place.
  t.mode = TrapState{}.mode;
  ResetWaitCursors(e);
}

}  // namespace mrv::text
