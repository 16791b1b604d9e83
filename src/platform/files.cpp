/*
 * Reads and writes whole files, tries out output paths, and opens paths that must stay beneath a
 * root folder. The replacing writers, WriteWholeFile and WriteWholeFileBeneath, differ in how they
 * open the target's folder; both then hand its descriptor to WriteInFolder, which swaps the new
 * file in by a rename. WriteOutputFile instead writes in place. Confined paths go through
 * OpenBeneath, which asks the kernel first and falls back to OpenBeneathByWalk; both leave errno
 * telling why an open failed, and WriteWholeFileBeneath depends on that to know when a folder is
 * merely missing.
 */
#include "platform/files.h"

#include <fcntl.h>
#ifndef __EMSCRIPTEN__
#include <linux/openat2.h>
#endif
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>

#include "platform/platform.h"

namespace mrv {

// Appends the whole regular file at `path` to *out, read straight into it.
template <typename Bytes>
static bool AppendFile(const std::string& path, Bytes* out, size_t limit) {
  // Marks where the new bytes start, and the size to shrink back to on failure.
  const size_t before = out->size();
  // Non-blocking, so that opening a FIFO does not wait for a writer; only a
  // regular file is read, so the flag changes nothing for what is read.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  // The size is checked before the resize below, so a file over the limit costs no memory.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > limit) {
    close(fd);
    return false;
  }
  // Read to the size it has now; a file that grows while it is read is
  // read on in small steps, up to the limit.
  size_t have = 0;
  const size_t size = static_cast<size_t>(st.st_size);
  out->resize(before + size);
  bool ok = true;
  for (;;) {
    char more[4096];
    // Once the announced size is read, the next read goes to the side buffer: a read of 0 bytes
    // into the full one would look like the end of the file. A steady 10-byte file takes one read
    // of 10, then one into `more` that returns 0.
    const bool beyond = have == out->size() - before;
    char* into = beyond ? more : reinterpret_cast<char*>(out->data()) + before + have;
    const ssize_t got = read(fd, into, beyond ? sizeof more : out->size() - before - have);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    if (beyond) {
      // have never exceeds limit, so the subtraction cannot wrap. With limit 100 and have 98, a
      // further 5 bytes are more than the 2 left, and the read fails.
      if (static_cast<size_t>(got) > limit - have) {
        ok = false;
        break;
      }
      out->insert(out->end(), more, more + got);
    }
    have += static_cast<size_t>(got);
  }
  close(fd);
  // A file that shrank meanwhile ends early; this cuts off the zero bytes the first resize left
  // behind.
  out->resize(ok ? before + have : before);
  AddWork(kWorkFileOpen + have * kWorkDataByte);
  return ok;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* out, size_t limit) {
  // Cleared first, so a failed read leaves *out empty and not with its former contents.
  out->clear();
  return AppendFile(path, out, limit);
}

bool AppendWholeFile(const std::string& path, std::string* out, size_t limit) {
  return AppendFile(path, out, limit);
}

