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
        "In the syntax every argument shows its kind: a bare name is a number, `name:kind` an\n"
        "argument of another kind (`string`; `value`, a number or a string; `name`, a bare name;\n"
        "`picture`, an image tag such as `\":a;art/aoi.bmp\"`; `sound`, `music`, `movie`, `pointer`\n"
        "and `data`, a string naming such a file; `var`, any variable; `param`, a getparam target;\n"
        "`condition`; `statement`, the rest of the line), `%n` a numeric and `$n` a string\n"
        "variable, `?a[...]` an array element, `*label` a label and `#colour` a colour\n"
        "(`#rrggbb`). `{l|c|r}` is one of those words, written as it stands; `[...]` is\n"
        "optional, `(...)` a group, `a | b` one of the forms, and `...` repeats what stands\n"
        "before it. Numbers and strings may be expressions.\n";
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
