// The command reference, made from the command table's rows so that it can
// never disagree with what the engine runs.
#include <sstream>
#include <string>

#include "app/tools/tools.h"
#include "engine/dispatch.h"

namespace mrv::tools {

namespace {

const char* PhaseName(PhaseGroup g) {
  switch (g) {
    case PhaseGroup::Define: return "define";
    case PhaseGroup::Game: return "game";
    default: return "both";
  }
}

// A table cell: "|" would end the cell.
std::string Cell(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    if (*p == '|') out += '\\';
    out += *p;
  }
  return out;
}

}  // namespace

std::string CommandReference() {
  CommandTable table;
  RegisterAllCommands(table);
  std::ostringstream md;
  md << "# Miravel command reference\n\n"
        "Every script command the engine knows, grouped by subsystem. This file is made by\n"
        "`miravel --list-commands` from the engine's own command table; do not edit it by hand,\n"
        "regenerate it with `build/miravel --list-commands > docs/commands.md`.\n\n"
        "Phase: *define* commands run between `*define` and `game`, *game* commands after\n"
        "`game`, *both* anywhere; a command used in the other phase is a script error.\n"
        "In the syntax, `[...]` is optional, `a | b` is one of them, `...` repeats, `*label` is a\n"
        "label, `%v` a numeric variable and `$v` a string variable; numbers and strings may be\n"
        "expressions. A picture argument (\"tag\") is an image tag such as `\":a;art/aoi.bmp\"`.\n";
  std::string section;
  for (const CommandEntry& c : table.Entries()) {
    if (section != c.section) {
      section = c.section;
      md << "\n## " << section << "\n\n| command | syntax | phase | what it does |\n|---|---|---|---|\n";
    }
    md << "| `" << c.name << "` | `" << Cell(c.syntax) << "` | " << PhaseName(c.group) << " | "
       << Cell(c.summary) << " |\n";
  }
  return md.str();
}

}  // namespace mrv::tools
