// Shared inside src/text: argument helpers and the pieces the text files
// hand each other. Other subsystems include text/text.h only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/graphics.h"
#include "script/args.h"
#include "text/text.h"

namespace mrv::text {

// --- command tables of the files ------------------------------------------------------

// The command handlers (the table is commands.cpp).
// waiting for the player
void CmdClick(Engine& e);
void CmdLrclick(Engine& e);
void CmdWait(Engine& e);
void CmdDelay(Engine& e);
void CmdSpwait(Engine& e);
void CmdResettimer(Engine& e);
void CmdWaittimer(Engine& e);
void CmdGettimer(Engine& e);
void CmdAutoclick(Engine& e);
void CmdAutomode(Engine& e);
void CmdMousecursor(Engine& e);
void CmdAutomodeTime(Engine& e);
void CmdAutomodeTime2(Engine& e);
void CmdSkipoff(Engine& e);
void CmdIsskip(Engine& e);
void CmdIsdown(Engine& e);
void CmdSetcursor(Engine& e);
void CmdAbssetcursor(Engine& e);
void CmdGetcursorpos(Engine& e);
void CmdGetmousepos(Engine& e);
void CmdClickpos(Engine& e);
void CmdClickclear(Engine& e);
void CmdMovemousecursor(Engine& e);
void CmdLrTrapValue(Engine& e);
void CmdTrap(Engine& e);
void CmdLrTrap(Engine& e);
void CmdRTrap(Engine& e);
void CmdTrap2(Engine& e);
void CmdLrTrap2(Engine& e);
void CmdTimertrap(Engine& e);
// the text window
void CmdSetwindow(Engine& e);
void CmdSetwindow2(Engine& e);
void CmdSetwindow3(Engine& e);
void CmdWindoweffect(Engine& e);
void CmdWindowchip(Engine& e);
void CmdWindowback(Engine& e);
void CmdNoteraseman(Engine& e);
void CmdTexton(Engine& e);
void CmdTextoff(Engine& e);
void CmdTexthide(Engine& e);
void CmdTextshow(Engine& e);
void CmdTextmode(Engine& e);
void CmdErasetextwindow(Engine& e);
void CmdTateyoko(Engine& e);
void CmdLocate(Engine& e);
void CmdIndent(Engine& e);
void CmdShadedistance(Engine& e);
void CmdSetcolor(Engine& e);
void CmdLinkcolor(Engine& e);
void CmdMenusetwindow(Engine& e);
// printing
void CmdPuttext(Engine& e);
void CmdBr(Engine& e);
void CmdTextclear(Engine& e);
void CmdTextcommit(Engine& e);
void CmdTextspeed(Engine& e);
void CmdTextspeeddefault(Engine& e);
void CmdDefaultspeed(Engine& e);
void CmdSettextspeed(Engine& e);
void CmdClickstr(Engine& e);
void CmdClickskippage(Engine& e);
void CmdLinepage(Engine& e);
void CmdLinepage2(Engine& e);
void CmdKinsoku(Engine& e);
void CmdSetkinsoku(Engine& e);
void CmdAddkinsoku(Engine& e);
void CmdGetnextline(Engine& e);
void CmdIspage(Engine& e);
void CmdTexec(Engine& e);
void CmdTextbtnstart(Engine& e);
void CmdTextexbtn(Engine& e);
void CmdGettextbtnstr(Engine& e);
void CmdErasetextbtn(Engine& e);
void CmdRubyon(Engine& e);
void CmdRubyoff(Engine& e);
void CmdKidokuskip(Engine& e);
void CmdKidokumode(Engine& e);
// fonts
void CmdSetfont(Engine& e);
void CmdDefaultfont(Engine& e);
void CmdSpfont(Engine& e);
void CmdMojitype(Engine& e);
void CmdFont2bmp(Engine& e);

// --- work the text subsystem does for the scene ------------------------------------

// The glyph pass of a text sprite (the scene's TextSpriteGlyphPass).
void TextSpriteGlyphs(Engine& e, const std::string& text, const gfx::TextSpriteLayout& layout,
                      uint8_t* coverage, int w, int h);
// The smoothed cell of a character (the scene's GlyphCellFn).
const uint8_t* GlyphCell(Engine& e, const std::string& face, int cw, int ch, bool bold, uint16_t code);

// --- input ----------------------------------------------------------------------------

// What a right click (or Escape) does in a wait. A right-click routine
// returns to `returnPosition` and enters the wait `interruptedWait` again
// ('@' or '\\'; 0: none). True when the wait must end.
bool RightClickAction(Engine& e, int32_t returnPosition, char interruptedWait);
// The start-of-game state of the waits and the cursors.
void ResetInput(Engine& e);

// --- glyph metrics -------------------------------------------------------------------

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

// --- the window and the printer ----------------------------------------------------------

// Is the CP932 character `code` one of the two-byte characters of `set`?
bool InSet(const std::string& set, uint16_t code);
// The kinsoku sets: characters that may not begin a line, and not end one.
inline bool KinsokuStart(const TextState& t, uint16_t code) { return InSet(t.kinsokuStart, code); }
inline bool KinsokuEnd(const TextState& t, uint16_t code) { return InSet(t.kinsokuEnd, code); }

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

}  // namespace mrv::text
