// The command table's types. A built-in command is written once, as one row
// in the table at the end of its subsystem's command file:
//
//   {"lsp", CmdLsp, PhaseGroup::Game},
//   {"mov", CmdMov, PhaseGroup::Both, kQuiet},
//
// The names not built yet stand in one planned list (engine/command_list.cpp)
// that shrinks as they are built.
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

// One built-in command.
struct CommandRow {
  const char* name;        // lower case
  CommandHandler handler;
  PhaseGroup group;
  uint8_t flags = 0;
};

// A command not built yet: it is recognised in its phase and reports itself
// as not yet available, naming what it belongs to ("scene", "music" ...).
struct PlannedCommand {
  const char* name;
  PhaseGroup group;
  const char* feature;
};

// A name of the table: a row, or a planned name (no handler, a feature).
struct CommandEntry {
  const char* name;
  CommandHandler handler;     // null for a planned name
  PhaseGroup group;
  uint8_t flags;
  const char* feature;        // planned names only
};

class CommandTable {
 public:
  // Enter a subsystem's rows, and the planned names. A name given twice, a
  // row without a handler, or a planned name that also has a row is a
  // programmer error: the program stops saying which name.
  void Register(std::span<const CommandRow> rows);
  void Plan(std::span<const PlannedCommand> names);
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
  std::unordered_map<std::string_view, size_t> index_;  // name -> entry
};

// Is a command of this group recognised in this phase?
inline bool InPhase(PhaseGroup group, bool definePhase) {
  return group == PhaseGroup::Both || (group == PhaseGroup::Define) == definePhase;
}

}  // namespace mrv
