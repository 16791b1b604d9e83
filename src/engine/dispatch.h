// The dispatcher. Each subsystem registers the rows of its own command
// table.
#pragma once

#include <string>

#include "script/command.h"

namespace mrv {

struct Engine;

// Registers every subsystem's rows (command_list.cpp).
void RegisterAllCommands(CommandTable& table);

// Runs the command `name` (lower case) with the cursor after it.
void Dispatch(Engine& e, const std::string& name, bool definePhase);


}  // namespace mrv
