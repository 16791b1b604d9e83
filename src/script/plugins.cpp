#include "script/plugins.h"

#include <cstdio>
#include <filesystem>

#include "platform/files.h"
#include "platform/platform.h"
#include "script/context.h"
#include "script/limits.h"

namespace mrv {

// True when `path` names a file inside `folder`, judged by the names alone:
// an absolute path elsewhere, or one that climbs out with "..", is not.
static bool InsideFolder(const std::string& folder, const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path base = fs::absolute(folder.empty() ? "." : folder, ec).lexically_normal();
  const fs::path rel = fs::absolute(path, ec).lexically_normal().lexically_relative(base);
  return !rel.empty() && *rel.begin() != ".." && rel != ".";
}

PluginLibraryCache::Entry* PluginLibraryCache::Find(const Engine& e, const std::string& fileName) {
  for (auto& entry : entries_)
    if (entry.name == fileName) return &entry;
  if (static_cast<int>(entries_.size()) >= limits::kPluginLibraries) return nullptr;
  Platform& platform = e.platform;
  const std::string path = JoinPath(e.gameFolder, fileName);
  // A plug-in runs its code in the program: only the game's own are loaded.
  if (!InsideFolder(e.gameFolder, path)) {
    std::fprintf(stderr, "miravel: the plug-in %s lies outside the game folder: not loaded\n",
                 path.c_str());
    entries_.push_back({nullptr, fileName});
    return &entries_.back();
  }
  void* handle = platform.LoadLibrary(path);
  const std::string dll = ".dll";
  if (!handle && path.size() > dll.size()) {
    std::string tail = path.substr(path.size() - dll.size());
    AsciiLower(&tail);
    if (tail == dll) handle = platform.LoadLibrary(path.substr(0, path.size() - dll.size()) + ".so");
  }
  entries_.push_back({handle, fileName});
  return &entries_.back();
}

void* PluginLibraryCache::GetProc(const Engine& e, const std::string& fileName,
                                  const std::string& function) {
  Entry* entry = Find(e, fileName);
  return entry && entry->handle ? e.platform.GetSymbol(entry->handle, function) : nullptr;
}

bool PluginLibraryCache::IsLoaded(const Engine& e, const std::string& fileName) {
  Entry* entry = Find(e, fileName);
  return entry && entry->handle;
}

}  // namespace mrv