// Writes the file `leaf` of the folder `dir` (a descriptor) as a whole:
// written beside the old file under a temporary name ("leaf.XXXXXX", six
// letters or digits), flushed to the disk and renamed over it, then the
// folder flushed. After a crash or a power cut the file is the old one or
// the new one, never a torn mixture; a link at `leaf` is replaced, not
// followed.
bool WriteAll(int fd, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  // write may take fewer bytes than asked: if 4 of 10 go out, the next call starts at offset 4
  // with 6 left. With size 0 nothing is called and the result is true.
  for (size_t done = 0; done < size;) {
    const ssize_t n = write(fd, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    // Zero counts as a failure as well, or the loop could turn forever without progress.
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

static bool WriteInFolder(int dir, const std::string& leaf, const void* data, size_t size) {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string temp;
  int fd = -1;
  // Only a name already taken is worth another try. O_EXCL refuses whatever exists under that
  // name, links included, so no other file is ever written to here.
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    uint8_t random[6];
    if (getentropy(random, sizeof random) != 0) return false;
    temp = leaf + ".";
    // sizeof counts the closing zero byte, hence the - 1: 62 characters remain, and a random byte
    // of 255 picks index 7, "H".
    for (uint8_t r : random) temp += kLetters[r % (sizeof kLetters - 1)];
    fd = openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  // The umask may have taken bits from the mode given to openat; this sets them regardless.
  fchmod(fd, 0644);
  // The data must reach the disk before the rename does, or a crash could leave the new name on an
  // incomplete file.
  bool ok = WriteAll(fd, data, size) && fsync(fd) == 0;
  // close stands first so that it runs even after a failed write; its own error counts too.
  ok = close(fd) == 0 && ok;
  AddWork(kWorkFileOpen + size * kWorkDataByte + kWorkFileSync);
  if (!ok || renameat(dir, temp.c_str(), dir, leaf.c_str()) != 0) {
    unlinkat(dir, temp.c_str(), 0);
    return false;
  }
  // Makes the rename itself last through a power cut.
  fsync(dir);
  return true;
}

bool WriteWholeFile(const std::string& path, const void* data, size_t size) {
  const size_t slash = path.rfind('/');
  // "d/a" gives the folder "d", "a" gives ".", and "/a" gives "/" because a slash at 0 still keeps
  // one character. "d/" has an empty leaf and is refused below.
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash ? slash : 1);
  const std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
  if (leaf.empty()) return false;
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  const bool ok = WriteInFolder(dir, leaf, data, size);
  close(dir);
  return ok;
}

bool WriteWholeFileIfChanged(const std::string& path, const void* data, size_t size) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && static_cast<size_t>(st.st_size) == size) {
    std::vector<uint8_t> old;
    // size serves as the limit, so a file that has grown since the stat fails to read and is
    // simply rewritten. Equal bytes behind a symbolic link count as unchanged, and the link stays.
    if (ReadWholeFile(path, &old, size) && old.size() == size && (size == 0 || std::memcmp(old.data(), data, size) == 0))
      return true;
  }
  return WriteWholeFile(path, data, size);
}

bool WriteOutputFile(const std::string& path, const void* data, size_t size) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool ok = WriteAll(fd, data, size);
  return close(fd) == 0 && ok;
}

std::string OutputFileProblem(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return "it is a folder";
    // Opened for writing without emptying it; a pipe nobody reads yet is fine.
    int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno != ENXIO) return std::strerror(errno);
    if (fd >= 0) close(fd);
    return {};
  }
  // O_EXCL ensures that the file removed below is the one made here, not one that appeared in the
  // meantime.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return std::strerror(errno);
  close(fd);
  unlink(path.c_str());
  return {};
}

std::string OutputFolderProblem(const std::string& folder) {
  struct stat st;
  if (stat(folder.c_str(), &st) != 0 && mkdir(folder.c_str(), 0755) != 0) return std::strerror(errno);
  // Looked at again because st is not filled in when the folder was only just made.
  if (stat(folder.c_str(), &st) != 0) return std::strerror(errno);
  if (!S_ISDIR(st.st_mode)) return "it is not a folder";
  std::string probe = JoinPath(folder, ".miravel-XXXXXX");
  // Making a real file also finds a read-only disk. mkstemp puts the chosen name into probe, which
  // unlink then uses.
  int fd = mkstemp(probe.data());
  if (fd < 0) return std::strerror(errno);
  close(fd);
  unlink(probe.c_str());
  return {};
}

bool FileExists(const std::string& path) {
  AddWork(kWorkFileOpen);
  struct stat st;
  // stat follows links, so a link to nothing counts as missing, while a device or a pipe counts as
  // a file.
  return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool FileStartsWith(const std::string& path, const std::string& bytes) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::string head(bytes.size(), '\0');
  const ssize_t got = read(fd, head.data(), head.size());
  close(fd);
  // A file shorter than the wanted bytes gives a smaller count and so does not match.
  return got == static_cast<ssize_t>(bytes.size()) && head == bytes;
}

bool RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0 || errno == ENOENT; }

bool FileModified(const std::string& path, DateTime* out) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  struct tm t;
  // struct tm counts years from 1900 and months from 0, so 100 and 0 become 2000 and 1 below.
  if (!localtime_r(&st.st_mtime, &t)) return false;
  *out = DateTime{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_wday, t.tm_hour, t.tm_min, t.tm_sec};
  return true;
}

bool FolderWritable(const std::string& folder) { return access(folder.c_str(), W_OK) == 0; }

bool MakeFolders(const std::string& folder) {
  std::error_code ec;
  // Its result is not used, since it is also false when the folder already existed; is_directory
  // decides. Passing ec keeps both calls from throwing on file system errors.
  std::filesystem::create_directories(folder, ec);
  return std::filesystem::is_directory(folder, ec);
}

