/*
 * Maps cursor offsets to kept readings and drops those readings once they go stale. An offset is
 * first marked kSeen by RunBefore, then gets a node index when Put stores a reading there;
 * readings of different kinds at one offset share that node.
 */
#include "script/cache.h"

namespace mrv {

void OffsetMap::Clear() {
  slots_.clear();
  slots_.shrink_to_fit();
  used_ = mask_ = shift_ = 0;
}

void OffsetMap::Grow() {
  std::vector<Slot> old = std::move(slots_);
  // Insert grows the table when 2 * (used_ + 1) exceeds its size: 1024 slots take 512 offsets, and
  // the 513th doubles them.
  size_t size = old.empty() ? 1024 : old.size() * 2;
  slots_.assign(size, Slot{0, 0});
  mask_ = static_cast<uint32_t>(size - 1);
  // 1024 slots give 32 - 10 = 22, so Home keeps the top 10 bits of the product.
  shift_ = 32 - static_cast<uint32_t>(__builtin_ctzll(size));
  for (const Slot& s : old) {
    if (!s.key) continue;
    uint32_t i = Home(s.key);
    while (slots_[i].key) i = (i + 1) & mask_;
    slots_[i] = s;
  }
}

// The reference points into slots_ and holds only until the next Insert, which may move the table.
uint32_t& OffsetMap::Insert(int32_t offset) {
  // At most half full: probes stay short.
  if ((used_ + 1) * 2 > slots_.size()) Grow();
  const uint32_t key = static_cast<uint32_t>(offset) + 1;
  uint32_t i = Home(key);
  while (slots_[i].key && slots_[i].key != key) i = (i + 1) & mask_;
  if (!slots_[i].key) {
    slots_[i] = {key, kNone};
    ++used_;
  }
  return slots_[i].value;
}

void StatementCache::Reset() {
  Forget();
  recording = true;
}

void StatementCache::Forget() {
  at.Clear();
  nodes = {};
  commands = {};
  programs = {};
  terms = {};
  operands = {};
  postfix = {};
  flat = {};
  constants = {};
  arrays = {};
  indices = {};
  strings = {};
  stringTerms = {};
  literals = {};
  conditions = {};
  params = {};
  tables = {};
  // It would point into the commands just dropped.
  running = nullptr;
  linkMarks = nullptr;
}

void StatementCache::ForgetCompiled() {
  commands.ForEach([](CommandRef& c) {
    c.Compile(nullptr, Form::None);
    c.operands = {};      // (a name that changes meaning keeps no record of the other's)
    c.userVersion = ~0u;  // looked up again at its next run
    c.direct[0] = c.direct[1] = nullptr;
  });
}

void StatementCache::ForgetLinks(const uint8_t* marks) {
  commands.ForEach([](CommandRef& c) {
    for (Successor& s : c.next) s = Successor{};
  });
  linkMarks = marks;
}

void StatementCache::Put(int32_t offset, int32_t Node::*field, int32_t index) {
  uint32_t& s = at.Insert(offset);
  // kSeen and kNone both lie above the node indices, so either one gets a new node.
  if (s >= kSeen) {
    nodes.emplace_back();
    s = static_cast<uint32_t>(nodes.size() - 1);
  }
  nodes[s].*field = index;
}

bool StatementCache::RunBefore(int32_t offset) {
  uint32_t& s = at.Insert(offset);
  if (s != OffsetMap::kNone) return true;
  s = kSeen;
  return false;
}

}  // namespace mrv
