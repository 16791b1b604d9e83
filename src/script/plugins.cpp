#include "script/plugins.h"

#include "platform/files.h"
#include "platform/platform.h"
#include "script/context.h"
#include "script/limits.h"

namespace mrv {

PluginLibraryCache::Entry* PluginLibraryCache::Find(const Engine& e, const std::string& fileName) {
  for (auto& entry : entries_)
    if (entry.name == fileName) return &entry;
  if (static_cast<int>(entries_.size()) >= limits::kPluginLibraries) return nullptr;
  Platform& platform = e.platform;
  const std::string path = JoinPath(e.gameFolder, fileName);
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
