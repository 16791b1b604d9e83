// The engine layer: the engine with every subsystem's state, and the run:
// start-up, the initialisation pass, the define and game phases, the
// statement loop and the game reset.
#pragma once

#include <string>

#include "graphics/graphics.h"
#include "host/host.h"
#include "input/input.h"
#include "persist/persist.h"
#include "resource/resource.h"
#include "script/context.h"
#include "sound/sound.h"
#include "text/text.h"

namespace mrv {

// How a run ended.
struct RunResult {
  enum Kind { End, Error, Timeout, Close, Events } kind = End;
  std::string errorCaption, errorMessage;  // UTF-8, for Error; Events: the message
};

// The CSV file of `csvopen`: one at a time.
struct CsvState {
  res::ByteFile file;                 // open for reading or writing; scrambled through its key
  bool reading = false;               // opened with "r" or "rc"
  std::string extractedPath;          // a copy taken out of an archive, deleted at close; or empty
  bool atStart = true;                // no record written yet
};

// The subsystems' states, held for GameEngine (a base class of its own so
// that they are made before the context that refers to them).
struct SubsystemStates {
  input::InputState inputState;
  text::TextState textState;
  gfx::GraphicsState gfxState;
  snd::SoundState soundState;
  res::ResourceState resState;
  persist::PersistState persistState;
  host::HostState hostState;
  CsvState csvState;
};

// An engine with its subsystems: what a program makes to run a game. Its
// handlers and subsystems see it as the Engine context.
struct GameEngine : private SubsystemStates, Engine {
  explicit GameEngine(Platform& platform);
  ~GameEngine();
};

// Runs the game in `gameFolder` until it ends. Catches every script error and
// end of run; never throws.
RunResult RunEngine(Engine& e, const std::string& gameFolder);

// Puts the game back to its start and jumps to `start`.
void ResetGame(Engine& e);

// Writes the files that outlive the run (read flags, globals, the player's
// settings in "envdata", the name logs): at the end of the run and at the
// quiet moments of play.
void SavePersistentData(Engine& e);
// Save slots. The state of the game at a page start (at every page start
// and after a load) is what a save writes. TakePageSnapshot takes it at
// once with the cursor as the page start; MarkPageStart records the cursor
// and leaves the state to be taken when it is needed (FinishPageSnapshot):
// by a save, or when the page stops being empty. The last page start before
// a text line is the text line itself, whose state is taken at once.
void TakePageSnapshot(Engine& e);
void MarkPageStart(Engine& e);
void FinishPageSnapshot(Engine& e);
// Writes the page snapshot with the backlog and the page start to the slot;
// false (and the return value 1) when it cannot be written.
bool SaveGame(Engine& e, int slot);
// SaveGame, then the save text after it (`getsavestr` reads it).
bool SaveGameWithText(Engine& e, int slot, const std::string& text);
// Puts the game back at the page start the slot holds. False, with nothing
// changed, when there is no such slot or it is damaged (said in a message
// box).
bool LoadGame(Engine& e, int slot);
// Rollback: the page starts of the last pages are kept in memory as a save
// would write them (limits::kRollbackPages); Rollback puts the game back at
// the start of the page before the one on screen, as a load does (globals
// and read flags stay as they are). False, with nothing changed, where there
// is none or save points are off. ForgetRollback drops them (a reset).
bool Rollback(Engine& e);
void ForgetRollback(Engine& e);

// Applies "envdata" after the define phase: the settings, then the menu
// commands they stand for.
void ApplyEnvironment(Engine& e);
// A menu command as the window's menu bar gives it (40001 .. 40031, or a
// font item's index), with its check marks.
void RunMenuCommand(Engine& e, int id);
// The `menu_...` commands: the command, then 50 events pumped 2 ms apart.
void RunMenuCommandAndPump(Engine& e, int id);
// The player asked to close the window: asks, and on yes ends the run.
void RequestClose(Engine& e);
// Initialisation pass: the font menu's check mark and faces; the menu bar shown.
void InitMenuBar(Engine& e);
// The font families, and the font items InitMenuBar left for their first
// use (host::ListFonts; Upcalls::listFonts).
void ListFontMenu(Engine& e);
// The `game` command after `resetmenu`: the customised menu shown with check
// marks that agree with the settings.
void SyncCustomMenu(Engine& e);
// `textfield`: the edit field over the picture until Enter, Tab or Escape;
// returns its text (CP932). *tab: it was ended with Tab.
std::string RunEditField(Engine& e, const EditField& shape, const std::string& sjis,
                         bool fullWidth, bool* tab);

// The statement loop; returns on the stop conditions of its phase.
void RunStatements(Engine& e, bool definePhase);

// Closes the CSV file, if one is open, deleting an extracted copy.
void CloseCsv(Engine& e);

// Makes `e` the engine the functions exported for plug-ins work on.
void BindPluginExports(Engine& e);

}  // namespace mrv
