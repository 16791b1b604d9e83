// The pointer image of `mousecursor` and the two animated wait cursors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "text/text.h"

namespace mrv::text {

// A decoded pointer: RGBA pixels, top-down rows, and the hot spot.
struct PointerImage {
  int width = 0, height = 0;
  int hotX = 0, hotY = 0;
  std::vector<uint8_t> rgba;
};

// Decodes a cursor file (.cur, .ico, or the first frame of an .ani) held in
// memory. False when the bytes are not one the decoder takes.
bool DecodePointerFile(const uint8_t* data, size_t size, PointerImage* out);

// A wait cursor on screen: where it is and the picture under it.
struct CursorShow {
  int index = -1;                 // 0 click, 1 page; -1 none shown
  int drawX = 0, drawY = 0;       // where the cell is drawn
  int x = 0, y = 0;               // top-left corner of the saved area
  int w = 0, h = 0;               // size of the saved area
  std::vector<uint8_t> under;     // the screen rows under the cursor (B, G, R)
};

// Loads the image of wait cursor k from its tag.
void LoadWaitCursor(Engine& e, int k);
// Both cursors back to their default tags and positions.
void ResetWaitCursors(Engine& e);
// Draws cursor k at its position (relative ones from the pen) and saves the
// screen under it.
CursorShow ShowWaitCursor(Engine& e, int k, int penX, int penY);
// Steps the cursor's cell animation when its cell time has passed.
void AnimateWaitCursor(Engine& e, CursorShow* shown);
// Puts the saved screen back.
void HideWaitCursor(Engine& e, CursorShow* shown);

}  // namespace mrv::text
