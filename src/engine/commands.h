// The script engine's own command tables and the helpers they share
// (internal to src/engine).
#pragma once

#include <cstdint>
#include <string>

#include "engine/cache.h"
#include "engine/dispatch.h"
#include "engine/engine.h"

namespace mrv {

struct Engine;

void RegisterConditionCommands(CommandTable& table);
void RegisterFlowCommands(CommandTable& table);
void RegisterDataCommands(CommandTable& table);

// Appends a number as full-width digits, "－" first when it is negative.
void AppendFullWidthNumber(std::string* out, int32_t v);

// Runs an expression's NumberProgram (the cursor ends after it).
int32_t RunNumberProgram(Engine& e, int32_t program);
// Runs a numeric store command from its decoded arguments.
void RunDecodedStore(Engine& e, const CommandRef& c);

namespace detail {
// Reads a command name not met at this offset before; its CommandRef index.
int32_t ReadNewCommandName(Engine& e);
// The full dispatch of a CommandRef.
void RunCommandRef(Engine& e, int32_t command, bool definePhase);
}  // namespace detail

// The statement loop's way to run the command at the cursor: its name is
// read once per script offset, and a built-in goes straight to its handler
// (or its decoded arguments) while nothing else is pending. True when the
// command was one that leaves the step checks alone.
inline bool RunCommandAtCursor(Engine& e, bool definePhase) {
  StatementCache& cache = e.cache;
  int32_t k = cache.CommandAt(e.cursor);
  if (k < 0) k = detail::ReadNewCommandName(e);
  CommandRef& c = cache.commands[static_cast<size_t>(k)];
  e.cursor = c.end;
  CommandHandler direct = c.direct[definePhase];
  if (!direct || c.userVersion != e.userCommandsVersion || e.systemResetRequested ||
      e.host.debugWindowOpen) {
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
