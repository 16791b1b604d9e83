// The host window: the menu bar model, the edit field and the debug window.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace mrv {
struct Engine;
class CommandTable;
}  // namespace mrv

namespace mrv::host {

// Menu command numbers with a meaning of their own.
enum MenuId : int {
  kMenuEnd = 40001, kMenuFull = 40002, kMenuWindow = 40003, kMenuDefaultFont = 40004,
  kMenuVersion = 40005, kMenuSkip = 40006, kMenuClickPage = 40007, kMenuClickDef = 40008,
  kMenuTextSlow = 40014, kMenuTextMiddle = 40015, kMenuTextFast = 40016,
  kMenuWaveOn = 40017, kMenuWaveOff = 40018, kMenuAuto = 40019, kMenuCdDrive = 40020,
  kMenuCdOn = 40021, kMenuCdOff = 40022, kMenuVolume = 40024, kMenuKidokuOn = 40025,
  kMenuKidokuOff = 40026, kMenuReset = 40028, kMenuToggleFull = 40029,
  kMenuTextSpeed = 40030, kMenuAutoSpeed = 40031,
};

// An installed font family of Japanese coverage, as the font menu sees it.
struct FontFamily {
  std::string face;     // CP932
  bool taken = false;   // scalable, fixed-pitch, not a vertical ("@") face
};

struct HostState {
  bool debugLogOn = false;        // `debuglog`
  std::string debugText;          // what the debug window shows (UTF-8)

  // --- the menu bar -------------------------------------------------------------
  std::vector<MenuEntry> menuBar;     // as the window shows it (labels UTF-8)
  bool menuCustomised = false;        // `resetmenu` replaced the menu bar
  bool menuDeleted = false;           // `deletemenu`: no menu bar for the rest of the run
  bool speedMenuReplaced = false;     // `insertmenu` "textspeed": the menu has its own speed item
  int checkedFontItem = kMenuDefaultFont;  // the font item with the check mark (-1: none)
  std::vector<FontFamily> families;   // the installed families, in enumeration order
  std::vector<std::string> fontList;  // faces by font item id (CP932; empty: not taken)
  bool fontsPending = false;          // the font items and fontList wait for ListFonts
};

void RegisterCommands(CommandTable& table);
// Initialisation-pass defaults: the menu bar of the resource (unless deleted).
void InitDefaults(Engine& e);

// --- the menu bar ---------------------------------------------------------------------
// The command number of a MenuNameTable name (ASCII case ignored), or -1.
int MenuNameId(const std::string& name);
// Sets or clears the check mark of every item with this id.
void SetCheck(Engine& e, int id, bool on);
bool IsChecked(const Engine& e, int id);
// Puts the font families into `popup` in front of its default-font item,
// filling the font list (at most limits::kFontMenuFaces indices).
void EnumerateFonts(Engine& e, MenuEntry* popup);
bool SpeedMenuReplaced(const Engine& e);
// Lists the installed families (once) and puts the font items the
// initialisation pass left out into the menu bar. Asking the system for its
// fonts takes longer than the rest of a start, so InitMenuBar leaves them to
// the first use of the menu bar, its commands or the font list: each of those
// calls this first, and finds the menu bar as if they had been put in at
// once. A window shows the menu bar from the start, so there it is then.
void ListFonts(Engine& e);
// The font item of a face of the font list (its index), or -1; lists the
// fonts first.
int FontItemOf(Engine& e, const std::string& face);
// Hands the menu bar to the platform (nothing once it is deleted).
void PublishMenu(Engine& e);

// --- the debug window ---------------------------------------------------------------
// Opens the debug window below the main window; nothing when it is open.
void OpenDebugWindow(Engine& e);
// The "d" key: opens it when the script was read from plain-text files.
void DebugKey(Engine& e);
// The dispatcher, before every command while the window is open: shows the
// command's statement (and writes it to "debuglog.txt" with `debuglog`).
void ShowStatement(Engine& e, const std::string& command);
// The statement loop, after every command: the window is open and its
// step-execution box ticked (read now: the player may have ticked it while
// the command ran, say during a `wait`).
bool StepBoxTicked(Engine& e);
// A variable or alias access line (UTF-8), below the statement.
void TraceLine(Engine& e, const std::string& line);

// The `game` command's menu-bar steps: `deletemenu` removes the menu bar;
// without `automode` the auto-mode item and the volume items leave it.
void RemoveMenuForGame(Engine& e);
void RemoveAutomodeItems(Engine& e);

}  // namespace mrv::host
