// The file-name resolver: a script names files the Windows way ("\" or "/",
// any letter case, CP932); the disk holds UTF-8 names with "/" and exact
// case. Each component of the name is matched exactly when it exists, else
// without regard to ASCII letter case (the first match in name order wins).
#include <filesystem>

#include "platform/files.h"
#include "resource/resource.h"
#include "script/context.h"
#include "script/sjis.h"

namespace mrv::res {

namespace fs = std::filesystem;

static std::string FoldCase(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

std::string ResolvePath(const Engine& e, const std::string& sjisName) {
  if (sjisName.empty()) return {};
  std::string name = SjisToUtf8(sjisName);
  for (char& c : name)
    if (c == '\\') c = '/';
  std::error_code ec;
  const std::string whole = JoinPath(e.gameFolder, name);
  if (fs::exists(whole, ec)) return whole;

  std::string cur = name[0] == '/' ? "/" : e.gameFolder;
  size_t start = 0;
  while (start <= name.size()) {
    size_t slash = name.find('/', start);
    if (slash == std::string::npos) slash = name.size();
    const std::string part = name.substr(start, slash - start);
    start = slash + 1;
    if (part.empty()) continue;
    const std::string exact = JoinPath(cur, part);
    // (The whole name was just found missing.)
    if (part == "." || part == ".." || (exact != whole && fs::exists(exact, ec))) {
      cur = exact;
      continue;
    }
    const std::string want = FoldCase(part);
    std::string best;
    for (fs::directory_iterator it(cur.empty() ? "." : cur, ec), end; !ec && it != end;
         it.increment(ec)) {
      std::string file = it->path().filename().string();
      if (FoldCase(file) == want && (best.empty() || file < best)) best = file;
    }
    if (best.empty()) return {};
    cur = JoinPath(cur, best);
  }
  return cur;
}

std::string ResolveLibrary(const Engine& e, const std::string& sjisName) {
  std::string path = ResolvePath(e, sjisName);
  if (!path.empty()) return path;
  const size_t n = sjisName.size();
  if (n > 4 && FoldCase(sjisName.substr(n - 4)) == ".dll") {
    path = ResolvePath(e, sjisName.substr(0, n - 4) + ".so");
    if (!path.empty()) return path;
  }
  std::string name = SjisToUtf8(sjisName);
  for (char& c : name)
    if (c == '\\') c = '/';
  // A bare name is looked for where the system keeps libraries; a path
  // stays inside the game folder.
  return name.find('/') == std::string::npos ? name : JoinPath(e.gameFolder, name);
}

}  // namespace mrv::res
