#include "engine/engine.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/error.h"
#include "engine/reader.h"
#include "engine/sjis.h"
#include "platform/platform.h"

namespace mrv {

namespace fs = std::filesystem;

Engine::Engine(Platform& p) : platform(p) { RegisterAllCommands(commands); }

void RequestDefineReset(Engine& e) { e.defineResetRequested = true; }
void RequestGameReset(Engine& e) { e.systemResetRequested = true; }

void GosubLabel(Engine& e, const std::string& label, int32_t returnPosition) {
  if (e.stack.depth >= limits::kCallStack)
    ErrorReport(e, "スタックエラー", "サブルーチンの呼び出しが深すぎます。");
  e.stack.entries[e.stack.depth++] = returnPosition;
  GotoLabel(e, label);
}

// ---------------------------------------------------------------------------
// Game reset
// ---------------------------------------------------------------------------

void ResetGame(Engine& e) {
  // The CSV file and the archive index belong to their subsystems' resets.
  res::ResetGame(e);
  snd::ResetGame(e);
  text::ResetGame(e);
  gfx::ResetGame(e);
  e.tag.clear();
  persist::ResetGame(e);
  e.persist.savePointPending = true;
  e.vars.ClearLocals();
  GotoLabel(e, "start");
  e.stack.depth = 0;
}

// ---------------------------------------------------------------------------
// Text lines
// ---------------------------------------------------------------------------

// Appends a number as full-width digits ("－" first when negative).
static void AppendFullWidth(std::string* out, int32_t v) {
  if (v < 0) out->append("\x81\x7c");
  uint32_t a = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
  char digits[12];
  int n = 0;
  do {
    digits[n++] = static_cast<char>(a % 10);
    a /= 10;
  } while (a);
  while (n--) {
    out->push_back('\x82');
    out->push_back(static_cast<char>(0x4f + digits[n]));
  }
}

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
      if (!limit()) AppendFullWidth(line, v);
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
  if (e.stack.depth >= limits::kCallStack)
    ErrorReport(e, "スタックエラー", "サブルーチンの呼び出しが深すぎます。");
  e.stack.entries[e.stack.depth++] = e.cursor;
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

void RunStatements(Engine& e, bool definePhase) {
  e.inDefinePhase = definePhase;
  if (definePhase) {
    GotoLabel(e, "define");
    e.text.trap.clickLabel.clear();
    e.definePhaseDone = false;
  }
  SkipBlanks(e);
  if (e.defineResetRequested) return;
  bool hookJustRan = false;
  std::string name, line;
  for (;;) {
    if (e.menuResetRequested) {
      ResetGame(e);
      e.menuResetRequested = false;
    }
    text::CheckTraps(e);
    if (!definePhase && e.text.window.column == 0 && e.text.window.row == 0 && e.persist.savePointPending)
      persist::RecordSavePoint(e);

    // Read marking: every statement position gets its bit.
    int32_t p = e.cursor;
    std::vector<uint8_t>& flags = e.text.readFlags;
    if (e.text.kidokuOn && !flags.empty()) {
      size_t byte = static_cast<size_t>(p) / 8;
      uint8_t bit = static_cast<uint8_t>(1u << (p % 8));
      if (byte >= flags.size() || !(flags[byte] & bit)) e.text.input.skipMode = false;
      if (byte < flags.size()) flags[byte] |= bit;
    }

    char c = e.Cur();
    bool wasCommand = false;
    if (c == '\0') {
      ErrorReport(e, "スクリプトエラー", "ファイルの終端に達しました。");
    } else if (c == '\t' || c == '\n' || c == ' ' || c == ':' || c == '~') {
      ++e.cursor;
    } else if (c == '*') {
      ReadLabel(e, &name);
      persist::LogLabel(e, name);
    } else if (c == ';') {
      while (e.Cur() != '\n' && e.Cur() != '\0') ++e.cursor;
    } else if (c == '[' && e.hooks.preText) {
      if (e.At(e.cursor + 1) == '[') ++e.cursor;
      RunTagHook(e, &hookJustRan);
    } else if (static_cast<uint8_t>(c) == 0x81 && static_cast<uint8_t>(e.At(e.cursor + 1)) == 0x79 &&
               e.hooks.preText && e.zenkakko) {
      // 【tag】 becomes [[tag]] in place.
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
    } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_') {
      e.commandStart = e.cursor;
      ReadToken(e, &name);
      wasCommand = true;
      Dispatch(e, name, definePhase);
      if (e.host.stepExecution)
        e.platform.MessageBox("ステップ実行", "ステップ実行中", MessageButtons::Ok, MessageIcon::None);
    } else {
      // A text line.
      bool lineStart = e.cursor == 0 || e.At(e.cursor - 1) == '\n' || e.At(e.cursor - 1) == '\r';
      if (!hookJustRan && e.hooks.preText && lineStart) {
        if (!definePhase && e.text.window.column == 0 && e.text.window.row == 0 && e.persist.savePointPending)
          persist::RecordSavePoint(e);
        e.tag.clear();
        text::AddBacklogName(e, "");
        RunTextHook(e, &hookJustRan);
      } else if (definePhase) {
        ErrorReport(e, "定義ブロックエラー", "*defineブロックには、表示文はおけません。");
      } else {
        e.text.lineStart = e.cursor;
        AssembleLine(e, &line);
        hookJustRan = false;
        e.printedLines.push_back(SjisToUtf8(line));
        text::PrintLine(e, line);
        if (e.systemResetRequested) ResetGame(e);
      }
    }
    if (wasCommand && definePhase && e.definePhaseDone) return;
    if (wasCommand && e.quitting) return;
    if (e.defineResetRequested) return;
  }
}

