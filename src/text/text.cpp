// The text subsystem's hooks into the engine's life cycle, its command
// registration and the argument helpers its commands share.

#include "text/text.h"

#include "script/context.h"
#include "graphics/graphics.h"
#include "script/error.h"
#include "script/args.h"
#include "platform/platform.h"
#include "text/cursor.h"
#include "text/internal.h"

namespace mrv::text {

// ---------------------------------------------------------------------------
// Life cycle
// ---------------------------------------------------------------------------

gfx::TextLook Look(const Engine& e) {
  const TextState& t = e.text;
  const TextWindow& w = t.window;
  gfx::TextLook look;
  // Filled by position, so the order must match the fields of the graphics record; bold and shadow
  // are integers here and become true for anything but 0.
  look.window = {w.columns,    w.rows,         w.charWidth,   w.charHeight,  w.pitchX,
                 w.pitchY,     w.bold != 0,    w.shadow != 0, w.fontFace,    t.rubyWidth,
                 t.rubyHeight, t.kinsokuOff,   t.kinsokuStart, t.kinsokuEnd};
  look.spriteFont = t.spriteFont;
  look.drawType = t.drawType;
  look.shadeSet = w.shadeSet;
  look.shadeDx = w.shadeDx;
  look.shadeDy = w.shadeDy;
  return look;
}

void HideForScene(Engine& e, bool standingCommand) {
  // This test only adds a reason to keep the window; when it fails, HideTextWindow still applies
  // its own `erasetextwindow` check.
  if (standingCommand && e.text.window.keepForStanding) return;
  HideTextWindow(e);
}

void InitDefaults(Engine& e) {
  TextState& t = e.text;
  // A default-built state supplies the values from the initialisers in text.h, so a default is
  // changed there. TextState cannot be assigned whole; fields not named below keep what they held.
  const TextState fresh;
  t.kinsokuStart = fresh.kinsokuStart;
  t.kinsokuEnd = fresh.kinsokuEnd;
  t.spriteFont = {};
  t.speedChoice = fresh.speedChoice;
  t.speedTable = fresh.speedTable;
  t.kidokuOn = fresh.kidokuOn;
  t.menuWindow = {};
  t.choice = {};
  t.systemMenu = {};
  t.backlog.textColor = fresh.backlog.textColor;
  t.backlog.voice.clear();
  TextWindow& w = t.window;
  w.chipSprites.clear();
  w.linkColor = fresh.window.linkColor;
  w.linkActiveColor = fresh.window.linkActiveColor;
  w.effect = fresh.window.effect;
  w.effectDuration = fresh.window.effectDuration;
  w.effectMask.clear();
  w.defaultFontFace = w.fontFace = t.fallbackFontFace = fresh.fallbackFontFace;
  UpdateWindowLayer(e);
}

void InitAfterScript(Engine& e) {
  TextState& t = e.text;
  // Tested before the flag is cleared: the other way round, the script's pointer image would never
  // be taken off.
  if (t.wait.customPointer) e.platform.SetPointerImage(nullptr, 0, 0, 0, 0);
  t.wait.customPointer = false;
  t.clickChars.clear();
  ClearTextLayer(e);
}

void AfterDefine(Engine& e) {
  LoadWaitCursor(e, 0);
  LoadWaitCursor(e, 1);
  LoadBacklogButtons(e);
}

void ResetGame(Engine& e) {
  TextState& t = e.text;
  const TextState fresh;
  ResetInput(e);
  ResetWindow(e);
  ClearBacklog(e);
  t.backlog.logOn = fresh.backlog.logOn;
  t.rightClickEnabled = fresh.rightClickEnabled;
  t.buttons.clear();
  ClearButtons(e);
  t.choice.custom.clear();
  // Numbering restarts at the script's own start value, not the built-in 1: after `textbtnstart` 5
  // the next button is 5, and the setting itself survives the reset.
  t.nextTextButton = t.textButtonStart;
  t.skippingToPageEnd = fresh.skippingToPageEnd;
  t.pendingTextWait = fresh.pendingTextWait;
}

void BeginGame(Engine& e) {
  // InitDefaults set all three faces alike, but the fallback may have changed since; copying it
  // again replaces whatever face the window held.
  e.text.window.defaultFontFace = e.text.window.fontFace = e.text.fallbackFontFace;
}

void RegisterCommands(CommandTable& table) {
  RegisterWaitCommands(table);
  RegisterWindowCommands(table);
  RegisterPrintCommands(table);
  RegisterButtonCommands(table);
  RegisterFontCommands(table);
  RegisterChoiceCommands(table);
  RegisterBacklogCommands(table);
  RegisterMenuCommands(table);
  RegisterDialogCommands(table);
}

}  // namespace mrv::text
