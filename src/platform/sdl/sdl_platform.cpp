#include "platform/sdl/sdl_platform.h"

#include <SDL.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/files.h"
#include "platform/ini.h"
#include "platform/posix.h"
#include "platform/sdl/sdl_debug.h"
#include "platform/sdl/sdl_ui.h"

namespace mrv {

// sdl_native.cpp (apart: the X11 headers define names this file uses).
void* X11WindowOf(SDL_Window* window);
// False on an X server without a window manager (a bare Xvfb).
bool HasWindowManager(SDL_Window* window);
#ifdef __EMSCRIPTEN__
// web_window.cpp: the page's hidden text input, which takes the input
// method's text over the edit field at `r` (window pixels) while it shows.
void ShowPageTextInput(bool on, const SDL_Rect& r);
#endif
// The desktop's dots an inch (96 when nothing says).
float DisplayDpi(SDL_Window* window);

namespace {

Uint32 g_timerEvent = 0;  // the SDL user event type of the 30 ms timer

Uint32 TimerCallback(Uint32 interval, void*) {
  // One pending tick at most, like a window-system timer.
  SDL_Event probe[1];
  SDL_PumpEvents();
  if (SDL_PeepEvents(probe, 1, SDL_PEEKEVENT, g_timerEvent, g_timerEvent) == 0) {
    SDL_Event ev{};
    ev.type = g_timerEvent;
    SDL_PushEvent(&ev);
  }
  return interval;
}

// True when the renderer is OpenGL whose driver rasterises on the processor.
bool RasterisesInSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0)
    return false;
  using GetString = const unsigned char* (*)(unsigned int);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!getString) return false;
  const unsigned char* name = getString(0x1F01);  // GL_RENDERER
  if (!name) return false;
  const char* text = reinterpret_cast<const char*>(name);
  for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
    if (std::strstr(text, soft)) return true;
  return false;
}

// A device a graphics driver can draw with: a DRM node, or NVIDIA's own.
// (A browser always draws with WebGL.)
bool GraphicsDeviceExists() {
#ifdef __EMSCRIPTEN__
  return true;
#else
  std::error_code ec;
  if (std::filesystem::exists("/dev/nvidiactl", ec)) return true;
  for (std::filesystem::directory_iterator it("/dev/dri", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind("card", 0) == 0 || name.rfind("renderD", 0) == 0) return true;
  }
  return false;
#endif
}

int KeyFromSdl(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return 'A' + (k - SDLK_a);
  if (k >= SDLK_0 && k <= SDLK_9) return '0' + (k - SDLK_0);
  if (k >= SDLK_F1 && k <= SDLK_F12) return kKeyF1 + (k - SDLK_F1);
  switch (k) {
    case SDLK_BACKSPACE: return kKeyBackspace;
    case SDLK_TAB: return kKeyTab;
    case SDLK_RETURN: case SDLK_KP_ENTER: return kKeyReturn;
    case SDLK_ESCAPE: return kKeyEscape;
    case SDLK_SPACE: return kKeySpace;
    case SDLK_LEFT: return kKeyLeft;
    case SDLK_UP: return kKeyUp;
    case SDLK_RIGHT: return kKeyRight;
    case SDLK_DOWN: return kKeyDown;
    case SDLK_PAGEUP: return kKeyPageUp;
    case SDLK_PAGEDOWN: return kKeyPageDown;
    case SDLK_HOME: return kKeyHome;
    case SDLK_END: return kKeyEnd;
    case SDLK_INSERT: return kKeyInsert;
    case SDLK_DELETE: return kKeyDelete;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return kKeyShift;
    case SDLK_LCTRL: case SDLK_RCTRL: return kKeyControl;
    case SDLK_LALT: case SDLK_RALT: return kKeyAlt;
    default: return kKeyNone;
  }
}

// The window sizes players chose, one line per game: "width height folder".
std::string WindowSizesPath() { return ConfigFolder() + "/window-sizes"; }

bool RememberedSize(const std::string& folder, int* w, int* h) {
  std::ifstream in(WindowSizesPath());
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    int a = 0, b = 0;
    std::string rest;
    if (!(fields >> a >> b) || !std::getline(fields, rest) || rest.size() < 2) continue;
    if (rest.substr(1) == folder && a > 0 && b > 0) {
      *w = a;
      *h = b;
      return true;
    }
  }
  return false;
}

// The player's choice of sharp whole factors only, for every game:
// $XDG_CONFIG_HOME/miravel/window.ini, "[window]" "scale = whole" (or "fit").
std::string WindowSettingsPath() { return ConfigFolder() + "/window.ini"; }

bool WholeFactorsChosen() {
  std::vector<uint8_t> bytes;
  std::string value;
  return ReadWholeFile(WindowSettingsPath(), &bytes, 4096) &&
         IniLookup(std::string(bytes.begin(), bytes.end()), "window", "scale", &value) &&
         SameAsciiCase(value, "whole");
}

void ChooseWholeFactors(bool on) {
  MakeFolders(ConfigFolder());
  const std::string text = std::string("[window]\nscale = ") + (on ? "whole" : "fit") + "\n";
  WriteWholeFile(WindowSettingsPath(), text.data(), text.size());
}

// The platform's own item of the menu bar: sharp whole factors only.
constexpr int kWholeFactorsItem = -2;
constexpr int kWindowItem = 40003;  // ウィンドウ: the item's pop-up holds ours too

// a / b rounded toward minus infinity (b > 0).
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

void RememberSize(const std::string& folder, int w, int h) {
  std::error_code ec;
  std::filesystem::create_directories(ConfigFolder(), ec);
  std::ifstream in(WindowSizesPath());
  std::string line, kept;
  while (std::getline(in, line)) {
    const size_t blank = line.find(' ', line.find(' ') + 1);
    if (blank != std::string::npos && line.substr(blank + 1) == folder) continue;
    kept += line + "\n";
  }
  in.close();
  kept += std::to_string(w) + " " + std::to_string(h) + " " + folder + "\n";
  const std::string path = WindowSizesPath(), temp = path + ".new";
  std::ofstream out(temp, std::ios::trunc);
  out << kept;
  out.close();
  if (out) std::filesystem::rename(temp, path, ec);
}

