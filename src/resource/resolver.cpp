// The file-name resolver: a script names files the Windows way ("\" or "/",
// any letter case, CP932); the disk holds UTF-8 names with "/" and exact
// case. Each component of the name is matched exactly when it exists, else
// without regard to ASCII letter case (the first match in name order wins).
#include <filesystem>

#include "script/sjis.h"
#include "resource/resource.h"

namespace mrv::res {

namespace fs = std::filesystem;

static std::string FoldCase(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

static std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

std::string ResolvePath(const std::string& sjisName) {
  if (sjisName.empty()) return {};
  std::string name = SjisToUtf8(sjisName);
  for (char& c : name)
    if (c == '\\') c = '/';
  std::error_code ec;
  if (fs::exists(name, ec)) return name;

  std::string cur = name[0] == '/' ? "/" : "";
  size_t start = 0;
  while (start <= name.size()) {
    size_t slash = name.find('/', start);
    if (slash == std::string::npos) slash = name.size();
    const std::string part = name.substr(start, slash - start);
    start = slash + 1;
    if (part.empty()) continue;
    const std::string exact = Join(cur, part);
    if (part == "." || part == ".." || fs::exists(exact, ec)) {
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
    cur = Join(cur, best);
  }
  return cur;
}

std::string ResolveLibrary(const std::string& sjisName) {
  std::string path = ResolvePath(sjisName);
  if (!path.empty()) return path;
  const size_t n = sjisName.size();
  if (n > 4 && FoldCase(sjisName.substr(n - 4)) == ".dll") {
    path = ResolvePath(sjisName.substr(0, n - 4) + ".so");
    if (!path.empty()) return path;
  }
  std::string name = SjisToUtf8(sjisName);
  for (char& c : name)
    if (c == '\\') c = '/';
  return name;
}

}  // namespace mrv::res
