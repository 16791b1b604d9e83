// The file log and the label log from outside ("Mrvlflog.dat", "Mrvlllog.dat").
#include <cstddef>
#include <cstdint>
#include <vector>

#include "persist/persist.h"
#include "script/limits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mrv::persist::NameLog log;
  mrv::persist::DecodeNameLog(std::vector<uint8_t>(data, data + size), log);
  if (log.names.size() > static_cast<size_t>(mrv::limits::kNameLogEntries)) __builtin_trap();
  (void)mrv::persist::EncodeNameLog(log);
  return 0;
}
