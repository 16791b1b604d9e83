#include "persist/persist.h"

#include "script/context.h"

namespace mrv::persist {

void InitDefaults(Engine&) {}

void LoadGlobals(Engine& e) {
  for (int i = e.vars.border; i < limits::kVariables; ++i) {
    e.vars.num[i] = 0;
    e.vars.str[i].clear();
  }
}

void ResetGame(Engine&) {}

// The file itself ("gloval.sav") comes with the save slots; until then
// there is nothing to write.
void WriteGlobals(Engine&) {}

void RecordSavePoint(Engine& e) { e.persist.savePointPending = false; }

void LogLabel(Engine& e, const std::string& lowerName) {
  e.persist.labelLog.insert(lowerName);
}

void LogFile(Engine& e, const std::string& name) {
  if (!e.persist.fileLogOn) return;
  std::string key = name;  // upper case, "\" for "/"
  for (char& c : key) {
    if (c == '/') c = '\\';
    else if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  e.persist.fileLog.insert(key);
}

bool InFileLog(const Engine& e, const std::string& name) { return e.persist.fileLog.count(name) != 0; }

bool InLabelLog(const Engine& e, const std::string& lowerName) {
  return e.persist.labelLog.count(lowerName) != 0;
}

void ErrorSave(Engine&) {}

void AfterDefine(Engine&) {}

}  // namespace mrv::persist
