// The file-name resolver: a script names files the Windows way ("\" or "/",
// any letter case, CP932); the disk holds UTF-8 names with "/" and exact
// case. Each component of the name is matched exactly when it exists, else
// without regard to ASCII letter case (the first match in name order wins).
//
// The game folder is the boundary: a name is looked for beneath it only. An
// absolute name, a climb out with "..", or a symbolic link that leads out
// finds nothing, and so does anything but a regular file or a folder (a
// FIFO, a device), which could block a reader or never end.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"
#include "resource/resource.h"
#include "script/context.h"
#include "script/sjis.h"

namespace mrv::res {

static std::string FoldCase(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

// A script's name as a path on disk: UTF-8, "/" between parts.
static std::string DiskName(const std::string& sjisName) {
  std::string name = SjisToUtf8(sjisName);
  for (char& c : name)
    if (c == '\\') c = '/';
  return name;
}

// The entry of the folder `relative` (beneath `root`) whose name is `part`
// without regard to ASCII case, the first in name order; empty when none.
static std::string MatchInFolder(const std::string& root, const std::string& relative,
                                 const std::string& part) {
  const int fd = OpenBeneath(root, relative, O_RDONLY | O_DIRECTORY);
  if (fd < 0) return {};
  DIR* dir = fdopendir(fd);
  if (!dir) {
    close(fd);
    return {};
  }
  const std::string want = FoldCase(part);
  std::string best;
  while (const dirent* d = readdir(dir)) {
    const std::string file = d->d_name;
    if (FoldCase(file) == want && (best.empty() || file < best)) best = file;
  }
  closedir(dir);
  return best;
}

// `name` (a disk name) matched part by part beneath `root`: the relative
// path of what is on disk, or false when a part is missing or leads out.
static bool MatchBeneath(const std::string& root, const std::string& name, std::string* relative) {
  if (name.empty() || name[0] == '/') return false;
  std::string cur;
  size_t start = 0;
  while (start <= name.size()) {
    size_t slash = name.find('/', start);
    if (slash == std::string::npos) slash = name.size();
    std::string part = name.substr(start, slash - start);
    start = slash + 1;
    if (part.empty() || part == ".") continue;
    const std::string exact = cur.empty() ? part : cur + "/" + part;
    const int fd = part == ".." ? -1 : OpenBeneath(root, exact, O_PATH);
    if (fd >= 0) close(fd);
    if (fd < 0 && part != ".." && errno == ENOENT) {
      part = MatchInFolder(root, cur, part);
      if (part.empty()) return false;
    } else if (fd < 0 && part != "..") {
      return false;  // outside, or not reachable
    }
    cur = cur.empty() ? part : cur + "/" + part;
  }
  *relative = cur;
  return true;
}

std::string ResolveIn(const std::string& folder, const std::string& sjisName) {
  std::string relative;
  if (!MatchBeneath(folder, DiskName(sjisName), &relative)) return {};
  std::string real = RealPathBeneath(folder, relative);
  struct stat st;
  if (real.empty() || stat(real.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)))
    return {};
  return real;
}

std::string ResolvePath(const Engine& e, const std::string& sjisName) {
  return ResolveIn(e.gameFolder, sjisName);
}

std::string FindEntry(const std::string& folder, const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return {};
  struct stat st;
  if (fstatat(AT_FDCWD, JoinPath(folder, name).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return name;
  return MatchInFolder(folder, "", name);
}

bool LeadsOutside(const Engine& e, const std::string& sjisName) {
  const std::string name = DiskName(sjisName);
  if (!name.empty() && name[0] == '/') return true;
  std::string relative;
  if (!MatchBeneath(e.gameFolder, name, &relative)) {
    // Missing, or refused: a refusal is what an open of the match says.
    const int fd = OpenBeneath(e.gameFolder, name, O_PATH);
    const int error = errno;
    if (fd >= 0) close(fd);
    return fd < 0 && (error == EXDEV || error == ELOOP);
  }
  return false;
}

std::string ResolveLibrary(const Engine& e, const std::string& sjisName) {
  std::string path = ResolvePath(e, sjisName);
  if (!path.empty()) return path;
  const size_t n = sjisName.size();
  if (n > 4 && FoldCase(sjisName.substr(n - 4)) == ".dll") {
    path = ResolvePath(e, sjisName.substr(0, n - 4) + ".so");
    if (!path.empty()) return path;
  }
  const std::string name = DiskName(sjisName);
  // A bare name is looked for where the system keeps libraries; a path
  // stays inside the game folder.
  return name.find('/') == std::string::npos ? name : JoinPath(e.gameFolder, name);
}

}  // namespace mrv::res
