// Persistence: save slots, global variables, read flags, the environment
// file and the name logs.
#pragma once

#include <string>
#include <unordered_set>

namespace mrv {
struct Engine;
}  // namespace mrv

namespace mrv::persist {

struct PersistState {
  bool savePointPending = false;     // a save point waits for the next page start
  bool labelLogOn = false;           // `labellog`
  bool fileLogOn = false;            // `filelog`
  std::unordered_set<std::string> labelLog;  // labels passed (lower case)
  std::unordered_set<std::string> fileLog;   // files shown or played (normalised)
  std::string saveDir;               // `savedir` (CP932, no trailing "\"), from the environment file
  std::string fileLogPath = "Mrvlflog.dat";   // the file log (CP932 name; `savedir` moves it)
  std::string labelLogPath = "Mrvlllog.dat";  // the label log
};

void InitDefaults(Engine& e);
// Loads the global variables (border .. 4095), or clears them.
void LoadGlobals(Engine& e);
void ResetGame(Engine& e);
// Writes the global-variable file: the waits call it once a click wait or a
// button wait has lasted a second, and when a button wait times out.
void WriteGlobals(Engine& e);
// Records the save point (the state at the start of the page).
void RecordSavePoint(Engine& e);
// Adds a label to the label log.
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

}  // namespace mrv::persist
