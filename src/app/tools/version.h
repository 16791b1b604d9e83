// The line every program of the engine answers --version with.
#pragma once

#include <cstdio>

#include "revision.h"

namespace mrv::tools {

inline void PrintVersion(const char* program) {
  std::printf("%s %s (revision %s)\n", program, MIRAVEL_VERSION, MIRAVEL_REVISION);
}

}  // namespace mrv::tools
