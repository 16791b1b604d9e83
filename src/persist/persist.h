// Persistence: the save slots ("save%d.dat" with "save%d.ss") and the files
// that outlive a run ("gloval.sav", "kidoku.dat", "envdata", the file log
// and the label log), their byte formats, and where they live. Gathering
// every subsystem's state into a slot record or "envdata" and applying it
// again belongs to the engine layer (engine/savegame.cpp, SavePersistentData);
// this module holds the formats and the file handling, and sees no
// subsystem above it.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "script/limits.h"

namespace mrv {
struct DateTime;
struct Engine;
struct ScriptBuffer;
struct VariableStore;
}  // namespace mrv

namespace mrv::persist {

// A log of names (the file log and the label log): in the order recorded,
// upper case with "\" for "/", at most limits::kNameLogEntries.
struct NameLog {
  std::vector<std::string> names;           // as stored (normalised, CP932)
  std::unordered_set<std::string> index;    // the same names, for lookups
  std::string fileName;                     // CP932, relative to the data folder
};

// The state of the game at the start of the current page, as a slot file
// begins (the record), taken by the engine at every page start.
struct PageSnapshot {
  std::vector<uint8_t> bytes;        // the record; then the tail once appended
  bool taken = false;                // a snapshot was taken in this game
  bool due = false;                  // a page start was met whose state is not taken yet
  bool tailAppended = false;         // the backlog and position follow the record
  int32_t pageStart = 0;             // script offset of the page start
  std::string background;            // the record's background name
};

// A page start kept for rollback: what a save made at that page would hold.
struct RollbackPage {
  std::vector<uint8_t> bytes;        // the record and its tail, as a slot file holds them
  int32_t pageStart = 0;             // script offset of the page start
  std::string screenshot;            // the copied background's picture (a file in the temp
                                     // folder), for a record whose background is "*bgcpy"
};

struct PersistState {
  PageSnapshot snapshot;
  // The last page starts, the newest (the page on screen) last; at most
  // limits::kRollbackPages. Emptied by a reset and by a load from a slot.
  std::deque<RollbackPage> rollback;
  int rollbackShots = 0;             // copied-background pictures written for it so far
  // A page start waits for its snapshot: set when a page begins, consumed
  // by the text hooks (a save point inside their routines would return
  // into them). `saveon` and `saveoff` switch save points as a whole.
  bool savePointPending = true;
  bool labelLogOn = false;           // `labellog`
  bool fileLogOn = false;            // `filelog`
  NameLog fileLog{{}, {}, "Mrvlflog.dat"};    // pictures shown
  NameLog labelLog{{}, {}, "Mrvlllog.dat"};   // labels passed
  std::string saveDir;               // `savedir` (CP932, no trailing "\"), from "envdata" too
  std::string dataFolder;            // where the files go (UTF-8): the game folder, or the
                                     // user's data folder when the game folder is read-only
  bool toldDataFolder = false;       // the move to the user's data folder was reported
  bool toldSaveDir = false;          // a save folder leading out was refused and reported
};

// The fourteen fields of "envdata", in file order.
struct Environment {
  uint32_t fullScreen = 0;
  uint32_t soundOn = 0;
  uint32_t speedChoice = 0;
  uint32_t pageAtATime = 0;
  std::string fontFace;
  uint32_t cdOn = 0;
  std::string cdDrive;
  uint32_t voiceAttenuation = 0;
  uint32_t effectAttenuation = 0;
  uint32_t musicAttenuation = 0;
  uint32_t stopSkipAtUnread = 0;
  uint32_t ducking = 0;
  std::string saveDir;
  uint32_t autoModeDelay = 0;        // as stored: 0 is written 99999
};

// --- byte formats (no file access) ------------------------------------------------

// Upper case ("a"-"z" byte by byte) with "\" for "/".
std::string NormaliseName(std::string name);
// Records a name unless it is there already or the log is full.
void AddName(NameLog& log, const std::string& name);
bool ContainsName(const NameLog& log, const std::string& name);
std::vector<uint8_t> EncodeNameLog(const NameLog& log);
// Replaces the log's names with the file's (its file name stays).
void DecodeNameLog(const std::vector<uint8_t>& bytes, NameLog& log);

// Numeric then string variable for each number from the border to 4095.
std::vector<uint8_t> EncodeGlobals(const VariableStore& vars);
// Reads them back; what the file lacks is 0 or empty. No limits applied.
void DecodeGlobals(const std::vector<uint8_t>& bytes, VariableStore& vars);

// "kidoku.dat" into read flags already sized and zeroed: the file's bytes
// as far as the flags reach.
void DecodeReadFlags(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& flags);

std::vector<uint8_t> EncodeEnvironment(const Environment& env);
// Fields the bytes lack are 0 or empty.
Environment DecodeEnvironment(const std::vector<uint8_t>& bytes);

// --- save slots ------------------------------------------------------------------

// A picture of the scene as a slot keeps it.
struct SavedPicture {
  std::string tag;                   // image tag (CP932); empty: none
  int32_t x = 0, y = 0;
  int32_t visible = 0;               // sprites only
  int32_t cell = 0, alpha = 0;
};

struct SavedBar { int32_t value = 0, x = 0, y = 0, width = 0, height = 0, maximum = 0, colour = 0; };
struct SavedNumber { int32_t value = 0, x = 0, y = 0, width = 0, height = 0, colour = 0; };

// The state record of a slot file, field by field in file order. Integers
// are stored as u32 little-endian, strings with a NUL after them.
struct SlotRecord {
  int32_t version = 1;               // 0: the file has no bars and numbers
  int32_t bold = 0, shadow = 0;
  int32_t backlogPageLength = 0;
  int32_t rightClickOn = 0;
  int32_t textRed = 0, textBlue = 0, textGreen = 0;
  std::string clickCursor, pageCursor;
  int32_t windowEffect = 0, windowEffectDuration = 0;
  std::string windowEffectMask;
  // left, top, columns, rows, charWidth, charHeight, pitchX, pitchY,
  // frameColor, speed, frameLeft, frameTop, frameRight, frameBottom
  int32_t geometry[14] = {};
  std::string framePicture;
  // click relative, page relative, click x, page x, click y, page y
  int32_t cursorPlacement[6] = {};
  std::string background;
  SavedPicture standing[3];          // tag, x, y, cell, alpha (no visible flag)
  SavedPicture sprites[limits::kSprites];
  std::vector<int32_t> numbers;      // the variables below the global border
  std::vector<std::string> strings;
  std::vector<int32_t> callStack;    // bottom first
  int32_t monoOn = 0, monoBlue = 0, monoGreen = 0, monoRed = 0, negaMode = 0;
  std::string midiName, waveName;
  int32_t cdTrack = -1, midiLoops = 0, waveLoops = 0, cdLoops = 0, musicLoops = 0;
  int32_t musicRestoredOnLoad = 0;
  std::string musicName;
  int32_t eraseMode = 0, textMode = 0;
  SavedBar bars[limits::kBars];
  SavedNumber numberDisplays[limits::kNumbers];
  int32_t speedChoice = 0, allHidden = 0, backlogOn = 0;
  std::string buttonPicture;
  std::vector<int32_t> arrayElements;// every declared array's elements, in declaration order
  int32_t effectSpeed = 0, keepForStanding = 0;
  std::string introName, loopName;
  int32_t rubyOn = 0, rubyWidth = 0, rubyHeight = 0;
  std::string rubyFace;
};

// What a save appends to the record: the backlog and the page start.
struct SlotTail {
  std::vector<std::pair<std::string, std::string>> backlog;  // page text, tag text
  uint32_t line = 0;                 // line feeds before the page start
  uint32_t colons = 0;               // ":" from that line's start up to it
};

std::vector<uint8_t> EncodeSlotRecord(const SlotRecord& r);
void AppendSlotTail(std::vector<uint8_t>& out, const SlotTail& t);
// Reads a slot file. The number of local variables (the border) and of
// array elements come from the running script. False when the bytes cannot
// be a whole slot of this script: they end before the page-start position,
// or hold a call stack deeper than the engine's.
bool DecodeSlot(const std::vector<uint8_t>& bytes, int border, size_t arrayElements,
                SlotRecord* record, SlotTail* tail);
// The save text of `savegame2` at the end of a slot file: the text between
// the last two double quotes when the file ends in "*", else empty.
std::string SlotSaveText(const std::vector<uint8_t>& bytes);
// The page start as line and colon counts, and back; false when the counts
// lead out of the script (a newline or the end before the colons).
void PagePosition(const ScriptBuffer& script, int32_t offset, uint32_t* line, uint32_t* colons);
bool FindPagePosition(const ScriptBuffer& script, uint32_t line, uint32_t colons, int32_t* offset);

// "save%d.dat" and "save%d.ss" (disk paths, UTF-8) in the save directory.
std::string SlotPath(const Engine& e, int slot);
std::string SlotScreenshotPath(const Engine& e, int slot);
bool SlotExists(const Engine& e, int slot);
// The last modification of a slot file, local time; false when there is none.
bool SlotModified(const Engine& e, int slot, DateTime* out);

// --- files --------------------------------------------------------------------

// Chooses the data folder at start-up: the game folder when it can be
// written, else $XDG_DATA_HOME/miravel/<game folder name> (said once on
// standard error).
void InitDefaults(Engine& e);
// The disk path (UTF-8) of a persistent file named in CP932: in the save
// directory when `inSaveDir` and one is set.
std::string FilePath(const Engine& e, const std::string& sjisName, bool inSaveDir);
// A save folder (CP932) lies beneath the data folder: it is not absolute,
// does not climb out with "..", and passes no link that leads out.
bool SaveDirInside(const Engine& e, const std::string& sjisDir);
// Takes the save folder that `namedBy` ("envdata", "the script") names when
// it lies inside; otherwise keeps the one in use and says so once on
// standard error. False when refused.
bool UseSaveDir(Engine& e, const std::string& sjisDir, const char* namedBy);
// "envdata" read for its save directory only (before the define phase).
void ReadEnvironmentSaveDir(Engine& e);
// "envdata" whole; false when there is none.
bool ReadEnvironment(const Engine& e, Environment* out);
// Loads the global variables (border .. 4095) from "gloval.sav", or clears them;
// the caller has cleared those below the border.
void LoadGlobals(Engine& e);
// Fills read flags (already sized and zeroed) from "kidoku.dat".
void LoadReadFlags(const Engine& e, std::vector<uint8_t>& flags);
// Writes the five files in their order: the read flags (when any), the
// globals (after `globalon`), the environment, then the logs whose flags are
// set. A file that cannot be written is skipped.
void WriteAll(Engine& e, const std::vector<uint8_t>& readFlags, const Environment& env);
// Writes only "kidoku.dat" (at the end of the process).
void WriteReadFlags(const Engine& e, const std::vector<uint8_t>& readFlags);

void ResetGame(Engine& e);
// Adds a label (lower case) to the label log.
void LogLabel(Engine& e, const std::string& lowerName);
// Records a picture file name in the file log when file logging is on.
void LogFile(Engine& e, const std::string& name);
// Is this file in the file log?
bool InFileLog(const Engine& e, const std::string& name);
// Is this label (lower case) in the label log?
bool InLabelLog(const Engine& e, const std::string& lowerName);
// Removes what whole-file writes of killed runs left in the data folder and
// the save folder ("save1.dat.XXXXXX" and the like).
void RemoveLeftovers(const Engine& e);
// Removes the leftovers, then loads the file and label logs the define
// phase asked for.
void AfterDefine(Engine& e);
// `savedir`: the save directory and the logs' new file names.
void SetSaveDir(Engine& e, const std::string& sjisDir);

}  // namespace mrv::persist
