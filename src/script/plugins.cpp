#include "script/plugins.h"

#include <cstdio>
#include <filesystem>

#include "platform/files.h"
#include "platform/platform.h"
#include "script/context.h"
#include "script/limits.h"

namespace mrv {

// The real path of `path` when it is a file inside `folder`, links
// followed: empty when it is missing, or lies outside (an absolute path
// elsewhere, a climb out with "..", a link that leads out).
static std::string RealInside(const std::string& folder, const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path base = fs::canonical(folder.empty() ? "." : folder, ec);
  if (ec) return {};
  const fs::path real = fs::canonical(path, ec);
  if (ec) return {};
  const fs::path rel = real.lexically_relative(base);
  if (rel.empty() || *rel.begin() == ".." || rel == ".") return {};
  return real.string();
}

PluginLibraryCache::Entry* PluginLibraryCache::Find(const Engine& e, const std::string& fileName) {
  for (auto& entry : entries_)
    if (entry.name == fileName) return &entry;
  if (static_cast<int>(entries_.size()) >= limits::kPluginLibraries) return nullptr;
  Platform& platform = e.platform;
  const std::string path = JoinPath(e.gameFolder, fileName);
  // A plug-in runs its code in the program: only the game's own are loaded.
  std::string real = RealInside(e.gameFolder, path);
  const std::string dll = ".dll";
  std::string tail = path.size() > dll.size() ? path.substr(path.size() - dll.size()) : "";
  AsciiLower(&tail);
  const std::string so = tail == dll ? path.substr(0, path.size() - dll.size()) + ".so" : "";
  if (real.empty() && !so.empty()) real = RealInside(e.gameFolder, so);
  if (real.empty()) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec) || (!so.empty() && std::filesystem::exists(so, ec)))
      std::fprintf(stderr, "miravel: the plug-in %s lies outside the game folder: not loaded\n",
                   path.c_str());
    entries_.push_back({nullptr, fileName});
    return &entries_.back();
  }
  void* handle = platform.LoadLibrary(real);
  if (!handle && !so.empty()) {  // an "x.dll" that is no library of this system: "x.so"
    const std::string other = RealInside(e.gameFolder, so);
    if (!other.empty() && other != real) handle = platform.LoadLibrary(other);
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
