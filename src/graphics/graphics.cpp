#include "graphics/graphics.h"

#include <algorithm>

#include "engine/engine.h"
#include "platform/platform.h"

namespace mrv::gfx {

void RegisterCommands(CommandTable&) {}

void InitDefaults(Engine&) {}

void InitAfterScript(Engine& e) {
  GraphicsState& g = e.gfx;
  g.stride = ((24 * e.screenWidth + 31) / 32) * 4;
  g.screen.assign(static_cast<size_t>(g.stride) * e.screenHeight, 0);
}

void ResetGame(Engine& e) { std::fill(e.gfx.screen.begin(), e.gfx.screen.end(), 0); }

void StartLayerPlugins(Engine&) {}

void Present(Engine& e) {
  const GraphicsState& g = e.gfx;
  if (g.screen.empty()) return;
  e.platform.Present(g.screen.data(), e.screenWidth, e.screenHeight, g.stride);
}

}  // namespace mrv::gfx
