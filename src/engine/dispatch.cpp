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
// The commands of the dispatcher and the phases
// ---------------------------------------------------------------------------

// defsub name
void CmdDefsub(Engine& e) {
  std::string name = ReadToken(e);
  if (!name.empty() && name[0] == '_')
    ErrorReport(e, "エラー", "defsubサブルーチンの一文字目に_は使えません。");
  e.userCommands.push_back(name);
  e.userCommandSet.insert(name);
  ++e.userCommandsVersion;
}

// getparam target [, target]...  (targets %n, $n, i%n, s%n)
void CmdGetparam(Engine& e) {
  CallStack& st = e.stack;
  // The caller's position is the top gosub frame; a loop frame on top would
  // send the reads to no place in the text.
  if (st.depth == 0 || st.entries[st.depth - 1] < 0)
    ErrorReport(e, "スタックエラー", "getparamとdefsub文が正しく対応していません。");
  int32_t caller = st.entries[st.depth - 1];
  for (;;) {
    SkipBlanks(e);
    char kind = e.Cur();
    if (kind == '%' || kind == '$') {
      ++e.cursor;
    } else if ((kind == 'i' || kind == 's') && e.At(e.cursor + 1) == '%') {
      e.cursor += 2;
    } else {
      ErrorReport(e, "エラー", "getparam指定が間違っています。");
    }
    int n = CheckVariableNumber(e, ReadNumberTerm(e));

    // The argument, read at the caller's position.
    int32_t here = e.cursor;
    e.cursor = caller;
    SkipBlanks(e);
    int32_t number = 0;
    std::string text;
    if (kind == '%') {
      number = ReadNumberExpr(e);
    } else if (kind == '$') {
      if (e.Cur() == '*') {
        std::string label = ReadLabel(e);
        AsciiLower(&label);
        text = "*" + label;
      } else {
        text = ReadStringExpr(e);
      }
    } else {
      char mark = kind == 'i' ? '%' : '$';
      if (e.Cur() != mark)
        ErrorReport(e, "エラー",
                    kind == 'i' ? "数字変数があるべきところで数字変数がありません"
                                : "文字変数があるべきところで数字変数がありません");
      ++e.cursor;
      number = ReadNumberTerm(e);  // the variable's number, not its value
    }
    caller = e.cursor;
    e.cursor = here;
    if (kind == '$') {
      e.vars.str[n] = text;
    } else {
      StoreNumber(e, n, number);
    }

    if (!CommaFollows(e)) break;
    ExpectComma(e);
    here = e.cursor;
    e.cursor = caller;
    ExpectComma(e);
    caller = e.cursor;
    e.cursor = here;
  }
  st.entries[st.depth - 1] = caller;
}

// game
void CmdGame(Engine& e) {
  host::RemoveMenuForGame(e);
  text::BeginGame(e);
  e.definePhaseDone = true;
  host::SyncCustomMenu(e);
  gfx::StartLayerPlugins(e);
  host::RemoveAutomodeItems(e);
}
// definereset
void CmdDefinereset(Engine& e) {
  snd::StopMusicNow(e);
  e.defineResetRequested = true;
}

// globalon
void CmdGlobalon(Engine& e) { e.globalOn = true; }

// debuglog n
void CmdDebuglog(Engine& e) { e.host.debugLogOn = ReadNumberExpr(e) != 0; }

// chkdbg %n
void CmdChkdbg(Engine& e) {
  const int n = ReadNumVar(e, "chkdbgの第一引数は数字変数です。");
  std::error_code ec;
  StoreNumber(e, n, std::filesystem::exists(JoinPath(e.gameFolder, "58072690"), ec) ? 1 : 0);
}

// testfunc: a diagnostic that ends the run showing sprite 1's animation start and cell
void CmdTestfunc(Engine& e) {
  const gfx::Surface& s = e.gfx.sprites[1].surface;
  std::string text = Format("%d %d", static_cast<int32_t>(s.animStart), s.cell);
  ErrorReport(e, text, text);
}

