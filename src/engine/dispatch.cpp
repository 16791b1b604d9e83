#include "engine/dispatch.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unordered_set>

#include "engine/commands.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "engine/engine.h"
#include "script/error.h"
#include "script/args.h"
#include "script/sjis.h"

namespace mrv {

// ---------------------------------------------------------------------------
// Dispatch
// ---------------------------------------------------------------------------

[[noreturn]] static void UserCallOverflow(Engine& e) {
  ErrorReport(e, "スタックエラー", "defsub文のせいでスタックが溢れました。");
}

// A user command compiled: a gosub to its label's position a, returning to
// argsEnd (where its arguments begin, for getparam). The label was logged
// by the reading; the log only grows until the cache is forgotten, and a
// change of the user commands drops this form.
static bool CompiledUserCall(Engine& e, CommandRef& c) {
  if (e.stack.depth >= limits::kCallStack) UserCallOverflow(e);
  e.stack.entries[e.stack.depth++] = c.operands.jump.back;
  e.cursor = c.operands.jump.target;
  return true;
}

// Runs a command whose name has been resolved. `c` may be a cache entry:
// it is not used once the handler runs. True when it left the step checks
// alone (a user command's call, as a gosub, or a built-in that does).
static bool Run(Engine& e, CommandRef& c, bool definePhase) {
  if (e.systemResetRequested) {
    ResetGame(e);
    return false;
  }
  if (e.trace) host::ShowStatement(e, c.name);

  const CommandEntry* b = c.entry;
  if (c.userVersion != e.userCommandsVersion) {
    c.isUser = !c.underscore && e.userCommandSet.count(c.name) != 0;
    c.userVersion = e.userCommandsVersion;
    // (A command with a compiler runs through here, which compiles it.)
    for (int phase = 0; phase < 2; ++phase)
      c.direct[phase] = !c.isUser && b && !b->compile && InPhase(b->group, phase == 1) ? b->handler : nullptr;
  }
  if (c.isUser) {
    if (e.stack.depth >= limits::kCallStack) UserCallOverflow(e);
    const int32_t back = e.cursor;
    e.stack.entries[e.stack.depth++] = back;
    GotoLabel(e, c.name);
    if (e.cache.running == &c) {
      c.operands.jump = {e.cursor, back};
      c.Compile(CompiledUserCall, Form::Subroutine);
    }
    return true;
  }

  if (b && InPhase(b->group, definePhase)) {
    b->handler(e);
    // A cached statement read for the first time from its text (the handler
    // may have forgotten the cache) is compiled from what the reading kept.
    if (b->compile && e.cache.running == &c) b->compile(e, c);
    return (b->flags & kQuiet) != 0;
  }

  std::string builtin = c.underscore ? c.name.substr(1) : c.name;
  if (!definePhase && snd::PlayVoiceShortcut(e, builtin)) return false;
  ErrorReport(e, "構文エラー", Format("不正な命令\"%s\"です。", SjisToUtf8(builtin).c_str()));
}

static CommandRef Resolve(const Engine& e, std::string name) {
  CommandRef c;
  c.underscore = !name.empty() && name[0] == '_';
  c.entry = e.commands.Lookup(std::string_view(name).substr(c.underscore ? 1 : 0));
  c.keepsStepChecks = c.entry && (c.entry->flags & kQuiet);
  // One less than the current version forces Run to do the lookup on first use.
  c.userVersion = e.userCommandsVersion - 1;  // not looked up yet
  c.name = std::move(name);
  return c;
}

CommandRef* detail::ReadNewCommandName(Engine& e) {
  StatementCache& cache = e.cache;
  int32_t start = e.cursor;
  std::string name = ReadToken(e);
  CommandRef& c = cache.commands.Add(Resolve(e, std::move(name)));
  c.start = start;
  c.end = e.cursor;
  cache.Put(start, &StatementCache::Node::command, static_cast<int32_t>(cache.commands.size()) - 1);
  e.cursor = start;
  return &c;
}

bool detail::RunCommandRef(Engine& e, CommandRef& c, bool definePhase) {
  StatementCache& cache = e.cache;
  cache.running = &c;
  const bool quiet = Run(e, c, definePhase);
  cache.running = nullptr;
  return quiet;
}

void detail::RunFirstReading(Engine& e, bool definePhase) {
  FirstReading first(e.cache);
  if (++e.busySteps == 0) e.platform.Busy(1);
  SettleWork(e);
  std::string name;
  ReadToken(e, &name);
  Dispatch(e, name, definePhase);
}

void Dispatch(Engine& e, const std::string& name, bool definePhase) {
  CommandRef c = Resolve(e, name);
  CommandRef* running = e.cache.running;
  e.cache.running = nullptr;  // no cached statement to decode
  Run(e, c, definePhase);
  // Restored so that a nested dispatch leaves the outer statement's entry in place.
  e.cache.running = running;
}

}  // namespace mrv
