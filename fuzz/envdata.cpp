// "envdata" from outside: the player's settings.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "persist/persist.h"

// Decodes the input as settings and traps unless a second trip through the encoder gives the same
// bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const mrv::persist::Environment env =
      mrv::persist::DecodeEnvironment(std::vector<uint8_t>(data, data + size));
  const std::vector<uint8_t> again = mrv::persist::EncodeEnvironment(env);
  // Compared with the first encoding, not with the input.
  if (mrv::persist::EncodeEnvironment(mrv::persist::DecodeEnvironment(again)) != again) __builtin_trap();
  return 0;
}
