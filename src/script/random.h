// The engine's pseudo-random generator: linear congruential, as scripts and
// effects expect (state * 214013 + 2531011; values 0..32767).
#pragma once

#include <cstdint>

namespace mrv {

struct Random {
  uint32_t state = 1;
  void Seed(uint32_t seed) { state = seed; }
  int Next() {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFF);
  }
};

}  // namespace mrv
