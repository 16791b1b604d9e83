// Shared inside src/graphics by the scene, composition, transition and
// scene-command files. Other subsystems include graphics/graphics.h.
#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/graphics.h"

namespace mrv::gfx {

// --- the scene --------------------------------------------------------------------

// a + b saturated to 32 bits: script coordinates plus sizes.
inline int Sum(int64_t a, int64_t b) {
  const int64_t v = a + b;
  return static_cast<int>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
}

// The layer number of a sprite name "*n" (0..31), or -1.
int LayerNumber(const std::string& name);
// Pixels a bar is drawn wide: value * width / maximum; 0 for a maximum of 0.
int64_t BarLength(const BarSlot& b);
// The face numbers are drawn with (CP932).
const std::string& NumberFace();
// Marks the whole screen dirty.
void MarkAll(Engine& e);
// Places a standing picture after its picture was loaded: centred on its
// position's centre line, standing on the base line.
void PlaceStanding(Engine& e, int pos);
// Removes a standing picture (the caller marks its area first).
void ClearStanding(StandingPicture& p);
// The background as a colour (0xRRGGBB) or a picture, at its full size.
void PlainBackground(Engine& e, int32_t rgb);
void PictureBackground(Engine& e, const std::string& tag);

// What a text sprite command asks for.
struct TextSpriteRequest {
  std::string text;                   // CP932
  TextSpriteLayout layout;
  std::vector<int32_t> colours;       // 0xRRGGBB, one per cell
};
// Builds the text sprite into `s`: picture and mask halves per colour,
// the glyphs of the text, the text sprite attributes.
void BuildTextSprite(Engine& e, Surface& s, const TextSpriteRequest& req);

// --- transitions and screen effects --------------------------------------------------

// One cross-fade frame: the bytes of `r` with the frame's parity become
// level * new + (255 - level) * old in PrevSurface.
void CrossFadeFrame(Engine& e, const Rect& r, int level, int parity);
// One mask-fade frame over `r` at `level` (1..511) into DestSurface,
// PrevSurface holding the mask, `old` the old picture. The level only
// grows, so a pixel that has reached the new picture copies it again at
// every later frame and needs no mark of its own.
void MaskFadeFrame(Engine& e, const Rect& r, int level, const Surface& old);
void Quake(Engine& e, int amplitude, int duration);
// `quakex` (horizontal) and `quakey`.
void Swing(Engine& e, int amplitude, int duration, bool horizontal);
// `flushout` and `yugami`.
void Flushout(Engine& e, int duration);
void Panorama(Engine& e);

// --- the window's picture ------------------------------------------------------------

// Copies w x h pixels at (x, y) of `from` to the same place of the window's
// picture (clipped to both).
void CopyToWindow(Engine& e, const Surface& from, int x, int y, int w, int h);
// Shows the window's picture on the platform.
void ShowWindowPicture(Engine& e);

// Sprite n, or null when n is not a sprite number.
// (commands.cpp)
SpriteSlot* Slot(Engine& e, int32_t n);

// The rows of each concern's commands, in the file of the code they drive.
void RegisterSceneCommands(CommandTable& table);       // commands.cpp
void RegisterTransitionCommands(CommandTable& table);  // transition.cpp
void RegisterMovieCommands(CommandTable& table);       // movie.cpp
void RegisterPaintCommands(CommandTable& table);       // paint.cpp
void RegisterAuthoringCommands(CommandTable& table);   // authoring.cpp

}  // namespace mrv::gfx
