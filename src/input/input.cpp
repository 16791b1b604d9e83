// The window procedure's part of input: recording events for the waiting
// loops, the pump, and the skip key.

#include "input/input.h"

#include "script/context.h"
#include "platform/platform.h"
#include "script/args.h"

namespace mrv::input {

// Turns window events into the fields of e.input that waiting loops read. PumpOne takes one event
// from the platform and passes it to HandleEvent, which sends timer and close events to upcalls,
// ends the run on Quit and leaves the rest to RecordInput. Flags such as advance stay set until a
// reader or one of the two resets clears them. WaitingForPlayer publishes the current wait for as
// long as it lives, and the skip queries combine the stored mode with the live keys.
void InitDefaults(Engine& e) {
  const PlayerWait* waiting = e.input.waiting;  // (the wait around a reset goes on)
  e.input = InputState{};
  e.input.waiting = waiting;
}

// A partial reset: pending clicks, the skip and auto modes and the armed click value return to
// their defaults, while leftDown and foreground keep following the real window.
void ResetGame(Engine& e) {
  InputState& in = e.input;
  const InputState d;
  in.advance = d.advance;
  in.rightClick = d.rightClick;
  in.skipMode = d.skipMode;
  in.autoMode = d.autoMode;
  in.clickValueArmed = d.clickValueArmed;
}

// ---------------------------------------------------------------------------
// Recording input
// ---------------------------------------------------------------------------

// The character a key gives, as a character message would carry it; 0 for
// keys without one (Control, the arrows, the function keys).
static int CharacterOf(Engine& e, int key) {
  // Key codes for letters are upper case: without Shift, 'N' becomes 'n'. The shortcuts in
  // RecordInput test lower case, so Shift+N does not trigger them.
  if (key >= 'A' && key <= 'Z')
    return e.platform.IsKeyDown(kKeyShift) ? key : key - 'A' + 'a';
  if (key >= '0' && key <= '9') return key;
  switch (key) {
    case kKeyBackspace: case kKeyTab: case kKeyReturn: case kKeyEscape: case kKeySpace:
      return key;
    default:
      return 0;
  }
}

static void RecordPosition(InputState& in, int x, int y) {
  in.lastParam = in.clickX = x;
  in.lastParamY = in.clickY = y;
}

// Records one window event into the input state.
static void RecordInput(Engine& e, const Event& ev) {
  InputState& in = e.input;
  in.lastMessage = ev.type;
  switch (ev.type) {
    case EventType::MouseMove:
      in.lastParam = ev.x;
      in.lastParamY = ev.y;
      break;
    case EventType::MouseDown:
      if (ev.button == kButtonLeft) in.leftDown = true;
      RecordPosition(in, ev.x, ev.y);
      break;
    case EventType::MouseUp: {
      if (ev.button == kButtonLeft) in.leftDown = false;
      if (ev.button != kButtonLeft && ev.button != kButtonRight) break;
      // A click while skip or auto mode is on only ends that mode.
      if (in.autoMode || in.skipMode) {
        // Leaving here keeps the click from setting advance, calling leftClick or answering an
        // armed click value.
        in.autoMode = in.skipMode = false;
        break;
      }
      bool left = ev.button == kButtonLeft;
      (left ? in.advance : in.rightClick) = true;
      if (left) e.upcalls.leftClick(e);
      if (in.clickValueArmed) {
        // One click answers one arming: left stores 1, right stores -1.
        in.clickValueArmed = false;
        StoreNumber(e, in.clickValueVar, left ? 1 : -1);
      }
      RecordPosition(in, ev.x, ev.y);
      break;
    }
    case EventType::Wheel:
      in.lastParam = ev.delta;
      break;
    case EventType::KeyDown: {
      int c = CharacterOf(e, ev.key);
      // Keys without a character, such as the arrows, leave skip mode and lastParam untouched.
      if (!c) break;
      in.lastParam = c;
      // Cleared before the menu command below, so that a skip mode set by that command survives
      // this key press.
      in.skipMode = false;
      if (c == 'n') e.upcalls.menuCommand(e, 40006);
      if (c == 'd') e.upcalls.debugKey(e);
      // Space and Return advance like a left click, but neither call leftClick nor answer an armed
      // click value.
      if (c == ' ' || c == '\r') in.advance = true;
      break;
    }
    case EventType::FocusLost:
      in.foreground = false;
      // The release may go to another window, which would leave the button recorded as held.
      in.leftDown = false;
      break;
    case EventType::FocusGained:
      in.foreground = true;
      break;
    case EventType::Menu:
      e.upcalls.menuCommand(e, ev.id);
      break;
    default:
      break;
  }
}

void HandleEvent(Engine& e, const Event& ev) {
  switch (ev.type) {
    case EventType::Timer:
      e.upcalls.timerTick(e);
      break;
    case EventType::Close:
      e.upcalls.close(e);
      break;
    case EventType::Quit:
      // Set before the throw, so code that catches RunEnd already sees it; PumpOne does not return
      // for this event.
      e.quitting = true;
      throw RunEnd{RunEnd::Close};
    default:
      RecordInput(e, ev);
      break;
  }
}

// ---------------------------------------------------------------------------
// The pump
// ---------------------------------------------------------------------------

bool PumpOne(Engine& e, uint32_t pauseMs, Event* handled) {
  // The pause comes first, so it is spent even when an event is already waiting.
  e.platform.Sleep(pauseMs);
  if (!e.platform.PumpOne(handled)) return false;
  e.input.lastMessage = handled->type;
  HandleEvent(e, *handled);
  return true;
}

bool PumpOne(Engine& e, uint32_t pauseMs) {
  Event ev;
  return PumpOne(e, pauseMs, &ev);
}

// Both pointers lead to the wait_ member, so they are valid only while this object lives. outer_
// keeps the enclosing wait for the destructor.
WaitingForPlayer::WaitingForPlayer(Engine& e, PlayerWait wait)
    : e_(e), wait_(std::move(wait)), outer_(e.input.waiting) {
  e.input.waiting = &wait_;
  e.platform.SetPlayerWait(&wait_);
}

// Also runs when RunEnd unwinds the stack. Nested waits must end innermost first, each putting
// back the one around it.
WaitingForPlayer::~WaitingForPlayer() {
  e_.input.waiting = outer_;
  e_.platform.SetPlayerWait(outer_);
}

void DiscardClicksAndKeys(Engine& e, bool rightToo) {
  Event ev;
  auto match = [&e, rightToo](const Event& x) {
    return (x.type == EventType::MouseUp &&
            (x.button == kButtonLeft || (rightToo && x.button == kButtonRight))) ||
           (x.type == EventType::KeyDown && CharacterOf(e, x.key) != 0);
  };
  // Matching events are dropped without reaching HandleEvent; flags already recorded, such as
  // advance, stay as they are.
  while (e.platform.TakePendingIf(match, &ev)) {
  }
}

// ---------------------------------------------------------------------------
// Skipping
// ---------------------------------------------------------------------------

bool IsSkipKeyDown(Engine& e) {
  // Control held down while another window has the focus must not skip.
  if (!e.input.foreground) return false;
  Platform& p = e.platform;
  return p.IsKeyDown(kKeyControl) && (!e.input.skipKeyNeedsAlt || p.IsKeyDown(kKeyAlt));
}

// Skip mode counts even without the focus; the key counts only while held.
bool IsSkipping(Engine& e) { return e.input.skipMode || IsSkipKeyDown(e); }

}  // namespace mrv::input
