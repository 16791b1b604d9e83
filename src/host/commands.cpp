// The host window's commands.

#include "script/context.h"
#include "host/host.h"

namespace mrv::host {

namespace {

// createdebugwindow
void CmdCreatedebugwindow(Engine& e) { OpenDebugWindow(e); }

const CommandRow kHostCommands[] = {
    {"createdebugwindow", CmdCreatedebugwindow, PhaseGroup::Define, "createdebugwindow",
     "opens the debug window"},
};

}  // namespace

void RegisterCommands(CommandTable& table) { table.Register(kHostCommands); }

}  // namespace mrv::host
