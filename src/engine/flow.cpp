// Control flow commands.
#include "engine/commands.h"
#include "engine/engine.h"
#include "platform/platform.h"

namespace mrv {

// end
static void CmdEnd(Engine&) { throw RunEnd{RunEnd::End}; }

static const CommandSpec kFlowCommands[] = {
    {"end", CmdEnd},
};

void RegisterFlowCommands(CommandTable& table) { table.Register(kFlowCommands); }

void RegisterEngineCommands(CommandTable& table) { RegisterFlowCommands(table); }

}  // namespace mrv
