// The engine-wide cache of dynamically loaded libraries. Libraries are
// loaded once by file name and stay loaded until the program ends; a failed
// load is cached too, so asking again costs nothing.
#pragma once

#include <string>
#include <vector>

namespace mrv {

struct Engine;

class PluginLibraryCache {
 public:
  // Address of `function` in the library `fileName` (loaded on first use),
  // or null. A relative name is taken from the game folder; one ending in
  // ".dll" is also tried with ".so". A library outside the game folder (an
  // absolute path elsewhere, or a name climbing out with "..") is never
  // loaded: it fails like a missing one.
  void* GetProc(const Engine& e, const std::string& fileName, const std::string& function);
  // True when the library could be loaded.
  bool IsLoaded(const Engine& e, const std::string& fileName);

 private:
  struct Entry {
    void* handle;       // null when loading failed
    std::string name;   // exact file name asked for
  };
  Entry* Find(const Engine& e, const std::string& fileName);
  std::vector<Entry> entries_;  // at most limits::kPluginLibraries, filled from the front
};

}  // namespace mrv
