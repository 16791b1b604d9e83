// The window system's handle of an SDL window, for plug-ins.
#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdint>

namespace mrv {

void* X11WindowOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return nullptr;
  return reinterpret_cast<void*>(static_cast<uintptr_t>(info.info.x11.window));
}

}  // namespace mrv
