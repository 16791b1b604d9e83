// The command table's types. A built-in command is written once, as one row
// in the table at the end of its subsystem's command file:
//
//   {"lsp", CmdLsp, PhaseGroup::Game, "lsp n, tag, x, y [, alpha]",
//    "loads sprite n and shows it"},
//   {"mov", CmdMov, PhaseGroup::Both, "mov target, value",
//    "stores a number in %n or ?a[...], or a string in $n", kQuiet},
//
// The syntax line and the summary are the command reference for authors
// (`miravel --list-commands`, docs/commands.md); see CommandRow for how to
// write them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace mrv {

struct Engine;

// Where a name is recognised: in both phases, in the define block only, or
// in the game only.
enum class PhaseGroup : uint8_t { Both, Define, Game };

using CommandHandler = void (*)(Engine& e);

// Row flags.
// kQuiet: the command changes nothing the statement loop's step checks look
// at (the run flags, the traps, the text position, the pending save point):
// it only moves the cursor and the call stack and changes variables. After
// one, a step whose checks had nothing to do leaves the next step nothing to
// do either. A command that prints, waits, resets or calls into other
// subsystems is not quiet.
inline constexpr uint8_t kQuiet = 1;

namespace detail {
// Not constexpr: a row that calls it does not compile, and the compiler's
// message shows the call with the reason.
void BadCommandRow(const char* why);
}  // namespace detail

// One built-in command. Besides the name, handler and phase, every row
// carries the two texts of the command reference:
//   syntax:  the name, then the arguments as an author writes them, the same
//            line as the handler's opening comment: "lsp n, tag, x, y [, alpha]"
//            ("[...]" optional, "a | b" alternatives, "..." repeats, "*label",
//            "%v"/"$v" variables);
//   summary: one short line of plain English on what the command does, lower
//            case, no full stop: "loads sprite n and shows it".
// Both are checked when the program is compiled: a row without them, or with
// a syntax line that does not begin with the row's name, does not build.
struct CommandRow {
  consteval CommandRow(const char* name, CommandHandler handler, PhaseGroup group,
                       const char* syntax, const char* summary, uint8_t flags = 0)
      : name(name), handler(handler), group(group), syntax(syntax), summary(summary), flags(flags) {
    if (!syntax || !summary) detail::BadCommandRow("a row needs its syntax line and summary");
    size_t n = 0;
    while (name[n]) {
      if (syntax[n] != name[n]) detail::BadCommandRow("the syntax line must begin with the name");
      ++n;
    }
    if (syntax[n] != '\0' && syntax[n] != ' ')
      detail::BadCommandRow("the syntax line must begin with the name");
    if (!summary[0]) detail::BadCommandRow("the summary must not be empty");
    size_t m = 0;
    while (summary[m]) ++m;
    if (summary[m - 1] == '.') detail::BadCommandRow("the summary ends without a full stop");
  }

  const char* name;        // lower case
  CommandHandler handler;
  PhaseGroup group;
  const char* syntax;      // the reference's syntax line
  const char* summary;     // the reference's one line on what it does
  uint8_t flags;
};

// A name of the table, as its row gave it.
struct CommandEntry {
  const char* name;
  CommandHandler handler;
  PhaseGroup group;
  uint8_t flags;
  const char* syntax;
  const char* summary;
  const char* section;        // the subsystem that registered it (BeginSection)
};

class CommandTable {
 public:
  // Enter a subsystem's rows. A name given twice or a row without a handler
  // is a programmer error: the program stops saying which name.
  void Register(std::span<const CommandRow> rows);
  // Names the subsystem whose rows are registered next (for the reference).
  void BeginSection(const char* title) { section_ = title; }
  // Puts a stand-in handler on a row (tests); the name must be a row.
  void Replace(std::string_view name, CommandHandler handler);
  // The entry of a name recognised in this phase, or null.
  const CommandEntry* Find(std::string_view name, bool definePhase) const;
  // The entry of a name in any phase, or null.
  const CommandEntry* Lookup(std::string_view name) const;
  const std::vector<CommandEntry>& Entries() const { return entries_; }

 private:
  void Add(const CommandEntry& entry);

  std::vector<CommandEntry> entries_;
  const char* section_ = "";
  std::unordered_map<std::string_view, size_t> index_;  // name -> entry
};

// Is a command of this group recognised in this phase?
inline bool InPhase(PhaseGroup group, bool definePhase) {
  return group == PhaseGroup::Both || (group == PhaseGroup::Define) == definePhase;
}

}  // namespace mrv
