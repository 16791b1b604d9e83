/*
 * Keeps the built-in commands in a vector, with an index from name to position beside it, so a
 * lookup goes from name to position to entry. Rows go in first; reference entries, compilers and
 * replacement handlers are then attached to rows found by name. A contradictory registration
 * prints the name and aborts.
 */
#include "script/command.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace mrv {

void detail::BadCommandRow(const char* why) {
  std::fprintf(stderr, "miravel: internal error: %s\n", why);
  std::abort();
}

[[noreturn]] static void TableError(const char* name, const char* what) {
  std::fprintf(stderr, "miravel: internal error: command \"%s\" %s\n", name, what);
  std::abort();
}

void CommandTable::Add(const CommandEntry& entry) {
  // The position is taken before the push, so it is the new entry's. The key only views the name,
  // whose characters must outlive the table.
  auto [it, added] = index_.emplace(entry.name, entries_.size());
  if (!added) TableError(entry.name, "is given twice");
  entries_.push_back(entry);
}

void CommandTable::Register(const char* concern, std::span<const CommandRow> rows,
                            std::span<const CommandDoc> docs) {
  // With 40 entries already in, first is 40, and a doc naming entry 12 is refused.
  const size_t first = entries_.size();
  for (const CommandRow& r : rows) {
    if (!r.handler) TableError(r.name, "has no handler");
    Add({r.name, r.handler, r.group, r.flags, r.syntax, r.summary, section_, concern, nullptr,
         nullptr});
  }
  for (const CommandDoc& d : docs) {
    auto it = index_.find(d.name);
    if (it == index_.end() || it->second < first) TableError(d.name, "has an entry but no row beside it");
    if (entries_[it->second].doc) TableError(d.name, "has two entries");
    entries_[it->second].doc = &d;
  }
}

void CommandTable::RegisterCompilers(std::span<const CompilerRow> rows) {
  for (const CompilerRow& r : rows) {
    auto it = index_.find(r.name);
    if (it == index_.end()) TableError(r.name, "has a compiler but no row");
    CommandEntry& entry = entries_[it->second];
    if (entry.compile || !r.compile) TableError(r.name, "has no compiler or two");
    entry.compile = r.compile;
  }
}

void CommandTable::Replace(std::string_view name, CommandHandler handler) {
  auto it = index_.find(name);
  if (it == index_.end() || !handler)
    TableError(std::string(name).c_str(), "is not a row to replace");
  entries_[it->second].handler = handler;
  // The old compiler relies on what the old handler's run recorded, so it goes too.
  entries_[it->second].compile = nullptr;
}

const CommandEntry* CommandTable::Lookup(std::string_view name) const {
  auto it = index_.find(name);
  // Points into the vector, so a later registration may invalidate it.
  return it == index_.end() ? nullptr : &entries_[it->second];
}

const CommandEntry* CommandTable::Find(std::string_view name, bool definePhase) const {
  const CommandEntry* c = Lookup(name);
  return c && InPhase(c->group, definePhase) ? c : nullptr;
}

}  // namespace mrv
