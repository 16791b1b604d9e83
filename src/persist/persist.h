// Persistence: the files that outlive a run ("gloval.sav", "kidoku.dat",
// "envdata", the file log and the label log), their byte formats, and where
// they live. The walk over every subsystem's settings for "envdata" belongs
// to the engine layer (SavePersistentData there); this module holds the
// formats and the file handling, and sees no subsystem above it.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace mrv {
struct DateTime;
struct Engine;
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

struct PersistState {
  bool savePointPending = false;     // a save point waits for the next page start
  bool labelLogOn = false;           // `labellog`
  bool fileLogOn = false;            // `filelog`
  NameLog fileLog{{}, {}, "Mrvlflog.dat"};    // pictures shown
  NameLog labelLog{{}, {}, "Mrvlllog.dat"};   // labels passed
  std::string saveDir;               // `savedir` (CP932, no trailing "\"), from "envdata" too
  std::string dataFolder;            // where the files go (UTF-8): the game folder, or the
                                     // user's data folder when the game folder is read-only
  bool toldDataFolder = false;       // the move to the user's data folder was reported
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

std::vector<uint8_t> EncodeEnvironment(const Environment& env);
// Fields the bytes lack are 0 or empty.
Environment DecodeEnvironment(const std::vector<uint8_t>& bytes);

// --- files --------------------------------------------------------------------

// Chooses the data folder at start-up: the game folder when it can be
// written, else $XDG_DATA_HOME/miravel/<game folder name> (said once on
// standard error).
void InitDefaults(Engine& e);
// The disk path (UTF-8) of a persistent file named in CP932: in the save
// directory when `inSaveDir` and one is set.
std::string FilePath(const Engine& e, const std::string& sjisName, bool inSaveDir);
// The local time the file of save slot `slot` ("save%d.dat", in the save
// directory when one is set) was last written; false when there is none.
bool SlotModified(const Engine& e, int slot, DateTime* out);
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
// Records the save point (the state at the start of the page).
void RecordSavePoint(Engine& e);
// Adds a label (lower case) to the label log.
void LogLabel(Engine& e, const std::string& lowerName);
// Records a picture file name in the file log when file logging is on.
void LogFile(Engine& e, const std::string& name);
// Is this file in the file log?
bool InFileLog(const Engine& e, const std::string& name);
// Is this label (lower case) in the label log?
bool InLabelLog(const Engine& e, const std::string& lowerName);
// `errorsave`: saves the game into slot 999 before an error ends the run.
void ErrorSave(Engine& e);
// Loads the file and label logs the define phase asked for.
void AfterDefine(Engine& e);
// `savedir`: the save directory and the logs' new file names.
void SetSaveDir(Engine& e, const std::string& sjisDir);

}  // namespace mrv::persist
