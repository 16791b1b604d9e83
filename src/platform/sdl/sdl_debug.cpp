/*
 * Keeps a second SDL window with its own Dear ImGui context beside the host's. New text and
 * incoming events mark the window dirty and ask for a redraw, which builds and presents one whole
 * ImGui frame. A redraw asked for too soon leaves the mark set, so the owner has to keep calling
 * Redraw for the last change to appear. ImGui works on one global current context, so each entry
 * point switches to this one and then puts the caller's back.
 */
#include "platform/sdl/sdl_debug.h"

#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <cstdio>

namespace mrv {

namespace {

constexpr int kWidth = 480, kHeight = 240;  // the window's size
constexpr Uint32 kFrameMs = 30;             // at most one drawing per timer period
// A face with the Japanese characters of the captions and the script.
constexpr const char* kFont = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

// Makes `context` current for the scope and puts the previous one back.
struct UseContext {
  explicit UseContext(ImGuiContext* c) : previous(ImGui::GetCurrentContext()) {
    ImGui::SetCurrentContext(c);
  }
  ~UseContext() { ImGui::SetCurrentContext(previous); }
  // Not const, because Close rewrites it when the context being restored has just been destroyed.
  ImGuiContext* previous;
};

Uint32 WindowOf(const SDL_Event& ev) {
  switch (ev.type) {
    case SDL_WINDOWEVENT: return ev.window.windowID;
    case SDL_KEYDOWN: case SDL_KEYUP: return ev.key.windowID;
    case SDL_TEXTINPUT: return ev.text.windowID;
    case SDL_MOUSEMOTION: return ev.motion.windowID;
    case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP: return ev.button.windowID;
    case SDL_MOUSEWHEEL: return ev.wheel.windowID;
    default: return 0;
  }
}

}  // namespace

bool SdlDebugWindow::Open(SDL_Window* main, int x, int y) {
  if (window_) return true;
  int mx = 0, my = 0;
  SDL_GetWindowPosition(main, &mx, &my);
  window_ = SDL_CreateWindow("デバッグウィンドウ", mx + x, my + y, kWidth, kHeight, 0);
  if (window_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  // Also covers a failed window creation, since renderer_ is still null then. Close copes with the
  // half-made state.
  if (!renderer_) {
    std::fprintf(stderr, "miravel: cannot open the debug window: %s\n", SDL_GetError());
    Close();
    return false;
  }
  id_ = SDL_GetWindowID(window_);
  ImGuiContext* previous = ImGui::GetCurrentContext();
  context_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  if (!io.Fonts->AddFontFromFileTTF(kFont, 14.0f, nullptr, io.Fonts->GetGlyphRangesJapanese()))
    io.Fonts->AddFontDefault();
  ImGui_ImplSDL2_InitForSDLRenderer(window_);
  ImGui_ImplSDLRenderer_Init(renderer_);
  ImGui::SetCurrentContext(previous);
  // A reopened window starts unchecked, but text_ survives Close and is shown again.
  step_ = false;
  dirty_ = true;
  Redraw();
  return true;
}

void SdlDebugWindow::Close() {
  // The backends go first, while their context is current and the renderer and window they use
  // still exist.
  if (context_) {
    UseContext use(context_);
    ImGui_ImplSDLRenderer_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(context_);
    use.previous = use.previous == context_ ? nullptr : use.previous;
    context_ = nullptr;
  }
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  renderer_ = nullptr;
  window_ = nullptr;
  id_ = 0;
}

void SdlDebugWindow::SetText(const std::string& utf8) {
  if (utf8 == text_) return;
  text_ = utf8;
  dirty_ = true;
  Redraw();
}

// Events without a window give id 0, which equals id_ while closed. The window_ test keeps a
// closed window from claiming them.
bool SdlDebugWindow::Owns(const SDL_Event& ev) const { return window_ && WindowOf(ev) == id_; }

bool SdlDebugWindow::Handle(const SDL_Event& ev) {
  if (!Owns(ev)) return false;
  if (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_CLOSE) {
    Close();
    return true;
  }
  {
    UseContext use(context_);
    ImGui_ImplSDL2_ProcessEvent(&ev);
  }
  dirty_ = true;
  Redraw();
  return true;
}

void SdlDebugWindow::Redraw() {
  // Drawn at tick 1000, a change at 1010 returns here (10 < 30) with dirty_ still set, and a call
  // from 1030 on draws it.
  if (!window_ || !dirty_ || SDL_GetTicks() - lastDrawn_ < kFrameMs) return;
  UseContext use(context_);
  ImGui_ImplSDLRenderer_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
  ImGui::Begin("debug", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoSavedSettings);
  // The size counts the string's terminating zero. The negative height leaves one row below for
  // the check box.
  ImGui::InputTextMultiline("##text", text_.data(), text_.size() + 1,
                            ImVec2(-1, -ImGui::GetFrameHeightWithSpacing()),
                            ImGuiInputTextFlags_ReadOnly);
  // A click changes step_ here, in the frame drawn after the event, not when Handle receives it.
  ImGui::Checkbox("ステップ実行", &step_);
  ImGui::End();
  ImGui::Render();
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
  SDL_RenderPresent(renderer_);
  lastDrawn_ = SDL_GetTicks();
  dirty_ = false;
}

}  // namespace mrv
