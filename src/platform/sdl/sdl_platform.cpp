#include "platform/sdl/sdl_platform.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/posix.h"
#include "platform/sdl/sdl_debug.h"

namespace mrv {

// sdl_native.cpp (apart: the X11 headers define names this file uses).
void* X11WindowOf(SDL_Window* window);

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

class SdlPlatform : public PosixPlatform {
 public:
  explicit SdlPlatform(std::string framesDir) : frames_(std::move(framesDir)) {}
  ~SdlPlatform() override {
    debug_.Close();
    CloseAudio();
    if (timer_) SDL_RemoveTimer(timer_);
    if (cursor_) SDL_FreeCursor(cursor_);
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  bool Init() {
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
    window_ = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width_, height_,
                               SDL_WINDOW_HIDDEN);
    if (!window_) {
      std::fprintf(stderr, "miravel: cannot create the window: %s\n", SDL_GetError());
      return false;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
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
    MakeTexture();
    timer_ = SDL_AddTimer(30, TimerCallback, nullptr);
    return true;
  }

  uint32_t Ticks() override { return SDL_GetTicks(); }
  void Sleep(uint32_t ms) override { SDL_Delay(ms); }
  bool Busy(uint32_t) override {
    // A loop that never waits pumps no events: every 50 ms look for a close
    // request (the close button, or SIGTERM, which SDL turns into one).
    const uint32_t now = SDL_GetTicks();
    if (now - lastBusyLook_ < 50) return false;
    lastBusyLook_ = now;
    SDL_PumpEvents();
    return SDL_HasEvent(SDL_QUIT) == SDL_TRUE;
  }
  bool IsHeadless() const override { return false; }

  void SetPictureSize(int width, int height) override {
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    SDL_SetWindowSize(window_, width, height);
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    MakeTexture();
  }
  void SetCaption(const std::string& utf8) override { SDL_SetWindowTitle(window_, utf8.c_str()); }
  void MinimizeWindow() override {
    SDL_SetWindowFullscreen(window_, 0);
    SDL_MinimizeWindow(window_);
  }
  void ShowWindow(bool show) override {
    if (show) SDL_ShowWindow(window_);
    else SDL_HideWindow(window_);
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

  void Present(const uint8_t* pixels, int width, int height, int stride) override {
    if (width != width_ || height != height_) SetPictureSize(width, height);
    // Only what changed since the last picture is converted and uploaded; an
    // unchanged picture costs one comparison and no drawing.
    SDL_Rect changed;
    if (TakeChanges(pixels, stride, &changed)) {
      SDL_UpdateTexture(texture_, &changed,
                        &picture_[(static_cast<size_t>(changed.y) * width_ + changed.x) * 3],
                        width_ * 3);
      Redraw();
    }
    if (frames_.On()) frames_.Write(SDL_GetTicks(), pixels, width, height, stride);
  }

  std::vector<uint8_t> CurrentPicture(int* width, int* height) override {
    *width = width_;
    *height = height_;
    if (picture_.empty()) picture_.assign(static_cast<size_t>(width_) * height_ * 3, 0);
    return picture_;
  }

  void* NativeWindow() override { return X11WindowOf(window_); }

  bool PumpOne(Event* out) override {
    debug_.Redraw();
    SDL_Event ev;
    if (!SDL_PollEvent(&ev)) return false;
    if (debug_.Handle(ev)) {
      *out = Event{};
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
  void WarpPointer(int x, int y) override { SDL_WarpMouseInWindow(window_, x, y); }

  MessageResult MessageBox(const std::string& caption, const std::string& text,
                           MessageButtons buttons, MessageIcon icon) override {
    SDL_MessageBoxButtonData b[3];
    int n = 0;
    auto add = [&](MessageResult r, const char* label, Uint32 flags) {
      b[n].flags = flags;
      b[n].buttonid = static_cast<int>(r);
      b[n].text = label;
      ++n;
    };
    const Uint32 enter = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    const Uint32 esc = SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    switch (buttons) {
      case MessageButtons::Ok: add(MessageResult::Ok, "OK", enter | esc); break;
      case MessageButtons::OkCancel:
        add(MessageResult::Ok, "OK", enter);
        add(MessageResult::Cancel, "キャンセル", esc);
        break;
      case MessageButtons::YesNo:
        add(MessageResult::Yes, "はい", enter);
        add(MessageResult::No, "いいえ", esc);
        break;
      case MessageButtons::YesNoCancel:
        add(MessageResult::Yes, "はい", enter);
        add(MessageResult::No, "いいえ", 0);
        add(MessageResult::Cancel, "キャンセル", esc);
        break;
    }
    SDL_MessageBoxData data{};
    data.flags = icon == MessageIcon::Error     ? SDL_MESSAGEBOX_ERROR
                 : icon == MessageIcon::Warning ? SDL_MESSAGEBOX_WARNING
                                                : SDL_MESSAGEBOX_INFORMATION;
    data.window = window_;
    data.title = caption.c_str();
    data.message = text.c_str();
    data.numbuttons = n;
    data.buttons = b;
    int hit = -1;
    if (SDL_ShowMessageBox(&data, &hit) != 0 || hit < 0) {
      std::fprintf(stderr, "%s\n%s\n", caption.c_str(), text.c_str());
      return buttons == MessageButtons::Ok ? MessageResult::Ok : MessageResult::Cancel;
    }
    return static_cast<MessageResult>(hit);
  }

  bool InputDialog(const std::string& caption, const std::string& prompt,
                   std::string* text) override {
    // Until the dialog host exists the default text is taken as entered.
    (void)caption;
    (void)prompt;
    (void)text;
    return true;
  }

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
    SDL_RenderSetLogicalSize(renderer_, width_, height_);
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

  void Redraw() {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
  }

  void ToPicture(int* x, int* y) {
    int ww, wh;
    SDL_GetWindowSize(window_, &ww, &wh);
    if (ww > 0 && wh > 0 && (ww != width_ || wh != height_)) {
      *x = *x * width_ / ww;
      *y = *y * height_ / wh;
    }
  }

  void Translate(const SDL_Event& ev, Event* out) {
    *out = Event{};
    if (debug_.Owns(ev)) return;  // the debug window's own events
    if (ev.type == g_timerEvent) {
      out->type = EventType::Timer;
      return;
    }
    switch (ev.type) {
      case SDL_QUIT:
        out->type = EventType::Close;
        break;
      case SDL_MOUSEMOTION:
        out->type = EventType::MouseMove;
        out->x = ev.motion.x;
        out->y = ev.motion.y;
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        out->type = ev.type == SDL_MOUSEBUTTONDOWN ? EventType::MouseDown : EventType::MouseUp;
        out->x = ev.button.x;
        out->y = ev.button.y;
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
        if (ev.window.event == SDL_WINDOWEVENT_EXPOSED) Redraw();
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
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_TimerID timer_ = 0;
  uint32_t lastBusyLook_ = 0;        // when Busy last pumped the events
  SDL_Cursor* cursor_ = nullptr;     // the custom pointer, null: the arrow
  int width_ = 640, height_ = 480;
  std::vector<uint8_t> picture_;     // what the window shows, top-down RGB
  std::vector<uint8_t> source_;      // the same picture as last given: top-down rows of BGR
  SDL_AudioDeviceID device_ = 0;
  AudioCallback callback_;
};

}  // namespace

}  // namespace mrv

extern "C" mrv::Platform* MiravelCreateSdlPlatform(const char* framesDir) {
  auto p = std::make_unique<mrv::SdlPlatform>(framesDir);
  if (!p->Init()) return nullptr;
  return p.release();
}
