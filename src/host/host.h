// The host window: the menu bar model, dialogs and the debug window.
#pragma once

#include <string>
#include <vector>

namespace mrv {
struct Engine;
}  // namespace mrv

namespace mrv::host {

struct HostState {
  bool stepExecution = false;     // its step-execution box is ticked
  bool debugLogOn = false;        // `debuglog`
  std::vector<std::string> fontList;  // the menu bar's font list (CP932 faces, in its order)
};

void InitDefaults(Engine& e);
// Shows one variable-access line (UTF-8) in the debug window.
void TraceLine(Engine& e, const std::string& line);
// Shows the current statement in the debug window.
void ShowStatement(Engine& e);

// The `game` command's menu-bar steps, in its order: `deletemenu` removes
// the menu bar (before the define phase ends); after it, `resetmenu` brings
// the customised menu's check marks in line with the settings, and without
// `automode` its items leave the menu bar.
void RemoveMenuForGame(Engine& e);
void SyncCustomMenu(Engine& e);
void RemoveAutomodeItems(Engine& e);

}  // namespace mrv::host
