// Dear ImGui over an SDL window: one context per window, fed from the SDL
// events we take ourselves (so that a click reaches the interface in the
// pass that took it), drawn with the SDL_Renderer backend; and the widgets
// of the host window: the menu bar, the message box, the input dialog, the
// settings dialogs and the edit field.
#pragma once

#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

struct ImGuiContext;

namespace mrv {

class SdlUi {
 public:
  SdlUi() = default;
  ~SdlUi() { Shutdown(); }
  SdlUi(const SdlUi&) = delete;
  SdlUi& operator=(const SdlUi&) = delete;

  // Makes the context for `window` drawn by `renderer` (both stay ours to
  // free), its font and sizes `scale` times those of a 96-dpi screen.
  bool Init(SDL_Window* window, SDL_Renderer* renderer, float scale);
  void Shutdown();
  bool On() const { return context_ != nullptr; }

  // Hands an input event to the interface (window coordinates).
  void Feed(const SDL_Event& ev);
  // One frame: `build` makes the widgets; the result is kept for Draw.
  void Frame(const std::function<void()>& build);
  // Draws the last frame's result (again).
  void Draw();

  // The font holds Latin letters and kana; the kanji it draws are those of
  // the texts given here (the menu bar's), or, once UseAllGlyphs was
  // called, all of a Japanese set (for texts not known before: dialogs,
  // the edit field). The next frame makes it again where that changed it.
  void UseText(const std::string& utf8);
  void UseAllGlyphs();

  // What the last frame knew: a pop-up is open.
  bool PopupOpen() const { return popupOpen_; }
  // The height of the menu bar (the font's line and its padding): 20 rows
  // at 96 dpi.
  static int MenuHeight(float scale);

 private:
  ImGuiContext* context_ = nullptr;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  uint32_t lastFrame_ = 0;
  bool popupOpen_ = false;
  bool drawn_ = false;      // a frame was made since Init
  float scale_ = 1;         // sizes against a 96-dpi screen
  std::vector<uint8_t> fontData_;  // the font file the atlas reads (until it is made)
  float fontSize_ = 0;             // pixels
  std::string glyphText_;          // the kanji the font holds (UTF-8), without UseAllGlyphs
  bool allGlyphs_ = false;         // UseAllGlyphs was called
  bool fontsStale_ = false;        // the font is to be made again
  std::vector<unsigned short> glyphRanges_;  // the characters it was made with (ImWchar)
};

// --- widgets (inside SdlUi::Frame) ---------------------------------------------------------

// The menu bar at the top of the window; a chosen item's id goes to *chosen.
void DrawMenuBar(const std::vector<MenuEntry>& bar, std::vector<int>* chosen);

// A modal dialog in the middle of the window, dimming what is below. The
// body returns true when the dialog is done. `closeBox`: with a close box,
// whose use sets *closed. *width and *height receive the dialog's size once
// it is known.
bool DrawModal(const char* id, const std::string& caption, bool closeBox, bool* closed,
               const std::function<bool()>& body, int* width = nullptr, int* height = nullptr);

// The bodies of the dialogs. Each returns true when the dialog is done.
struct MessageBoxState {
  std::string text;
  std::string note;             // a line apart below the text, or empty
  float room = 0;               // the widest the text may be (pixels)
  MessageButtons buttons = MessageButtons::Ok;
  MessageIcon icon = MessageIcon::None;
  int focus = 0;                // the button Enter presses
  MessageResult result = MessageResult::Ok;
};
bool MessageBoxBody(MessageBoxState* box);
// The result of the close box or Escape for these buttons.
MessageResult MessageBoxCancel(MessageButtons buttons);

struct InputDialogState {
  std::string prompt;
  char buffer[1024] = {};
  std::string composing;        // the input method's text being composed
};
bool InputBody(InputDialogState* input);

// A settings dialog; *moved when a slider moved this frame; *cancelled for
// the list's cancel button.
bool SettingsBody(DialogSpec* dialog, bool* moved, bool* cancelled);

// The edit field at `rect` (window pixels) with its text and the text the
// input method composes.
void DrawEditField(const EditField& field, const SDL_Rect& rect, const std::string& composing);

// The window icon: size x size RGBA pixels.
std::vector<uint8_t> MakeWindowIcon(int size);

}  // namespace mrv
