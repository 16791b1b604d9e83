// Waiting for the player: the menu items that change text settings, the
// click and timed waits, the traps and the commands that wait, ask for the
// pointer or switch skip and auto mode.

#include <algorithm>
#include <cstring>

#include "script/context.h"
#include "graphics/graphics.h"
#include "text/text.h"
#include "sound/sound.h"
#include "resource/resource.h"
#include "input/input.h"
#include "persist/persist.h"
#include "script/error.h"
#include "script/args.h"
#include "script/script.h"
#include "platform/platform.h"
#include "text/internal.h"
#include "text/cursor.h"

namespace mrv::text {

// ---------------------------------------------------------------------------
// Menu items
// ---------------------------------------------------------------------------

void RequestSkipMode(Engine& e) {
  TextState& t = e.text;
  if (t.kidokuOn && !t.readFlags.empty()) {
    size_t byte = static_cast<size_t>(e.cursor) / 8;
    bool read = byte < t.readFlags.size() && (t.readFlags[byte] >> (e.cursor % 8) & 1);
    if (!read) return;
  }
  e.input.skipMode = true;
}

void MenuCommand(Engine& e, int id) {
  TextState& t = e.text;
  switch (id) {
    case 40006: RequestSkipMode(e); break;
    case 40019: e.input.autoMode = true; break;
    case 40007: if (!t.wait.autoClickOn) t.pageAtATime = true; break;
    case 40008: t.pageAtATime = false; break;
    case 40014: case 40015: case 40016: t.speedChoice = id - 40014; break;
    case 40025: t.kidokuOn = true; break;
    case 40026: t.kidokuOn = false; break;
    default: break;
  }
}

// ---------------------------------------------------------------------------
// The waiting loops' pieces
// ---------------------------------------------------------------------------

void WaitTick(Engine& e) { gfx::AnimationTick(e); }

static uint32_t Now(Engine& e) { return e.platform.Ticks(); }

// ---------------------------------------------------------------------------
// The right click inside a wait
// ---------------------------------------------------------------------------

bool RightClickAction(Engine& e, int32_t returnPosition, char interruptedWait) {
  if (!e.text.rightClickEnabled) return false;
  if (e.rightClickMode == 2 && e.hooks.rclick) {
    CallRightClickGosub(e, returnPosition, interruptedWait);
    return true;
  }
  if (e.rightClickMode == kRightClickBacklog) ViewBacklog(e);
  // The system menu opens here once it exists.
  return false;
}

// ---------------------------------------------------------------------------
// Click wait and timed wait
// ---------------------------------------------------------------------------

// Milliseconds auto mode waits after the last line.
static uint32_t AutoModeDelay(const Engine& e) {
  int32_t d = e.text.wait.autoModeDelay;
  if (d >= 0) return static_cast<uint32_t>(d);
  return static_cast<uint32_t>(-static_cast<int64_t>(d) * (e.text.wait.lastLineBytes / 2));
}

WaitEnd ClickWait(Engine& e, int cursor, int penX, int penY) {
  input::InputState& in = e.input;
  const WaitSettings& w = e.text.wait;
  input::DiscardClicksAndKeys(e);
  in.advance = in.rightClick = false;
  if (!w.autoClickOn && input::IsSkipping(e)) return WaitEnd::Advanced;

  CursorShow shown;
  if (cursor >= 0) shown = ShowWaitCursor(e, cursor, penX, penY);
  uint32_t t0 = Now(e);
  WaitEnd end = WaitEnd::Advanced;
  bool saved = false;
  for (;;) {
    uint32_t elapsed = Now(e) - t0;
    // A player who stops to read: the files that outlive the run are
    // written once, so a crash later loses little.
    if (!saved && elapsed > 1000) {
      saved = true;
      e.upcalls.savePersistentData(e);
    }
    if (in.autoMode && !snd::VoicePlaying(e) && elapsed >= AutoModeDelay(e)) break;
    if (w.autoClickOn && elapsed >= static_cast<uint32_t>(w.autoClickDelay)) break;
    Event ev;
    bool got = input::PumpOne(e, 5, &ev);
    if (!w.autoClickOn) {
      if (in.advance || input::IsSkipKeyDown(e)) {
        in.advance = false;
        break;
      }
      if (in.skipMode) break;
    }
    if (cursor >= 0 && !w.autoClickOn) {
      Platform& p = e.platform;
      if (in.rightClick || (in.foreground && p.IsKeyDown(kKeyEscape))) {
        while (in.foreground && p.IsKeyDown(kKeyEscape)) input::PumpOne(e, 5);
        in.rightClick = false;
        if (RightClickAction(e, e.cursor, cursor == 1 ? '\\' : '@')) {
          end = WaitEnd::Interrupted;
          break;
        }
      }
      if (got && ev.type == EventType::Wheel && ev.delta > 0) {
        HideWaitCursor(e, &shown);
        ViewBacklog(e);
        shown = ShowWaitCursor(e, cursor, penX, penY);
      }
    }
    WaitTick(e);
    if (cursor >= 0) AnimateWaitCursor(e, &shown);
    if (e.quitting || e.menuResetRequested) {
      end = WaitEnd::Interrupted;
      break;
    }
  }
  if (cursor >= 0) HideWaitCursor(e, &shown);
  return end;
}

// TimedWait without discarding the waiting clicks first.
static bool WaitFor(Engine& e, int32_t ms, bool clickable) {
  input::InputState& in = e.input;
  uint32_t deadline = Now(e) + static_cast<uint32_t>(ms < 0 ? 0 : ms);
  bool enterHeld = false;
  while (!e.quitting) {
    Event ev;
    bool got = input::PumpOne(e, 2, &ev);
    if (clickable && got && ev.type == EventType::MouseUp && ev.button == kButtonLeft) return true;
    if (clickable && input::IsSkipKeyDown(e)) return true;
    if (in.foreground && e.platform.IsKeyDown(kKeyReturn)) enterHeld = true;
    else if (enterHeld) return true;
    if (clickable && in.skipMode) return true;
    WaitTick(e);
    if (static_cast<int32_t>(Now(e) - deadline) >= 0) return false;
  }
  return false;
}

bool TimedWait(Engine& e, int32_t ms, bool clickable) {
  input::DiscardClicksAndKeys(e);
  return WaitFor(e, ms, clickable);
}

// ---------------------------------------------------------------------------
// Traps
// ---------------------------------------------------------------------------

bool TrapConditionHolds(Engine& e) {
  const TrapState& t = e.text.trap;
  const input::InputState& in = e.input;
  return (t.catchSkip && in.skipMode) || (t.catchLeft && in.advance) ||
         (t.catchRight && in.rightClick);
}

void CheckTraps(Engine& e) {
  TrapState& t = e.text.trap;
  input::InputState& in = e.input;
  if (t.kind == TrapState::Timer) {
    if (t.timerLabel.empty()) return;
    if (static_cast<int32_t>(Now(e) - t.timerDue) < 0) return;
    if (t.mode == 2) return;
    if (t.mode == 1) {
      t.mode = 2;
      return;
    }
    std::string label = t.timerLabel;
    t.timerLabel.clear();
    GotoLabel(e, label);
    return;
  }
  if (t.clickLabel.empty()) return;
  // A button release still in the queue fires the trap without reaching the
  // waits; the right button only for the kinds that catch it.
  Event up;
  bool fired = e.platform.TakePendingIf(
      [&t](const Event& x) {
        return x.type == EventType::MouseUp && ((x.button == kButtonLeft && t.catchLeft) ||
                                                (x.button == kButtonRight && t.catchRight));
      },
      &up);
  if (!fired) fired = TrapConditionHolds(e);
  if (!fired || t.mode == 2) return;
  in.advance = in.rightClick = false;
  if (t.mode == 1) {
    t.mode = 2;
    return;
  }
  std::string label = t.clickLabel;
  t.clickLabel.clear();
  GotoLabel(e, label);
}

// ---------------------------------------------------------------------------
// Start of game
// ---------------------------------------------------------------------------

void ResetInput(Engine& e) {
  TrapState& t = e.text.trap;
  t.clickLabel.clear();
  t.timerLabel.clear();
  t.mode = TrapState{}.mode;
  ResetWaitCursors(e);
}

// ---------------------------------------------------------------------------
// Commands
// ---------------------------------------------------------------------------

// click
void CmdClick(Engine& e) { ClickWait(e, -1, 0, 0); }

// lrclick
void CmdLrclick(Engine& e) {
  input::InputState& in = e.input;
  input::DiscardClicksAndKeys(e);
  in.advance = in.rightClick = false;
  while (!in.advance && !in.rightClick && !e.quitting && !e.menuResetRequested) {
    input::PumpOne(e, 5);
    WaitTick(e);
  }
  e.ret.number = in.advance ? 1 : 0;
  in.advance = in.rightClick = false;
}

// wait n
void CmdWait(Engine& e) { TimedWait(e, ReadNumberExpr(e), false); }

// delay n
void CmdDelay(Engine& e) { TimedWait(e, ReadNumberExpr(e), true); }

// spwait n
void CmdSpwait(Engine& e) {
  int32_t n = ReadNumberExpr(e);
  if (n < 0 || n >= limits::kSprites) return;
  const gfx::SpriteSlot& slot = e.gfx.sprites[n];
  const gfx::Surface& s = slot.surface;
  // Only a shown sprite with cells is animated.
  auto animating = [&] { return !slot.name.empty() && slot.visible && s.cellCount > 1; };
  if (!animating() || s.loopMode == 3) return;
  auto cellTime = [&] {
    if (s.cellDuration != -1) return s.cellDuration;
    size_t c = static_cast<size_t>(std::max(0, s.cell));
    return c < s.cellDurations.size() ? s.cellDurations[c] : 0;
  };
  // Clickable passes of 0 ms until `done`; false when the player ended them.
  // The clicks already waiting are discarded once, not before every pass,
  // so that a click during the wait is seen.
  input::DiscardClicksAndKeys(e);
  auto until = [&](auto done) {
    while (!done()) {
      if (!animating() || e.quitting || WaitFor(e, 0, true)) return false;
    }
    return true;
  };
  const int32_t last = s.cellCount - 1;
  if (s.loopMode == 2) {
    // Back and forth: until the animation comes back to cell 0.
    if (s.cell == 0 && !until([&] { return s.cell != 0; })) return;
    until([&] { return s.cell == 0; });
    return;
  }
  // One-shot and looping: until the last cell, then one cell time more.
  if (until([&] { return s.cell >= last; })) WaitFor(e, cellTime(), true);
}

// resettimer
void CmdResettimer(Engine& e) { e.text.wait.timerBase = Now(e); }

// waittimer n
void CmdWaittimer(Engine& e) {
  uint32_t due = e.text.wait.timerBase + static_cast<uint32_t>(ReadNumberExpr(e));
  while (static_cast<int32_t>(Now(e) - due) < 0 && !e.quitting) {
    input::PumpOne(e, 2);
    WaitTick(e);
  }
}

// gettimer %v
void CmdGettimer(Engine& e) {
  int n = ReadNumVar(e, "gettimerの引数は数字変数です。");
  StoreNumber(e, n, static_cast<int32_t>(Now(e) - e.text.wait.timerBase));
}

// autoclick n
void CmdAutoclick(Engine& e) {
  int32_t n = ReadNumberExpr(e);
  WaitSettings& w = e.text.wait;
  w.autoClickOn = n > 0;
  w.autoClickDelay = n > 0 ? n : 0;
  if (n > 0) e.text.pageAtATime = false;
}

// automode / mode_ext
void CmdAutomode(Engine& e) { e.text.wait.autoModeOffered = true; }

// automode_time n
void CmdAutomodeTime(Engine& e) { e.text.wait.autoModeDelay = ReadNumberExpr(e); }

// automode_time2 min, n, max
void CmdAutomodeTime2(Engine& e) {
  WaitSettings& w = e.text.wait;
  w.autoDialogMin = ReadNumberExpr(e);
  w.autoModeDelay = ReadNextNumber(e);
  w.autoDialogMax = ReadNextNumber(e);
}

// mousecursor off | file
void CmdMousecursor(Engine& e) {
  SkipBlanks(e);
  if (e.Cur() == 'o' || e.Cur() == 'O') {
    std::string word = ReadToken(e);
    if (word != "off")
      ErrorReport(e, "エラー", "mousecursorのパラメータは、offかファイル名です。");
    e.platform.SetPointerImage(nullptr, 0, 0, 0, 0);
    e.text.wait.customPointer = false;
    return;
  }
  std::string name = ReadStringExpr(e);
  std::vector<uint8_t> bytes;
  if (!res::ReadResource(e, name, &bytes))
    ErrorReport(e, "エラー", "カーソルファイルが見つかりません。");
  PointerImage img;
  if (!DecodePointerFile(bytes.data(), bytes.size(), &img)) {
    // A file the decoder does not take leaves the arrow.
    e.platform.SetPointerImage(nullptr, 0, 0, 0, 0);
    e.text.wait.customPointer = false;
    return;
  }
  e.platform.SetPointerImage(img.rgba.data(), img.width, img.height, img.hotX, img.hotY);
  e.text.wait.customPointer = true;
}

// skipoff
void CmdSkipoff(Engine& e) { e.input.skipMode = e.input.autoMode = false; }

// isskip %v
void CmdIsskip(Engine& e) {
  int n = ReadNumVar(e, "isskipの引数は数字変数です。");
  const input::InputState& in = e.input;
  StoreNumber(e, n, in.autoMode ? 2 : in.skipMode ? 1 : 0);
}

// isdown %v
void CmdIsdown(Engine& e) {
  int n = ReadNumVar(e, "isdownの引数は数字変数です。");
  const input::InputState& in = e.input;
  StoreNumber(e, n, in.foreground && in.leftDown ? 1 : 0);
}

// setcursor k, tag, x, y  /  abssetcursor k, tag, x, y
static void SetCursor(Engine& e, bool relative) {
  int32_t k = ReadNumberExpr(e);
  if (k < 0 || k > 1)
    ErrorReport(e, "エラー", "カーソルは０（通常）と１（クリック消去用）です。");
  ExpectComma(e);
  WaitCursor& c = e.text.wait.cursors[k];
  c.tag = ReadStringExpr(e);
  c.x = ReadNextNumber(e);
  c.y = ReadNextNumber(e);
  c.relative = relative;
  LoadWaitCursor(e, static_cast<int>(k));
}
void CmdSetcursor(Engine& e) { SetCursor(e, true); }
void CmdAbssetcursor(Engine& e) { SetCursor(e, false); }

// Reads two "%" targets that share one message.
static void ReadTwoTargets(Engine& e, const char* message, int* a, int* b) {
  *a = ReadNumVar(e, message);
  ExpectComma(e);
  *b = ReadNumVar(e, message);
}

// getcursorpos %x, %y
void CmdGetcursorpos(Engine& e) {
  int a, b;
  ReadTwoTargets(e, "getcurposの第１，２引数は数字変数です。", &a, &b);
  int x, y;
  PenPosition(e, &x, &y);
  StoreNumber(e, a, x);
  StoreNumber(e, b, y);
}

// getmousepos %x, %y
void CmdGetmousepos(Engine& e) {
  int a, b;
  ReadTwoTargets(e, "getmouseposの第１，２引数は数字変数です。", &a, &b);
  int x, y;
  e.platform.PointerPos(&x, &y);
  StoreNumber(e, a, x);
  StoreNumber(e, b, y);
}

// clickpos %x, %y
void CmdClickpos(Engine& e) {
  int a, b;
  ReadTwoTargets(e, "clickposの第１，２引数は数字変数です。", &a, &b);
  ClickWait(e, -1, 0, 0);
  StoreNumber(e, a, e.input.clickX);
  StoreNumber(e, b, e.input.clickY);
}

// clickclear
void CmdClickclear(Engine& e) { e.input.clickX = e.input.clickY = -1; }

// movemousecursor x, y
void CmdMovemousecursor(Engine& e) {
  int32_t x = ReadNumberExpr(e);
  int32_t y = ReadNextNumber(e);
  e.platform.WarpPointer(x, y);
}

// lr_trap_value %v | off
void CmdLrTrapValue(Engine& e) {
  input::InputState& in = e.input;
  SkipBlanks(e);
  if (e.Cur() == '%') {
    in.clickValueVar = ReadNumVar(e, "");
    in.clickValueArmed = true;
    StoreNumber(e, in.clickValueVar, 0);
    return;
  }
  std::string word = ReadToken(e);
  if (word != "off") ErrorReport(e, "構文エラー", "lr_trap_valueの引数は数字変数かoffです。");
  in.clickValueArmed = false;
}

// The argument of the trap commands: a label (*name), or off, stop, resume.
// Returns the word ("" for a label, then in *label).
static std::string ReadTrapArgument(Engine& e, const char* message, std::string* label) {
  SkipBlanks(e);
  char c = e.Cur();
  if (c == '*' || c == '"' || c == '$') {
    *label = ReadLabel(e);
    return "";
  }
  std::string word = ReadToken(e);
  if (word != "off" && word != "stop" && word != "resume") ErrorReport(e, "エラー", message);
  return word;
}

// The words off, stop and resume of either trap; `label` is the trap's label.
static void TrapWord(Engine& e, const std::string& word, std::string* label) {
  TrapState& t = e.text.trap;
  if (word == "off") {
    label->clear();
  } else if (word == "stop") {
    t.mode = 1;
  } else {  // resume
    bool fired = t.mode == 2;
    t.mode = 0;
    if (fired && !label->empty()) {
      std::string target = *label;
      label->clear();
      GotoLabel(e, target);
    }
  }
}

// trap / lr_trap / r_trap / trap2 / lr_trap2  *label | off | stop | resume
static void ClickTrap(Engine& e, bool left, bool right, bool skip) {
  TrapState& t = e.text.trap;
  t.kind = TrapState::Click;
  t.catchLeft = left;
  t.catchRight = right;
  t.catchSkip = skip;
  std::string label;
  std::string word = ReadTrapArgument(
      e, "trap命令のパラメータは、offもしくは*ラベル名もしくはstopもしくはresumeです。", &label);
  if (word.empty()) {
    input::DiscardClicksAndKeys(e);
    t.clickLabel = label;
    t.mode = 0;
    return;
  }
  TrapWord(e, word, &t.clickLabel);
}
void CmdTrap(Engine& e) { ClickTrap(e, true, false, false); }
void CmdLrTrap(Engine& e) { ClickTrap(e, true, true, false); }
void CmdRTrap(Engine& e) { ClickTrap(e, false, true, false); }
void CmdTrap2(Engine& e) { ClickTrap(e, true, false, true); }
void CmdLrTrap2(Engine& e) { ClickTrap(e, true, true, true); }

// timertrap *label, n | off | stop | resume
void CmdTimertrap(Engine& e) {
  TrapState& t = e.text.trap;
  t.kind = TrapState::Timer;
  std::string label;
  std::string word = ReadTrapArgument(
      e, "timertrap命令の第一パラメータは、offもしくは*ラベル名もしくはstopもしくはresumeです。",
      &label);
  if (word.empty()) {
    int32_t ms = ReadNextNumber(e);
    t.timerLabel = label;
    t.timerDue = Now(e) + static_cast<uint32_t>(ms);
    t.mode = 0;
    return;
  }
  TrapWord(e, word, &t.timerLabel);
}

}  // namespace mrv::text
