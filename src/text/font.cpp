// Fonts: the font commands.

#include "engine/engine.h"
#include "text/internal.h"

namespace mrv::text {

void RegisterFontCommands(CommandTable&) {}

}  // namespace mrv::text
