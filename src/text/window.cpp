// The text window: its record, the text layer, showing, hiding and clearing
// the window, drawing it into the composed picture, and its commands.

#include "engine/engine.h"
#include "engine/error.h"
#include "engine/reader.h"
#include "text/internal.h"

namespace mrv::text {

void ClearTextLayer(Engine& e) {
  TextLayer& l = e.text.layer;
  l.width = e.screenWidth;
  l.height = e.screenHeight;
  l.coverage.assign(static_cast<size_t>(l.width) * l.height, 0);
  l.colour.assign(static_cast<size_t>(l.width) * l.height * 3, 0);
}

void ResetWindow(Engine& e) {
  TextWindow& w = e.text.window;
  w.left = 21;
  w.top = 16;
  w.columns = 23;
  w.rows = 16;
  w.charWidth = w.charHeight = 26;
  w.pitchX = 26;
  w.pitchY = 28;
  w.speed = 20;
  w.bold = w.shadow = 1;
  w.frameColor = 0x999999;
  w.frameImage.clear();
  w.frameLeft = w.frameTop = 0;
  w.frameRight = e.screenWidth;
  w.frameBottom = e.screenHeight;
  w.column = w.row = 0;
  w.textRed = w.textGreen = w.textBlue = 255;
  w.textMode = 1;
  w.eraseMode = 1;
  w.indent = 0;
  w.textHidden = 0;
  w.shown = w.visible = 0;
  w.fontFace = w.defaultFontFace;
  ClearTextLayer(e);
}

// PENDING-TEXT: the text window fills these two.
void HideTextWindow(Engine&) {}
void DrawTextWindow(Engine&, uint8_t*, int, int, int, int, int) {}

void RegisterWindowCommands(CommandTable&) {}

}  // namespace mrv::text