// The script engine's own commands: one table, by topic.
static const CommandRow kEngineCommands[] = {
    // conditions
    {"if", CmdIf, PhaseGroup::Both, kQuiet},
    {"notif", CmdNotif, PhaseGroup::Both, kQuiet},
    // control flow
    {"goto", CmdGoto, PhaseGroup::Both, kQuiet},
    {"gosub", CmdGosub, PhaseGroup::Both, kQuiet},
    {"return", CmdReturn, PhaseGroup::Both},
    {"noreturn", CmdNoreturn, PhaseGroup::Both, kQuiet},
    {"for", CmdFor, PhaseGroup::Both, kQuiet},
    {"next", CmdNext, PhaseGroup::Both, kQuiet},
    {"break", CmdBreak, PhaseGroup::Both, kQuiet},
    {"tablegoto", CmdTablegoto, PhaseGroup::Both, kQuiet},
    {"jumpf", CmdJumpf, PhaseGroup::Both, kQuiet},
    {"jumpb", CmdJumpb, PhaseGroup::Both, kQuiet},
    {"skip", CmdSkip, PhaseGroup::Both, kQuiet},
    {"end", CmdEnd, PhaseGroup::Both},
    {"reset", CmdReset, PhaseGroup::Game},
    {"labelexist", CmdLabelexist, PhaseGroup::Game, kQuiet},
    {"textgosub", CmdTextgosub, PhaseGroup::Define},
    {"pretextgosub", CmdPretextgosub, PhaseGroup::Define},
    {"loadgosub", CmdLoadgosub, PhaseGroup::Define},
    {"rgosub", CmdRgosub, PhaseGroup::Define},
    // data
    {"mov", CmdMov, PhaseGroup::Both, kQuiet},
    {"mov3", CmdMovN<3>, PhaseGroup::Both, kQuiet},
    {"mov4", CmdMovN<4>, PhaseGroup::Both, kQuiet},
    {"mov5", CmdMovN<5>, PhaseGroup::Both, kQuiet},
    {"mov6", CmdMovN<6>, PhaseGroup::Both, kQuiet},
    {"mov7", CmdMovN<7>, PhaseGroup::Both, kQuiet},
    {"mov8", CmdMovN<8>, PhaseGroup::Both, kQuiet},
    {"mov9", CmdMovN<9>, PhaseGroup::Both, kQuiet},
    {"mov10", CmdMovN<10>, PhaseGroup::Both, kQuiet},
    {"movl", CmdMovl, PhaseGroup::Both, kQuiet},
    {"add", CmdAdd, PhaseGroup::Both, kQuiet},
    {"sub", CmdSub, PhaseGroup::Both, kQuiet},
    {"mul", CmdMul, PhaseGroup::Both, kQuiet},
    {"div", CmdDiv, PhaseGroup::Both, kQuiet},
    {"mod", CmdMod, PhaseGroup::Both, kQuiet},
    {"inc", CmdInc, PhaseGroup::Both, kQuiet},
    {"dec", CmdDec, PhaseGroup::Both, kQuiet},
    {"rnd", CmdRnd, PhaseGroup::Both, kQuiet},
    {"rnd2", CmdRnd2, PhaseGroup::Both, kQuiet},
    {"sin", CmdSin, PhaseGroup::Both, kQuiet},
    {"cos", CmdCos, PhaseGroup::Both, kQuiet},
    {"tan", CmdTan, PhaseGroup::Both, kQuiet},
    {"itoa", CmdItoa, PhaseGroup::Both, kQuiet},
    {"itoa2", CmdItoa2, PhaseGroup::Both, kQuiet},
    {"atoi", CmdAtoi, PhaseGroup::Both, kQuiet},
    {"len", CmdLen, PhaseGroup::Both, kQuiet},
    {"mid", CmdMid, PhaseGroup::Both, kQuiet},
    {"cmp", CmdCmp, PhaseGroup::Both, kQuiet},
    {"split", CmdSplit, PhaseGroup::Both, kQuiet},
    {"date", CmdDate, PhaseGroup::Both},
    {"time", CmdTime, PhaseGroup::Both},
    {"getversion", CmdGetversion, PhaseGroup::Both, kQuiet},
    {"versionstr", CmdVersionstr, PhaseGroup::Define},
    {"getret", CmdGetret, PhaseGroup::Game, kQuiet},
    {"gettag", CmdGettag, PhaseGroup::Both, kQuiet},
    {"dim", CmdDim, PhaseGroup::Define},
    {"intlimit", CmdIntlimit, PhaseGroup::Define},
    {"numalias", CmdNumalias, PhaseGroup::Define},
    {"stralias", CmdStralias, PhaseGroup::Define},
    {"savenumber", CmdSavenumber, PhaseGroup::Define},
    {"errorsave", CmdErrorsave, PhaseGroup::Define},
    {"zenkakko", CmdZenkakko, PhaseGroup::Define},
    // dispatch and the phases
    {"testfunc", CmdTestfunc, PhaseGroup::Both},
    {"defsub", CmdDefsub, PhaseGroup::Define},
    {"getparam", CmdGetparam, PhaseGroup::Both, kQuiet},
    {"game", CmdGame, PhaseGroup::Define},
    {"definereset", CmdDefinereset, PhaseGroup::Both},
    {"globalon", CmdGlobalon, PhaseGroup::Define},
    {"debuglog", CmdDebuglog, PhaseGroup::Both},
    {"chkdbg", CmdChkdbg, PhaseGroup::Define},
};

