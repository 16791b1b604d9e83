// Resources: archives, their decoders, and finding a named resource in the
// archives or the game folder.
#pragma once

#include <string>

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

}  // namespace mrv::res
