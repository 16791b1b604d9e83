// The command table and the dispatcher. Every built-in name is listed once
// with its phase group; each subsystem registers the handlers it owns from
// its own table. A listed name without a handler reports itself as not yet
// available.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace mrv {

struct Engine;

enum class PhaseGroup : uint8_t { Both, Define, Game };

using CommandHandler = void (*)(Engine& e);

struct CommandSpec {
  const char* name;
  CommandHandler handler;
};

struct CommandEntry {
  const char* name;
  PhaseGroup group;
  const char* feature;        // what it belongs to ("scene", "music" ...)
  CommandHandler handler;     // null until its subsystem registers it
};

class CommandTable {
 public:
  CommandTable();
  // Enters a handler for a listed name (a programmer error otherwise).
  void Register(const char* name, CommandHandler handler);
  void Register(const CommandSpec* specs, size_t count);
  template <size_t N>
  void Register(const CommandSpec (&specs)[N]) { Register(specs, N); }
  // The entry of a name recognised in this phase, or null.
  const CommandEntry* Find(std::string_view name, bool definePhase) const;
  // The entry of a name in any phase, or null.
  const CommandEntry* Lookup(std::string_view name) const;
  const std::vector<CommandEntry>& Entries() const { return entries_; }

 private:
  std::vector<CommandEntry> entries_;
  std::unordered_map<std::string_view, int> index_;  // name -> entry
};

// Registers every subsystem's handlers.
void RegisterAllCommands(CommandTable& table);

// Runs the command `name` (lower case) with the cursor after it.
void Dispatch(Engine& e, const std::string& name, bool definePhase);


}  // namespace mrv
