// The host window: the menu bar model, dialogs and the debug window.
#pragma once

#include <string>
#include <vector>

namespace mrv {
struct Engine;
class CommandTable;
}  // namespace mrv

namespace mrv::host {

struct HostState {
  bool stepExecution = false;     // its step-execution box is ticked
  bool debugLogOn = false;        // `debuglog`
  std::vector<std::string> fontList;  // the menu bar's font list (CP932 faces, in its order)
  std::string debugText;          // what the debug window shows (UTF-8)
};

void RegisterCommands(CommandTable& table);
void InitDefaults(Engine& e);

// --- the debug window ---------------------------------------------------------------
// Opens the debug window below the main window; nothing when it is open.
void OpenDebugWindow(Engine& e);
// The "d" key: opens it when the script was read from plain-text files.
void DebugKey(Engine& e);
// The dispatcher, before every command while the window is open: shows the
// command's statement (and writes it to "debuglog.txt" with `debuglog`);
// afterwards `stepExecution` says whether the step box is ticked.
void ShowStatement(Engine& e, const std::string& command);
// A variable or alias access line (UTF-8), below the statement.
void TraceLine(Engine& e, const std::string& line);

// The `game` command's menu-bar steps, in its order: `deletemenu` removes
// the menu bar (before the define phase ends); after it, `resetmenu` brings
// the customised menu's check marks in line with the settings, and without
// `automode` its items leave the menu bar.
void RemoveMenuForGame(Engine& e);
void SyncCustomMenu(Engine& e);
void RemoveAutomodeItems(Engine& e);

}  // namespace mrv::host
