// Graphics: surfaces, image loading, the scene, transitions, drawing
// commands, the plug-in interface and movies.
#pragma once

#include <cstdint>
#include <vector>

namespace mrv {
struct Engine;
class CommandTable;
}  // namespace mrv

namespace mrv::gfx {

struct GraphicsState {
  // The picture the window shows: 24-bit BGR rows, bottom-up.
  std::vector<uint8_t> screen;
  int stride = 0;
};

void RegisterCommands(CommandTable& table);
void InitDefaults(Engine& e);
// (Re)creates the off-screen surfaces at the picture size.
void InitAfterScript(Engine& e);
void ResetGame(Engine& e);
// Brings the window picture to the platform window.
void Present(Engine& e);

// The `game` command: calls every registered layer plug-in's game-start function.
void StartLayerPlugins(Engine& e);

}  // namespace mrv::gfx
