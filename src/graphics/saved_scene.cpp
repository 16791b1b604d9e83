// Putting the scene of a saved game back: the background, the standing
// pictures and the sprites from their names, positions, cells and alphas.
#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "graphics/graphics.h"
#include "graphics/scene_internal.h"
#include "script/context.h"

namespace mrv::gfx {

// The tag takes the forms CmdBg stores. The copied-background mark is tested first, or
// PictureBackground would try to load it as a picture name.
void RestoreBackground(Engine& e, const std::string& tag, const std::string& copyPath) {
  SceneState& sc = e.gfx.scene;
  if (tag == kCopiedBackground) {
    Surface& bg = e.gfx.BGSurface;
    // The saved copy counts only as a 24-bit picture; if it fails to load or has another depth,
    // the background becomes black.
    if (!bg.LoadBmpFile(copyPath) || bg.BitCount() != 24) PlainBackground(e, 0x000000);
  } else if (tag.size() == 7 && tag[0] == '#' &&
             std::all_of(tag.begin() + 1, tag.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) {
    // The digits after '#' are read as hexadecimal: "#FF8000" gives 0xFF8000.
    PlainBackground(e, static_cast<int32_t>(std::strtol(tag.c_str() + 1, nullptr, 16)));
  } else if (tag == "white" || tag == "black" || tag.empty()) {
    PlainBackground(e, tag == "white" ? 0xFFFFFF : 0x000000);
  } else {
    PictureBackground(e, tag);
  }
  sc.bgTag = tag.empty() ? "black" : tag;
  MarkAll(e);
}

// The cell of a loaded picture, within its cells.
static void SetCellAndAlpha(Surface& s, int cell, int alpha) {
  // With 3 cells a saved cell 5 becomes 2; a surface without cells gets 0.
  s.cell = std::clamp(cell, 0, std::max(s.cellCount - 1, 0));
  s.alpha = alpha < 0 ? -1 : std::min(alpha, 255);
}

void RestoreStanding(Engine& e, int pos, const std::string& tag, int x, int y, int cell, int alpha) {
  StandingPicture& p = e.gfx.scene.standing[pos];
  ClearStanding(p);
  if (!tag.empty()) {
    LoadImage(e, p.surface, tag);
    p.name = tag;
    // Must follow LoadImage, since the clamp needs the loaded picture's cell count.
    SetCellAndAlpha(p.surface, cell, alpha);
  }
  p.x = x;
  p.y = y;
  MarkAll(e);
}

// Requires n within 0 .. kSprites - 1. It marks nothing dirty itself, unlike the two functions
// above.
void RestoreSprite(Engine& e, int n, const std::string& tag, int x, int y, bool visible, int cell,
                   int alpha) {
  SpriteSlot& s = e.gfx.sprites[n];
  s.name.clear();
  s.surface.Reset();
  if (!tag.empty()) {
    s.name = tag;
    LoadImage(e, s.surface, tag);
    SetCellAndAlpha(s.surface, cell, alpha);
  }
  s.x = x;
  s.y = y;
  s.visible = visible ? 1 : 0;
}

}  // namespace mrv::gfx