class SdlPlatform : public PosixPlatform {
 public:
  explicit SdlPlatform(std::string framesDir) : frames_(std::move(framesDir)) {}
  ~SdlPlatform() override {
    if (sizeChanged_ && !gameFolder_.empty()) RememberSize(gameFolder_, areaW_, areaH_);
    ReleaseInstanceLock();
    debug_.Close();
    CloseAudio();
    ui_.Shutdown();
    if (timer_) SDL_RemoveTimer(timer_);
    if (cursor_) SDL_FreeCursor(cursor_);
    if (movieTexture_) SDL_DestroyTexture(movieTexture_);
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  bool Init() {
    // Closing the window is a question to the player, not the end: SDL_QUIT
    // then stands for a signal only.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) {
      std::fprintf(stderr, "miravel: cannot open a display: %s\n", SDL_GetError());
      return false;
    }
    // SDL falls back to drawing nowhere when there is no display; a player
    // would get a game nobody can see. Only an explicit choice is kept.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        !(asked && std::strcmp(asked, driver) == 0)) {
      std::fprintf(stderr,
                   "miravel: cannot open a display (no X11 or Wayland session); "
                   "use --headless to play without one\n");
      return false;
    }
    g_timerEvent = SDL_RegisterEvents(1);
    window_ = SDL_CreateWindow("Miravel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width_,
                               height_, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (!window_) {
      std::fprintf(stderr, "miravel: cannot create the window: %s\n", SDL_GetError());
      return false;
    }
    SDL_SetWindowMinimumSize(window_, 160, 120);
    uiScale_ = std::max(1.0f, std::round(DisplayDpi(window_) / 96 * 4) / 4);
    wholeOnly_ = WholeFactorsChosen();
    std::vector<uint8_t> icon = MakeWindowIcon(64);
    if (SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(icon.data(), 64, 64, 32, 64 * 4,
                                                            SDL_PIXELFORMAT_RGBA32)) {
      SDL_SetWindowIcon(window_, s);
      SDL_FreeSurface(s);
    }
    // Without a graphics device OpenGL can only be drawn by the processor:
    // the software renderer is chosen straight away, and the rasteriser's
    // libraries (LLVM, over 50 MB once started) are never loaded.
    renderer_ = GraphicsDeviceExists() ? SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC)
                                       : nullptr;
    if (renderer_ && RasterisesInSoftware(renderer_)) {
      // OpenGL drawn by the processor (Mesa's llvmpipe under Xvfb or without
      // a driver) costs several times SDL's own software renderer for every
      // picture shown; that one writes straight into the window's shared
      // memory image instead.
      SDL_DestroyRenderer(renderer_);
      renderer_ = nullptr;
    }
    if (!renderer_) {
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer_) {
      std::fprintf(stderr, "miravel: cannot draw in the window: %s\n", SDL_GetError());
      return false;
    }
    SDL_RendererInfo info;
    software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    MakeTexture();
    Layout();
    timer_ = SDL_AddTimer(30, TimerCallback, nullptr);
    return true;
  }

  bool AcquireInstanceLock(const std::string& gameFolder) override {
    std::error_code ec;
    gameFolder_ = std::filesystem::weakly_canonical(gameFolder, ec).string();
    if (ec) gameFolder_ = gameFolder;
    const bool mine = PosixPlatform::AcquireInstanceLock(gameFolder);
    if (LockPath().empty()) return mine;
    // Beside the lock, a socket on which a second start of the game asks
    // the running one to bring its window forward.
    const std::string raise = LockPath() + ".raise";
    if (!mine) {
      SendDatagram(raise, "raise");
      return false;
    }
    std::filesystem::remove(raise, ec);  // a crashed run's (the lock is ours now)
    raiseFd_ = BindDatagramSocket(raise);
    if (raiseFd_ >= 0) raisePath_ = raise;
    return true;
  }
  void ReleaseInstanceLock() override {
    if (raiseFd_ >= 0) {
      close(raiseFd_);
      std::error_code ec;
      std::filesystem::remove(raisePath_, ec);
      raiseFd_ = -1;
    }
    PosixPlatform::ReleaseInstanceLock();
  }

  uint32_t Ticks() override { return SDL_GetTicks(); }
  void Sleep(uint32_t ms) override {
    if (ms == 0) return;  // no pause (a delay of 0 still gives the processor away)
    SDL_Delay(ms);
    ForgetWork();
  }
  bool Busy(uint32_t) override {
    // A loop that never waits pumps no events: every 50 ms look for a close
    // request (the close button, or SIGTERM, which SDL turns into a quit).
    const uint32_t now = SDL_GetTicks();
    if (now - lastBusyLook_ < 50) return false;
    lastBusyLook_ = now;
    TakeRaiseRequest();
#ifdef __EMSCRIPTEN__
    // The browser hands over input, shows the canvas and plays sound only
    // while the page waits: a loop that never waits gives it a turn.
    SDL_Delay(0);
#endif
    SDL_PumpEvents();
    if (SDL_HasEvent(SDL_QUIT)) return true;
    SDL_Event events[16];
    const int n = SDL_PeepEvents(events, 16, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    for (int i = 0; i < n; ++i)
      if (events[i].window.event == SDL_WINDOWEVENT_CLOSE && !debug_.Owns(events[i])) return true;
    return false;
  }
  bool IsHeadless() const override { return false; }

  // --- window and picture -----------------------------------------------------------

  void SetPictureSize(int width, int height) override {
    if (width == width_ && height == height_ && sized_) return;
    sized_ = true;
    width_ = width;
    height_ = height;
    int w = 0, h = 0, maxW = 0, maxH = 0;
    WorkArea(&maxW, &maxH);
    if (RememberedSize(gameFolder_, &w, &h) && w <= maxW && h + MenuRows() <= maxH) {
      areaW_ = w;
      areaH_ = h;
    } else {
      OpeningArea(&areaW_, &areaH_);
    }
    MakeTexture();
    if (!fullScreen_) PlaceWindow();
    Layout();
  }
  void SetCaption(const std::string& utf8) override { SDL_SetWindowTitle(window_, utf8.c_str()); }
  void MinimizeWindow() override {
    if (fullScreen_) SetFullScreen(false);
    SDL_MinimizeWindow(window_);
  }
  void ShowWindow(bool show) override {
    const bool first = show && !shown_;
    shown_ = show;
    if (show) SDL_ShowWindow(window_);
    else SDL_HideWindow(window_);
    // The frame, once known, must fit the screen too (FitFrame).
    if (first) FitFrame();
  }
  int ScreenDepth() override {
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(0, &mode) != 0) return 32;
    return SDL_BITSPERPIXEL(mode.format);
  }
  void ScreenSize(int* width, int* height) override {
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(0, &mode) != 0) { *width = 1024; *height = 768; return; }
    *width = mode.w;
    *height = mode.h;
  }

  bool FinishOutputs(std::string* error) override {
    frames_.Flush();
    const int failed = frames_.Failures();
    if (failed) *error = std::to_string(failed) + " frame files could not be written";
    return failed == 0;
  }

  void Present(const uint8_t* pixels, int width, int height, int stride) override {
    if (width != width_ || height != height_) SetPictureSize(width, height);
    // Only what changed since the last picture is converted and uploaded; an
    // unchanged picture costs one comparison and no drawing.
    SDL_Rect changed;
    const bool differs = TakeChanges(pixels, stride, &changed);
    if (differs)
      SDL_UpdateTexture(texture_, &changed,
                        &picture_[(static_cast<size_t>(changed.y) * width_ + changed.x) * 3],
                        width_ * 3);
    // After a movie's pictures the window shows its own again, changed or not.
    const bool afterMovie = movieTexture_ != nullptr;
    if (afterMovie) {
      SDL_DestroyTexture(movieTexture_);
      movieTexture_ = nullptr;
    }
    if (differs || afterMovie) RedrawPicture();
    if (frames_.On()) frames_.Write(SDL_GetTicks(), pixels, width, height, stride);
  }

  uint8_t* BeginMoviePicture(int width, int height, int* stride) override {
    // Written frames are the engine's own pictures, converted by it.
    if (frames_.On() || width <= 0 || height <= 0) return nullptr;
    if (!movieTexture_ || width != movieW_ || height != movieH_) {
      if (movieTexture_) SDL_DestroyTexture(movieTexture_);
      // The window's own pixel format: drawing it is a copy (or a scaling).
      // Its width is a multiple of 16 pixels, as the rows' writer needs;
      // the columns beyond the picture are not drawn.
      movieTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                        (width + 15) & ~15, height);
      if (!movieTexture_) return nullptr;
      movieW_ = width;
      movieH_ = height;
      SetScaleMode(movieTexture_, movieW_, movieH_);
    }
    void* pixels = nullptr;
    if (SDL_LockTexture(movieTexture_, nullptr, &pixels, stride) != 0) return nullptr;
    return static_cast<uint8_t*>(pixels);
  }
  void ShowMoviePicture() override {
    SDL_UnlockTexture(movieTexture_);
    RedrawPicture();
  }

  std::vector<uint8_t> CurrentPicture(int* width, int* height) override {
    *width = width_;
    *height = height_;
    if (picture_.empty()) picture_.assign(static_cast<size_t>(width_) * height_ * 3, 0);
    return picture_;
  }

  void* NativeWindow() override { return X11WindowOf(window_); }

  // --- menu bar, full screen, edit field ------------------------------------------------

  void SetMenuBar(const std::vector<MenuEntry>& bar) override {
    const int before = TopRows();
    menu_ = bar;
    AddWholeFactorsItem(&menu_);
    if (!menu_.empty()) {
      EnsureUi();
      ui_.UseText(MenuText(menu_));
    }
    if (TopRows() != before && !fullScreen_) PlaceWindow();
    Layout();
    RefreshUi();
  }

  void SetFullScreen(bool on) override {
    if (on == fullScreen_) return;
    fullScreen_ = on;
    // Shown right after the switch, until the pointer leaves the top rows.
    menuShown_ = on;
    if (on) maximisedBeforeFull_ = (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) != 0;
    if (HasWindowManager(window_)) {
      SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    } else {
      // Nobody to honour a full-screen request: the window itself covers the
      // screen, without a frame, above the others.
      SDL_SetWindowBordered(window_, on ? SDL_FALSE : SDL_TRUE);
      SDL_SetWindowAlwaysOnTop(window_, on ? SDL_TRUE : SDL_FALSE);
      if (on) {
        SDL_Rect screen{0, 0, 0, 0};
        SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &screen);
        SDL_SetWindowPosition(window_, screen.x, screen.y);
        SDL_SetWindowSize(window_, screen.w, screen.h);
      }
    }
    // Back to the window as it was: maximised (the window manager keeps its
    // size), or the picture area's size.
    if (!on && maximisedBeforeFull_) SDL_MaximizeWindow(window_);
    else if (!on) PlaceWindow();
    Layout();
    RefreshUi();
  }

  void ShowEditField(const EditField* field) override {
    editOn_ = field != nullptr;
    if (field) {
      edit_ = *field;
      EnsureUi();
      ui_.UseAllGlyphs();  // what the player types
      SDL_Rect r = ToWindow(edit_.x, edit_.y, edit_.width, edit_.height);
      SDL_SetTextInputRect(&r);
      SDL_StartTextInput();
#ifdef __EMSCRIPTEN__
      ShowPageTextInput(true, r);
    } else {
      composing_.clear();
      ShowPageTextInput(false, SDL_Rect{});
#else
    } else {
      composing_.clear();
#endif
    }
    RefreshUi();
  }

  // --- input ------------------------------------------------------------------------

  bool PumpOne(Event* out) override {
#ifdef __EMSCRIPTEN__
    FollowBrowserFullScreen();
#endif
    debug_.Redraw();
    TakeRaiseRequest();
    if (TakeChosen(out)) return true;
    if (uiFrames_ > 0) {
      --uiFrames_;
      RefreshUi();
      if (TakeChosen(out)) return true;
    }
    SDL_Event ev;
    if (!SDL_PollEvent(&ev)) return false;
    if (debug_.Handle(ev)) {
      *out = Event{};
      return true;
    }
    if (HandleUi(ev)) {
      *out = Event{};
      TakeChosen(out);
      return true;
    }
    Translate(ev, out);
    return true;
  }

  bool OpenDebugWindow(int x, int y) override { return debug_.Open(window_, x, y); }
  void CloseDebugWindow() override { debug_.Close(); }
  bool DebugWindowOpen() override { return debug_.IsOpen(); }
  void SetDebugText(const std::string& utf8) override { debug_.SetText(utf8); }
  bool DebugStepChecked() override { return debug_.StepChecked(); }

  bool TakePendingIf(const std::function<bool(const Event&)>& match, Event* out) override {
    SDL_PumpEvents();
    struct Filter {
      SdlPlatform* self;
      const std::function<bool(const Event&)>* match;
      Event* out;
      bool taken;
    } f{this, &match, out, false};
    // Removes the first matching event and keeps every other one in order.
    SDL_FilterEvents(
        [](void* user, SDL_Event* ev) -> int {
          auto* f = static_cast<Filter*>(user);
          if (f->taken) return 1;
          Event translated;
          f->self->Translate(*ev, &translated);
          if (translated.type == EventType::None || !(*f->match)(translated)) return 1;
          *f->out = translated;
          f->taken = true;
          return 0;
        },
        &f);
    return f.taken;
  }

  void SetPointerImage(const uint8_t* rgba, int width, int height, int hotX, int hotY) override {
    if (cursor_) {
      SDL_SetCursor(SDL_GetDefaultCursor());
      SDL_FreeCursor(cursor_);
      cursor_ = nullptr;
    }
    if (!rgba || width <= 0 || height <= 0) return;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(rgba), width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return;
    cursor_ = SDL_CreateColorCursor(s, hotX, hotY);
    SDL_FreeSurface(s);
    if (cursor_) SDL_SetCursor(cursor_);
  }

  bool IsKeyDown(int key) override {
    const Uint8* state = SDL_GetKeyboardState(nullptr);
    auto any = [&](std::initializer_list<SDL_Scancode> codes) {
      for (auto c : codes)
        if (state[c]) return true;
      return false;
    };
    switch (key) {
      case kKeyShift: return any({SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT});
      case kKeyControl: return any({SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL});
      case kKeyAlt: return any({SDL_SCANCODE_LALT, SDL_SCANCODE_RALT});
      default: break;
    }
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
      if (!state[sc]) continue;
      if (KeyFromSdl(SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(sc))) == key) return true;
    }
    return false;
  }

  void PointerPos(int* x, int* y) override {
    SDL_GetMouseState(x, y);
    ToPicture(x, y);
  }
  void WarpPointer(int x, int y) override {
    // The window pixel at the picture pixel's centre (it maps back to it).
    const int wx = dest_.x + static_cast<int>(FloorDiv((2 * static_cast<int64_t>(x) + 1) * dest_.w, 2 * width_));
    const int wy = dest_.y + static_cast<int>(FloorDiv((2 * static_cast<int64_t>(y) + 1) * dest_.h, 2 * height_));
    SDL_WarpMouseInWindow(window_, wx, wy);
  }

  // --- dialogs ------------------------------------------------------------------------

  MessageResult MessageBox(const std::string& caption, const std::string& text,
                           MessageButtons buttons, MessageIcon icon) override {
    MessageBoxState box;
    box.text = text;
    box.room = BoxRoom();
    box.buttons = buttons;
    box.icon = icon;
    box.result = MessageBoxCancel(buttons);
    const bool closeBox = buttons != MessageButtons::YesNo;
    if (RunModal("message", caption, closeBox, [&] { return MessageBoxBody(&box); }))
      return MessageBoxCancel(buttons);
    return box.result;
  }

  void ShowFinalMessage(const std::string& caption, const std::string& text, MessageIcon icon,
                        const std::string& note = "") override {
    MessageBoxState box;
    box.text = text;
    box.room = BoxRoom();
    box.note = note;
    box.icon = icon;
    RunModal("message", caption, true, [&] { return MessageBoxBody(&box); });
  }

  bool InputDialog(const std::string& caption, const std::string& prompt,
                   std::string* text) override {
    InputDialogState input;
    input.prompt = prompt;
    std::snprintf(input.buffer, sizeof input.buffer, "%s", text->c_str());
    if (RunModal("input", caption, true, [&] {
          input.composing = composing_;
          return InputBody(&input);
        }))
      return false;
    *text = input.buffer;
    return true;
  }

  bool RunDialog(DialogSpec* dialog,
                 const std::function<void(const DialogSpec&)>& changed) override {
    bool cancelled = false;
    const DialogSpec given = *dialog;
    RunModal("settings", dialog->caption, true, [&] {
      bool moved = false;
      const bool done = SettingsBody(dialog, &moved, &cancelled);
      if (moved) changed(*dialog);
      return done;
    });
    if (cancelled) *dialog = given;
    return !cancelled;
  }

  // --- audio --------------------------------------------------------------------------

  bool OpenAudio(AudioCallback callback) override {
    if (device_) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    callback_ = std::move(callback);
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = [](void* user, Uint8* stream, int len) {
      auto* self = static_cast<SdlPlatform*>(user);
      std::memset(stream, 0, static_cast<size_t>(len));
      self->callback_(reinterpret_cast<int16_t*>(stream), len / 4);
    };
    want.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) return false;
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }
  void CloseAudio() override {
    if (device_) SDL_CloseAudioDevice(device_);
    device_ = 0;
  }
  void LockAudio() override {
    if (device_) SDL_LockAudioDevice(device_);
  }
  void UnlockAudio() override {
    if (device_) SDL_UnlockAudioDevice(device_);
  }

 private:
  void MakeTexture() {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                                 width_, height_);
    picture_.assign(static_cast<size_t>(width_) * height_ * 3, 0);
    source_.assign(picture_.size(), 0);
    SDL_UpdateTexture(texture_, nullptr, picture_.data(), width_ * 3);
  }

  // Compares the bottom-up BGR picture with the one shown, copies the rows
  // that differ into source_ and their changed span, converted, into
  // picture_; *changed bounds them. False when nothing changed.
  bool TakeChanges(const uint8_t* pixels, int stride, SDL_Rect* changed) {
    const size_t row = static_cast<size_t>(width_) * 3;
    int x0 = width_, x1 = -1, y0 = height_, y1 = -1;
    for (int y = 0; y < height_; ++y) {
      const uint8_t* from = pixels + static_cast<size_t>(height_ - 1 - y) * stride;
      uint8_t* seen = &source_[static_cast<size_t>(y) * row];
      if (std::memcmp(from, seen, row) == 0) continue;
      size_t a = 0, b = row;
      while (from[a] == seen[a]) ++a;
      while (from[b - 1] == seen[b - 1]) --b;
      int first = static_cast<int>(a / 3), last = static_cast<int>((b - 1) / 3);
      std::memcpy(seen + 3 * first, from + 3 * first, static_cast<size_t>(last - first + 1) * 3);
      uint8_t* rgb = &picture_[static_cast<size_t>(y) * row];
      for (int x = first; x <= last; ++x) {
        rgb[3 * x] = from[3 * x + 2];
        rgb[3 * x + 1] = from[3 * x + 1];
        rgb[3 * x + 2] = from[3 * x];
      }
      x0 = std::min(x0, first);
      x1 = std::max(x1, last);
      y0 = std::min(y0, y);
      y1 = y;
    }
    if (y1 < 0) return false;
    *changed = SDL_Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    return true;
  }

  // --- layout ---------------------------------------------------------------------------

  // Rows above the picture: the menu bar of a window (in full screen it lies
  // over the picture's top rows).
  int TopRows() const { return !fullScreen_ && !menu_.empty() ? MenuRows() : 0; }
  // The menu bar's rows at the display's scale.
  int MenuRows() const { return SdlUi::MenuHeight(uiScale_); }
  bool MenuVisible() const { return !menu_.empty() && (!fullScreen_ || menuShown_ || ui_.PopupOpen()); }

  // Where the picture lies in the window: as large as fits below the menu
  // bar, the aspect kept, centred (with sharp whole factors only, the
  // largest that fits). A whole factor is drawn pixel-sharp, any other size
  // filtered.
  void Layout() {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    const int top = TopRows();
    const int aw = std::max(ww, 1), ah = std::max(wh - top, 1);
    int dw = 0, dh = 0;
    FitPicture(aw, ah, wholeOnly_, &dw, &dh);
    dest_ = SDL_Rect{(aw - dw) / 2, top + (ah - dh) / 2, dw, dh};
    wholeDrawn_ = false;
    if (texture_) SetScaleMode(texture_, width_, height_);
    if (movieTexture_) SetScaleMode(movieTexture_, movieW_, movieH_);
  }

  // A texture of width x height drawn at the picture's place: pixel-sharp
  // at a whole factor, filtered at any other size.
  void SetScaleMode(SDL_Texture* texture, int width, int height) const {
    const int dw = dest_.w, dh = dest_.h;
    const bool sharp = dw % width == 0 && dh % height == 0 && dw / width == dh / height;
    SDL_SetTextureScaleMode(texture, sharp ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  }

  // The room for a window's inside on its screen: the work area (without
  // panels) less the window's title bar and frame. A frame's thin sides (a
  // few pixels) may lie beyond the screen's edges: a picture at 2x keeps the
  // width of a 1280-pixel screen.
  // *room (if given) is where that inside lies when centred.
  void WorkArea(int* w, int* h, SDL_Rect* room = nullptr) const {
    SDL_Rect area{0, 0, 1024, 768};
    const int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
    if (SDL_GetDisplayUsableBounds(display, &area) != 0) SDL_GetDisplayBounds(display, &area);
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
    constexpr int kThinSide = 4;
    *w = std::max(area.w - (left + right > 2 * kThinSide ? left + right : 0), 1);
    *h = std::max(area.h - top - bottom, 1);
    if (room) *room = SDL_Rect{area.x + left + (area.w - left - right - *w) / 2, area.y + top, *w, *h};
  }

  // The picture area a window opens with: the largest whole factor of the
  // picture that fits the work area below a menu bar, or on a screen too
  // small for the picture, as much as fits.
  void OpeningArea(int* w, int* h) const {
    int maxW = 0, maxH = 0;
    WorkArea(&maxW, &maxH);
    FitPicture(maxW, std::max(maxH - MenuRows(), 1), true, w, h);
  }

  // The largest size of the picture's aspect within w x h; `whole`: the
  // largest whole factor when one fits.
  void FitPicture(int w, int h, bool whole, int* dw, int* dh) const {
    const int k = std::min(w / width_, h / height_);
    if (whole && k >= 1) {
      *dw = width_ * k;
      *dh = height_ * k;
    } else if (static_cast<int64_t>(w) * height_ <= static_cast<int64_t>(h) * width_) {
      *dw = w;
      *dh = static_cast<int>(static_cast<int64_t>(w) * height_ / width_);
    } else {
      *dh = h;
      *dw = static_cast<int>(static_cast<int64_t>(h) * width_ / height_);
    }
    *dw = std::max(*dw, 1);
    *dh = std::max(*dh, 1);
  }

  // Sizes the window for the picture area and the menu bar and centres it;
  // on a work area too small for it, the area shrinks to fit.
  void PlaceWindow() {
    int maxW = 0, maxH = 0;
    SDL_Rect room;
    WorkArea(&maxW, &maxH, &room);
    const int roomH = std::max(maxH - TopRows(), 1);
    int w = areaW_, h = areaH_;
    if (w > maxW || h > roomH) FitPicture(std::min(w, maxW), std::min(h, roomH), false, &w, &h);
    SetWindowSize(w, h + TopRows());
    SDL_SetWindowPosition(window_, room.x + (room.w - w) / 2, room.y + (room.h - h - TopRows()) / 2);
  }

  // The widest a box's text may be: the game's window, or before it shows
  // the work area, less a margin.
  float BoxRoom() const {
    int w = 0, h = 0;
    if (shown_) SDL_GetWindowSize(window_, &w, &h);
    else WorkArea(&w, &h);
    return static_cast<float>(w) - 80 * uiScale_;
  }

  // A second start of the game asked for the window: it comes forward
  // (looked for every 100 ms).
  void TakeRaiseRequest() {
    if (raiseFd_ < 0) return;
    const uint32_t now = SDL_GetTicks();
    if (now - lastRaiseLook_ < 100) return;
    lastRaiseLook_ = now;
    char buf[16];
    bool asked = false;
    while (recv(raiseFd_, buf, sizeof buf, 0) > 0) asked = true;
    if (!asked || !shown_) return;
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(window_);
    SDL_RaiseWindow(window_);
  }

  // Once the window manager has framed the window, a window of our size is
  // placed again: with its frame inside the work area, centred.
  void FitFrame() {
    if (framed_ || !shown_) return;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0 || top + left + bottom + right == 0)
      return;
    framed_ = true;
    if (!fullScreen_ && !sizeChanged_) PlaceWindow();
  }

  // Every label of a menu bar, one after another.
  static std::string MenuText(const std::vector<MenuEntry>& entries) {
    std::string text;
    for (const MenuEntry& m : entries) text += m.label + MenuText(m.items);
    return text;
  }

  // The player's choice of sharp whole factors, at the end of the pop-up of
  // ウィンドウ (when the game's menu bar has one).
  void AddWholeFactorsItem(std::vector<MenuEntry>* entries) const {
    for (MenuEntry& m : *entries) {
      if (!m.popup) continue;
      if (std::any_of(m.items.begin(), m.items.end(), [](const MenuEntry& i) { return i.id == kWindowItem; })) {
        MenuEntry item;
        item.label = "整数倍で表示";
        item.id = kWholeFactorsItem;
        item.checked = wholeOnly_;
        m.items.push_back(item);
        return;
      }
      AddWholeFactorsItem(&m.items);
    }
  }

  void SetWholeFactors(bool on) {
    wholeOnly_ = on;
    ChooseWholeFactors(on);
    std::function<void(std::vector<MenuEntry>*)> mark = [&](std::vector<MenuEntry>* entries) {
      for (MenuEntry& m : *entries) {
        if (m.id == kWholeFactorsItem) m.checked = on;
        mark(&m.items);
      }
    };
    mark(&menu_);
    Layout();
    RefreshUi();
  }

  // A window size change: the layout follows; the player's size of a window
  // is remembered for the game.
  void Resized() {
    Layout();
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    if (!fullScreen_ && (ww != expectW_ || wh != expectH_)) {
      areaW_ = ww;
      areaH_ = std::max(wh - TopRows(), 1);
      expectW_ = ww;
      expectH_ = wh;
      sizeChanged_ = true;
    }
    RefreshUi();
  }

  // A size of our own choosing (not the player's to remember).
  void SetWindowSize(int w, int h) {
    expectW_ = w;
    expectH_ = h;
    SDL_SetWindowSize(window_, w, h);
  }

  // A window pixel to the picture pixel under its centre.
  void ToPicture(int* x, int* y) const {
    *x = static_cast<int>(FloorDiv((2 * static_cast<int64_t>(*x - dest_.x) + 1) * width_, 2 * dest_.w));
    *y = static_cast<int>(FloorDiv((2 * static_cast<int64_t>(*y - dest_.y) + 1) * height_, 2 * dest_.h));
  }
  bool InPicture(int x, int y) const {
    return x >= dest_.x && y >= dest_.y && x < dest_.x + dest_.w && y < dest_.y + dest_.h;
  }
  SDL_Rect ToWindow(int x, int y, int w, int h) const {
    return SDL_Rect{dest_.x + static_cast<int>(static_cast<int64_t>(x) * dest_.w / width_),
                    dest_.y + static_cast<int>(static_cast<int64_t>(y) * dest_.h / height_),
                    static_cast<int>(static_cast<int64_t>(w) * dest_.w / width_),
                    static_cast<int>(static_cast<int64_t>(h) * dest_.h / height_)};
  }

  // --- drawing ----------------------------------------------------------------------------

  void EnsureUi() {
    if (!ui_.On()) ui_.Init(window_, renderer_, uiScale_);
  }

  // The interface's widgets over the picture, and `extra` (a dialog).
  void UiFrame(const std::function<void()>& extra = {}) {
    if (!ui_.On()) return;
    ui_.Frame([&] {
      if (MenuVisible()) DrawMenuBar(menu_, &chosen_);
      if (editOn_) DrawEditField(edit_, ToWindow(edit_.x, edit_.y, edit_.width, edit_.height), composing_);
      if (extra) extra();
    });
    wholeDrawn_ = false;
    uiOverPicture_ = editOn_ || extra || ui_.PopupOpen() || (fullScreen_ && MenuVisible());
  }

  void Redraw() {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    DrawPicture();
    ui_.Draw();
    SDL_RenderPresent(renderer_);
    wholeDrawn_ = true;
  }

  // A new picture: the software renderer keeps what it drew in the window's
  // own image, so while the interface has not changed and draws nothing over
  // the picture (no open menu, no dialog, no edit field, no menu bar over a
  // full screen), only the picture is drawn again; the rest is drawn whole.
  void RedrawPicture() {
    if (!software_ || !wholeDrawn_ || uiOverPicture_) return Redraw();
    DrawPicture();
    SDL_RenderPresent(renderer_);
  }

  // The picture at its place: the window's own, or a movie's.
  void DrawPicture() {
    const SDL_Rect movie{0, 0, movieW_, movieH_};
    if (movieTexture_) SDL_RenderCopy(renderer_, movieTexture_, &movie, &dest_);
    else SDL_RenderCopy(renderer_, texture_, nullptr, &dest_);
  }

  void RefreshUi() {
    UiFrame();
    Redraw();
  }

  bool TakeChosen(Event* out) {
    while (!chosen_.empty() && chosen_.front() == kWholeFactorsItem) {
      chosen_.erase(chosen_.begin());
      SetWholeFactors(!wholeOnly_);
    }
    if (chosen_.empty()) return false;
    *out = Event{};
    out->type = EventType::Menu;
    out->id = chosen_.front();
    chosen_.erase(chosen_.begin());
    return true;
  }

  // The pointer at window row y belongs to the menu bar (or an open menu).
  bool OverMenu(int y) const { return MenuVisible() && (y < MenuRows() || ui_.PopupOpen()); }

  // The events the host window handles itself: the menu bar's, the layout's,
  // the input method's. True when the game is not to see the event.
  bool HandleUi(const SDL_Event& ev) {
    switch (ev.type) {
      case SDL_WINDOWEVENT:
        FitFrame();
        if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          Resized();
          return true;
        }
        if (ev.window.event == SDL_WINDOWEVENT_EXPOSED) {
          Redraw();
          return true;
        }
        return false;
      case SDL_MOUSEMOTION: {
        bool refresh = false;
        if (fullScreen_ && !menu_.empty()) {
          // In full screen the menu bar shows while the pointer is in its rows.
          const bool show = ev.motion.y < MenuRows() || ui_.PopupOpen();
          refresh = show != menuShown_;
          menuShown_ = show;
        }
        const bool over = OverMenu(ev.motion.y);
        if (over || uiHot_) {
          ui_.Feed(ev);
          refresh = true;
        }
        uiHot_ = over;
        if (refresh) RefreshUi();
        return over;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (OverMenu(ev.button.y)) {
          ui_.Feed(ev);
          RefreshUi();
          uiFrames_ = 2;  // an opened menu takes a frame to find its size
          return true;
        }
        return !InPicture(ev.button.x, ev.button.y);
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (ui_.PopupOpen()) {
          ui_.Feed(ev);
          RefreshUi();
          return true;
        }
        if (ev.type == SDL_KEYUP && (ev.key.keysym.sym == SDLK_LALT || ev.key.keysym.sym == SDLK_RALT) &&
            fullScreen_ && !menu_.empty() && !menuShown_) {
          menuShown_ = true;
          RefreshUi();
        }
        return false;
      case SDL_TEXTEDITING:
        composing_ = ev.edit.text;
        if (editOn_) RefreshUi();
        return true;
      case SDL_TEXTINPUT:
        composing_.clear();
        return ui_.PopupOpen();
      default:
        return false;
    }
  }

  // Runs a dialog over the game's picture until `body` (or its close box)
  // ends it; true when it was closed with the close box. Events meanwhile
  // are the dialog's; the engine's timer rests. Before the game's window
  // is shown the dialog opens a small window of its own.
  bool RunModal(const char* id, const std::string& caption, bool closeBox,
                const std::function<bool()>& body) {
    SDL_Window* ownWindow = nullptr;
    SDL_Renderer* ownRenderer = nullptr;
    std::unique_ptr<SdlUi> ownUi;
    SdlUi* ui = &ui_;
    if (!shown_) {
      // The dialog's size, measured in a hidden window as large as the
      // work area, is the window's.
      int w = 0, h = 0;
      WorkArea(&w, &h);
      for (int pass = 0; pass < 2; ++pass) {
        ownWindow = SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     w, h, pass ? 0 : SDL_WINDOW_HIDDEN);
        if (ownWindow) ownRenderer = SDL_CreateRenderer(ownWindow, -1, SDL_RENDERER_SOFTWARE);
        if (!ownRenderer) {
          if (ownWindow) SDL_DestroyWindow(ownWindow);
          return true;
        }
        ownUi = std::make_unique<SdlUi>();
        ownUi->Init(ownWindow, ownRenderer, uiScale_);
        ownUi->UseAllGlyphs();
        if (pass) break;
        int boxW = 0, boxH = 0;
        bool closed = false;
        for (int i = 0; i < 3; ++i)
          ownUi->Frame([&] { DrawModal(id, caption, closeBox, &closed, [&] { body(); return false; }, &boxW, &boxH); });
        ownUi.reset();
        SDL_DestroyRenderer(ownRenderer);
        SDL_DestroyWindow(ownWindow);
        ownRenderer = nullptr;
        if (boxW > 0) {
          // Dear ImGui keeps a box 3 rows (scaled) inside the window's edges.
          const int margin = static_cast<int>(std::ceil(8 * uiScale_));
          w = boxW + margin;
          h = boxH + margin;
        }
      }
      ui = ownUi.get();
    } else {
      EnsureUi();
      ui_.UseAllGlyphs();
    }
    const Uint32 ownId = ownWindow ? SDL_GetWindowID(ownWindow) : 0;
    bool closed = false, done = false, quit = false;
    auto frame = [&] {
      if (ownUi) {
        ownUi->Frame([&] { done |= DrawModal(id, caption, closeBox, &closed, body); });
        SDL_SetRenderDrawColor(ownRenderer, 240, 240, 240, 255);
        SDL_RenderClear(ownRenderer);
        ownUi->Draw();
        SDL_RenderPresent(ownRenderer);
      } else {
        UiFrame([&] { done |= DrawModal(id, caption, closeBox, &closed, body); });
        Redraw();
      }
    };
    SDL_StartTextInput();
    frame();
    while (!done) {
      TakeRaiseRequest();
      SDL_Event ev;
      if (!SDL_WaitEventTimeout(&ev, 30)) {
        frame();
        continue;
      }
      if (debug_.Handle(ev)) continue;
      if (ev.type == g_timerEvent) continue;  // the engine's timer rests meanwhile
      if (ev.type == SDL_QUIT) {
        quit = closed = true;
        break;
      }
      if (ev.type == SDL_WINDOWEVENT) {
        if (ev.window.event == SDL_WINDOWEVENT_CLOSE &&
            (ev.window.windowID == ownId || ev.window.windowID == SDL_GetWindowID(window_))) {
          closed = true;
          break;
        }
        if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && !ownUi) Resized();
      }
      if (ev.type == SDL_TEXTEDITING) composing_ = ev.edit.text;
      if (ev.type == SDL_TEXTINPUT) composing_.clear();
      ui->Feed(ev);
      frame();
    }
    composing_.clear();
    if (ownUi) {
      ownUi->Shutdown();
      SDL_DestroyRenderer(ownRenderer);
      SDL_DestroyWindow(ownWindow);
    } else {
      RefreshUi();  // without the dialog
    }
    if (quit) {
      SDL_Event q{};
      q.type = SDL_QUIT;
      SDL_PushEvent(&q);
    }
    return closed;
  }

