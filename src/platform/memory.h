// Memory the machine hands out lazily: large zeroed blocks whose pages cost
// nothing until they are written.
#pragma once

#include <cstddef>

namespace mrv {

// Sets `size` bytes at `p` (memory from malloc, calloc or new) to zero. The whole pages inside the range are
// given back to the system instead of written, so they read as zero and cost
// nothing until they are written again: clearing a large picture nobody has
// drawn on touches no memory. Falls back to memset where that is not possible.
void ZeroBytes(void* p, size_t size);

}  // namespace mrv
