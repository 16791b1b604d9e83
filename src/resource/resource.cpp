#include "resource/resource.h"

#include "engine/engine.h"

namespace mrv::res {

void RegisterCommands(CommandTable&) {}

void InitDefaults(Engine& e) { e.res.archiveFolder.clear(); }

void ResetGame(Engine&) {}

}  // namespace mrv::res
