// Resources: archives, their decoders, and finding a named resource in the
// archives or the game folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mrv {
struct Engine;
class CommandTable;
}  // namespace mrv

namespace mrv::res {

struct ResourceState {
  bool archiveMode = false;     // `mra` and friends turned archives on
  std::string archiveFolder;    // `mradir`
};

void RegisterCommands(CommandTable& table);
void InitDefaults(Engine& e);
void ResetGame(Engine& e);

// The file on disk for a script's file name (CP932; "\" or "/", any letter
// case), relative to the game folder. Empty when no such file exists.
std::string ResolvePath(const std::string& sjisName);

// Reads a named resource (CP932 name) from the archives or the game folder.
// False when it is found nowhere.
bool ReadResource(Engine& e, const std::string& sjisName, std::vector<uint8_t>* out);

}  // namespace mrv::res
