// The text subsystem's hooks into the engine's life cycle, its command
// registration and the argument helpers its commands share.

#include "text/text.h"

#include "engine/engine.h"
#include "script/error.h"
#include "script/args.h"
#include "script/sjis.h"
#include "platform/platform.h"
#include "text/cursor.h"
#include "text/internal.h"

namespace mrv::text {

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
  t.nextTextButton = t.textButtonStart;
  t.skippingToPageEnd = false;
  t.pendingTextWait = false;
}

void BeginGame(Engine& e) {
  e.text.window.defaultFontFace = e.text.window.fontFace = e.text.fallbackFontFace;
}

}  // namespace mrv::text
