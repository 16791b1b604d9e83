#include "script/plugins.h"

#include "script/limits.h"
#include "platform/platform.h"

namespace mrv {

PluginLibraryCache::Entry* PluginLibraryCache::Find(Platform& platform,
                                                    const std::string& fileName) {
  for (auto& e : entries_)
    if (e.name == fileName) return &e;
  if (static_cast<int>(entries_.size()) >= limits::kPluginLibraries) return nullptr;
  void* handle = platform.LoadLibrary(fileName);
  const std::string dll = ".dll";
  if (!handle && fileName.size() > dll.size()) {
    std::string tail = fileName.substr(fileName.size() - dll.size());
    for (auto& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (tail == dll)
      handle = platform.LoadLibrary(fileName.substr(0, fileName.size() - dll.size()) + ".so");
  }
  entries_.push_back({handle, fileName});
  return &entries_.back();
}

void* PluginLibraryCache::GetProc(Platform& platform, const std::string& fileName,
                                  const std::string& function) {
  Entry* e = Find(platform, fileName);
  return e && e->handle ? platform.GetSymbol(e->handle, function) : nullptr;
}

bool PluginLibraryCache::IsLoaded(Platform& platform, const std::string& fileName) {
  Entry* e = Find(platform, fileName);
  return e && e->handle;
}

}  // namespace mrv
