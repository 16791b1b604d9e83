// The script engine's flow commands: conditions, jumps and subroutines,
// loops, the hook commands, and the commands of the dispatcher and the
// phases. The rows are at the end.
//
// The call stack holds gosub frames (one entry, the return position, 0 or
// more) and for frames (four entries: variable, end, step, and the negated
// loop start on top, always below 0 because a loop body never starts at the
// first byte). So a top entry of 0 is a gosub frame.

#include <filesystem>
#include <string>

#include "engine/commands.h"
#include "engine/compiled.h"
#include "engine/engine.h"
#include "script/command.h"
#include "script/error.h"
#include "script/sjis.h"

namespace mrv {

// ---------------------------------------------------------------------------
// Conditions
// ---------------------------------------------------------------------------

// if and notif read their conditions, keeping the codes of a cached
// statement's on it (Conditions).
static void CmdIf(Engine& e) { RunConditions(e, true, e.cache.running); }

// Passing false asks RunConditions for the opposite outcome of `if`; the condition syntax and the
// codes kept on the running statement are shared, so a change to the conditions reaches both
// commands.
static void CmdNotif(Engine& e) { RunConditions(e, false, e.cache.running); }

// Once the first condition's code is kept they run from their compiled form.
template <bool wanted>
static void CompileConditions(Engine&, CommandRef& c) {
  // A negative index means that no condition code was kept for this statement. It then gets no
  // compiled form here and its conditions stay with the text reader.
  if (c.operands.conditions.first >= 0)
    c.Compile(wanted ? CompiledIf : CompiledNotif, wanted ? Form::WhenAll : Form::WhenNone);
}


// ---------------------------------------------------------------------------
// The call stack
// ---------------------------------------------------------------------------

static bool GosubOnTop(const Engine& e) {
  // The depth test comes first, so an empty stack is not read at index -1. Zero counts as a gosub
  // frame because a return position may be the first byte of the text.
  return e.stack.depth >= 1 && e.stack.entries[e.stack.depth - 1] >= 0;
}

// Asking for four entries, not just one below 0, lets the callers take 4 off the depth and read
// the whole frame from depth - 4 without a check of their own.
static bool ForOnTop(const Engine& e) {
  return e.stack.depth >= 4 && e.stack.entries[e.stack.depth - 1] < 0;
}

// Marked as not returning, so the callers can use the stack straight after a failed check without
// a return statement between.
[[noreturn]] static void StackError(Engine& e, const char* text) { ErrorReport(e, "スタックエラー", text); }

// Removes the top gosub frame without returning through it.
static void DropGosub(Engine& e) {
  // The top must already be known to be a gosub frame: `return` and `noreturn` test GosubOnTop
  // before they come here. The return position is thrown away, and the cursor does not move.
  --e.stack.depth;
  // rclickFrame is the index of the right click's frame. After the decrement the depth is the
  // index of the entry just removed: with 3 entries and rclickFrame 2, the depth is now 2 and they
  // match. If the mark stayed, a later gosub landing on index 2 would be taken for the right
  // click's frame, and its return would enter a wait that has nothing to do with it.
  if (e.hooks.rclickFrame == e.stack.depth) {
    e.hooks.rclickFrame = -1;
    e.hooks.rclickWait = 0;
  }
}

// Moves the cursor past the `next` that ends a loop: statement by statement,
// the first one that begins with the word "next" (nesting is not counted).
// Stops at the end of the text when there is none.
static void SkipPastNext(Engine& e) {
  // Byte steps are enough for this scan: the second byte of a two-byte Shift-JIS character is 0x40
  // or higher, so it cannot be mistaken for ":" (0x3A), a line feed or the NUL. The search for "~"
  // (0x7E) in jumpf and jumpb has no such luck and has to step by character.
  std::string word;
  for (;;) {
    word = ReadToken(e);
    // The cursor is left right behind the word, before the ":" or line feed that follows it.
    // CompileBreak keeps exactly this position as its target.
    if (word == "next") return;
    while (e.Cur() != ':' && e.Cur() != '\n' && e.Cur() != '\0') ++e.cursor;
    // Tested before the step below, so the cursor rests on the NUL and does not run past the end
    // of the text.
    if (e.Cur() == '\0') return;
    // Steps over the ":" or line feed, so that the next token read is the first word of the
    // following statement.
    ++e.cursor;
  }
}

// ---------------------------------------------------------------------------
// Jumps and subroutines
// ---------------------------------------------------------------------------

// The label argument of a cached statement is written as "*name": the
// position its jump reached can be kept (the label exists once the reading
// has jumped there).
static bool LiteralLabel(Engine& e, CommandRef& c) { return Recorded(e, c).Peek() == '*'; }

// goto compiled. The label was logged by the reading; the log only grows
// until the cache is forgotten.
static bool CompiledGoto(Engine& e, CommandRef& c) {
  // The target is where the cursor stood after the first, read jump. Neither the label's text nor
  // the label lookup is needed again.
  e.cursor = c.operands.jump.target;
  return true;
}

static void CmdGoto(Engine& e) { GotoLabel(e, ReadLabel(e)); }

// Has to run right after CmdGoto has jumped: it takes the target from the cursor, not from the
// statement's text.
static void CompileGoto(Engine& e, CommandRef& c) {
  // A label named by a string expression can differ from one run to the next, so a kept position
  // could lead to the wrong place. Such a statement goes on being read.
  if (!LiteralLabel(e, c)) return;
  // The -1 fills the return position, which a goto does not have.
  c.operands.jump = {e.cursor, -1};
  c.Compile(CompiledGoto, Form::Jump);
}

// gosub compiled.
static bool CompiledGosub(Engine& e, CommandRef& c) {
  // This form writes into the stack itself instead of going through PushGosub, so it needs its own
  // bounds check. Without it a runaway recursion would write past the end of the entries.
  if (e.stack.depth >= limits::kCallStack) StackError(e, "gosub文のせいでスタックが溢れました。");
  // The return position comes from the compiled operands and not from the cursor, since the
  // argument has not been read in this run.
  e.stack.entries[e.stack.depth++] = c.operands.jump.back;
  e.cursor = c.operands.jump.target;
  return true;
}

static void CmdGosub(Engine& e) {
  // A full stack is reported before the label is read, so it wins over an error in the label
  // itself.
  if (e.stack.depth >= limits::kCallStack) StackError(e, "gosub文のせいでスタックが溢れました。");
  std::string label = ReadLabel(e);
  // The place of this push matters. After ReadLabel the cursor stands behind the argument, which
  // is where `return` has to come back to; GotoLabel then moves the cursor away. An earlier push
  // would return into the argument, a later one to the label itself.
  PushGosub(e, e.cursor, "gosub文のせいでスタックが溢れました。");
  GotoLabel(e, label);
}

// The return position is the frame the reading pushed.
static void CompileGosub(Engine& e, CommandRef& c) {
  if (!LiteralLabel(e, c)) return;
  // Both positions are taken from what CmdGosub just did: the cursor is at the label and the top
  // entry is the frame it pushed. This holds only while nothing has run between the reading and
  // the compiling. They are the same for every run of the statement, because its text and its
  // label stay in place.
  c.operands.jump = {e.cursor, e.stack.entries[e.stack.depth - 1]};
  c.Compile(CompiledGosub, Form::Subroutine);
}

// Back through the top gosub frame (checked): a right click's frame enters
// its wait again. False when it did.
static bool ReturnThroughFrame(Engine& e) {
  // The top must be a gosub frame, since the entry is used as a text position without a test. Both
  // callers check this with GosubOnTop first.
  Hooks& h = e.hooks;
  e.cursor = e.stack.entries[--e.stack.depth];
  // The popped entry's index equals the new depth. With rclickFrame at 4 and a depth of 5, the pop
  // leaves 4 and the frame is the right click's. An rclickFrame of -1 matches no depth, so
  // ordinary returns leave here.
  if (h.rclickFrame != e.stack.depth) return true;
  // Back from a right click during a wait: enter that wait again.
  char wait = h.rclickWait;
  // The mark is cleared before the wait is entered again, and the wait's character lives on in the
  // local copy. Were it cleared afterwards, a right click during the new wait could have its own
  // frame wiped out.
  h.rclickFrame = -1;
  h.rclickWait = 0;
  // With no wait character nothing is printed, yet the result is still false because the frame was
  // the right click's.
  if (wait) text::PrintLine(e, std::string(1, wait));
  return false;
}

// return without a label, compiled.
static bool CompiledReturn(Engine& e, CommandRef&) {
  // Tested at every run: the statement's text is fixed, but what lies on top of the stack depends
  // on how the script got here.
  if (!GosubOnTop(e)) StackError(e, "returnとgosub文が正しく対応していません。");
  return ReturnThroughFrame(e);
}

// Two forms share the check. With a label the frame is dropped and the script jumps; without one
// the cursor goes back to the position the frame holds.
static void CmdReturn(Engine& e) {
  if (!GosubOnTop(e)) StackError(e, "returnとgosub文が正しく対応していません。");
  char c = PeekArgument(e);
  // A line feed, ":" or ";" right after the word ends the statement, so there is no label.
  // CompileReturn tests the same three characters; the two lists have to stay alike, or a return
  // with a label could be compiled as a plain one.
  if (c != '\n' && c != ':' && c != ';') {
    std::string label = ReadLabel(e);
    // The label is read first, while the cursor is still in this statement. DropGosub also clears
    // the right click's mark, so leaving its routine by a label does not enter the interrupted
    // wait again.
    DropGosub(e);
    GotoLabel(e, label);
    return;
  }
  // The result is dropped here; the compiled form is the one that hands it on to its caller.
  ReturnThroughFrame(e);
}

// Nothing is kept in the operands: the position to go back to comes from the stack at each run. A
// return with a label stays with the text reader.
static void CompileReturn(Engine& e, CommandRef& c) {
  const char next = Recorded(e, c).Peek();
  if (next == '\n' || next == ':' || next == ';') c.Compile(CompiledReturn, Form::Return);
}

static void CmdNoreturn(Engine& e) {
  // Only a gosub frame may go: taking one entry of a for frame would leave
  // its other three entries to be read as return positions.
  if (!GosubOnTop(e)) StackError(e, "noreturnとgosub文が正しく対応していません。");
  // The cursor stays where it is, so the script runs on after this statement and just the depth of
  // the calls changes.
  DropGosub(e);
}

// Declared ahead because the compiled form below falls back on the reader and then compiles again
// to add the entry it took.
static void CmdTablegoto(Engine& e);
static void CompileTablegoto(Engine& e, CommandRef& c);

// tablegoto compiled (the target positions of its table: -1 for an entry
// not taken yet). An entry not known is read from the text, which keeps
// its position.
static bool CompiledTablegoto(Engine& e, CommandRef& c) {
  StatementCache& cache = e.cache;
  // The kept number is worked out anew at each run, since its variables may have changed; just the
  // label positions are remembered.
  const int32_t n = RunFastForm(e, c.operands.table.value);
  const std::vector<int32_t>& table = cache.tables[static_cast<size_t>(c.operands.table.table)];
  // The table is as long as the highest entry taken so far, not as the list in the script. An n
  // past its end may therefore still be a good label not yet visited, and it goes to the text like
  // a -1 entry. A negative n, which takes the first label, is read from the text each time.
  if (n >= 0 && static_cast<size_t>(n) < table.size() && table[static_cast<size_t>(n)] >= 0) {
    e.cursor = table[static_cast<size_t>(n)];
    return true;
  }
  // CmdTablegoto reads its arguments from the cursor, so the cursor has to be put back to where
  // this statement's arguments begin.
  e.cursor = c.end;
  CommandRef* const running = cache.running;
  // CmdTablegoto writes the entry it took into the statement named by cache.running. Pointing that
  // at this statement makes the result land where CompileTablegoto looks for it.
  cache.running = &c;
  CmdTablegoto(e);
  // If running was changed during the reading, this statement no longer counts as the one just
  // read, and no position is stored in it.
  if (cache.running == &c) CompileTablegoto(e, c);
  // The earlier value is put back, so whoever set it finds its own statement again.
  cache.running = running;
  return true;
}

// A cached statement keeps the entry its reading took (TableJump::taken).
static void CmdTablegoto(Engine& e) {
  // The labels before the chosen one are read and thrown away, because the text has no index to
  // jump by. For `tablegoto 1, *zero, *one` the loop runs once and reads *zero; the code after it
  // reads *one. For 0 or a negative n the loop does not run, and the first label is taken.
  int32_t n = ReadNumberExpr(e);
  std::string label;
  for (int32_t i = 0; i < n; ++i) {
    ExpectComma(e);
    label = ReadLabel(e);
  }
  ExpectComma(e);
  // Noted before ReadLabel moves on. A label written out names the same place at each run, while a
  // string expression may not.
  const bool literal = e.Cur() == '*';
  label = ReadLabel(e);
  GotoLabel(e, label);
  // Recorded after the jump, so it goes with the cursor position that CompileTablegoto will keep.
  // The -1 tells it to keep nothing.
  if (CommandRef* c = e.cache.running) c->operands.table.taken = literal ? n : -1;
}

// Each entry taken joins the table of positions.
static void CompileTablegoto(Engine& e, CommandRef& c) {
  StatementCache& cache = e.cache;
  TableJump& t = c.operands.table;
  const int32_t n = t.taken;
  // Covers both a label that was not written out and a negative n. Neither may become an index
  // into the table.
  if (n < 0) return;
  // The first time through, the number is compiled and a table is set up; later calls, made from
  // the compiled form, just add one more position to that table.
  if (c.run != CompiledTablegoto) {
    Recorded r(e, c);
    t.program = r.Expr();
    // Without a compiled number there is nothing to choose the entry with, so the statement stays
    // with the text reader and no table is made for it.
    if (t.program < 0) return;
    t.value = FastNumber::Of(cache.programs[static_cast<size_t>(t.program)], t.program);
    // The size before the new table is added is that table's index. An index is kept and not a
    // pointer, because the vector may move its tables when it grows.
    t.table = static_cast<int32_t>(cache.tables.size());
    cache.tables.emplace_back();
    c.Compile(CompiledTablegoto);
  }
  std::vector<int32_t>& table = cache.tables[static_cast<size_t>(t.table)];
  // Grows to hold entry n and marks the gap as unknown. If the first entry taken is 2, the table
  // becomes -1, -1 and the position; a later n of 0 finds -1 and is read from the text.
  if (table.size() <= static_cast<size_t>(n)) table.resize(static_cast<size_t>(n) + 1, -1);
  // The cursor is at the label by now, since CmdTablegoto has already jumped.
  table[static_cast<size_t>(n)] = e.cursor;
}

static void CmdJumpf(Engine& e) {
  // Character by character, so the second byte of a two-byte character is never taken for "~".
  for (int32_t p = e.cursor;;) {
    // Made unsigned first, since a plain char may be negative for bytes from 0x80 up, which are
    // where the lead bytes lie.
    uint8_t b = static_cast<uint8_t>(e.At(p));
    if (b == 0) ErrorReport(e, "エラー", "jumpf命令が~を見つけられませんでした。");
    if (b == '~') {
      // The cursor is moved just once, on success, to the byte behind the mark; until then the
      // search runs on its own position.
      e.cursor = p + 1;
      return;
    }
    // A lead byte directly before the NUL counts as one byte. Taking two there would step over the
    // end mark and carry the search beyond the text.
    p += IsSjisLead(b) && e.At(p + 1) != '\0' ? 2 : 1;
  }
}

// Gives the position after the nearest line feed before p, or 0 on the first line. The byte at p
// itself is not looked at: for a p that stands on a line feed, the result is the start of the line
// which that line feed ends. jumpb and skip rely on this to step up one line.
static int32_t LineStart(const Engine& e, int32_t p) {
  while (p > 0 && e.At(p - 1) != '\n') --p;
  return p;
}

static void CmdJumpb(Engine& e) {
  // Line by line backwards; within a line, character by character from its start.
  int32_t end = e.cursor;
  // The first stretch runs from the start of the line to the cursor, so a "~" further right on the
  // same line is not found.
  int32_t start = LineStart(e, end);
  for (;;) {
    // Whether a byte is the second half of a character can be told only by stepping from the start
    // of the line, so each line is scanned forward. The last match is kept because it is the
    // nearest one before the cursor.
    int32_t found = -1;
    for (int32_t p = start; p < end;) {
      uint8_t b = static_cast<uint8_t>(e.At(p));
      if (b == '~') found = p;
      p += IsSjisLead(b) ? 2 : 1;
    }
    // Position 0 is a valid find, hence the comparison with -1 as the sign of none.
    if (found >= 0) {
      e.cursor = found + 1;
      return;
    }
    // Checked before the step up: on the first line, start - 1 would be -1.
    if (start == 0) ErrorReport(e, "エラー", "jumpb命令が~を見つけられませんでした。");
    // The new end is the line feed that closes the line above. With a line starting at 10, end
    // becomes 9 and LineStart looks for the beginning of the line before it; the bytes from there
    // up to 8 are scanned next.
    end = start - 1;
    start = LineStart(e, end);
  }
}

static void CmdSkip(Engine& e) {
  int32_t n = ReadNumberExpr(e);
  // One message serves both directions: the end of the text going forward and the first line going
  // back.
  auto outside = [&] { ErrorReport(e, "構文エラー", "SKIPがスクリプトの範囲を飛び出しました。"); };
  if (n > 0) {
    for (int32_t i = 0; i < n; ++i) {
      while (e.Cur() != '\n') {
        // The NUL is tested before each step, so a count larger than the lines left ends in the
        // error and not in reading beyond the text.
        if (e.Cur() == '\0') outside();
        ++e.cursor;
      }
      ++e.cursor;
    }
  } else if (n < 0) {
    int32_t start = LineStart(e, e.cursor);
    // Counted in 64 bits because the lowest 32-bit number has no positive counterpart in 32 bits,
    // and negating it there would overflow.
    for (int64_t i = 0; i < -static_cast<int64_t>(n); ++i) {
      if (start == 0) outside();
      start = LineStart(e, start - 1);
    }
    // The cursor is set once the whole climb has succeeded. When n is 0 neither branch runs, and
    // the cursor stays behind the argument.
    e.cursor = start;
  }
}

// Ends by an exception, so it leaves the whole chain of calls up to whoever catches RunEnd, and no
// statement after it runs.
static void CmdEnd(Engine&) { throw RunEnd{RunEnd::End}; }

static void CmdReset(Engine& e) { ResetGame(e); }

// The answer is stored after the label has been read, so a syntax error in the second argument
// leaves the variable as it was.
static void CmdLabelexist(Engine& e) {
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

// The end value itself is still in range, and the sign of the step decides which side is past it.
// For 1 to 10 by 3 the values 1, 4, 7 and 10 go on and 13 is done; for 5 to 1 by -2, 5, 3 and 1 go
// on and -1 is done. A step of 0 meets neither test, so such a loop ends through `break` or
// another way out.
static bool LoopDone(int32_t value, int32_t end, int32_t step) {
  return (value > end && step > 0) || (value < end && step < 0);
}

static void CmdFor(Engine& e) {
  // A frame takes four entries, so there must be room for all of them: with a limit of 1000, a
  // depth of 996 still passes and 997 does not.
  if (e.stack.depth > limits::kCallStack - 4) StackError(e, "for文のせいでスタックが溢れました。");
  if (PeekArgument(e) != '%') ForSyntaxError(e);
  ++e.cursor;
  int n = CheckVariableNumber(e, ReadNumberTerm(e));
  if (PeekArgument(e) != '=') ForSyntaxError(e);
  ++e.cursor;
  // The variable gets its start value before the end and step are read, so either may use it: `for
  // %1 = 5 to %1 + 2` runs up to 7.
  e.vars.num[n] = ReadNumberExpr(e);
  e.vars.ApplyLimits();
  if (ReadKeyword(e, {"to"}) < 0) ForSyntaxError(e);
  int32_t end = ReadNumberExpr(e);
  // The step is optional, and 1 stands when the word is not there.
  int32_t step = 1;
  if (e.Cur() == 's') {
    if (ReadKeyword(e, {"step"}) < 0) ForSyntaxError(e);
    step = ReadNumberExpr(e);
  }
  // The frame is written above the current depth and counts as pushed once the depth goes up by 4.
  // The end and step are stored as plain values, so changing variables they were computed from
  // does not affect a running loop.
  int32_t* f = e.stack.entries + e.stack.depth;
  f[0] = n;
  f[1] = end;
  f[2] = step;
  // The cursor is behind the whole `for` line here, which is where the body starts. A body at
  // position 120 is stored as -120; `next` negates it again, and GosubOnTop sees a value below 0
  // and knows this is no gosub frame.
  f[3] = -e.cursor;
  e.stack.depth += 4;
  // Looks at the variable itself and not at the number read, so whatever ApplyLimits left in it
  // decides whether the body runs at all.
  if (LoopDone(e.vars.num[n], end, step)) {
    e.stack.depth -= 4;
    SkipPastNext(e);
  }
}

// The one place where a loop takes its step. The text reader calls it directly, and it needs
// nothing but the stack: no argument is read, and the cursor moves only when the loop goes round
// again.
void detail::NextStep(Engine& e) {
  if (!ForOnTop(e)) StackError(e, "next文とfor文が正しく対応していません。");
  CallStack& st = e.stack;
  const int32_t* f = st.entries + st.depth - 4;
  // A frame from a saved game is checked like a script's variable number.
  int n = CheckVariableNumber(e, f[0]);
  int32_t end = f[1], step = f[2];
  // A reference and not a copy, so that the test below sees the value after ApplyLimits has had
  // its turn.
  int32_t& x = e.vars.num[n];
  // Wraps on overflow, where a plain signed addition would be undefined.
  x = WrapAdd(x, step);
  e.vars.ApplyLimits();
  // When the loop is over, the frame goes, the cursor stays behind `next` and the variable keeps
  // the first value past the end. Otherwise the cursor returns to the body and the frame stays for
  // the next round.
  if (LoopDone(x, end, step))
    st.depth -= 4;
  else
    e.cursor = -f[3];
}

static bool CompiledNext(Engine& e, CommandRef& c) { return RunNext(e, c); }

static void CmdNext(Engine& e) { detail::NextStep(e); }

// `next` has no argument and takes its state from the stack, so it can be compiled without looking
// at its text.
static void CompileNext(Engine&, CommandRef& c) { c.Compile(CompiledNext, Form::ForStep); }

[[noreturn, gnu::noinline]] static void BreakError(Engine& e) {
  StackError(e, "break文とfor文が正しく対応していません。");
}

// break compiled (without a label): to the position after its `next`.
static bool CompiledBreak(Engine& e, CommandRef& c) {
  // The kept target says nothing about the stack, so an open loop has to be checked for at each
  // run, just as in the text form.
  if (!ForOnTop(e)) BreakError(e);
  e.stack.depth -= 4;
  e.cursor = c.operands.jump.target;
  return true;
}

// The frame goes in both forms before the script moves on; left behind, it would make a later
// `return` fail or let a stray `next` step a loop that was already left.
static void CmdBreak(Engine& e) {
  if (!ForOnTop(e)) BreakError(e);
  if (PeekArgument(e) == '*') {
    // Read while the loop's frame is still on the stack, so an error in the label leaves the loop
    // as it was.
    std::string label = ReadLabel(e);
    e.stack.depth -= 4;
    GotoLabel(e, label);
    return;
  }
  e.stack.depth -= 4;
  SkipPastNext(e);
}

// Here a written-out label rules the compiled form out, the opposite of goto. For a plain `break`,
// CmdBreak has just moved the cursor behind the `next`, and this position is kept so that later
// runs need no search.
static void CompileBreak(Engine& e, CommandRef& c) {
  if (LiteralLabel(e, c)) return;
  c.operands.jump = {e.cursor, -1};
  c.Compile(CompiledBreak);
}

// ---------------------------------------------------------------------------
// Hook commands
// ---------------------------------------------------------------------------

static void ReadHookLabel(Engine& e, bool* flag, std::string* label) {
  *label = ReadLabel(e);
  *flag = true;
}

static void CmdTextgosub(Engine& e) { ReadHookLabel(e, &e.hooks.text, &e.hooks.textLabel); }

static void CmdPretextgosub(Engine& e) { ReadHookLabel(e, &e.hooks.preText, &e.hooks.preTextLabel); }

static void CmdLoadgosub(Engine& e) { ReadHookLabel(e, &e.hooks.load, &e.hooks.loadLabel); }

// The other hook commands set just a flag and a label; this one also has to switch the right-click
// mode.
static void CmdRgosub(Engine& e) {
  ReadHookLabel(e, &e.hooks.rclick, &e.hooks.rclickLabel);
  e.rightClickMode = kRightClickGosub;
}

// ---------------------------------------------------------------------------
// The commands of the dispatcher and the phases
// ---------------------------------------------------------------------------

static void CmdDefsub(Engine& e) {
  std::string name = ReadToken(e);
  // A leading "_" is how a script reaches a built-in command that a user command hides, so a user
  // command may not begin with one.
  if (!name.empty() && name[0] == '_')
    ErrorReport(e, "エラー", "defsubサブルーチンの一文字目に_は使えません。");
  // The name goes into two containers: the vector keeps the order of the declarations, and the set
  // holds a name once even when it is declared twice. Both have to be changed together.
  e.userCommands.push_back(name);
  e.userCommandSet.insert(name);
  ++e.userCommandsVersion;
  // A new name can hide a built-in command, so what was compiled before the declaration can no
  // longer be relied on.
  e.cache.ForgetCompiled();
}

// The argument of a getparam target of `kind` ('%', '$', 'i' for i%n,
// 's' for s%n) for variable n: read at the caller's position *caller (which
// moves past it) and stored.
static void TakeParam(Engine& e, char kind, int n, int32_t* caller) {
  // The reading functions work on e.cursor alone, so it is lent to the caller's text for one
  // argument and then set back to the getparam statement. Both ways out have to do this, and have
  // to store the moved position in *caller as well.
  const int32_t here = e.cursor;
  e.cursor = *caller;
  SkipBlanks(e);
  if (kind == '%') {
    const int32_t number = ReadNumberExpr(e);
    *caller = e.cursor;
    e.cursor = here;
    // Stored after the cursor is back in the routine's own text.
    StoreNumber(e, n, number);
    return;
  }
  int32_t number = 0;
  std::string text;
  if (kind == '$') {
    if (e.Cur() == '*') {
      // ReadLabel gives the name without its "*", so the mark is put back in front after
      // lower-casing: an argument written `*Scene2` arrives as "*scene2".
      std::string label = ReadLabel(e);
      AsciiLower(&label);
      text = "*" + label;
    } else {
      text = ReadStringExpr(e);
    }
  } else {
    // The i and s targets ask for a variable and not for a value, so its mark must be there in the
    // caller's text. A plain number or string is an error.
    char mark = kind == 'i' ? '%' : '$';
    if (e.Cur() != mark)
      ErrorReport(e, "エラー",
                  kind == 'i' ? "数字変数があるべきところで数字変数がありません"
                              : "文字変数があるべきところで数字変数がありません");
    ++e.cursor;
    number = ReadNumberTerm(e);  // the variable's number, not its value
  }
  *caller = e.cursor;
  e.cursor = here;
  if (kind == '$') {
    e.vars.str[n] = std::move(text);
  } else {
    // Both i and s end here: what they pass on is a variable's number, so the target n is a
    // numeric variable even when the argument was a string variable. For `hurt %10, 3`, the target
    // i%1 sets %1 to 10, whatever %10 holds.
    StoreNumber(e, n, number);
  }
}

// The index of the top gosub frame, which holds the caller's position (a
// loop frame on top would send the reads to no place in the text).
[[noreturn, gnu::noinline]] static void NoCallerError(Engine& e) {
  ErrorReport(e, "スタックエラー", "getparamとdefsub文が正しく対応していません。");
}
// Gives the index and not the position, because the callers also write the moved position back
// into the same entry.
static int CallerFrame(Engine& e) {
  const CallStack& st = e.stack;
  if (st.depth == 0 || st.entries[st.depth - 1] < 0) [[unlikely]] NoCallerError(e);
  return st.depth - 1;
}

// The "," between two arguments at the caller's position *caller.
static void CallerComma(Engine& e, int32_t* caller) {
  // Borrows the cursor as TakeParam does. A call with too few arguments fails here, as the comma
  // is looked for in the caller's text.
  const int32_t here = e.cursor;
  e.cursor = *caller;
  ExpectComma(e);
  *caller = e.cursor;
  e.cursor = here;
}

// getparam compiled.
static bool CompiledGetparam(Engine& e, CommandRef& c) {
  const Params& p = c.operands.params;
  const int frame = CallerFrame(e);
  // Works on a copy of the caller's position; the frame itself is updated once all the targets
  // have been filled.
  int32_t caller = e.stack.entries[frame];
  for (int32_t k = 0; k < p.count; ++k) {
    // The first argument has no comma before it, so k of 0 skips this.
    if (k) CallerComma(e, &caller);
    // One number holds a target: the kind's character in the low byte and the variable's number
    // above it. For %5 that is 5 * 256 + 37 = 1317; the low byte gives 37, which is "%", and the
    // shift by 8 gives 5.
    const int32_t t = e.cache.params[static_cast<size_t>(p.first + k)];
    TakeParam(e, static_cast<char>(t & 0xFF), t >> 8, &caller);
  }
  // The frame now points behind the arguments that were read. Without this, `return` would go back
  // to the start of the arguments and run them as script.
  e.stack.entries[frame] = caller;
  // The targets were not read from the text in this run, so the cursor has to be moved past them
  // by hand.
  e.cursor = p.argsEnd;
  return true;
}

// Walks two texts side by side: the target list at e.cursor and the arguments at the position in
// the caller's frame. TakeParam and CallerComma switch between them.
static void CmdGetparam(Engine& e) {
  const int frame = CallerFrame(e);
  int32_t caller = e.stack.entries[frame];
  for (;;) {
    char kind = PeekArgument(e);
    if (kind == '%' || kind == '$') {
      // Just the mark is passed here; for i% and s% both characters are. In each case the cursor
      // then stands at the target variable's number.
      ++e.cursor;
    } else if ((kind == 'i' || kind == 's') && e.At(e.cursor + 1) == '%') {
      e.cursor += 2;
    } else {
      ErrorReport(e, "エラー", "getparam指定が間違っています。");
    }
    int n = CheckVariableNumber(e, ReadNumberTerm(e));
    TakeParam(e, kind, n, &caller);
    // The target list decides how many arguments are read. A comma here makes a comma in the
    // caller's text necessary too.
    if (!CommaFollows(e)) break;
    ExpectComma(e);
    CallerComma(e, &caller);
  }
  e.stack.entries[frame] = caller;
}

// Compiled when every variable is a literal number.
static void CompileGetparam(Engine& e, CommandRef& c) {
  // Goes through the statement's recorded text a second time without running anything. The text
  // has just been read without an error, so the marks can be skipped without testing them again.
  Recorded r(e, c);
  std::vector<int32_t> targets;
  for (;;) {
    const char kind = r.Peek();
    r.Skip(kind == 'i' || kind == 's' ? 2 : 1);
    const int32_t n = r.LiteralVariable();
    // A target such as %%0 may name another variable at each run. The statement is then left to
    // the text reader, and as the targets are still in a local list, nothing has been added to the
    // cache.
    if (n < 0) return;
    // Packed as CompiledGetparam takes it apart: the number shifted up by 8 bits and the kind in
    // the low byte.
    targets.push_back(n << 8 | static_cast<uint8_t>(kind));
    if (!r.Comma()) break;
  }
  StatementCache& cache = e.cache;
  // The first index is the size of the shared list before these targets are added, so this has to
  // come before the insert. r.At() is the position behind the last target, where the script goes
  // on.
  c.operands.params = {static_cast<int32_t>(cache.params.size()), static_cast<int32_t>(targets.size()),
                       r.At()};
  cache.params.insert(cache.params.end(), targets.begin(), targets.end());
  c.Compile(CompiledGetparam);
}

static void CmdGame(Engine& e) {
  host::RemoveMenuForGame(e);
  text::BeginGame(e);
  // Set after the menu and text calls and ahead of the custom menu and the layer plugins; keep
  // this order when adding a step, as those calls may look at the flag.
  e.definePhaseDone = true;
  SyncCustomMenu(e);
  gfx::StartLayerPlugins(e);
  // Looked at as the define block ends, when its own commands have had their chance to offer the
  // automatic mode.
  if (!e.text.wait.autoModeOffered) host::RemoveAutomodeItems(e);
}

// The pass that follows reads the global variables back from their file:
// what the game changed since the last write is written first, so a restart
// loses none of it. In the define phase the player's settings are not yet
// applied, and writing them would replace the file's with the defaults.
static void CmdDefinereset(Engine& e) {
  snd::StopMusicNow(e);
  if (!e.inDefinePhase) SavePersistentData(e);
  // Just a request: this statement still runs on the state that the reset is going to throw away,
  // so the work is left until it is done.
  e.defineResetRequested = true;
}

static void CmdGlobalon(Engine& e) { e.globalOn = true; }

static void CmdDebuglog(Engine& e) { e.host.debugLogOn = ReadNumberExpr(e) != 0; }

static void CmdChkdbg(Engine& e) {
  const int n = ReadNumVar(e, "chkdbgの第一引数は数字変数です。");
  std::error_code ec;
  // With the error code, a lookup that fails gives false and so 0; the other form of exists would
  // throw.
  StoreNumber(e, n, std::filesystem::exists(JoinPath(e.gameFolder, "58072690"), ec) ? 1 : 0);
}

// A diagnostic that ends the run showing sprite 1's animation start and cell.
static void CmdTestfunc(Engine& e) {
  const gfx::Surface& s = e.gfx.sprites[1].surface;
  // The start time is cut to 32 bits so that it matches the %d it is printed with.
  std::string text = Format("%d %d", static_cast<int32_t>(s.animStart), s.cell);
  ErrorReport(e, text, text);
}

// The name in the first field ties a row to its entries in the two tables below, the reference
// texts and the compilers, so a renamed command has to be changed in all of them. The third field
// says in which phase the command may be used.
static const CommandRow kFlowCommands[] = {
    // conditions
    {"if", CmdIf, PhaseGroup::Both, "if cond:condition [{&&} cond:condition]... rest:statement",
     "runs the rest of the line when every condition holds", kQuiet},
    {"notif", CmdNotif, PhaseGroup::Both,
     "notif cond:condition [{&&} cond:condition]... rest:statement",
     "runs the rest of the line when a condition fails", kQuiet},
    // control flow
    {"goto", CmdGoto, PhaseGroup::Both, "goto *label", "jumps to a label", kQuiet},
    {"gosub", CmdGosub, PhaseGroup::Both, "gosub *label",
     "calls a subroutine at a label; return comes back", kQuiet},
    {"return", CmdReturn, PhaseGroup::Both, "return [*label]",
     "returns from a subroutine (to the label when given)"},
    {"noreturn", CmdNoreturn, PhaseGroup::Both, "noreturn",
     "drops the innermost subroutine frame without returning", kQuiet},
    {"for", CmdFor, PhaseGroup::Both, "for %n {=} start {to} end [{step} step]",
     "starts a counted loop", kQuiet},
    {"next", CmdNext, PhaseGroup::Both, "next",
     "steps the loop variable and repeats the loop while it is in range", kQuiet},
    {"break", CmdBreak, PhaseGroup::Both, "break [*label]",
     "leaves the innermost for loop (and jumps to the label when given)", kQuiet},
    {"tablegoto", CmdTablegoto, PhaseGroup::Both, "tablegoto n, *label [, *label]...",
     "jumps to the n-th label of the list", kQuiet},
    {"jumpf", CmdJumpf, PhaseGroup::Both, "jumpf", "skips forward to the next \"~\"", kQuiet},
    {"jumpb", CmdJumpb, PhaseGroup::Both, "jumpb", "jumps back to the last \"~\" passed", kQuiet},
    {"skip", CmdSkip, PhaseGroup::Both, "skip n",
     "moves n lines forward (or back, when negative)", kQuiet},
    {"end", CmdEnd, PhaseGroup::Both, "end", "ends the game"},
    {"reset", CmdReset, PhaseGroup::Game, "reset", "resets the game and starts again from *start"},
    {"labelexist", CmdLabelexist, PhaseGroup::Game, "labelexist %n, *label",
     "sets %n to 1 when the label exists, else 0", kQuiet},
    {"textgosub", CmdTextgosub, PhaseGroup::Define, "textgosub *label",
     "calls a routine at every click and page wait in text"},
    {"pretextgosub", CmdPretextgosub, PhaseGroup::Define, "pretextgosub *label",
     "calls a routine before every text line"},
    {"loadgosub", CmdLoadgosub, PhaseGroup::Define, "loadgosub *label",
     "calls a routine after a saved game is loaded"},
    {"rgosub", CmdRgosub, PhaseGroup::Define, "rgosub *label",
     "makes a right click call a routine instead of the system menu"},
    // dispatch and the phases
    {"testfunc", CmdTestfunc, PhaseGroup::Both, "testfunc",
     "diagnostic: ends the run showing sprite 1's animation state"},
    {"defsub", CmdDefsub, PhaseGroup::Define, "defsub name:name",
     "declares a command written in the script"},
    {"getparam", CmdGetparam, PhaseGroup::Both, "getparam target:param [, target:param]...",
     "reads the arguments of a command written in the script", kQuiet},
    {"game", CmdGame, PhaseGroup::Define, "game",
     "ends the define block and starts the game at *start"},
    {"definereset", CmdDefinereset, PhaseGroup::Both, "definereset",
     "restarts the engine from the define block"},
    {"globalon", CmdGlobalon, PhaseGroup::Define, "globalon",
     "keeps the global variables in a file between runs"},
    {"debuglog", CmdDebuglog, PhaseGroup::Both, "debuglog n",
     "turns the debug log on (non-zero) or off"},
    {"chkdbg", CmdChkdbg, PhaseGroup::Define, "chkdbg %n",
     "sets %n to 1 when the debug marker file exists"},
};

// The reference entries of the flow commands (see CommandDoc).
static const CommandDoc kFlowDocs[] = {
    {"if",
     "cond: a condition: two numbers or two strings compared with `==` (or `=`), `!=` (or "
     "`<>`), `<`, `>`, `<=` or `>=`; or `fchk \"file\"` (the picture was shown before, game "
     "only) or `lchk *label` (the label was passed before, game only)\n"
     "rest: the statements to run, the rest of the line (several, split by `:`)",
     "Evaluates the conditions from left to right; when every one holds it runs the rest of the "
     "line, otherwise it goes on at the next line. Strings compare byte by byte.",
     "`if条件式が間違っています。`: a condition has no comparison (a lone number is not one)\n"
     "`fchk条件式は、定義ブロックでは使えません。`, `lchk条件式は、定義ブロックでは使えません。`: "
     "`fchk` or `lchk` in the define block",
     "nothing",
     "mov %0, 3\n"
     "if %0 >= 3 && $0 == \"\" mov %1, 1 : goto *three\n"
     "*three"},
    {"notif",
     "cond: a condition, as for `if`\n"
     "rest: the statements to run when a condition fails, the rest of the line",
     "The opposite of `if`: runs the rest of the line when at least one of the conditions does "
     "not hold.",
     "`if条件式が間違っています。`: a condition has no comparison", "nothing",
     "mov %0, 1\nnotif %0 == 2 mov %1, 5"},
    {"goto", "*label: where to go on; a string expression that begins with `*` may name it",
     "Goes on at the label's line at once. Labels are matched without regard to case.",
     "`ラベル*nameは存在しません` (a label error): the label is not in the script", "nothing",
     "goto *scene2\n*scene2"},
    {"gosub", "*label: the subroutine's first line",
     "Remembers the position after the statement and goes on at the label; `return` comes back "
     "there. Subroutines nest: the call stack holds 1000 entries, shared with `for` loops (four "
     "each).",
     "`gosub文のせいでスタックが溢れました。`: the call stack is full (a runaway recursion)\n"
     "`ラベル*nameは存在しません`: the label is not in the script",
     "nothing", "gosub *greet\ngoto *done\n*greet\nmov %0, 1\nreturn\n*done"},
    {"return", "*label: where to go on instead of the caller (default: back after the `gosub`)",
     "Leaves the innermost subroutine: goes on after the `gosub` (or user command) that called "
     "it, or at the label when one is given. A return from a right-click routine enters the wait "
     "it interrupted again.",
     "`returnとgosub文が正しく対応していません。`: no subroutine is running (or a `for` loop "
     "inside it is still open)",
     "nothing", "gosub *sub\ngoto *done\n*sub\nreturn\n*done"},
    {"noreturn", "",
     "Forgets the innermost subroutine call without going back: the script goes on after "
     "`noreturn`, and a later `return` returns from the call below it.",
     "`noreturnとgosub文が正しく対応していません。`: no subroutine is running", "nothing",
     "gosub *sub\n*sub\nnoreturn"},
    {"for",
     "%n: the loop variable\n"
     "start: its first value\n"
     "end: the last value the body runs with\n"
     "step: added at every `next` (default 1; negative counts down)",
     "Sets %n to start and runs the lines down to the matching `next`, adding step each time, "
     "while %n has not passed end. When start is already past end the body does not run at all: "
     "the script goes on after the first `next` that follows.",
     "`for文の書式が違います。for %変数番号=数字 to 数字 (step 数字)です。`: the line is not "
     "written as `for %n = a to b [step c]`\n"
     "`for文のせいでスタックが溢れました。`: the call stack is full",
     "nothing; after the loop %n holds the first value past end",
     "for %1 = 1 to 10 step 3\nadd %2, %1\nnext"},
    {"next", "",
     "Adds the step to the loop variable of the innermost `for`; while it has not passed the end "
     "it goes back to the line after the `for`, otherwise the loop is over and the script goes "
     "on.",
     "`next文とfor文が正しく対応していません。`: no `for` loop is open", "nothing",
     "for %1 = 0 to 2\nnext"},
    {"break", "*label: where to go on (default: after the loop's `next`)",
     "Leaves the innermost `for` loop at once.",
     "`break文とfor文が正しく対応していません。`: no `for` loop is open", "nothing",
     "for %1 = 1 to 100\nif %1 == 5 break\nnext"},
    {"tablegoto",
     "n: which label to go to, counting from 0 (a negative n takes the first)\n"
     "*label: the labels, in order",
     "Goes on at the n-th label of the list at once. An n past the list is a syntax error: the "
     "list ends where another label was looked for.",
     "`ラベル*nameは存在しません`: the chosen label is not in the script", "nothing",
     "mov %0, 1\ntablegoto %0, *zero, *one\n*zero\n*one"},
    {"end", "",
     "Ends the game at once: the global variables, the read-text record and the settings are "
     "written, and the window closes (a headless run exits with status 0).",
     "none", "nothing", "end"},
    {"labelexist",
     "%n: set to the answer\n"
     "*label: the label asked about",
     "Asks whether the script has a label, without going there.",
     "`labelexistの第一引数は数字変数です。`: the first argument is not a numeric variable",
     "1 in %n when the label exists, else 0", "labelexist %0, *extra\n*extra"},
    {"defsub", "name: the new command's name (letters, digits and `_`, not beginning with `_`)",
     "Declares a command written in the script: from then on `name args` calls the label "
     "`*name` as `gosub` would, and the routine reads its arguments with `getparam` and ends "
     "with `return`. A built-in command of the same name is hidden; `_name` still reaches the "
     "built-in.",
     "`defsubサブルーチンの一文字目に_は使えません。`: the name begins with `_`", "nothing",
     "*define\ndefsub greet\ngame\n*greet\ngetparam %1, $1\nreturn\n*start\ngreet 3, \"Aoi\"\n"
     "end"},
    {"getparam",
     "target: where the next argument of the call goes: `%n` takes a number, `$n` a string (or "
     "a label written as `*name`), `i%n` the number of a numeric variable written as `%k` and "
     "`s%n` the number of a string variable written as `$k`",
     "Reads the arguments written after the user command that called the running routine, one "
     "target for each, from left to right.",
     "`getparam指定が間違っています。`: a target is not `%`, `$`, `i%` or `s%`\n"
     "`getparamとdefsub文が正しく対応していません。`: no user command called the running routine\n"
     "`数字変数があるべきところで数字変数がありません`: an `i%` target's argument is not a numeric "
     "variable\n"
     "`文字変数があるべきところで数字変数がありません`: an `s%` target's argument is not a string "
     "variable",
     "the targets set",
     "*define\ndefsub hurt\ngame\n*hurt\ngetparam i%1, %2\nsub %%1, %2\nreturn\n*start\n"
     "hurt %10, 3\nend"},
    {"game", "",
     "Ends the define block: the settings made there take effect, the window is set up and the "
     "game starts at `*start`.",
     "none", "nothing", "*define\ncaption \"My game\"\ngame\n*start\nend"},
    {"globalon", "",
     "Keeps the global variables (from the border up, 200 unless the script's first line says "
     "otherwise) in the file gloval.sav in the save folder: they are read at start and written "
     "while the player reads and when the game ends, so they outlive runs, not only saved "
     "games.",
     "none", "nothing", "globalon"},
    {"jumpf", "",
     "Goes on just after the next `~` further down the script, skipping everything between "
     "(text, commands and labels alike). Two-byte characters are stepped over whole, so the "
     "second byte of one is never taken for `~`. Together with `jumpb` it makes small loops and "
     "skips without labels.",
     "`jumpf命令が~を見つけられませんでした。`: there is no `~` after it", "nothing",
     "mov %0, 1\nif %0 == 1 jumpf\nmov %1, 2\n~\nmov %2, 3"},
    {"jumpb", "",
     "Goes back to just after the nearest `~` before it, on its own line or any line above, and "
     "runs on from there.",
     "`jumpb命令が~を見つけられませんでした。`: there is no `~` before it", "nothing",
     "mov %0, 0\n~\ninc %0\nif %0 < 3 jumpb"},
    {"skip",
     "n: how many lines to move: forward when positive, back when negative; 0 goes on after the "
     "statement",
     "Moves n lines forward from the line it stands on (skip 1 goes on at the start of the next "
     "line, skip 2 leaves one line out), or back to the start of the line n lines above it "
     "(skip -1 runs the line above again).",
     "`SKIPがスクリプトの範囲を飛び出しました。`: the move would leave the script", "nothing",
     "skip 2\nmov %0, 1\nmov %1, 2"},
    {"reset", "",
     "Starts the game over from `*start`: every picture, sprite, sound and button goes, the text "
     "window is cleared, the call stack is emptied and the variables below the global border are "
     "set to 0 (strings empty). The global variables and the settings of the define block stay.",
     "none", "nothing", "reset"},
    {"textgosub",
     "*label: the routine to call",
     "From then on a text click wait `@` or page wait `\\` does not wait by itself: the text "
     "stops there and the engine calls the routine, which shows what it likes (a blinking cursor "
     "sprite, say), waits as it likes and ends with `texec` and `return`. `texec` does what the "
     "mark would have done: after `\\` it clears the page. The text then goes on after the "
     "mark.",
     "`textgosub処理のせいでスタックが溢れました。`: the call stack is full when a mark is met",
     "nothing",
     "*define\ntextgosub *wait_mark\ngame\n*wait_mark\nclick\ntexec\nreturn\n*start\nend"},
    {"pretextgosub",
     "*label: the routine to call",
     "From then on the engine calls the routine before every text line, and at a name tag "
     "`[name]` written at the start of a line (also `【name】` when `zenkakko` is on): the tag's "
     "text is kept for `gettag` to read. The routine's `return` comes back to the line, which "
     "is then printed: past the tag when `gettag` read it, with the tag as text when not. Use it "
     "to show the speaker's name or face.",
     "`サブルーチンの呼び出しが深すぎます。`: the call stack is full when a line is met",
     "nothing",
     "*define\npretextgosub *name\ngame\n*name\ngettag $0\nreturn\n*start\nend"},
    {"loadgosub",
     "*label: the routine to call",
     "From then on, each time a saved game has been loaded, the engine calls the routine before "
     "it goes on where the game was saved: it may restore what the saved game does not hold.",
     "`gosub文のせいでスタックが溢れました。`: the call stack is full after the load",
     "nothing",
     "*define\nloadgosub *after_load\ngame\n*after_load\nmov %0, 0\nreturn\n*start\nend"},
    {"rgosub",
     "*label: the routine to call",
     "From then on a right click (or Escape) at a text click wait or page wait, or at a "
     "`select` choice, calls the routine instead of opening the system menu. Its `return` enters the interrupted wait "
     "again; after a choice it comes back to the choice. It is not called while right clicks are "
     "turned off or inside the system menu.",
     "`rgosub処理のせいでスタックが溢れました。`: the call stack is full at the right click",
     "nothing",
     "*define\nrgosub *menu\ngame\n*menu\nreturn\n*start\nend"},
    {"testfunc", "",
     "A diagnostic for the engine's own tests: stops the run with a message holding two numbers, "
     "the time sprite 1's animation started (in ms of the engine's clock) and its current cell.",
     "the two numbers, as the message and its caption (`0 0` for a sprite never animated)",
     "nothing", "testfunc"},
    {"definereset", "",
     "Stops the music and, when the statement is done, throws away the running game and the "
     "script's state and runs the define block again from its first line, as at start: the "
     "aliases, user commands, settings and local variables are made again. In the game, the "
     "global variables, the read-text record and the settings are written to their files "
     "first, so the global variables come back as they were.",
     "none", "nothing", "definereset"},
    {"debuglog",
     "n: non-zero turns the log on, 0 turns it off (default off)",
     "While the log is on and the debug window is open, each statement it shows and each "
     "access line under it is also added to the file debuglog.txt in the game folder (a line "
     "ending of CR LF after each). With the window closed nothing is written.",
     "none", "nothing", "debuglog 1"},
    {"chkdbg",
     "%n: set to the answer",
     "Asks whether the game folder holds the file `58072690`, a marker a developer places to "
     "turn on debugging aids of their own.",
     "`chkdbgの第一引数は数字変数です。`: the argument is not a numeric variable",
     "1 in %n when the file is there, else 0", "chkdbg %0"},
};

// The compilers, by command (see CommandCompiler).
static const CompilerRow kFlowCompilers[] = {
    {"if", CompileConditions<true>},
    {"notif", CompileConditions<false>},
    {"goto", CompileGoto},
    {"gosub", CompileGosub},
    {"return", CompileReturn},
    {"next", CompileNext},
    {"break", CompileBreak},
    {"tablegoto", CompileTablegoto},
    {"getparam", CompileGetparam},
};

// The compilers are handed over after the commands whose names they carry. A command without one,
// such as `for` or `skip`, gets no compiled form from this table.
void RegisterFlowCommands(CommandTable& table) {
  table.Register("Flow: jumps, subroutines, loops", kFlowCommands, kFlowDocs);
  table.RegisterCompilers(kFlowCompilers);
}

}  // namespace mrv