#ifdef __EMSCRIPTEN__
  // The browser leaves full screen when it likes (Escape) and says so late:
  // the engine then hears the player's full-screen switch, and the window
  // takes its size back once the browser has left (a size set before is
  // lost in the browser's own restoring of the canvas).
  void FollowBrowserFullScreen() {
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) {
      browserFull_ = true;
      return;
    }
    if (!browserFull_) return;
    browserFull_ = false;
    if (fullScreen_) {
      chosen_.push_back(40029);
      return;
    }
    SetWindowSize(areaW_, areaH_ + TopRows());
    Layout();
    RefreshUi();
  }

#endif
  // --- events for the engine -------------------------------------------------------------

  void Translate(const SDL_Event& ev, Event* out) {
    *out = Event{};
    if (debug_.Owns(ev)) return;  // the debug window's own events
    if (ev.type == g_timerEvent) {
      out->type = EventType::Timer;
      return;
    }
    switch (ev.type) {
      case SDL_QUIT:
        out->type = EventType::Quit;
        break;
      case SDL_MOUSEMOTION:
        if (OverMenu(ev.motion.y)) break;
        out->type = EventType::MouseMove;
        out->x = ev.motion.x;
        out->y = ev.motion.y;
        ToPicture(&out->x, &out->y);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (OverMenu(ev.button.y) || !InPicture(ev.button.x, ev.button.y)) break;
        out->type = ev.type == SDL_MOUSEBUTTONDOWN ? EventType::MouseDown : EventType::MouseUp;
        out->x = ev.button.x;
        out->y = ev.button.y;
        ToPicture(&out->x, &out->y);
        out->button = ev.button.button == SDL_BUTTON_LEFT    ? kButtonLeft
                      : ev.button.button == SDL_BUTTON_RIGHT ? kButtonRight
                                                             : kButtonMiddle;
        break;
      case SDL_MOUSEWHEEL:
        out->type = EventType::Wheel;
        out->delta = ev.wheel.y;
        SDL_GetMouseState(&out->x, &out->y);
        ToPicture(&out->x, &out->y);
        break;
      case SDL_KEYDOWN:
        // Alt+Enter and F11: the full-screen switch.
        if ((ev.key.keysym.sym == SDLK_RETURN && (ev.key.keysym.mod & KMOD_ALT)) ||
            ev.key.keysym.sym == SDLK_F11) {
          if (!ev.key.repeat) {
            out->type = EventType::Menu;
            out->id = 40029;
          }
          break;
        }
        [[fallthrough]];
      case SDL_KEYUP:
        out->type = ev.type == SDL_KEYDOWN ? EventType::KeyDown : EventType::KeyUp;
        out->key = KeyFromSdl(ev.key.keysym.sym);
        out->repeat = ev.key.repeat != 0;
        break;
      case SDL_TEXTINPUT:
        out->type = EventType::Text;
        out->text = ev.text.text;
        break;
      case SDL_WINDOWEVENT:
        // With the debug window open, closing the main window sends no SDL_QUIT.
        if (ev.window.event == SDL_WINDOWEVENT_CLOSE) out->type = EventType::Close;
        if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) out->type = EventType::FocusLost;
        if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) out->type = EventType::FocusGained;
        break;
      default:
        break;
    }
  }

  FrameWriter frames_;               // --frames
  SdlDebugWindow debug_;
  SdlUi ui_;                         // the menu bar, dialogs and the edit field
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Texture* movieTexture_ = nullptr; // a movie's picture shown in place of the picture, or null
  int movieW_ = 0, movieH_ = 0;      // its size
  bool software_ = false;            // the renderer draws into the window's own image
  bool wholeDrawn_ = false;          // the window was drawn whole since the interface or layout changed
  bool uiOverPicture_ = false;       // the interface draws over the picture (a menu, a dialog, ...)
  SDL_TimerID timer_ = 0;
  uint32_t lastBusyLook_ = 0;        // when Busy last pumped the events
  SDL_Cursor* cursor_ = nullptr;     // the custom pointer, null: the arrow
  int width_ = 640, height_ = 480;   // the picture
  bool sized_ = false;               // SetPictureSize has run
  std::vector<uint8_t> picture_;     // what the window shows, top-down RGB
  std::vector<uint8_t> source_;      // the same picture as last given: top-down rows of BGR
  SDL_Rect dest_{0, 0, 640, 480};    // where the picture lies in the window
  bool shown_ = false;               // ShowWindow(true) was called
  bool fullScreen_ = false;
  bool menuShown_ = false;           // full screen: the menu bar shows over the picture
  bool uiHot_ = false;               // the pointer was over the menu bar
  int uiFrames_ = 0;                 // interface frames still to make without an event
  std::vector<MenuEntry> menu_;      // the menu bar; empty: none
  std::vector<int> chosen_;          // menu items chosen, not yet handed out
  bool editOn_ = false;              // the edit field shows
  EditField edit_;
  std::string composing_;            // the input method's text being composed
  std::string gameFolder_;           // the game's real folder (its remembered size)
  int areaW_ = 640, areaH_ = 480;    // the picture area of the window (not full screen)
  float uiScale_ = 1;                // the display's dots an inch against 96
  bool wholeOnly_ = false;           // the player chose sharp whole factors only
  bool framed_ = false;              // the window manager's frame was measured
  bool maximisedBeforeFull_ = false; // full screen began from a maximised window
  int raiseFd_ = -1;                 // the socket of requests to come forward, -1: none
  std::string raisePath_;            // its path
  uint32_t lastRaiseLook_ = 0;       // when it was last read
  bool sizeChanged_ = false;         // the player resized the window
  int expectW_ = 640, expectH_ = 480; // the window size we last set
  SDL_AudioDeviceID device_ = 0;
  AudioCallback callback_;
#ifdef __EMSCRIPTEN__
  bool browserFull_ = false;         // the browser showed the canvas full screen
#endif
};

}  // namespace

}  // namespace mrv

extern "C" mrv::Platform* MiravelCreateSdlPlatform(const char* framesDir) {
  auto p = std::make_unique<mrv::SdlPlatform>(framesDir);
  if (!p->Init()) return nullptr;
  return p.release();
}
