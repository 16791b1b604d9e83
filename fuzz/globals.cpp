// "gloval.sav" from outside: the global variables.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "persist/persist.h"
#include "script/variables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static mrv::VariableStore vars;
  vars.border = size > 0 ? 200 + data[0] % 4 * 1000 : 200;
  mrv::persist::DecodeGlobals(std::vector<uint8_t>(data, data + size), vars);
  const std::vector<uint8_t> again = mrv::persist::EncodeGlobals(vars);
  // Every variable the file held whole is written back as it was read.
  std::vector<uint8_t> back(again);
  mrv::persist::DecodeGlobals(back, vars);
  if (mrv::persist::EncodeGlobals(vars) != again) __builtin_trap();
  return 0;
}
