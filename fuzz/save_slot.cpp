// Save slot files from outside ("save%d.dat"): the record, its tail, the
// save text and the walk to the page start.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "persist/persist.h"
#include "script/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  static mrv::persist::SlotRecord record;
  mrv::persist::SlotTail tail;
  // The border and the number of array elements of the running script.
  const int border = size > 0 ? data[0] % 8 : 0;
  const size_t elements = size > 1 ? data[1] % 5 : 0;
  if (mrv::persist::DecodeSlot(bytes, border, elements, &record, &tail)) {
    if (record.numbers.size() != static_cast<size_t>(border) ||
        record.strings.size() != static_cast<size_t>(border) ||
        record.arrayElements.size() != elements ||
        record.callStack.size() > static_cast<size_t>(mrv::limits::kCallStack))
      __builtin_trap();
    // What is read back writes the file's record again, byte for byte (the
    // version decides the bars and numbers both ways).
    const std::vector<uint8_t> again = mrv::persist::EncodeSlotRecord(record);
    if (again.size() > bytes.size() || !std::equal(again.begin(), again.end(), bytes.begin()))
      __builtin_trap();
    mrv::ScriptBuffer script;
    script.text = std::string("a:b\nc:d:e\n\nf") + std::string(4, '\0');
    script.length = 12;
    int32_t at = -1;
    if (mrv::persist::FindPagePosition(script, tail.line, tail.colons, &at) &&
        (at < 0 || at > script.length))
      __builtin_trap();
  }
  (void)mrv::persist::SlotSaveText(bytes);
  return 0;
}
