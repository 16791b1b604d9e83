// Shared inside src/text: argument helpers and the pieces the text files
// hand each other. Other subsystems include text/text.h only.
#pragma once

#include <cstdint>
#include <string>

#include "graphics/graphics.h"
#include "text/text.h"

namespace mrv::text {

// --- arguments --------------------------------------------------------------------

// A "%n" target: the variable number, or the "構文エラー" `message`.
int ReadNumVarTarget(Engine& e, const char* message);
// A "$n" target: the variable number, or the "構文エラー" `message`.
int ReadStrVarTarget(Engine& e, const char* message);
// Stores into numeric variable n and applies the value limits.
void StoreNum(Engine& e, int n, int32_t value);
// True when the argument ends here: end of line, ":" or ";" after blanks.
bool AtArgumentsEnd(Engine& e);
// A colour argument written "#rrggbb" (0xRRGGBB); any other start is the
// "構文エラー" `message`.
int32_t ReadColourArg(Engine& e, const char* message);

// --- command tables of the files ------------------------------------------------------

void RegisterInputCommands(CommandTable& table);
void RegisterWindowCommands(CommandTable& table);
void RegisterPrinterCommands(CommandTable& table);
void RegisterFontCommands(CommandTable& table);

// --- work the text subsystem does for the scene ------------------------------------

// The glyph pass of a text sprite (the scene's TextSpriteGlyphPass).
void TextSpriteGlyphs(Engine& e, const std::string& text, const gfx::TextSpriteLayout& layout,
                      uint8_t* coverage, int w, int h);
// The smoothed cell of a character (the scene's GlyphCellFn).
const uint8_t* GlyphCell(Engine& e, const std::string& face, int cw, int ch, bool bold, uint16_t code);

// --- input ----------------------------------------------------------------------------

// Removes the waiting left-button releases and character keys: the start of
// every click and timed wait.
void DiscardClicksAndKeys(Engine& e);
// The start-of-game state of the waits and the cursors.
void ResetInput(Engine& e);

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
// Brings the screen picture to the window.
void PresentScreen(Engine& e);
// Rebuilds the screen in the inclusive rectangle (the scene, then the window
// when it is shown) and shows it.
void RecomposeArea(Engine& e, int l, int t, int r, int b);

}  // namespace mrv::text
