// Control flow: jumps, subroutines, loops, line skips, the "~" marks, the
// end and reset of the game, and the hook subroutines.
//
// The call stack holds gosub frames (one entry, the return position, 0 or
// more) and for frames (four entries: variable, end, step, and the negated
// loop start on top, always below 0 because a loop body never starts at the
// first byte). So a top entry of 0 is a gosub frame.
#include <string>

#include "script/arith.h"
#include "engine/commands.h"
#include "engine/engine.h"
#include "script/error.h"
#include "script/args.h"
#include "script/sjis.h"
#include "platform/platform.h"

namespace mrv {

// ---------------------------------------------------------------------------
// The call stack
// ---------------------------------------------------------------------------

static bool GosubOnTop(const Engine& e) {
  return e.stack.depth >= 1 && e.stack.entries[e.stack.depth - 1] >= 0;
}

static bool ForOnTop(const Engine& e) {
  return e.stack.depth >= 4 && e.stack.entries[e.stack.depth - 1] < 0;
}

[[noreturn]] static void StackError(Engine& e, const char* text) { ErrorReport(e, "スタックエラー", text); }

// Removes the top gosub frame without returning through it.
static void DropGosub(Engine& e) {
  --e.stack.depth;
  if (e.hooks.rclickFrame == e.stack.depth) {
    e.hooks.rclickFrame = -1;
    e.hooks.rclickWait = 0;
  }
}

// Moves the cursor past the `next` that ends a loop: statement by statement,
// the first one that begins with the word "next" (nesting is not counted).
// Stops at the end of the text when there is none.
static void SkipPastNext(Engine& e) {
  std::string word;
  for (;;) {
    word = ReadToken(e);
    if (word == "next") return;
    while (e.Cur() != ':' && e.Cur() != '\n' && e.Cur() != '\0') ++e.cursor;
    if (e.Cur() == '\0') return;
    ++e.cursor;
  }
}

// ---------------------------------------------------------------------------
// Jumps and subroutines
// ---------------------------------------------------------------------------

// goto label
void CmdGoto(Engine& e) {
  std::string label = ReadLabel(e);
  GotoLabel(e, label);
}

// gosub label
void CmdGosub(Engine& e) {
  if (e.stack.depth >= limits::kCallStack) StackError(e, "gosub文のせいでスタックが溢れました。");
  std::string label = ReadLabel(e);
  PushGosub(e, e.cursor, "gosub文のせいでスタックが溢れました。");
  GotoLabel(e, label);
}

// return [label]
void CmdReturn(Engine& e) {
  if (!GosubOnTop(e)) StackError(e, "returnとgosub文が正しく対応していません。");
  SkipBlanks(e);
  char c = e.Cur();
  if (c != '\n' && c != ':' && c != ';') {
    std::string label = ReadLabel(e);
    DropGosub(e);
    GotoLabel(e, label);
    return;
  }
  Hooks& h = e.hooks;
  e.cursor = e.stack.entries[--e.stack.depth];
  if (h.rclickFrame == e.stack.depth) {
    // Back from a right click during a wait: enter that wait again.
    char wait = h.rclickWait;
    h.rclickFrame = -1;
    h.rclickWait = 0;
    if (wait) text::PrintLine(e, std::string(1, wait));
  }
}

// noreturn
void CmdNoreturn(Engine& e) {
  // Only a gosub frame may go: taking one entry of a for frame would leave
  // its other three entries to be read as return positions.
  if (!GosubOnTop(e)) StackError(e, "noreturnとgosub文が正しく対応していません。");
  DropGosub(e);
}

// tablegoto n, label0, label1, ...
void CmdTablegoto(Engine& e) {
  int32_t n = ReadNumberExpr(e);
  std::string label;
  for (int32_t i = 0; i < n; ++i) {
    ExpectComma(e);
    label = ReadLabel(e);
  }
  ExpectComma(e);
  label = ReadLabel(e);
  GotoLabel(e, label);
}

// jumpf
void CmdJumpf(Engine& e) {
  // Character by character, so the second byte of a two-byte character is never taken for "~".
  for (int32_t p = e.cursor;;) {
    uint8_t b = static_cast<uint8_t>(e.At(p));
    if (b == 0) ErrorReport(e, "エラー", "jumpf命令が~を見つけられませんでした。");
    if (b == '~') {
      e.cursor = p + 1;
      return;
    }
    p += IsSjisLead(b) && e.At(p + 1) != '\0' ? 2 : 1;
  }
}

static int32_t LineStart(const Engine& e, int32_t p) {
  while (p > 0 && e.At(p - 1) != '\n') --p;
  return p;
}

// jumpb
void CmdJumpb(Engine& e) {
  // Line by line backwards; within a line, character by character from its start.
  int32_t end = e.cursor;
  int32_t start = LineStart(e, end);
  for (;;) {
    int32_t found = -1;
    for (int32_t p = start; p < end;) {
      uint8_t b = static_cast<uint8_t>(e.At(p));
      if (b == '~') found = p;
      p += IsSjisLead(b) ? 2 : 1;
    }
    if (found >= 0) {
      e.cursor = found + 1;
      return;
    }
    if (start == 0) ErrorReport(e, "エラー", "jumpb命令が~を見つけられませんでした。");
    end = start - 1;
    start = LineStart(e, end);
  }
}

// skip n
void CmdSkip(Engine& e) {
  int32_t n = ReadNumberExpr(e);
  auto outside = [&] { ErrorReport(e, "構文エラー", "SKIPがスクリプトの範囲を飛び出しました。"); };
  if (n > 0) {
    for (int32_t i = 0; i < n; ++i) {
      while (e.Cur() != '\n') {
        if (e.Cur() == '\0') outside();
        ++e.cursor;
      }
      ++e.cursor;
    }
  } else if (n < 0) {
    int32_t start = LineStart(e, e.cursor);
    for (int64_t i = 0; i < -static_cast<int64_t>(n); ++i) {
      if (start == 0) outside();
      start = LineStart(e, start - 1);
    }
    e.cursor = start;
  }
}

// end
void CmdEnd(Engine&) { throw RunEnd{RunEnd::End}; }

// reset
void CmdReset(Engine& e) {
  ResetGame(e);
  // A reset clears every picture without waiting: headless, it moves the
  // clock, so a script that resets for ever still meets its time limit.
  e.platform.Busy(10);
}

// labelexist %n, label
void CmdLabelexist(Engine& e) {
  const int n = ReadNumVar(e, "labelexistの第一引数は数字変数です。", "エラー");
  ExpectComma(e);
  std::string label = ReadLabel(e);
  StoreNumber(e, n, LabelExists(e, label) ? 1 : 0);
}

// ---------------------------------------------------------------------------
// Loops
// ---------------------------------------------------------------------------

[[noreturn]] static void ForSyntaxError(Engine& e) {
  ErrorReport(e, "構文エラー", "for文の書式が違います。for %変数番号=数字 to 数字 (step 数字)です。");
}

static bool LoopDone(int32_t value, int32_t end, int32_t step) {
  return (value > end && step > 0) || (value < end && step < 0);
}

// for %n = start to end [step s]
void CmdFor(Engine& e) {
  if (e.stack.depth > limits::kCallStack - 4) StackError(e, "for文のせいでスタックが溢れました。");
  SkipBlanks(e);
  if (e.Cur() != '%') ForSyntaxError(e);
  ++e.cursor;
  int n = CheckVariableNumber(e, ReadNumberTerm(e));
  SkipBlanks(e);
  if (e.Cur() != '=') ForSyntaxError(e);
  ++e.cursor;
  e.vars.num[n] = ReadNumberExpr(e);
  e.vars.ApplyLimits();
  std::string word = ReadToken(e);
  if (word != "to") ForSyntaxError(e);
  int32_t end = ReadNumberExpr(e);
  int32_t step = 1;
  if (e.Cur() == 's') {
    word = ReadToken(e);
    if (word != "step") ForSyntaxError(e);
    step = ReadNumberExpr(e);
  }
  int32_t* f = e.stack.entries + e.stack.depth;
  f[0] = n;
  f[1] = end;
  f[2] = step;
  f[3] = -e.cursor;
  e.stack.depth += 4;
  if (LoopDone(e.vars.num[n], end, step)) {
    e.stack.depth -= 4;
    SkipPastNext(e);
  }
}

// next
void CmdNext(Engine& e) {
  if (!ForOnTop(e)) StackError(e, "next文とfor文が正しく対応していません。");
  const int32_t* f = e.stack.entries + e.stack.depth - 4;
  // A frame from a saved game is checked like a script's variable number.
  int n = CheckVariableNumber(e, f[0]);
  int32_t end = f[1], step = f[2];
  e.vars.num[n] = WrapAdd(e.vars.num[n], step);
  e.vars.ApplyLimits();
  if (LoopDone(e.vars.num[n], end, step))
    e.stack.depth -= 4;
  else
    e.cursor = -f[3];
}

// break [label]
void CmdBreak(Engine& e) {
  if (!ForOnTop(e)) StackError(e, "break文とfor文が正しく対応していません。");
  SkipBlanks(e);
  if (e.Cur() == '*') {
    std::string label = ReadLabel(e);
    e.stack.depth -= 4;
    GotoLabel(e, label);
    return;
  }
  e.stack.depth -= 4;
  SkipPastNext(e);
}

// ---------------------------------------------------------------------------
// Hook commands
// ---------------------------------------------------------------------------

static void ReadHookLabel(Engine& e, bool* flag, std::string* label) {
  *label = ReadLabel(e);
  *flag = true;
}

// textgosub label
void CmdTextgosub(Engine& e) { ReadHookLabel(e, &e.hooks.text, &e.hooks.textLabel); }

// pretextgosub label
void CmdPretextgosub(Engine& e) { ReadHookLabel(e, &e.hooks.preText, &e.hooks.preTextLabel); }

// loadgosub label
void CmdLoadgosub(Engine& e) { ReadHookLabel(e, &e.hooks.load, &e.hooks.loadLabel); }

// rgosub label
void CmdRgosub(Engine& e) {
  ReadHookLabel(e, &e.hooks.rclick, &e.hooks.rclickLabel);
  e.rightClickMode = 2;
}

}  // namespace mrv