std::string UserDataFolder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative value is passed over, as it would depend on the working folder. Without a usable
  // HOME the result is /tmp/.local/share.
  if (xdg && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  return std::string(home && home[0] ? home : "/tmp") + "/.local/share";
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  // "g" and "a" give "g/a", as do "g/" and "a"; "g" and "/a" give "/a", so joining alone does not
  // confine a name to the folder.
  if (folder.empty() || (!name.empty() && name[0] == '/')) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (name.empty() || name.find('/') != std::string::npos || !path) return {};
  const std::string dirs = path;
  // The last piece has no colon after it, so its end is taken as the string's end; start then
  // passes the size and the loop stops.
  for (size_t start = 0; start <= dirs.size();) {
    size_t colon = dirs.find(':', start);
    if (colon == std::string::npos) colon = dirs.size();
    const std::string dir = dirs.substr(start, colon - start);
    start = colon + 1;
    if (dir.empty() || dir[0] != '/') continue;  // never the working folder
    const std::string file = dir + "/" + name;
    struct stat st;
    // The regular-file test is needed because a folder's execute bit means it may be entered, and
    // would pass X_OK.
    if (stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(file.c_str(), X_OK) == 0)
      return file;
  }
  return {};
}

// ---------------------------------------------------------------------------
// Files beneath a folder
// ---------------------------------------------------------------------------

// The parts of a relative path, without empty ones and ".".
static std::deque<std::string> PathParts(const std::string& path) {
  std::deque<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    std::string part = path.substr(start, slash - start);
    // "a//./b/" gives "a" and "b". A ".." is kept, for the callers to judge.
    if (!part.empty() && part != ".") parts.push_back(std::move(part));
    start = slash + 1;
  }
  return parts;
}

