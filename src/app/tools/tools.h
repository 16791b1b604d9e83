// The tools the program carries for authors besides playing a game: the
// command reference, the lint (`miravel check`) and the new-game template
// (`miravel new`). main.cpp hands them their command lines.
#pragma once

#include <string>

namespace mrv::tools {

// The command reference: every command of the table grouped by subsystem
// and concern, with an index; for each its syntax line, its phase, what it
// does, and the entry kept beside its row when it has one. As markdown
// (docs/commands.md), as one HTML page (docs/commands.html) or as the man
// page miravel-commands(7) (docs/miravel-commands.7).
enum class ReferenceFormat { Markdown, Html, Man };
std::string CommandReference(ReferenceFormat format = ReferenceFormat::Markdown);

// `miravel check [--json] [--strict] [--stats] GAME_DIR` (argv[1] is
// "check"): reads the game's script the way the engine does and reports what
// would go wrong, as "GAME_DIR/file:line: error: message" (or warning:) lines
// on standard output (a JSON list with --json). Runs nothing. Returns the
// exit status: 0 no fault (and no warning with --strict), 1 faults found, 2
// the game cannot be read or the command line is wrong.
int CheckMain(int argc, char** argv);

// `miravel new DIR` (argv[1] is "new"): writes a small working game into DIR
// (made when missing; refused when it holds anything). Returns the exit
// status: 0 written, 1 refused or not written, 2 a wrong command line.
int NewGameMain(int argc, char** argv);

}  // namespace mrv::tools
