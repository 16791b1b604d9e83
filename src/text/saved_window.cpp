// Putting the text window of a saved game back once its settings are in
// place: the pictures they name, an empty page, the window hidden.
#include "graphics/graphics.h"
#include "script/context.h"
#include "text/cursor.h"
#include "text/internal.h"
#include "text/text.h"

namespace mrv::text {

void RestoreTextWindow(Engine& e) {
  TextState& t = e.text;
  WaitSettings& w = t.wait;
  // A save without a click cursor name keeps the built-in cursors.
  if (w.cursors[0].tag.empty()) {
    w.cursors[0].tag = ":l/3,160,2;cursor0.bmp";
    w.cursors[1].tag = ":l/3,160,2;cursor1.bmp";
  }
  LoadWaitCursor(e, 0);
  LoadWaitCursor(e, 1);
  TextWindow& win = t.window;
  win.column = win.row = 0;
  win.vertical = win.verticalNext;
  t.buttons.clear();
  t.nextTextButton = t.textButtonStart;
  t.lastHighlightedButton = -1;
  t.skippingToPageEnd = false;
  gfx::Surface& frame = e.gfx.window.picture;
  if (win.frameColor == -1 && !win.frameImage.empty()) gfx::LoadImage(e, frame, win.frameImage);
  else if (win.frameColor != -1) frame.Reset();
  ClearTextLayer(e);
  e.gfx.window.shown = e.gfx.window.visible = false;
  UpdateWindowLayer(e);
}

}  // namespace mrv::text
