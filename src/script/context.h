// The context every command handler receives: the script core's own state
// (cursor, script text, labels, variables, call stack, statement cache,
// hooks), references to the subsystems' states, and the one table of calls
// that run upward (Upcalls).
//
// The subsystems' states are declared here only by name: their faces sit in
// the layers above, and the engine layer (engine/engine.h) owns them and
// binds these references when it makes the engine. A subsystem includes this
// header and its own face, so `e.gfx.field` works in graphics and `e.text`
// in text, while no subsystem sees another's fields without its face.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "script/cache.h"
#include "script/command.h"
#include "script/limits.h"
#include "script/names.h"
#include "script/plugins.h"
#include "script/random.h"
#include "script/script.h"
#include "script/variables.h"

namespace mrv {

class Platform;

namespace input { struct InputState; }
namespace text { struct TextState; }
namespace gfx { struct GraphicsState; struct TextLook; }
namespace snd { struct SoundState; }
namespace res { struct ResourceState; }
namespace persist { struct PersistState; }
namespace host { struct HostState; }
struct CsvState;

// The call stack shared by gosub frames (one entry: the return position,
// >= 0) and for frames (four entries: variable, end, step, -start on top).
struct CallStack {
  int32_t entries[limits::kCallStack] = {};
  int depth = 0;
};

// The hook subroutines the engine calls by itself.
struct Hooks {
  bool preText = false;     std::string preTextLabel;   // pretextgosub
  bool text = false;        std::string textLabel;      // textgosub
  bool load = false;        std::string loadLabel;      // loadgosub
  bool rclick = false;      std::string rclickLabel;    // rgosub
  // The rgosub frame that interrupted a text click wait: its stack index
  // (-1: none) and the wait ('@' or '\\'; 0 after a choice) that its
  // `return` enters again.
  int rclickFrame = -1;
  char rclickWait = 0;
};

// The last return value of plug-ins and dialogs (`getret`).
struct ReturnValue {
  int32_t number = 0;
  std::string text;  // CP932, at most limits::kReturnText bytes
};

struct Engine;

// What a right click (or Escape) does in a click wait or a selection.
enum RightClickMode : int {
  kRightClickOff = -2,      // `roff`, and until a command sets one
  kRightClickBacklog = -1,  // `rlookback`
  kRightClickMenu = 1,      // `rmenu`
  kRightClickGosub = 2,     // `rgosub`
};

// Every call that runs upward, from the script core or a subsystem to a
// layer above it, and nothing else: the rest of the house calls down. The
// engine layer fills the table in when it makes the engine (engine.cpp);
// no entry is ever null. A new entry needs a reason the callee cannot be
// reached downward (its state or its work belongs above the caller).
struct Upcalls {
  // --- the script core asks the engine and persistence ---------------------------
  void (*resetGame)(Engine& e);                                   // ResetGame
  bool (*inFileLog)(const Engine& e, const std::string& name);   // `fchk`, ("file")
  bool (*inLabelLog)(const Engine& e, const std::string& lowerName);  // `lchk`, [label]
  void (*logLabel)(Engine& e, const std::string& lowerName);     // a label passed
  void (*traceLine)(Engine& e, const std::string& line);         // a debug-window line (UTF-8)
  void (*savePersistentData)(Engine& e);                         // the files that outlive the run
  bool (*saveGame)(Engine& e, int slot);   // SaveGame: true when written
  bool (*loadGame)(Engine& e, int slot);   // LoadGame: true when loaded
  bool (*rollback)(Engine& e);             // Rollback: true when a page back was restored
  void (*listFonts)(Engine& e);            // the font menu's families, once they are needed

  // --- the window procedure (input) hands events to the layers that act on them ------
  void (*timerTick)(Engine& e);            // the 30 ms timer: the sound's and the movie's duties
  void (*menuCommand)(Engine& e, int id);  // a menu item (and the "n" key's 40006)
  void (*leftClick)(Engine& e);            // a left click the waits will see (it stops a wave)
  void (*debugKey)(Engine& e);             // the "d" key: the debug window
  void (*close)(Engine& e);                // the close box: asks, may end the run

