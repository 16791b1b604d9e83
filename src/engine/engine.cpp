#include "engine/engine.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "script/limits.h"
#include "engine/commands.h"
#include "engine/compiled.h"
#include "script/error.h"
#include "script/args.h"
#include "script/sjis.h"
#include "platform/files.h"
#include "platform/platform.h"

namespace mrv {

namespace fs = std::filesystem;

// The 30 ms timer: the sound players' loop duties and an asynchronous movie.
static void TimerDuties(Engine& e) {
  snd::TimerTick(e);
  gfx::MovieTimerTick(e);
}

static constexpr Upcalls kUpcalls = {
    .resetGame = ResetGame,
    .inFileLog = persist::InFileLog,
    .inLabelLog = persist::InLabelLog,
    .logLabel = persist::LogLabel,
    .traceLine = host::TraceLine,
    .savePersistentData = SavePersistentData,
    .saveGame = SaveGame,
    .loadGame = LoadGame,
    .rollback = Rollback,
    .listFonts = ListFontMenu,
    .timerTick = TimerDuties,
    .menuCommand = RunMenuCommand,
    .leftClick = snd::StopWaveOnClick,
    .debugKey = host::DebugKey,
    .close = RequestClose,
    .textLook = text::Look,
    .hideTextWindow = text::HideForScene,
};

GameEngine::GameEngine(Platform& p)
    : Engine(p, {inputState, textState, gfxState, soundState, resState, persistState, hostState, csvState},
             kUpcalls) {
  RegisterAllCommands(commands);
  BindPluginExports(*this);
}

GameEngine::~GameEngine() {
  if (res::gEngine == this) res::gEngine = nullptr;
}

// ---------------------------------------------------------------------------
// Game reset
// ---------------------------------------------------------------------------

void ResetGame(Engine& e) {
  CloseCsv(e);
  res::ResetGame(e);
  snd::ResetGame(e);
  input::ResetGame(e);
  text::ResetGame(e);
  gfx::ResetGame(e);
  e.tag.clear();
  ForgetRollback(e);
  persist::ResetGame(e);
  e.text.savePointsOn = true;
  e.persist.savePointPending = true;
  e.vars.ClearLocals();
  GotoLabel(e, "start");
  e.stack.depth = 0;
  const Hooks fresh;
  e.hooks.rclickFrame = fresh.rclickFrame;
  e.hooks.rclickWait = fresh.rclickWait;
  e.systemResetRequested = false;
}

// ---------------------------------------------------------------------------
// Text lines
// ---------------------------------------------------------------------------

// Copies the text line at the cursor into `line`, expanding variables.
static void AssembleLine(Engine& e, std::string* line) {
  line->clear();
  bool insideBraces = false;
  std::string value;
  auto limit = [&] { return line->size() >= static_cast<size_t>(limits::kLineBuffer - 8); };
  for (;;) {
    char c = e.Cur();
    if (c == '\0' || c == '\n') break;
    if (IsSjisLead(static_cast<uint8_t>(c))) {
      char t = e.At(e.cursor + 1);
      if (t == '\0' || t == '\n') {  // a lone lead byte at the end of the text or the line
        ++e.cursor;
        break;
      }
      if (!limit()) {
        line->push_back(c);
        line->push_back(t);
      }
      e.cursor += 2;
      continue;
    }
    if (c == '{' || c == '}') {
      insideBraces = c == '{';
      if (!limit()) line->push_back(c);
      ++e.cursor;
      continue;
    }
    if (insideBraces) {
      if (!limit()) line->push_back(c);
      ++e.cursor;
      continue;
    }
    if (e.hooks.text && (c == '@' || c == '\\')) {
      line->push_back(c);
      ++e.cursor;
      break;
    }
    if (c == '$') {
      ReadStringExpr(e, &value);
      for (char v : value)
        if (!limit()) line->push_back(v);
      continue;
    }
    if ((c == '%' || c == '?') && !(line->size() >= 2 && (*line)[line->size() - 2] == '!')) {
      int32_t v = ReadNumberTerm(e);
      if (!limit()) AppendFullWidthNumber(line, v);
      continue;
    }
    if (!limit()) line->push_back(c);
    ++e.cursor;
  }
  if (e.text.linePage) line->push_back('\\');
  if (e.text.linePage2)
    line->push_back(e.text.window.row < e.text.window.rows - e.text.linePage2Lines ? '@' : '\\');
}

// ---------------------------------------------------------------------------
// The statement loop
// ---------------------------------------------------------------------------

static void RunTextHook(Engine& e, bool* hookJustRan) {
  PushGosub(e, e.cursor, "サブルーチンの呼び出しが深すぎます。");
  GotoLabel(e, e.hooks.preTextLabel);
  e.persist.savePointPending = false;
  *hookJustRan = true;
}

// A tag "[...]" for the pretextgosub hook: the cursor is on the "[".
static void RunTagHook(Engine& e, bool* hookJustRan) {
  int32_t p = e.cursor + 1;
  std::string tag;
  while (e.At(p) != ']' && e.At(p) != '\0' && e.At(p) != '\n') tag.push_back(e.At(p++));
  e.tag = tag;
  text::AddBacklogName(e, tag);
  RunTextHook(e, hookJustRan);
}

// What a statement beginning with a byte is.
enum StatementKind : uint8_t { kText, kSeparator, kCommand, kLabel, kComment, kEnd, kTag, kWideTag };

static constexpr std::array<StatementKind, 256> kStatementKinds = [] {
  std::array<StatementKind, 256> k{};
  for (char c : {'\t', '\n', ' ', ':', '~'}) k[static_cast<uint8_t>(c)] = kSeparator;
  for (int c = 'a'; c <= 'z'; ++c) k[static_cast<size_t>(c)] = k[static_cast<size_t>(c - 32)] = kCommand;
  k['_'] = kCommand;
  k['*'] = kLabel;
  k[';'] = kComment;
  k[0] = kEnd;
  k['['] = kTag;      // with the pretextgosub hook
  k[0x81] = kWideTag; // "【" with the hook and `zenkakko`
  return k;
}();

static inline StatementKind KindOf(char c) { return kStatementKinds[static_cast<uint8_t>(c)]; }

// Read marking: every statement position gets its bit; a position not read
// before ends skip mode.
static inline void MarkRead(Engine& e, text::TextState& t, int32_t p) {
  std::vector<uint8_t>& flags = t.readFlags;
  if (!t.kidokuOn || flags.empty()) return;
  size_t byte = static_cast<size_t>(p) / 8;
  uint8_t bit = static_cast<uint8_t>(1u << (p % 8));
  if (byte >= flags.size() || !(flags[byte] & bit)) e.input.skipMode = false;
  if (byte < flags.size()) flags[byte] |= bit;
}

// The kind of trap the last trap command chose has a label to jump to.
static inline bool TrapArmed(const text::TextState& ts) {
  const text::TrapState& t = ts.trap;
  return t.kind == text::TrapState::Timer ? !t.timerLabel.empty() : !t.clickLabel.empty();
}

// The read flags the steps are marked in, or null.
static const uint8_t* Marks(const text::TextState& t) {
  return t.kidokuOn && !t.readFlags.empty() ? t.readFlags.data() : nullptr;
}

void ChargeWork(Engine& e) {
  const uint64_t work = WorkDone();
  ForgetWork();
  AddWork(work % kWorkBytesPerMs);
  BusyCheck(e, static_cast<uint32_t>(std::min<uint64_t>(work / kWorkBytesPerMs, UINT32_MAX)));
}

// The platform hears that the engine is busy: `steps` commands have run
// (a multiple of kBusyCommands).
[[gnu::noinline]] static void BusyAt(Engine& e, uint32_t steps) {
  e.busySteps = steps;
  BusyCheck(e, kBusyCommandsMs);
}

// Runs the known successors of the quiet command c (which has just run)
// while they stay quiet. Returns the last command run: *quiet is true when
// it was quiet and its successor is not known yet (the cursor is where it
// left it).
//
// The commonest compiled forms run in line here. Each form's code ends by
// finding the next command and jumping to its form's code through a table
// of labels, the way threaded interpreters do: one jump from every form
// instead of one shared jump, which the processor predicts far better.
//
// GCC would merge the forms' identical endings into one shared jump again
// (cross-jumping), and its global common subexpression pass slows such
// loops down: both are off for this function.
#if defined(__GNUC__) && !defined(__clang__)
#define MRV_THREADED __attribute__((optimize("no-crossjumping", "no-gcse")))
#else
#define MRV_THREADED
#endif
[[gnu::noinline]] MRV_THREADED static CommandRef* RunLinked(Engine& e, CommandRef* c, bool definePhase,
                                                            bool* quiet) {
  static const void* const kForms[] = {
      &&uncompiled,       &&run,         &&setConstant,    &&setVariable,       &&setFast,
      &&addConstant,      &&addVariable, &&addFast,        &&subtractConstant,  &&subtractVariable,
      &&subtractFast,     &&combine,     &&setElement,     &&forStep,           &&jump,
      &&subroutine,       &&back,        &&whenAll,        &&whenNone,
  };
  static_assert(std::size(kForms) == static_cast<size_t>(Form::WhenNone) + 1);
  // The command count: `left` more commands to the next multiple of
  // kBusyCommands, `stop`, where the platform hears of it.
  uint32_t stop = (e.busySteps | (kBusyCommands - 1)) + 1;
  uint32_t left = stop - e.busySteps;
  // Goes on to the successor of c at the cursor, if it is known: most often
  // the command made after c, which lies next to it.
#define MRV_FOLLOW()                          \
  if (Successor* s = c->Follow(e.cursor)) {   \
    c = Guessed(s->to, c + 1);                \
  } else {                                    \
    goto linksEnd;                            \
  }                                           \
  if (--left == 0) [[unlikely]] { \
    BusyAt(e, stop);              \
    stop += kBusyCommands;        \
    left = kBusyCommands;         \
  }                               \
  goto* kForms[static_cast<uint8_t>(c->form)]

  MRV_FOLLOW();
setConstant:
  RunStore<'=', From::Constant>(e, *c);
  MRV_FOLLOW();
setVariable:
  RunStore<'=', From::Variable>(e, *c);
  MRV_FOLLOW();
setFast:
  RunStore<'=', From::Fast>(e, *c);
  MRV_FOLLOW();
addConstant:
  RunStore<'+', From::Constant>(e, *c);
  MRV_FOLLOW();
addVariable:
  RunStore<'+', From::Variable>(e, *c);
  MRV_FOLLOW();
addFast:
  RunStore<'+', From::Fast>(e, *c);
  MRV_FOLLOW();
subtractConstant:
  RunStore<'-', From::Constant>(e, *c);
  MRV_FOLLOW();
subtractVariable:
  RunStore<'-', From::Variable>(e, *c);
  MRV_FOLLOW();
subtractFast:
  RunStore<'-', From::Fast>(e, *c);
  MRV_FOLLOW();
combine:
  RunCombine(e, *c);
  MRV_FOLLOW();
setElement:
  RunSetElement(e, *c);
  MRV_FOLLOW();
forStep:
  RunNext(e, *c);
  MRV_FOLLOW();
jump:
  e.cursor = c->operands.jump.target;
  MRV_FOLLOW();
subroutine: {
  // (The full form reports a stack that is full.)
  CallStack& st = e.stack;
  if (st.depth >= limits::kCallStack) [[unlikely]] goto run;
  st.entries[st.depth++] = c->operands.jump.back;
  e.cursor = c->operands.jump.target;
  MRV_FOLLOW();
}
back: {
  // Through a gosub frame that no right click made; the full form checks
  // and reports the others.
  CallStack& st = e.stack;
  const int depth = st.depth - 1;
  if (depth < 0 || st.entries[depth] < 0 || e.hooks.rclickFrame == depth) [[unlikely]] goto run;
  st.depth = depth;
  e.cursor = st.entries[depth];
  MRV_FOLLOW();
}
whenAll:
  RunCompiledConditions<true>(e, *c);
  MRV_FOLLOW();
whenNone:
  RunCompiledConditions<false>(e, *c);
  MRV_FOLLOW();
run:
  e.cursor = c->end;
  if (!c->run(e, *c)) {
    e.busySteps = stop - left;
    *quiet = false;
    return c;
  }
  MRV_FOLLOW();
uncompiled: {
  e.busySteps = stop - left;
  e.cursor = e.commandStart = c->start;
  const bool kept = RunCountedCommand(e, *c, definePhase, true);
  *quiet = kept;
  if (!kept || Marks(e.text) != e.cache.linkMarks) return c;
  stop = (e.busySteps | (kBusyCommands - 1)) + 1;
  left = stop - e.busySteps;
  MRV_FOLLOW();
}
#undef MRV_FOLLOW
#undef MRV_THREADED
linksEnd:
  e.busySteps = stop - left;
  *quiet = true;
  return c;
}

void RunStatements(Engine& e, bool definePhase) {
  // The subsystem states the loop looks at on every step.
  text::TextState& textState = e.text;
  persist::PersistState& persistState = e.persist;
  e.inDefinePhase = definePhase;
  if (definePhase) {
    GotoLabel(e, "define");
    textState.trap.clickLabel.clear();
    e.definePhaseDone = false;
  }
  SkipBlanks(e);
  if (e.defineResetRequested) return;
  bool hookJustRan = false;
  std::string name, line;
  auto savePointDue = [&] {
    return !definePhase && textState.window.column == 0 && textState.window.row == 0 &&
           textState.savePointsOn && persistState.savePointPending;
  };
  // The step checks of the last step had nothing to do, and nothing they
  // look at has changed since: the next step need not run them.
  bool quiet = false;
  // A command after which only quiet steps with nothing left to do once run
  // (separators, comments and labels) have run, and where its cursor was:
  // the next command met becomes its known successor.
  CommandRef* link = nullptr;
  int32_t linkFrom = 0;
  // The page start, a step of its own: while the page is empty every step
  // is its start. Only the last one before the page fills counts: a text
  // line's state is taken now (true), the others' when the page stops being
  // empty (or a save needs it). Marking a start changes nothing a statement
  // sees, and quiet commands leave the page as it is: it is made also after
  // them, and the commands they run straight into need none.
  auto PageStep = [&]() -> bool {
    if (savePointDue()) {
      const StatementKind k = KindOf(e.Cur());
      if (k == kSeparator || k == kCommand || k == kLabel || k == kComment) {
        MarkPageStart(e);
        return false;
      }
      TakePageSnapshot(e);
      return true;
    }
    if (persistState.snapshot.due) FinishPageSnapshot(e);
    return false;
  };
  for (;;) {
    bool acted = false;
    if (!quiet) {
      if (e.menuResetRequested) {
        ResetGame(e);
        e.menuResetRequested = false;
        acted = true;
      }
      if (TrapArmed(textState)) {
        text::CheckTraps(e);
        acted = true;
      }
    }
    if (PageStep()) acted = true;
    if (acted) link = nullptr;
    quiet = false;

    MarkRead(e, textState, e.cursor);
    StatementKind kind = KindOf(e.Cur());
    if (kind == kSeparator) {
      // Tab, line feed, space, ":" and "~" are steps of their own. When the
      // checks above had nothing to do, the steps after a separator have
      // nothing to do either (it changes nothing they look at): they only
      // mark their position.
      ++e.cursor;
      if (acted) continue;
      for (;;) {
        MarkRead(e, textState, e.cursor);
        kind = KindOf(e.Cur());
        if (kind != kSeparator) break;
        ++e.cursor;
      }
      if (PageStep()) acted = true;
    }
    // A tag the hook has just returned to (it did not take it with gettag)
    // is printed with its text: running the hook on it again would repeat
    // forever.
    if (kind == kTag && (!e.hooks.preText || hookJustRan)) kind = kText;
    if (kind == kWideTag && !(static_cast<uint8_t>(e.At(e.cursor + 1)) == 0x79 &&
                              e.hooks.preText && e.zenkakko && !hookJustRan))
      kind = kText;

    if (kind == kCommand) {
      e.commandStart = e.cursor;
      CommandRef* c = CommandAtCursor(e);
      if (link && c) {
        if (Marks(textState) == e.cache.linkMarks) {
          link->Link(linkFrom).to = c;
        } else {
          e.cache.ForgetLinks(Marks(textState));
        }
      }
      link = nullptr;
      // Commands run one after another here while every step stays quiet:
      // a command's known successor is reached without its steps, which
      // would only mark their positions (and those were marked when the
      // successor was found). A quiet command also leaves the stop
      // conditions as they were (clear).
      bool keeps = false;
      if (c) keeps = RunCommand(e, *c, definePhase);
      else detail::RunFirstReading(e, definePhase);
      quiet = keeps && !acted;
      // Step execution shows its box after every command: one at a time.
      const bool step = e.trace && host::StepBoxTicked(e);
      if (quiet && !step) {
        if (Marks(textState) != e.cache.linkMarks) e.cache.ForgetLinks(Marks(textState));
        c = RunLinked(e, c, definePhase, &quiet);
        if (quiet) {
          link = c;
          linkFrom = e.cursor;
        }
      }
      if (step) {
        e.platform.MessageBox("ステップ実行", "ステップ実行中", MessageButtons::Ok, MessageIcon::None);
        quiet = false;
      }
      if (!quiet && ((definePhase && e.definePhaseDone) || e.quitting || e.defineResetRequested)) return;
      continue;
    }
    if (kind != kLabel && kind != kComment) link = nullptr;
    if (kind == kEnd) {
      ErrorReport(e, "スクリプトエラー", "ファイルの終端に達しました。");
    } else if (kind == kLabel) {
      ReadLabel(e, &name);
      AsciiLower(&name);
      persist::LogLabel(e, name);
    } else if (kind == kComment) {
      while (e.Cur() != '\n' && e.Cur() != '\0') ++e.cursor;
    } else if (kind == kTag) {
      if (e.At(e.cursor + 1) == '[') ++e.cursor;
      RunTagHook(e, &hookJustRan);
    } else if (kind == kWideTag) {
      // 【tag】 becomes [[tag]] in place. The search for the closing 】 may
      // rewrite text that readings were kept of: they are read again.
      e.cache.Forget();
      e.script.text[static_cast<size_t>(e.cursor)] = '[';
      e.script.text[static_cast<size_t>(e.cursor) + 1] = '[';
      ++e.cursor;
      for (int32_t q = e.cursor + 1; e.At(q) != '\0'; ++q) {
        uint8_t b = static_cast<uint8_t>(e.At(q));
        if (b == 0x81 && static_cast<uint8_t>(e.At(q + 1)) == 0x7a) {
          e.script.text[static_cast<size_t>(q)] = ']';
          e.script.text[static_cast<size_t>(q) + 1] = ']';
          break;
        }
        if (IsSjisLead(b) && e.At(q + 1) != '\0') ++q;
      }
      RunTagHook(e, &hookJustRan);
    } else {
      // A text line.
      bool lineStart = e.cursor == 0 || e.At(e.cursor - 1) == '\n' || e.At(e.cursor - 1) == '\r';
      if (!hookJustRan && e.hooks.preText && lineStart) {
        e.tag.clear();
        text::AddBacklogName(e, "");
        RunTextHook(e, &hookJustRan);
      } else if (definePhase) {
        ErrorReport(e, "定義ブロックエラー", "*defineブロックには、表示文はおけません。");
      } else {
        textState.lineStart = e.cursor;
        AssembleLine(e, &line);
        hookJustRan = false;
        if (e.keepLines) e.printedLines.push_back(SjisToUtf8(line));
        text::PrintLine(e, line);
        if (e.systemResetRequested) ResetGame(e);
      }
    }
    if (e.defineResetRequested) return;
  }
}

// ---------------------------------------------------------------------------
// Start-up and the initialisation pass
// ---------------------------------------------------------------------------

static void OneTimeInitialisation(Engine& e) {
  snd::Open(e);
  std::vector<uint8_t> config;
  if (ReadWholeFile(RealPathBeneath(e.gameFolder, "config.txt"), &config, limits::kFileBytes)) {
    const std::string text(config.begin(), config.end());
    for (size_t start = 0; start < text.size();) {
      if (text.compare(start, 9, "cdfadeoff") == 0) e.cdFadeOff = true;
      const size_t end = text.find('\n', start);
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  std::error_code ec;
  e.debugMode = fs::exists(JoinPath(e.gameFolder, "trace.872"), ec);
  e.defineResetRequested = false;
}

static void InitialisationPass(Engine& e) {
  host::InitDefaults(e);
  persist::InitDefaults(e);   // includes the environment file's first read
  e.userCommands.clear();
  e.userCommandSet.clear();
  ++e.userCommandsVersion;
  e.vars.ClearArrays();
  e.vars.ResetLimits();
  e.labels.Clear();
  e.systemResetRequested = false;
  input::InitDefaults(e);
  text::InitDefaults(e);
  gfx::InitDefaults(e);
  snd::InitDefaults(e);
  res::InitDefaults(e);
  e.random.Seed(e.platform.Ticks());
  snd::StopMusicNow(e);
  e.hooks = Hooks{};
  static_cast<ScriptSettings&>(e) = {};

  LoadScript(e);
  e.cache.Reset();
  text::InitAfterScript(e);
  gfx::InitAfterScript(e);
  e.vars.ClearLocals();
  persist::LoadGlobals(e);
  e.vars.ClearAliases();
  InitMenuBar(e);
  e.defineResetRequested = false;

  BuildLabelTable(e);
  RunStatements(e, true);
  persist::AfterDefine(e);
  ApplyEnvironment(e);
  text::AfterDefine(e);
}

// Below a script error's message, for the player who meets it.
constexpr const char* kScriptErrorNote =
    "This game stopped because of an error in its script. The message above tells its author what to fix.";

RunResult RunEngine(Engine& e, const std::string& gameFolder) {
  RunResult result;
  Platform& p = e.platform;
  ForgetWork();  // what the thread did before this game (another game, in the tests)

  if (!p.AcquireInstanceLock(gameFolder)) {
    p.ShowFinalMessage("起動エラー", "同時に二つ実行しないでください", MessageIcon::Error);
    return {RunResult::Error, "起動エラー", "同時に二つ実行しないでください"};
  }
  if (p.ScreenDepth() <= 8) {
    p.ShowFinalMessage("起動エラー", "このプログラムの実行にはハイカラー以上の環境が必要です。",
                       MessageIcon::None);
    p.ReleaseInstanceLock();
    return {RunResult::Error, "起動エラー",
            "このプログラムの実行にはハイカラー以上の環境が必要です。"};
  }
  e.random.Seed(p.Ticks());
  e.gameFolder = gameFolder;
  std::error_code ec;
  if (!fs::is_directory(gameFolder, ec)) {
    std::string msg = "ゲームのフォルダ\"" + gameFolder + "\"を開けません。";
    p.ShowFinalMessage("起動エラー", msg, MessageIcon::Error);
    p.ReleaseInstanceLock();
    return {RunResult::Error, "起動エラー", msg};
  }
  e.tempFolder = p.MakeTempFolder();
  p.SetPictureSize(e.screenWidth, e.screenHeight);
  // Until the script gives a caption: the program's name and the game's folder.
  p.SetCaption("Miravel - " + fs::path(gameFolder).filename().string());

  try {
    try {
      if (e.tempFolder.empty())
        ErrorReport(e, "起動エラー", "一時フォルダを作成できません。");
      OneTimeInitialisation(e);
      for (;;) {
        InitialisationPass(e);
        p.ShowWindow(true);
        gfx::Present(e);
        p.Sleep(500);
        do {
          ResetGame(e);
          p.Sleep(5);
          RunStatements(e, false);
          if (e.quitting) throw RunEnd{RunEnd::Close};
        } while (!e.defineResetRequested);
      }
    } catch (ScriptError& err) {
      p.ReleaseInstanceLock();
      if (e.errorSave) SaveGame(e, 999);
      p.ShowFinalMessage(err.caption, err.message, MessageIcon::None, kScriptErrorNote);
      snd::StopAll(e);
      result = {RunResult::Error, err.caption, err.message};
    }
  } catch (RunEnd& end) {
    result.kind = end.kind == RunEnd::End       ? RunResult::End
                  : end.kind == RunEnd::Timeout ? RunResult::Timeout
                  : end.kind == RunEnd::Events  ? RunResult::Events
                                                : RunResult::Close;
    if (end.kind == RunEnd::Events) result.errorMessage = end.why;
  } catch (ScriptError& err) {
    // An error while handling an error (the error save failed): report the first.
    result = {RunResult::Error, err.caption, err.message};
  }
  gfx::StopMovie(e);
  gfx::FinishLayerPlugins(e);
  snd::Close(e);
  SavePersistentData(e);
  p.RemoveTempFolder(e.tempFolder);
  p.ReleaseInstanceLock();
  return result;
}

}  // namespace mrv
