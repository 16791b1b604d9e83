// The tools the program carries for authors besides playing a game: the
// command reference, the lint (`miravel check`) and the new-game template
// (`miravel new`). main.cpp hands them their command lines.
#pragma once

#include <string>

namespace mrv::tools {

// The command reference as markdown: every command of the table grouped by
// subsystem, with its syntax line, its phase and what it does; then the
// names not built yet. docs/commands.md is this text.
std::string CommandReference();

}  // namespace mrv::tools
