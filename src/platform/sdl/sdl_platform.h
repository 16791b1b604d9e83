// The SDL2 platform: a real window showing the engine's picture, mouse and
// keyboard input, the 30 ms engine timer, message boxes and the audio device.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace mrv {

// Null (with a message on stderr) when no display can be opened.
std::unique_ptr<Platform> CreateSdlPlatform(const std::string& framesDir);

}  // namespace mrv
