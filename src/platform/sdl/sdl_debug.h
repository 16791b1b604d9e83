// The debug window of the SDL platform: a second SDL window drawn with Dear
// ImGui (its own context), holding a read-only text box and the
// step-execution check box.
#pragma once

#include <SDL.h>

#include <string>

struct ImGuiContext;

namespace mrv {

class SdlDebugWindow {
 public:
  ~SdlDebugWindow() { Close(); }
  // Opens it at (x, y) from the main window's top-left corner.
  bool Open(SDL_Window* main, int x, int y);
  void Close();
  bool IsOpen() const { return window_ != nullptr; }
  void SetText(const std::string& utf8);
  bool StepChecked() const { return window_ && step_; }
  // The event belongs to this window.
  bool Owns(const SDL_Event& ev) const;
  // Takes an event meant for this window (true), or leaves it (false).
  bool Handle(const SDL_Event& ev);
  // Draws the window again when something changed and a frame is due.
  void Redraw();

 private:
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  ImGuiContext* context_ = nullptr;
  Uint32 id_ = 0;                // SDL window id
  std::string text_;             // UTF-8
  bool step_ = false;            // the check box
  bool dirty_ = true;            // to be drawn again
  Uint32 lastDrawn_ = 0;         // ms
};

}  // namespace mrv
