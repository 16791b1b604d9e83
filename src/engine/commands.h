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

// Enters the script engine's own rows: each concern's file holds its own.
void RegisterEngineCommands(CommandTable& table);
void RegisterFlowCommands(CommandTable& table);    // flow.cpp
void RegisterDataCommands(CommandTable& table);    // data.cpp
void RegisterSaveCommands(CommandTable& table);    // savegame.cpp
void RegisterFileCommands(CommandTable& table);    // files.cpp
void RegisterWindowCommands(CommandTable& table);  // window.cpp

// Appends a number as full-width digits, "－" first when it is negative.
void AppendFullWidthNumber(std::string* out, int32_t v);

// Combines x with v by a store's operator ('=', '+', '-', '*', '/', 'm' for
// the remainder, 'i' and 'd' for one up and one down). A division by zero
// is reported at the cursor.
inline void Combine(Engine& e, char op, int32_t& x, int32_t v) {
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
}

// Applies a numeric store to %n, then ApplyLimits. The cursor is after the
// arguments (where a division by zero is reported).
inline void ApplyStore(Engine& e, char op, int n, int32_t v) {
  Combine(e, op, e.vars.num[n], v);
  e.vars.ApplyLimits();
}

namespace detail {
// Reads a command name not met at this offset before; its CommandRef.
CommandRef* ReadNewCommandName(Engine& e);
// The full dispatch of a CommandRef. True when the command left the step
// checks alone.
bool RunCommandRef(Engine& e, CommandRef& c, bool definePhase);

// Runs the command at the cursor, met there for the first time, keeping
// none of its readings.
void RunFirstReading(Engine& e, bool definePhase);
}  // namespace detail

// The CommandRef of the command name at the cursor, read when the statement
// runs the second time; null the first time (the cursor is not moved).
inline CommandRef* CommandAtCursor(Engine& e) {
  int32_t k = e.cache.CommandAt(e.cursor);
  if (k >= 0) return &e.cache.commands[static_cast<size_t>(k)];
  return e.cache.recording && e.cache.RunBefore(e.cursor) ? detail::ReadNewCommandName(e) : nullptr;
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

// Charges the clock for the work done (see AddWork), a millisecond for
// every kWorkBytesPerMs; the rest is kept for the next charge.
void ChargeWork(Engine& e);

// Before a command: the work of the commands before it that neither waited
// nor showed a frame, once it comes to a frame's time, takes its time.
inline void SettleWork(Engine& e) {
  if (WorkDone() >= kFrameMs * kWorkBytesPerMs) [[unlikely]]
    ChargeWork(e);
}

// Runs the command of CommandRef c, whose name begins at the cursor: its
// compiled form, or a built-in straight from its handler, while nothing
// else is pending. True when it left the step checks alone. `afterQuiet`:
// the last command left the step checks alone, so no reset can be pending
// and the debug window cannot have opened since.
// RunCommand once the command is counted.
[[gnu::always_inline]] inline bool RunCountedCommand(Engine& e, CommandRef& c, bool definePhase,
                                                     bool afterQuiet) {
  SettleWork(e);
  e.cursor = c.end;
  if (!afterQuiet && (e.systemResetRequested || e.trace)) {
    detail::RunCommandRef(e, c, definePhase);
    return false;
  }
  if (c.run) return c.run(e, c);
  CommandHandler direct = c.direct[definePhase];
  if (!direct || c.userVersion != e.userCommandsVersion) return detail::RunCommandRef(e, c, definePhase);
  StatementCache& cache = e.cache;
  const bool keeps = c.keepsStepChecks;  // (a handler may forget the cache)
  cache.running = &c;
  direct(e);
  cache.running = nullptr;
  return keeps;
}

// Counts a command run: every kBusyCommands commands the platform hears
// that the engine is busy.
inline void CountCommand(Engine& e) {
  if ((++e.busySteps & (kBusyCommands - 1)) == 0) [[unlikely]]
    BusyCheck(e, kBusyCommandsMs);
}

[[gnu::always_inline]] inline bool RunCommand(Engine& e, CommandRef& c, bool definePhase,
                                              bool afterQuiet = false) {
  CountCommand(e);
  return RunCountedCommand(e, c, definePhase, afterQuiet);
}

}  // namespace mrv
