// Player input: what the window procedure records for the waiting loops, the
// event pump, skip and auto mode, and the window's events.
//
// Input sits above the script core and below graphics, sound and text. What
// those layers do when an event arrives (the sound's timer duties, the menu
// items that change text settings, the click that stops a wave) is reached
// through the engine's Upcalls (script/context.h); the waiting loops above
// act on what the pump recorded.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace mrv {
struct Engine;
}  // namespace mrv

namespace mrv::input {

// What the window procedure records for the waiting loops.
struct InputState {
  EventType lastMessage{};      // type of the last event the window received
  int lastParam = 0;            // character code, pointer x, or signed wheel delta
  int lastParamY = 0;           // pointer y of a mouse event
  bool advance = false;         // left click, Enter or Space: the player asks to go on
  bool rightClick = false;      // right button released
  int clickX = -1, clickY = -1; // pointer position of the last click
  bool skipMode = false;        // waits end at once
  bool autoMode = false;        // click waits end by themselves
  bool clickValueArmed = false; // `lr_trap_value`: the next click stores into clickValueVar
  int clickValueVar = 0;        // numeric variable receiving 1 (left) or -1 (right)
  bool foreground = true;       // the main window has the focus
  bool leftDown = false;        // the left button is held now (`isdown`)
  bool skipKeyNeedsAlt = false; // `ctrlalt`: the skip key is Ctrl and Alt together
  const PlayerWait* waiting = nullptr;  // the innermost wait for the player (WaitingForPlayer)
};

// Initialisation-pass state.
void InitDefaults(Engine& e);
// Start-of-game state: no pending click, skip and auto mode off, no
// `lr_trap_value` target.
void ResetGame(Engine& e);

// The window procedure: handles one event taken from the platform. A close
// asks the player and may end the run (RunEnd::Close); a quit ends it.
void HandleEvent(Engine& e, const Event& ev);
// Sleeps `pauseMs`, then takes and handles at most one waiting event.
// False if there was none.
bool PumpOne(Engine& e, uint32_t pauseMs = 5);
// PumpOne that also hands back the event it handled in *handled.
bool PumpOne(Engine& e, uint32_t pauseMs, Event* handled);
// Removes the waiting left-button releases (with `rightToo` the right-button
// ones as well) and character keys: the start of every wait.
void DiscardClicksAndKeys(Engine& e, bool rightToo = false);

// While one lives, the engine waits for the player as `wait` says; the
// platform hears of it, and of the wait around it again at the end.
class WaitingForPlayer {
 public:
  WaitingForPlayer(Engine& e, PlayerWait wait);
  ~WaitingForPlayer();
  WaitingForPlayer(const WaitingForPlayer&) = delete;
  WaitingForPlayer& operator=(const WaitingForPlayer&) = delete;

 private:
  Engine& e_;
  PlayerWait wait_;
  const PlayerWait* outer_;
};

// Control (with `ctrlalt`: Control and Alt) is held in the focused window.
bool IsSkipKeyDown(Engine& e);
// Is the player skipping: skip mode is on or the skip key is held.
bool IsSkipping(Engine& e);

}  // namespace mrv::input
