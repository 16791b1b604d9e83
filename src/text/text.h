// Text and interaction: the text window, printing, glyphs and fonts, waiting
// for the player, choices and buttons, the backlog and the system menu.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mrv {
struct Engine;
class CommandTable;
struct Event;
}  // namespace mrv

namespace mrv::text {

// What the window procedure records for the waiting loops.
struct InputState {
  bool leftClicked = false;     // a left click is pending
  bool rightClicked = false;    // a right click is pending
  int wheel = 0;                // pending wheel steps
  int lastKey = 0;              // last key pressed (Key), 0 when consumed
  int pointerX = 0, pointerY = 0;
  bool skipMode = false;        // skip mode is on
  bool autoMode = false;        // auto mode is on
};

// Traps: the label the statement loop jumps to on a click or a timer.
struct TrapState {
  enum Kind { Click, Timer } kind = Click;
  std::string clickLabel;       // empty: no click trap
  std::string timerLabel;       // empty: no timer trap
  uint32_t timerDue = 0;        // ms clock value the timer trap fires at
  int mode = 0;                 // 0 normal, 1 armed once, 2 suspended
  bool catchRight = false;      // the click trap also catches right clicks
  bool catchSkip = false;       // `trap2`: skip mode fires the trap
};

struct TextState {
  InputState input;
  TrapState trap;

  // Text position and window geometry the statement loop reads.
  int column = 0;               // current column of the text position
  int row = 0;                  // current row
  int rows = 0;                 // rows of the text window

  // Page endings of text lines.
  bool linePage = false;        // `linepage`: "\" after every line
  bool linePage2 = false;       // `linepage2`: "@" or "\" by row
  int linePage2Lines = 0;       // lines set by `linepage2` / `clickstr`

  // Read-text (kidoku) marking.
  bool kidokuOn = true;         // marking in effect
  std::vector<uint8_t> readFlags;  // one bit per script byte

  // Kinsoku tables (CP932 two-byte characters).
  std::string kinsokuStart;     // may not begin a line
  std::string kinsokuEnd;       // may not end a line
};

void RegisterCommands(CommandTable& table);
// Initialisation-pass defaults before the script is read.
void InitDefaults(Engine& e);
// Defaults that depend on the picture size.
void InitAfterScript(Engine& e);
// Start-of-game state.
void ResetGame(Engine& e);
// The text printer: prints one assembled line (CP932).
void PrintLine(Engine& e, const std::string& line);
// Records one window event into the input state.
void RecordInput(Engine& e, const Event& ev);
// Takes and handles at most one waiting event. False if there was none.
bool PumpOne(Engine& e);
// The `game` command's text step: the default font becomes the current one.
void BeginGame(Engine& e);
// Loads what the define phase configured (the backlog cursor images ...).
void AfterDefine(Engine& e);
// Adds a speaker tag (CP932) to the backlog's name list.
void AddBacklogName(Engine& e, const std::string& name);
// The click trap's conditions besides a pending button-up: skip mode under
// `trap2`, a pending left click, a pending right click when caught.
bool TrapConditionHolds(Engine& e);

}  // namespace mrv::text
