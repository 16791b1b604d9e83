// The window platform, loaded on demand: the SDL module (miravel-sdl.so)
// beside the running program. A headless run never loads it, nor SDL.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace mrv {

// A platform with a real window, or null with the reason on stderr (the
// module is missing, or no display can be opened).
std::unique_ptr<Platform> OpenWindowPlatform(const std::string& framesDir);

}  // namespace mrv
