#include "platform/window.h"

#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <cstring>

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

// The page (page.js) keeps a hidden text input element for the browser's
// input method: it is focused and laid over the edit field while one shows,
// and hands its text back through miravel_web_text.
void ShowPageTextInput(bool on, const SDL_Rect& r) {
  EM_ASM({ if (Module.miravelTextInput) Module.miravelTextInput($0, $1, $2, $3, $4); }, on, r.x, r.y, r.w,
         r.h);
}

}  // namespace mrv

// Text from the page's input element: composing (the input method's text not
// yet chosen; empty ends it) or typed. An SDL event carries at most 31 bytes:
// typed text goes in pieces cut between characters, composed text shows its
// first 31 bytes.
extern "C" EMSCRIPTEN_KEEPALIVE void miravel_web_text(const char* utf8, int composing) {
  const size_t length = std::strlen(utf8);
  size_t at = 0;
  do {
    size_t n = std::min<size_t>(length - at, SDL_TEXTINPUTEVENT_TEXT_SIZE - 1);
    while (n > 0 && at + n < length && (static_cast<unsigned char>(utf8[at + n]) & 0xC0) == 0x80) --n;
    SDL_Event ev{};
    ev.type = composing ? SDL_TEXTEDITING : SDL_TEXTINPUT;
    std::memcpy(composing ? ev.edit.text : ev.text.text, utf8 + at, n);
    SDL_PushEvent(&ev);
    at += n;
  } while (at < length && !composing);
}
