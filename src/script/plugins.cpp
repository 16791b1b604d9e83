#include "script/plugins.h"

#include <cstdio>
#include <filesystem>

#include "platform/files.h"
#include "platform/platform.h"
#include "script/context.h"
#include "script/limits.h"

namespace mrv {

// The real path of the game folder, or empty.
static std::string GameRoot(const std::string& folder) {
  std::error_code ec;
  const std::filesystem::path base = std::filesystem::canonical(folder.empty() ? "." : folder, ec);
  return ec ? std::string() : base.string();
}

// The real path of `path` when it is a file inside the folder whose real
// path is `root`, links followed: empty when it is missing, or lies outside
// (an absolute path elsewhere, a climb out with "..", a link that leads out).
static std::string RealInside(const std::string& root, const std::string& path) {
  namespace fs = std::filesystem;
  if (root.empty()) return {};
  std::error_code ec;
  const fs::path real = fs::canonical(path, ec);
  if (ec) return {};
  const fs::path rel = real.lexically_relative(root);
  if (rel.empty() || *rel.begin() == ".." || rel == ".") return {};
  return real.string();
}

// A plug-in runs its code in the program with the player's rights: a
// library of this system (an ELF file: a Windows DLL is never asked about)
// is loaded only when the player allows it, once per game and library.
static void* LoadAllowed(const Engine& e, const std::string& root, const std::string& real) {
  if (!FileStartsWith(real, "\x7f" "ELF")) return nullptr;
  const std::string shown = std::filesystem::path(real).lexically_relative(root).string();
  if (!e.platform.PlayerAllows(root, real,
                               "このゲームが次のプラグインを読み込もうとしています。許可しますか？\n\n" + shown))
    return nullptr;
  return e.platform.LoadLibrary(real);
}

PluginLibraryCache::Entry* PluginLibraryCache::Find(const Engine& e, const std::string& fileName) {
  for (auto& entry : entries_)
    if (entry.name == fileName) return &entry;
  if (static_cast<int>(entries_.size()) >= limits::kPluginLibraries) return nullptr;
  const std::string root = GameRoot(e.gameFolder);
  const std::string path = JoinPath(e.gameFolder, fileName);
  // Only the game's own libraries are loaded.
  std::string real = RealInside(root, path);
  const std::string dll = ".dll";
  std::string tail = path.size() > dll.size() ? path.substr(path.size() - dll.size()) : "";
  AsciiLower(&tail);
  const std::string so = tail == dll ? path.substr(0, path.size() - dll.size()) + ".so" : "";
  if (real.empty() && !so.empty()) real = RealInside(root, so);
  if (real.empty()) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec) || (!so.empty() && std::filesystem::exists(so, ec)))
      std::fprintf(stderr, "miravel: the plug-in %s lies outside the game folder: not loaded\n",
                   path.c_str());
    entries_.push_back({nullptr, fileName});
    return &entries_.back();
  }
  void* handle = LoadAllowed(e, root, real);
  if (!handle && !so.empty()) {  // an "x.dll" that is no library of this system: "x.so"
    const std::string other = RealInside(root, so);
    if (!other.empty() && other != real) handle = LoadAllowed(e, root, other);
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
