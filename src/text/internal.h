// Shared inside src/text: the pieces the text files hand each other. Other
// subsystems include text/text.h only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/graphics.h"
#include "script/args.h"
#include "script/command.h"
#include "text/text.h"

namespace mrv::text {

// --- input ----------------------------------------------------------------------------

// The platform's millisecond clock.
uint32_t Now(Engine& e);
// TimedWait without discarding the waiting clicks first.
bool WaitFor(Engine& e, int32_t ms, bool clickable);
// What a right click (or Escape) does in a wait. A right-click routine
// returns to `returnPosition` and enters the wait `interruptedWait` again
// ('@' or '\\'; 0: none). True when the wait must end.
bool RightClickAction(Engine& e, int32_t returnPosition, char interruptedWait);
// The start-of-game state of the waits and the cursors.
void ResetInput(Engine& e);

// --- the dialogs ----------------------------------------------------------------------

// The text-input dialog with `prompt` (CP932), asked again after a message
// box until the text has at most `max` bytes (and, with `fullWidth`, only
// two-byte characters). *value (CP932) is the text it opens with and, when
// it returns true, the text accepted; false when the player closed it.
bool AskText(Engine& e, const std::string& prompt, int32_t max, bool fullWidth, std::string* value);
// The number-input dialog: an optionally signed decimal number.
bool AskNumber(Engine& e, const std::string& prompt, int32_t* value);

// --- the window and the printer ----------------------------------------------------------

// The kinsoku sets: characters that may not begin a line, and not end one.
inline bool KinsokuStart(const TextState& t, uint16_t code) { return InSjisSet(t.kinsokuStart, code); }
inline bool KinsokuEnd(const TextState& t, uint16_t code) { return InSjisSet(t.kinsokuEnd, code); }

// The start-of-game text window.
void ResetWindow(Engine& e);
// The pen position of the next character cell (without the ruby offset).
void PenPosition(const Engine& e, int* x, int* y);
// Sizes the text layer to the screen and clears it.
void ClearTextLayer(Engine& e);
// Clears the text layer over the inclusive rectangle.
void ClearLayerArea(Engine& e, int l, int t, int r, int b);
// Draws `text` (CP932) again from pen (x, y) up to pixel column `right` in
// the text layer, in colour 0xRRGGBB, and shows it.
void RedrawLayerText(Engine& e, int x, int y, int right, const std::string& text, int32_t colour);
// Copies the window settings the scene shows into its window layer; called
// whenever one of them changes.
void UpdateWindowLayer(Engine& e);
// The speed `textspeeddefault` and `!sd` choose.
int32_t DefaultSpeed(const Engine& e);
// The frame rectangle grown by `grow` pixels to the right and down.
gfx::Rect FrameRect(const TextWindow& w, int grow);
// Composes the rectangle and shows it with transition `effect`.
void ComposeAndShow(Engine& e, const gfx::Rect& r, int effect, int duration, const std::string& mask);
// Takes the window off the screen whatever `erasetextwindow` says.
void HideNow(Engine& e);
// Brings the screen picture to the window.
void PresentScreen(Engine& e);
// Rebuilds the screen in the inclusive rectangle (the scene, then the window
// when it is shown) and shows it.
void RecomposeArea(Engine& e, int l, int t, int r, int b);

// --- choices and buttons -------------------------------------------------------------

// The cells DrawMenuText gives a text (CP932): every character but blanks.
int Cells(const std::string& text);
// Cuts `text` (CP932) into rows of at most `perRow` cells.
std::vector<std::string> WrapRows(const std::string& text, int perRow);

// Shows the items from the text position (column, row) of the window, or in
// menu mode centred on the screen in the menu metrics and colours, and
// returns the index chosen; -1 when the player cancelled in menu mode or a
// right-click action ended the wait.
int Select(Engine& e, const std::vector<ChoiceItem>& items, int column, int row, bool menuMode);
// `btndef`: an empty table and every setting it holds back to its start.
void ClearButtons(Engine& e);
// Adds a button (its right and bottom are computed here); with `replace`,
// a button of the same number is replaced instead. The 513th is an error.
void AddButton(Engine& e, Button b, bool replace);
// A sprite or extended button over sprite `sprite` with its position and
// cell size; false (and no button) when the sprite is empty.
bool AddSpriteButton(Engine& e, int32_t sprite, int32_t number, ButtonKind kind,
                     const std::string& action, bool replace);
// The button wait: the number of the button clicked, 0, or a negative code.
// `textButtons` adds the page's text buttons; `keepPage` leaves the page of
// a custom selection as it is.
int32_t ButtonWait(Engine& e, bool textButtons, bool keepPage);

// --- the backlog -------------------------------------------------------------------------

// Page n: 0 the page being printed, n >= 1 the page n back from the newest
// committed one; null when there is none.
const std::string* GetPage(const Engine& e, int32_t n);
// A page as it reads: the ruby readings and their marks taken out.
std::string WithoutRuby(const std::string& page);
// Loads the viewer's four scroll-button pictures.
void LoadBacklogButtons(Engine& e);
// The viewer, from the newest committed page. False when there is no page.
bool ViewBacklog(Engine& e);

// Puts glyph metrics into a record that keeps them under the same names (the
// text window, the menu window, the sprite font).
template <typename Record>
void SetGlyphMetrics(Record& r, const GlyphMetrics& m) {
  r.charWidth = m.charWidth;
  r.charHeight = m.charHeight;
  r.pitchX = m.pitchX;
  r.pitchY = m.pitchY;
  r.bold = m.bold;
  r.shadow = m.shadow;
}

// The rows of each concern's commands, in the file of the code they drive.
void RegisterWaitCommands(CommandTable& table);     // wait.cpp
void RegisterWindowCommands(CommandTable& table);   // window.cpp
void RegisterPrintCommands(CommandTable& table);    // printer.cpp
void RegisterButtonCommands(CommandTable& table);   // buttons.cpp
void RegisterFontCommands(CommandTable& table);     // font.cpp
void RegisterChoiceCommands(CommandTable& table);   // select.cpp
void RegisterBacklogCommands(CommandTable& table);  // backlog.cpp
void RegisterMenuCommands(CommandTable& table);     // sysmenu.cpp
void RegisterDialogCommands(CommandTable& table);   // dialogs.cpp

}  // namespace mrv::text
