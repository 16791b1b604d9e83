// The text subsystem's hooks into the engine's life cycle, its command
// registration and the argument helpers its commands share.

#include "text/text.h"

#include "script/context.h"
#include "graphics/graphics.h"
#include "script/error.h"
#include "script/reader.h"
#include "script/sjis.h"
#include "platform/platform.h"
#include "text/cursor.h"
#include "text/internal.h"

namespace mrv::text {

// ---------------------------------------------------------------------------
// Argument helpers
// ---------------------------------------------------------------------------

static int ReadVarTarget(Engine& e, char sigil, const char* message) {
  SkipBlanks(e);
  if (e.Cur() != sigil) ErrorReport(e, "構文エラー", message);
  ++e.cursor;
  int n = CheckVariableNumber(e, ReadNumberTerm(e));
  SkipBlanks(e);
  return n;
}

int ReadNumVarTarget(Engine& e, const char* message) { return ReadVarTarget(e, '%', message); }

int ReadStrVarTarget(Engine& e, const char* message) { return ReadVarTarget(e, '$', message); }

void StoreNum(Engine& e, int n, int32_t value) {
  e.vars.num[n] = value;
  e.vars.ApplyLimits();
}

bool AtArgumentsEnd(Engine& e) {
  SkipBlanks(e);
  char c = e.Cur();
  return c == '\0' || c == '\n' || c == '\r' || c == ':' || c == ';';
}

int32_t ReadColourArg(Engine& e, const char* message) {
  SkipBlanks(e);
  if (e.Cur() != '#') ErrorReport(e, "構文エラー", message);
  int32_t c = ParseColour(e, e.script.text.c_str() + e.cursor + 1);
  e.cursor += 7;
  SkipBlanks(e);
  return c;
}

// ---------------------------------------------------------------------------
// Life cycle
// ---------------------------------------------------------------------------


// The text window's frame picture, for the gradient fill of sprite -1.
static gfx::Surface* FramePicture(Engine& e, gfx::Rect* area) {
  const TextWindow& w = e.text.window;
  if (w.frameColor != -1 || e.text.frameSurface.Empty()) return nullptr;
  *area = gfx::Rect{w.frameLeft, w.frameTop, w.frameRight, w.frameBottom};
  return &e.text.frameSurface;
}

void InitDefaults(Engine& e) {
  TextState& t = e.text;
  e.gfx.drawStringImage = DrawStringImage;
  e.gfx.windowImage = FramePicture;
  e.gfx.scene.textSpriteGlyphs = TextSpriteGlyphs;
  e.gfx.scene.glyphCell = GlyphCell;
  // Characters that may not begin a line, and that may not end one.
  t.kinsokuStart = Utf8ToSjis("、。，．・？！゛゜ヽヾゝゞ々ー）］｝」』");
  t.kinsokuEnd = Utf8ToSjis("（［｛「『");
  t.window.chipSprites.clear();
  t.spriteFont = SpriteFont{};
  t.window.linkColor = 0xFFFF00;
  t.window.linkActiveColor = 0x88FFFF;
  t.speedChoice = 1;
  t.speedTable[0] = 40;
  t.speedTable[1] = 10;
  t.speedTable[2] = 0;
  t.kidokuOn = true;
  t.menuWindow = MenuWindowSettings{};
  t.choice = ChoiceSettings{};
  t.systemMenu = SystemMenuSettings{};
  t.systemMenu.slotName = Utf8ToSjis("しおり");
  t.systemMenu.saveTitle = Utf8ToSjis("＜セーブ＞");
  t.systemMenu.loadTitle = Utf8ToSjis("＜ロード＞");
  t.backlog.textColor = 0xFFFF40;
  t.backlog.voice.clear();
  t.window.effect = 1;
  t.window.effectDuration = 0;
  t.window.effectMask.clear();
  t.window.defaultFontFace = t.window.fontFace = t.fallbackFontFace = Utf8ToSjis("ＭＳ ゴシック");
}

void InitAfterScript(Engine& e) {
  TextState& t = e.text;
  if (t.wait.customPointer) e.platform.SetPointerImage(nullptr, 0, 0, 0, 0);
  t.wait.customPointer = false;
  t.clickChars.clear();
  ClearTextLayer(e);
}

void AfterDefine(Engine& e) {
  LoadWaitCursor(e, 0);
  LoadWaitCursor(e, 1);
}

void ResetGame(Engine& e) {
  TextState& t = e.text;
  ResetInput(e);
  ResetWindow(e);
  ClearBacklog(e);
  t.backlog.logOn = true;
  t.rightClickEnabled = true;
  t.buttons.clear();
  ClearButtons(e);
  t.buttonPicture.Reset();
  t.choice.custom.clear();
  t.nextTextButton = t.textButtonStart;
  t.skippingToPageEnd = false;
  t.pendingTextWait = false;
}

void BeginGame(Engine& e) {
  e.text.window.defaultFontFace = e.text.window.fontFace = e.text.fallbackFontFace;
}

}  // namespace mrv::text
