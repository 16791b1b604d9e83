// The script engine's own command tables and the helpers they share
// (internal to src/engine).
#pragma once

#include <cstdint>
#include <string>

#include "script/arith.h"
#include "script/cache.h"
#include "engine/dispatch.h"
#include "engine/engine.h"
#include "platform/platform.h"
#include "script/args.h"

namespace mrv {

// Enters the script engine's own rows (dispatch.cpp).
void RegisterEngineCommands(CommandTable& table);

// The command handlers (the table is in dispatch.cpp).
// conditions
void CmdIf(Engine& e);
void CmdNotif(Engine& e);
// control flow
void CmdGoto(Engine& e);
void CmdGosub(Engine& e);
void CmdReturn(Engine& e);
void CmdNoreturn(Engine& e);
void CmdFor(Engine& e);
void CmdNext(Engine& e);
void CmdBreak(Engine& e);
void CmdTablegoto(Engine& e);
void CmdJumpf(Engine& e);
void CmdJumpb(Engine& e);
void CmdSkip(Engine& e);
void CmdEnd(Engine& e);
void CmdReset(Engine& e);
void CmdLabelexist(Engine& e);
void CmdTextgosub(Engine& e);
void CmdPretextgosub(Engine& e);
void CmdLoadgosub(Engine& e);
void CmdRgosub(Engine& e);
// data
void CmdMov(Engine& e);
void CmdMovl(Engine& e);
void CmdAdd(Engine& e);
void CmdSub(Engine& e);
void CmdMul(Engine& e);
void CmdDiv(Engine& e);
void CmdMod(Engine& e);
void CmdInc(Engine& e);
void CmdDec(Engine& e);
void CmdRnd(Engine& e);
void CmdRnd2(Engine& e);
void CmdSin(Engine& e);
void CmdCos(Engine& e);
void CmdTan(Engine& e);
void CmdItoa(Engine& e);
void CmdItoa2(Engine& e);
void CmdAtoi(Engine& e);
void CmdLen(Engine& e);
void CmdMid(Engine& e);
void CmdCmp(Engine& e);
void CmdSplit(Engine& e);
void CmdDate(Engine& e);
void CmdTime(Engine& e);
void CmdGetversion(Engine& e);
void CmdVersionstr(Engine& e);
void CmdGetret(Engine& e);
void CmdGettag(Engine& e);
void CmdDim(Engine& e);
void CmdIntlimit(Engine& e);
void CmdNumalias(Engine& e);
void CmdStralias(Engine& e);
void CmdSavenumber(Engine& e);
void CmdErrorsave(Engine& e);
void CmdZenkakko(Engine& e);
template <int K>
void CmdMovN(Engine& e);
// dispatch and the phases
void CmdTestfunc(Engine& e);
void CmdDefsub(Engine& e);
void CmdGetparam(Engine& e);
void CmdGame(Engine& e);
void CmdDefinereset(Engine& e);
void CmdGlobalon(Engine& e);
void CmdDebuglog(Engine& e);
void CmdChkdbg(Engine& e);

// The file, CSV and system commands (file_commands.cpp).
void RegisterFileCommands(CommandTable& table);

// Appends a number as full-width digits, "－" first when it is negative.
void AppendFullWidthNumber(std::string* out, int32_t v);

// Runs an expression's NumberProgram (the cursor ends after it).
inline int32_t RunNumberProgram(Engine& e, int32_t program) {
  const NumberProgram& p = e.cache.programs[static_cast<size_t>(program)];
  if (p.fast != NumberProgram::None) return detail::RunFastNumber(e, p);
  return detail::ReadNumberExprSlow(e, program);
}

// Applies a numeric store to %n, then ApplyLimits. The cursor is after the
// arguments (where a division by zero is reported).
inline void ApplyStore(Engine& e, char op, int n, int32_t v) {
  int32_t& x = e.vars.num[n];
  switch (op) {
    case '=': x = v; break;
    case '+': x = WrapAdd(x, v); break;
    case '-': x = WrapSub(x, v); break;
    case '*': x = WrapMul(x, v); break;
    case '/':
      if (v == 0) DivisionByZeroError(e, false);
      x = WrapDiv(x, v);
      break;
    case 'm':
      if (v == 0) DivisionByZeroError(e, true);
      x = WrapMod(x, v);
      break;
    case 'i': x = WrapAdd(x, 1); break;
    case 'd': x = WrapSub(x, 1); break;
  }
  e.vars.ApplyLimits();
}

// Runs a numeric store command from its decoded arguments.
[[gnu::always_inline]] inline void RunDecodedStore(Engine& e, const CommandRef& c) {
  int32_t v = c.storeValue >= 0 ? RunNumberProgram(e, c.storeValue) : 0;
  e.cursor = c.storeEnd;
  ApplyStore(e, c.storeOp, c.storeVar, v);
}

namespace detail {
// Reads a command name not met at this offset before; its CommandRef index.
int32_t ReadNewCommandName(Engine& e);
// The full dispatch of a CommandRef.
void RunCommandRef(Engine& e, int32_t command, bool definePhase);

// Runs the command at the cursor, met there for the first time, keeping
// none of its readings.
void RunFirstReading(Engine& e, bool definePhase);
}  // namespace detail

// The CommandRef of the command name at the cursor, read when the statement
// runs the second time; -1 the first time (the cursor is not moved).
inline int32_t CommandAtCursor(Engine& e) {
  int32_t k = e.cache.CommandAt(e.cursor);
  if (k >= 0) return k;
  return e.cache.RunBefore(e.cursor) ? detail::ReadNewCommandName(e) : -1;
}

// Runs the command of CommandRef k, whose name begins at the cursor. A
// built-in goes straight to its handler (or its decoded arguments) while
// nothing else is pending. True when it was one that leaves the step checks
// alone. `afterQuiet`: the last command left the step checks alone, so no
// reset can be pending and the debug window cannot have opened since.
[[gnu::always_inline]] inline bool RunCommand(Engine& e, int32_t k, bool definePhase,
                                              bool afterQuiet = false) {
  StatementCache& cache = e.cache;
  CommandRef& c = cache.commands[static_cast<size_t>(k)];
  if (++e.busySteps == 0) e.platform.Busy(1);
  e.cursor = c.end;
  CommandHandler direct = c.direct[definePhase];
  if (!direct || c.userVersion != e.userCommandsVersion ||
      (!afterQuiet && (e.systemResetRequested || e.trace))) {
    detail::RunCommandRef(e, k, definePhase);
    return false;
  }
  bool keeps = c.keepsStepChecks;
  if (c.storeOp) {
    RunDecodedStore(e, c);
  } else {
    cache.running = k;
    direct(e);
    cache.running = -1;
  }
  return keeps;
}

}  // namespace mrv
