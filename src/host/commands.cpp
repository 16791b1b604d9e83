// The host window's commands.

#include "script/context.h"
#include "host/host.h"

namespace mrv::host {

// createdebugwindow
static void CmdCreatedebugwindow(Engine& e) { OpenDebugWindow(e); }

static const CommandRow kHostCommands[] = {
    {"createdebugwindow", CmdCreatedebugwindow, PhaseGroup::Define, "createdebugwindow",
     "opens the debug window"},
};

void RegisterCommands(CommandTable& table) { table.Register(kHostCommands); }

}  // namespace mrv::host
