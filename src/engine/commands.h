// The script engine's own command tables (internal to src/engine).
#pragma once

#include "engine/dispatch.h"

namespace mrv {

void RegisterFlowCommands(CommandTable& table);

}  // namespace mrv
