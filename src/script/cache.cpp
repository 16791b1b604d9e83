#include "script/cache.h"

namespace mrv {

void StatementCache::Reset(int32_t scriptLength) {
  // One slot past the end: a reading may begin at the terminating NUL.
  slot.assign(static_cast<size_t>(scriptLength) + 1, 0);
  nodes.clear();
  commands.clear();
  programs.clear();
  terms.clear();
  operands.clear();
  postfix.clear();
  values.clear();
  stack.clear();
  running = -1;
}

void StatementCache::Put(int32_t offset, int32_t Node::*field, int32_t index) {
  if (static_cast<uint32_t>(offset) >= slot.size()) return;
  uint32_t& s = slot[static_cast<uint32_t>(offset)];
  if (!s) {
    nodes.emplace_back();
    s = static_cast<uint32_t>(nodes.size());
  }
  nodes[s - 1].*field = index;
}

}  // namespace mrv
