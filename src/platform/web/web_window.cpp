#include "platform/window.h"

#include <SDL.h>

#include "platform/sdl/sdl_platform.h"

// In the browser the window platform is linked into the program: SDL's
// browser backend draws into the page's canvas.

namespace mrv {

std::unique_ptr<Platform> OpenWindowPlatform(const std::string& framesDir) {
  return std::unique_ptr<Platform>(MiravelCreateSdlPlatform(framesDir.c_str()));
}

// What sdl_native.cpp answers from X11 on the desktop: a page has no window
// handle to give plug-ins, the browser honours a full-screen request, and
// the browser scales the page for the screen itself.
void* X11WindowOf(SDL_Window*) { return nullptr; }
bool HasWindowManager(SDL_Window*) { return true; }
// The page's pixels are CSS pixels, 96 to the inch whatever the screen.
float DisplayDpi(SDL_Window*) { return 96; }

}  // namespace mrv
