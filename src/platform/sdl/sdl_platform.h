// The SDL2 platform: a real window showing the engine's picture, mouse and
// keyboard input, the 30 ms engine timer, message boxes and the audio device.
//
// It is built as a module of its own (miravel-sdl.so beside the program) and
// loaded only when a window is wanted (platform/window.h): SDL and what it
// pulls in are most of the libraries a linked program would load at start,
// which a headless run never uses.
#pragma once

#include "platform/platform.h"

// The module's one entry point: a platform owning a window, or null (with a
// message on stderr) when no display can be opened. `framesDir` empty: no
// frame files.
extern "C" mrv::Platform* MiravelCreateSdlPlatform(const char* framesDir);
