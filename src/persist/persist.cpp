#include "persist/persist.h"

#include "engine/engine.h"

namespace mrv::persist {

void RegisterCommands(CommandTable&) {}

void InitDefaults(Engine&) {}

void LoadGlobals(Engine& e) {
  for (int i = e.vars.border; i < limits::kVariables; ++i) {
    e.vars.num[i] = 0;
    e.vars.str[i].clear();
  }
}

void ResetGame(Engine&) {}

void RecordSavePoint(Engine& e) { e.persist.savePointPending = false; }

void LogLabel(Engine& e, const std::string& lowerName) {
  e.persist.labelLog.insert(lowerName);
}

bool InFileLog(const Engine& e, const std::string& name) { return e.persist.fileLog.count(name) != 0; }

void ErrorSave(Engine&) {}

void AfterDefine(Engine&) {}

}  // namespace mrv::persist