  // --- graphics asks text ----------------------------------------------------------
  // The text settings a text sprite or a ":s" string image is set in, as they
  // are now (the text window's, `spfont`, `mojitype`, ruby, line breaking).
  gfx::TextLook (*textLook)(const Engine& e);
  // A scene command is about to change the picture: the text window goes
  // first, as `erasetextwindow` asks (`standingCommand`: ld, cl and the like).
  void (*hideTextWindow)(Engine& e, bool standingCommand);
};

// The states of the subsystems, owned by the engine layer.
struct SubsystemRefs {
  input::InputState& input;
  text::TextState& text;
  gfx::GraphicsState& gfx;
  snd::SoundState& sound;
  res::ResourceState& res;
  persist::PersistState& persist;
  host::HostState& host;
  CsvState& csv;
};

// Settings the script's commands choose that every initialisation pass
// (the start and `definereset`) puts back at once.
struct ScriptSettings {
  bool zenkakko = false;              // 【】 tags for pretextgosub
  bool errorSave = false;             // `errorsave`: save slot 999 on an error
  bool globalOn = false;              // `globalon`: write the global-variable file
  int saveNumber = 9;                 // `savenumber`: save slots the menus offer
  int rightClickMode = kRightClickOff;  // what a right click in a wait does (RightClickMode)
};

// The settings are a base so that they keep their short names (e.saveNumber)
// and can still be reset as one record.
struct Engine : ScriptSettings {
  Engine(Platform& platform, const SubsystemRefs& subsystems, const Upcalls& upcalls);
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  Platform& platform;
  const Upcalls upcalls;

  // --- program and window ------------------------------------------------------
  std::string gameFolder;             // the game's folder
  std::string tempFolder;             // private temporary folder, ends in "/"
  std::string caption;                // the window's caption as `caption` set it (CP932)
  bool fullScreen = false;            // the window is full screen
  bool debugMode = false;             // "trace.872" existed at start
  bool cdFadeOff = false;             // config.txt has "cdfadeoff"
  int screenWidth = 640;              // picture size
  int screenHeight = 480;
  bool trace = false;                 // the debug window is open: readers report variable accesses
  // The lint reads statements: the readers check the text as they do in a
  // run and evaluate nothing that could fail on a value (every variable is
  // 0 or empty, arrays are not looked up, a division by zero gives 0, a
  // string that names a colour or a label is not looked into, conditions
  // all hold).
  bool dryRun = false;

  // --- run flags ---------------------------------------------------------------
  bool definePhaseDone = false;       // `game` ended the define phase
  bool defineResetRequested = false;  // `definereset`: restart the initialisation
  bool menuResetRequested = false;    // menu bar reset: ResetGame before the next statement
  bool systemResetRequested = false;  // system menu reset: ResetGame instead of the next command
  bool quitting = false;              // the window is being closed
  bool inDefinePhase = false;         // RunStatements runs the define phase

  // --- script ------------------------------------------------------------------
  ScriptBuffer script;
  int32_t cursor = 0;                 // the ScriptCursor
  int32_t commandStart = 0;           // where the current command's name began
  int nesting = 0;                    // readings and parentheses open in the argument being read
  LabelTable labels;
  VariableStore vars;
  CallStack stack;
  Hooks hooks;
  CommandTable commands;
  std::vector<std::string> userCommands;  // `defsub` names, in declaration order
  std::unordered_set<std::string, NameHash, std::equal_to<>> userCommandSet;  // the same names
  uint32_t userCommandsVersion = 0;   // changes whenever the user commands change
  StatementCache cache;               // decoded readings of the loaded script
  std::string tag;                    // the current text tag (`gettag`)
  bool noLoadError = false;           // `noloaderror`: a missing file is skipped silently
  std::string versionText[2] = {"Miravel Version 2.72",  // `versionstr`: the version dialog
                                "Copyright (C) the Miravel developers"};
  ReturnValue ret;                    // `getret`
  uint32_t busySteps = 0;             // commands run, wrapping (Platform::Busy)
  Random random;
  PluginLibraryCache plugins;

  // --- what the run showed (for the automation dump) --------------------------------
  bool keepLines = false;                 // keep the two lists below (only a dump asks)
  std::vector<std::string> printedLines;  // assembled text lines, UTF-8, in order
  std::vector<std::string> shownLines;    // the same lines as the player saw them: the characters
                                          // drawn (ruby as its base text), UTF-8

  // --- subsystems (owned by the engine layer) -------------------------------------
  input::InputState& input;           // player input
  text::TextState& text;
  gfx::GraphicsState& gfx;
  snd::SoundState& sound;
  res::ResourceState& res;
  persist::PersistState& persist;
  host::HostState& host;
  CsvState& csv;                      // `csvopen` ... `csvclose` (the engine layer's)

  // Script text helpers.
  char At(int32_t offset) const { return script.At(offset); }
  char Cur() const { return script.At(cursor); }
};

// Pushes a gosub frame returning to `returnPosition`; a full stack is the
// error `overflow` (the caller's own message).
void PushGosub(Engine& e, int32_t returnPosition, const char* overflow);

// The hooks the engine calls by itself. Each pushes a gosub frame returning
// to `returnPosition` and jumps to the hook's label; a full stack is the
// hook's own stack error.
void CallTextGosub(Engine& e, int32_t returnPosition);
void CallLoadGosub(Engine& e, int32_t returnPosition);
// `interruptedWait` is the text click wait ('@' or '\\') the right click came
// in, which the routine's `return` enters again; 0 for a choice.
void CallRightClickGosub(Engine& e, int32_t returnPosition, char interruptedWait);


}  // namespace mrv
