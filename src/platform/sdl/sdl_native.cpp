// What SDL does not say about the window system: the X11 handle of a window
// for plug-ins, whether a window manager runs, and the desktop's dots an inch.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace mrv {

void* X11WindowOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return nullptr;
  return reinterpret_cast<void*>(static_cast<uintptr_t>(info.info.x11.window));
}

bool HasWindowManager(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info)) return true;
  if (info.subsystem != SDL_SYSWM_X11) return true;  // Wayland: the compositor is one
  Display* display = info.info.x11.display;
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                        XA_WINDOW, &type, &format, &count, &after, &data);
  const bool found = status == Success && type == XA_WINDOW && count == 1;
  if (data) XFree(data);
  return found;
}

float DisplayDpi(SDL_Window* window) {
  // The desktop's own setting (Xft.dpi, what GNOME, KDE and xrdb set) first:
  // the screen's size in millimetres is often wrong or missing.
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
    if (const char* resources = XResourceManagerString(info.info.x11.display)) {
      for (const char* at = std::strstr(resources, "Xft.dpi:"); at; at = std::strstr(at + 1, "Xft.dpi:")) {
        if (at != resources && at[-1] != '\n') continue;
        const float dpi = std::strtof(at + 8, nullptr);
        if (dpi >= 48 && dpi <= 480) return dpi;
      }
    }
  }
  float ddpi = 0, hdpi = 0, vdpi = 0;
  const int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
  if (SDL_GetDisplayDPI(display < 0 ? 0 : display, &ddpi, &hdpi, &vdpi) == 0 && vdpi >= 48 && vdpi <= 480)
    return vdpi;
  // The X screen's own size (what a server without RandR outputs reports).
  if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
    Display* x = info.info.x11.display;
    const int screen = DefaultScreen(x);
    const int mm = DisplayHeightMM(x, screen);
    const float dpi = mm > 0 ? static_cast<float>(DisplayHeight(x, screen)) * 25.4f / static_cast<float>(mm) : 0;
    if (dpi >= 48 && dpi <= 480) return dpi;
  }
  return 96;
}

}  // namespace mrv