// dirs is a stack of open folders, so ".." steps back to the folder the walk came from instead of
// asking the file system for a parent. For "a/../b", a is pushed and popped, then b is opened in
// the root. The root stays at the bottom until finish closes everything.
int OpenBeneathByWalk(const std::string& root, const std::string& relative, int flags,
                      unsigned mode, Links links) {
  // Links followed before the walk gives up, as the kernel's own limit.
  constexpr int kMaxLinks = 40;
  if (!relative.empty() && relative[0] == '/') {
    errno = EXDEV;
    return -1;
  }
  const int rootFd = open(root.empty() ? "." : root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (rootFd < 0) return -1;
  std::vector<int> dirs{rootFd};  // the folders walked into, the root first
  auto finish = [&](int fd, int error) {
    for (int d : dirs) close(d);
    // Set after the closes, which may change errno themselves.
    if (fd < 0) errno = error;
    return fd;
  };
  std::deque<std::string> parts = PathParts(relative);
  int followed = 0;
  while (!parts.empty()) {
    const std::string part = std::move(parts.front());
    parts.pop_front();
    if (part == "..") {
      if (dirs.size() == 1) return finish(-1, EXDEV);
      close(dirs.back());
      dirs.pop_back();
      continue;
    }
    struct stat st;
    // When the look fails, the part goes on to openat, which either makes it (O_CREAT) or supplies
    // the errno.
    if (fstatat(dirs.back(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
      // Counting ends link loops: the 40th link is still followed, the 41st gives ELOOP.
      if (links == Links::None || ++followed > kMaxLinks) return finish(-1, ELOOP);
      char target[4096];
      const ssize_t n = readlinkat(dirs.back(), part.c_str(), target, sizeof target);
      // readlinkat cuts a long target without a word, so a full buffer is treated as too long.
      if (n <= 0 || static_cast<size_t>(n) >= sizeof target) return finish(-1, ELOOP);
      if (target[0] == '/') return finish(-1, EXDEV);
      std::deque<std::string> more = PathParts(std::string(target, static_cast<size_t>(n)));
      // The target is walked from the folder that holds the link, before the rest. If a/l points
      // to "../b", then "a/l/c" continues from a with "..", "b", "c", and the ".." is checked like
      // any other.
      parts.insert(parts.begin(), more.begin(), more.end());
      continue;
    }
    if (!parts.empty()) {
      // O_NOFOLLOW with O_DIRECTORY makes this fail if a link has taken the folder's place since
      // the look above.
      const int fd = openat(dirs.back(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (fd < 0) return finish(-1, errno);
      dirs.push_back(fd);
      continue;
    }
    const int fd = openat(dirs.back(), part.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
    const int error = errno;
    // A link made since the look above: O_PATH opens the link itself.
    if (fd >= 0 && fstat(fd, &st) == 0 && S_ISLNK(st.st_mode)) {
      close(fd);
      return finish(-1, ELOOP);
    }
    return finish(fd, error);
  }
  // Reached when no part is left to open by name, as for an empty path, "." or "a/..".
  const int fd = openat(dirs.back(), ".", flags | O_CLOEXEC, mode);  // the root itself, or a folder
  return finish(fd, errno);
}

int OpenBeneath(const std::string& root, const std::string& relative, int flags, unsigned mode,
                Links links) {
  AddWork(kWorkFileOpen);
#ifdef __EMSCRIPTEN__
  // The browser's file system has no openat2: the walk does its work.
  return OpenBeneathByWalk(root, relative, flags, mode, links);
#else
  const int rootFd = open(root.empty() ? "." : root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (rootFd < 0) return -1;
  open_how how{};
  how.flags = static_cast<uint64_t>(flags | O_CLOEXEC);
  // O_TMPFILE shares a bit with O_DIRECTORY, so the whole pattern is compared; testing for any bit
  // would take a plain folder open for one that creates.
  how.mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode : 0;  // else it must be 0
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS | (links == Links::None ? RESOLVE_NO_SYMLINKS : 0);
  const char* name = relative.empty() ? "." : relative.c_str();
  const int fd = static_cast<int>(syscall(SYS_openat2, rootFd, name, &how, sizeof how));
  // Kept aside because close may overwrite it.
  const int error = errno;
  close(rootFd);
  // A kernel without openat2 (before 5.6), or a sandbox that forbids it.
  if (fd < 0 && (error == ENOSYS || error == EPERM))
    return OpenBeneathByWalk(root, relative, flags, mode, links);
  if (fd < 0) errno = error;
  return fd;
#endif
}

std::string RealPathBeneath(const std::string& root, const std::string& relative) {
  const int fd = OpenBeneath(root, relative, O_PATH);
  if (fd < 0) return {};
  char buf[4096];
  // Asks for the name of the descriptor already opened beneath root, so the answer belongs to that
  // very file. The entry lasts only while fd is open, hence the late close.
  const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), buf, sizeof buf);
  std::string path;
  if (n > 0 && static_cast<size_t>(n) < sizeof buf && buf[0] == '/') {
    path.assign(buf, static_cast<size_t>(n));
  } else if (char* real = realpath(JoinPath(root.empty() ? "." : root, relative).c_str(), nullptr)) {
    path = real;  // without /proc: the same file, found again by its name
    std::free(real);
  }
  close(fd);
  return path;
}

bool WriteWholeFileBeneath(const std::string& root, const std::string& relative, const void* data,
                           size_t size) {
  std::deque<std::string> parts = PathParts(relative);
  // The last part must be a name that can be created, which an empty path or ".." is not.
  if (parts.empty() || parts.back() == "..") return false;
  const std::string leaf = parts.back();
  parts.pop_back();
  std::string folder;
  for (const std::string& part : parts) {
    // For "a/b/c.txt" this is "a", then "a/b"; each prefix is opened afresh from the root.
    folder = folder.empty() ? part : folder + "/" + part;
    const int fd = OpenBeneath(root, folder, O_PATH | O_DIRECTORY, 0, Links::None);
    if (fd >= 0) {
      close(fd);
      continue;
    }
    // Only a missing folder is made. A link in the way, or a file where a folder should be, ends
    // the write.
    if (errno != ENOENT) return false;
    const size_t slash = folder.rfind('/');
    const int parent = OpenBeneath(root, slash == std::string::npos ? "" : folder.substr(0, slash),
                                   O_PATH | O_DIRECTORY, 0, Links::None);
    if (parent < 0) return false;
    // EEXIST means another process was quicker; the next open still checks what is there. The
    // result is taken before close can change errno.
    const bool made = mkdirat(parent, part.c_str(), 0755) == 0 || errno == EEXIST;
    close(parent);
    if (!made) return false;
  }
  // Opened for reading, not with O_PATH, because WriteInFolder flushes this folder and fsync
  // refuses an O_PATH descriptor. With no folder parts, this is the root itself.
  const int dir = OpenBeneath(root, folder, O_RDONLY | O_DIRECTORY, 0, Links::None);
  if (dir < 0) return false;
  const bool ok = WriteInFolder(dir, leaf, data, size);
  close(dir);
  return ok;
}

}  // namespace mrv