void RegisterEngineCommands(CommandTable& table) { table.Register(kEngineCommands); }


// ---------------------------------------------------------------------------
// Dispatch
// ---------------------------------------------------------------------------

// Runs a command whose name has been resolved. `c` may be a cache entry:
// it is not used once the handler runs.
static void Run(Engine& e, CommandRef& c, bool definePhase) {
  if (e.systemResetRequested) {
    ResetGame(e);
    return;
  }
  if (e.trace) host::ShowStatement(e, c.name);

  const CommandEntry* b = c.entry;
  if (c.userVersion != e.userCommandsVersion) {
    c.isUser = !c.underscore && e.userCommandSet.count(c.name) != 0;
    c.userVersion = e.userCommandsVersion;
    for (int phase = 0; phase < 2; ++phase)
      c.direct[phase] = !c.isUser && b && InPhase(b->group, phase == 1) ? b->handler : nullptr;
  }
  if (c.isUser) {
    if (e.stack.depth >= limits::kCallStack)
      ErrorReport(e, "スタックエラー", "defsub文のせいでスタックが溢れました。");
    e.stack.entries[e.stack.depth++] = e.cursor;
    GotoLabel(e, c.name);
    return;
  }

  if (b && InPhase(b->group, definePhase)) {
    if (!b->handler)
      ErrorReport(e, "未実装の命令",
                  Format("命令\"%s\"（%s）はこの版ではまだ使えません。", b->name, b->feature));
    b->handler(e);
    return;
  }

  std::string builtin = c.underscore ? c.name.substr(1) : c.name;
  if (!definePhase && snd::PlayVoiceShortcut(e, builtin)) return;
  ErrorReport(e, "構文エラー", Format("不正な命令\"%s\"です。", SjisToUtf8(builtin).c_str()));
}

static CommandRef Resolve(const Engine& e, std::string name) {
  CommandRef c;
  c.underscore = !name.empty() && name[0] == '_';
  c.entry = e.commands.Lookup(std::string_view(name).substr(c.underscore ? 1 : 0));
  c.keepsStepChecks = c.entry && (c.entry->flags & kQuiet);
  c.userVersion = e.userCommandsVersion - 1;  // not looked up yet
  c.name = std::move(name);
  return c;
}

int32_t detail::ReadNewCommandName(Engine& e) {
  StatementCache& cache = e.cache;
  int32_t start = e.cursor;
  std::string name = ReadToken(e);
  cache.commands.push_back(Resolve(e, std::move(name)));
  int32_t index = static_cast<int32_t>(cache.commands.size()) - 1;
  cache.commands.back().end = e.cursor;
  cache.Put(start, &StatementCache::Node::command, index);
  e.cursor = start;
  return index;
}

void detail::RunCommandRef(Engine& e, int32_t k, bool definePhase) {
  StatementCache& cache = e.cache;
  cache.running = k;
  Run(e, cache.commands[static_cast<size_t>(k)], definePhase);
  cache.running = -1;
}

void detail::RunFirstReading(Engine& e, bool definePhase) {
  FirstReading first(e.cache);
  if (++e.busySteps == 0) e.platform.Busy(1);
  std::string name;
  ReadToken(e, &name);
  Dispatch(e, name, definePhase);
}

void Dispatch(Engine& e, const std::string& name, bool definePhase) {
  CommandRef c = Resolve(e, name);
  int32_t running = e.cache.running;
  e.cache.running = -1;  // no cached statement to decode
  Run(e, c, definePhase);
  e.cache.running = running;
}

}  // namespace mrv
