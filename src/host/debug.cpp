// The debug window: the statement the engine is about to run and the
// variables and aliases it reads, optionally appended to "debuglog.txt",
// and the step-execution box the statement loop asks after every command.

#include <algorithm>

#include "script/context.h"
#include "host/host.h"
#include "platform/platform.h"
#include "resource/resource.h"
#include "script/error.h"
#include "script/sjis.h"

namespace mrv::host {

namespace {

// The text box holds the statement and, below it, at most this many bytes
// with the latest accesses: older access lines are dropped.
constexpr size_t kShownBytes = 999;

void WriteLog(Engine& e, const std::string& entry) {
  if (e.host.debugLogOn) res::AppendToFile(e.gameFolder, "debuglog.txt", entry + "\r\n");
}

// The window was closed with its close box: the engine runs as before.
bool StillOpen(Engine& e) {
  if (e.trace && !e.platform.DebugWindowOpen()) {
    e.trace = false;
    e.host.debugText.clear();
  }
  return e.trace;
}

}  // namespace

void OpenDebugWindow(Engine& e) {
  if (StillOpen(e)) return;
  if (!e.platform.OpenDebugWindow(0, e.screenHeight + 40)) return;
  e.trace = true;
  e.host.debugText.clear();
}

void DebugKey(Engine& e) {
  if (e.script.fromPlainText) OpenDebugWindow(e);
}

void ShowStatement(Engine& e, const std::string& command) {
  if (!StillOpen(e)) return;
  HostState& h = e.host;
  int file = 0, line = 0;
  LocateLine(e, e.cursor, &file, &line);
  int32_t start = e.cursor, end = e.cursor;
  while (start > 0 && e.At(start - 1) != '\n') --start;
  while (e.At(end) != '\n' && e.At(end) != '\0') ++end;
  std::string source = e.script.text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
  if (!source.empty() && source.back() == '\r') source.pop_back();
  h.debugText = Format("%d.txt line:%d 命令:%s\r\n> ", file, line, command.c_str()) + SjisToUtf8(source);
  e.platform.SetDebugText(h.debugText);
  WriteLog(e, h.debugText);
}

bool StepBoxTicked(Engine& e) { return StillOpen(e) && e.platform.DebugStepChecked(); }

void TraceLine(Engine& e, const std::string& line) {
  if (!StillOpen(e)) return;
  std::string& text = e.host.debugText;
  text += "\r\n" + line;
  // Drop the oldest access lines (the statement's two lines stay).
  const size_t statementEnd = text.find("\r\n", text.find("\r\n") + 2);
  while (text.size() > kShownBytes && statementEnd != std::string::npos) {
    const size_t next = text.find("\r\n", statementEnd + 2);
    if (next == std::string::npos) break;
    text.erase(statementEnd, next - statementEnd);
  }
  e.platform.SetDebugText(text);
  WriteLog(e, line);
}

}  // namespace mrv::host