// ---------------------------------------------------------------------------
// Start-up and the initialisation pass
// ---------------------------------------------------------------------------

static void OneTimeInitialisation(Engine& e) {
  snd::Open(e);
  std::ifstream config("config.txt");
  std::string line;
  while (std::getline(config, line))
    if (line.compare(0, 9, "cdfadeoff") == 0) e.cdFadeOff = true;
  e.debugMode = fs::exists("trace.872");
  e.defineResetRequested = false;
}

static void InitialisationPass(Engine& e) {
  host::InitDefaults(e);
  persist::InitDefaults(e);   // includes the environment file's first read
  e.userCommands.clear();
  e.vars.arrays.clear();
  e.vars.ResetLimits();
  e.labels.Clear();
  e.systemResetRequested = false;
  text::InitDefaults(e);
  gfx::InitDefaults(e);
  snd::InitDefaults(e);
  res::InitDefaults(e);
  e.random.Seed(e.platform.Ticks());
  snd::StopMusicNow(e);
  e.hooks = Hooks{};
  e.zenkakko = false;
  e.errorSave = false;
  e.globalOn = false;

  LoadScript(e);
  text::InitAfterScript(e);
  gfx::InitAfterScript(e);
  e.vars.ClearLocals();
  persist::LoadGlobals(e);
  e.vars.numAliases.clear();
  e.vars.strAliases.clear();
  e.vars.numAliasIndex.clear();
  e.vars.strAliasIndex.clear();
  e.defineResetRequested = false;

  BuildLabelTable(e);
  RunStatements(e, true);
  persist::AfterDefine(e);
  text::AfterDefine(e);
}

RunResult RunEngine(Engine& e, const std::string& gameFolder) {
  RunResult result;
  Platform& p = e.platform;
  std::error_code ec;
  fs::path previous = fs::current_path(ec);

  if (!p.AcquireInstanceLock(gameFolder)) {
    p.MessageBox("起動エラー", "同時に二つ実行しないでください", MessageButtons::Ok,
                 MessageIcon::Error);
    return {RunResult::Error, "起動エラー", "同時に二つ実行しないでください"};
  }
  if (p.ScreenDepth() <= 8) {
    p.MessageBox("起動エラー", "このプログラムの実行にはハイカラー以上の環境が必要です。",
                 MessageButtons::Ok, MessageIcon::None);
    p.ReleaseInstanceLock();
    return {RunResult::Error, "起動エラー",
            "このプログラムの実行にはハイカラー以上の環境が必要です。"};
  }
  e.random.Seed(p.Ticks());
  e.gameFolder = gameFolder;
  if (chdir(gameFolder.c_str()) != 0) {
    std::string msg = "ゲームのフォルダ\"" + gameFolder + "\"を開けません。";
    p.MessageBox("起動エラー", msg, MessageButtons::Ok, MessageIcon::Error);
    p.ReleaseInstanceLock();
    return {RunResult::Error, "起動エラー", msg};
  }
  e.tempFolder = p.MakeTempFolder();
  p.SetPictureSize(e.screenWidth, e.screenHeight);
  p.SetCaption("");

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
      if (e.errorSave) persist::ErrorSave(e);
      p.MessageBox(err.caption, err.message, MessageButtons::Ok, MessageIcon::None);
      snd::StopAll(e);
      result = {RunResult::Error, err.caption, err.message};
    }
  } catch (RunEnd& end) {
    result.kind = end.kind == RunEnd::End       ? RunResult::End
                  : end.kind == RunEnd::Timeout ? RunResult::Timeout
                                                : RunResult::Close;
  } catch (ScriptError& err) {
    // An error while handling an error (the error save failed): report the first.
    result = {RunResult::Error, err.caption, err.message};
  }
  snd::Close(e);
  p.RemoveTempFolder(e.tempFolder);
  p.ReleaseInstanceLock();
  if (!previous.empty()) fs::current_path(previous, ec);
  return result;
}

}  // namespace mrv
