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

// Enters the script engine's own rows (commands.cpp).
void RegisterEngineCommands(CommandTable& table);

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
  return e.cache.recording && e.cache.RunBefore(e.cursor) ? detail::ReadNewCommandName(e) : -1;
}

// Tells the platform the engine worked about `ms` without waiting; a close
// request waiting then is handled as the window handles it.
inline void BusyCheck(Engine& e, uint32_t ms) {
  if (!e.platform.Busy(ms)) return;
  Event ev;
  auto closing = [](const Event& x) { return x.type == EventType::Close || x.type == EventType::Quit; };
  if (e.platform.TakePendingIf(closing, &ev)) {
    input::HandleEvent(e, ev);
    return;
  }
  e.quitting = true;
  throw RunEnd{RunEnd::Close};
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
  // Every kBusyCommands commands; 65536 of them are 1 ms.
  if ((++e.busySteps & (kBusyCommands - 1)) == 0) [[unlikely]]
    BusyCheck(e, (e.busySteps & 0xFFFF) == 0 ? 1 : 0);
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
