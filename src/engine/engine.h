// The engine object and the run: start-up, the initialisation pass, the
// define and game phases, the statement loop and the game reset.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "script/cache.h"
#include "engine/dispatch.h"
#include "script/limits.h"
#include "engine/plugins.h"
#include "script/random.h"
#include "script/script.h"
#include "script/variables.h"
#include "graphics/graphics.h"
#include "host/host.h"
#include "input/input.h"
#include "persist/persist.h"
#include "resource/resource.h"
#include "sound/sound.h"
#include "text/text.h"

namespace mrv {

class Platform;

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

// The CSV file of `csvopen`: one at a time.
struct CsvState {
  res::ByteFile file;                 // open for reading or writing; scrambled through its key
  bool reading = false;               // opened with "r" or "rc"
  std::string extractedPath;          // a copy taken out of an archive, deleted at close; or empty
  bool atStart = true;                // no record written yet
};

// How a run ended.
struct RunResult {
  enum Kind { End, Error, Timeout, Close } kind = End;
  std::string errorCaption, errorMessage;  // UTF-8, for Error
};

struct Engine {
  explicit Engine(Platform& platform);
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  Platform& platform;

  // --- program and window ------------------------------------------------------
  std::string gameFolder;             // the working folder
  std::string tempFolder;             // private temporary folder, ends in "/"
  bool fullScreen = false;            // the window is full screen
  bool debugMode = false;             // "trace.872" existed at start
  bool cdFadeOff = false;             // config.txt has "cdfadeoff"
  int screenWidth = 640;              // picture size
  int screenHeight = 480;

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
  bool zenkakko = false;              // 【】 tags for pretextgosub
  bool errorSave = false;             // `errorsave`: save slot 999 on an error
  bool noLoadError = false;           // `noloaderror`: a missing file is skipped silently
  bool globalOn = false;              // `globalon`: write the global-variable file
  int saveNumber = 9;                 // `savenumber`: save slots the menus offer
  int rightClickMode = 0;             // 0 system menu, 1 `rmenu`, 2 `rgosub`
  std::string versionText[2] = {"Miravel Version 2.72",  // `versionstr`: the version dialog
                                "Copyright (C) the Miravel developers"};
  ReturnValue ret;                    // `getret`
  CsvState csv;                       // `csvopen` ... `csvclose`
  uint32_t busySteps = 0;             // commands run since the last Platform::Busy
  Random random;
  PluginLibraryCache plugins;

  // --- what the run showed (for the automation dump) --------------------------------
  std::vector<std::string> printedLines;  // assembled text lines, UTF-8, in order

  // --- player input ----------------------------------------------------------------
  input::InputState input;
  input::EventHooks eventHooks;     // set at construction

  // --- subsystems ----------------------------------------------------------------
  text::TextState text;
  gfx::GraphicsState gfx;
  snd::SoundState sound;
  res::ResourceState res;
  persist::PersistState persist;
  host::HostState host;

  // Script text helpers.
  char At(int32_t offset) const { return script.At(offset); }
  char Cur() const { return script.At(cursor); }
};

// Runs the game in `gameFolder` until it ends. Catches every script error and
// end of run; never throws.
RunResult RunEngine(Engine& e, const std::string& gameFolder);

// Puts the game back to its start and jumps to `start`.
void ResetGame(Engine& e);

// The statement loop; returns on the stop conditions of its phase.
void RunStatements(Engine& e, bool definePhase);

// Pushes a gosub frame (the return position) and jumps to a label.
void GosubLabel(Engine& e, const std::string& label, int32_t returnPosition);

// The hooks the engine calls by itself. Each pushes a gosub frame returning
// to `returnPosition` and jumps to the hook's label; a full stack is the
// hook's own stack error.
void CallTextGosub(Engine& e, int32_t returnPosition);
void CallLoadGosub(Engine& e, int32_t returnPosition);
// `interruptedWait` is the text click wait ('@' or '\\') the right click came
// in, which the routine's `return` enters again; 0 for a choice.
void CallRightClickGosub(Engine& e, int32_t returnPosition, char interruptedWait);

// Closes the CSV file, if one is open, deleting an extracted copy.
void CloseCsv(Engine& e);

// Makes `e` the engine the functions exported for plug-ins work on.
void BindPluginExports(Engine& e);

void RequestDefineReset(Engine& e);
void RequestGameReset(Engine& e);

}  // namespace mrv
