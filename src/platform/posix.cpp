#include "platform/posix.h"

#include "platform/files.h"
#include "platform/ini.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

extern char** environ;

namespace mrv {

PosixPlatform::~PosixPlatform() {
  ReleaseInstanceLock();
  for (auto& [pid, fd] : replySockets_) close(fd);
  RemoveTempFolder(replyFolder_);
  for (auto& [path, fd] : tempOwners_) close(fd);  // a folder left behind is an ended run's now
}

DateTime PosixPlatform::LocalTime() {
  time_t now = ::time(nullptr);
  struct tm t;
  localtime_r(&now, &t);
  return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_wday, t.tm_hour, t.tm_min, t.tm_sec};
}

void* PosixPlatform::LoadLibrary(const std::string& path) {
  // A relative name is looked for in the working folder (the game folder),
  // never along the library search path.
  std::string full = path.find('/') == std::string::npos ? "./" + path : path;
  return dlopen(full.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* PosixPlatform::GetSymbol(void* library, const std::string& name) {
  return library ? dlsym(library, name.c_str()) : nullptr;
}

// Starts argv[0] (a path, or a name looked up along PATH) in `folder` with
// `environment`; the pid, or 0.
static pid_t Spawn(const std::vector<std::string>& argv, const std::string& folder,
                   char** environment) {
  if (argv.empty() || argv[0].empty()) return 0;
#ifdef __EMSCRIPTEN__
  // A page starts no programs: the game is told it could not.
  (void)folder;
  (void)environment;
  std::fprintf(stderr, "miravel: %s cannot be started in a browser\n", argv[0].c_str());
  return 0;
#else
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = 0;
  const int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environment);
  posix_spawn_file_actions_destroy(&actions);
  return failed ? 0 : pid;
#endif
}

bool RunProgramToEnd(const std::vector<std::string>& argv) {
  const pid_t pid = Spawn(argv, "", environ);
  if (!pid) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void PosixPlatform::Reap() {
  std::erase_if(children_, [](pid_t pid) {
    int status;
    return waitpid(pid, &status, WNOHANG) != 0;
  });
}

int BindDatagramSocket(const std::string& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) return -1;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

int PosixPlatform::StartProcess(const std::vector<std::string>& argv, const std::string& folder,
                                bool reply) {
  Reap();
  std::vector<std::string> env;
  for (char** v = environ; *v; ++v)
    if (std::strncmp(*v, "MIRAVEL_REPLY=", 14) != 0) env.push_back(*v);
  int fd = -1;
  std::string socketPath;
  if (reply) {
    if (replyFolder_.empty()) replyFolder_ = MakeTempFolder();
    if (replyFolder_.empty()) return 0;
    socketPath = replyFolder_ + "reply" + std::to_string(++replyCount_);
    fd = BindDatagramSocket(socketPath);
    if (fd < 0) return 0;
    env.push_back("MIRAVEL_REPLY=" + socketPath);
  }
  std::vector<char*> envp;
  for (auto& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);
  const pid_t pid = Spawn(argv, folder, envp.data());
  if (!pid) {
    if (fd >= 0) {
      close(fd);
      unlink(socketPath.c_str());
    }
    return 0;
  }
  children_.push_back(pid);
  if (fd >= 0) replySockets_[pid] = fd;
  return pid;
}

// The message number of one waiting datagram, or 0.
static int ReadReply(int fd) {
  char buf[64];
  const ssize_t n = recv(fd, buf, sizeof buf - 1, 0);
  if (n <= 0) return 0;
  buf[n] = '\0';
  const long v = std::strtol(buf, nullptr, 0);
  return v > 0 && v <= 0xFFFF ? static_cast<int>(v) : 0;
}

int PosixPlatform::ProgramReply(int handle, uint32_t ms) {
  auto it = replySockets_.find(handle);
  if (it == replySockets_.end()) return kProgramEnded;
  const int fd = it->second;
  pollfd p{fd, POLLIN, 0};
  int message = poll(&p, 1, static_cast<int>(ms)) > 0 ? ReadReply(fd) : 0;
  if (!message) {
    int status;
    const bool ended = waitpid(handle, &status, WNOHANG) == handle;
    if (ended) std::erase(children_, handle);
    if (ended) message = ReadReply(fd);  // sent just before the end
    if (ended && !message) message = kProgramEnded;
  }
  if (message) {
    close(fd);
    replySockets_.erase(it);
  }
  return message;
}

bool PosixPlatform::OpenDocument(const std::string& target) {
  // xdg-open takes no "--" (1.1.3 refuses it as an option): a target that
  // could be taken for an option is never handed on.
  if (target.empty() || target[0] == '-') return false;
  Reap();
  const pid_t pid = Spawn({"xdg-open", target}, "", environ);
  if (pid) children_.push_back(pid);
  return pid != 0;
}

bool SendDatagram(const std::string& path, const std::string& text) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool sent = sendto(fd, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&addr), sizeof addr) ==
                    static_cast<ssize_t>(text.size());
  close(fd);
  return sent;
}

std::string ConfigFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (xdg && *xdg) {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home ? home : ".") + "/.config";
  }
  return base + "/miravel";
}

// The answers, a line each: "allow" or "deny", a tab, the game's folder, a
// tab, the program or address.
static std::string PermissionsPath() { return ConfigFolder() + "/permissions"; }

static bool Storable(const std::string& s) {
  return !s.empty() && s.find_first_of("\t\n\r") == std::string::npos;
}

bool PosixPlatform::RememberedPermission(const std::string& game, const std::string& what,
                                         bool* allowed) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(PermissionsPath(), &bytes, size_t{16} << 20)) return false;
  const std::string text(bytes.begin(), bytes.end());
  const std::string tail = "\t" + game + "\t" + what;
  bool found = false;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    for (const char* answer : {"allow", "deny"}) {
      if (line == answer + tail) {
        *allowed = answer[0] == 'a';  // the last answer counts
        found = true;
      }
    }
  }
  return found;
}

void PosixPlatform::RememberPermission(const std::string& game, const std::string& what,
                                       bool allowed) {
  if (!Storable(game) || !Storable(what)) return;  // asked again next time
  std::vector<uint8_t> bytes;
  ReadWholeFile(PermissionsPath(), &bytes, size_t{16} << 20);
  std::string text(bytes.begin(), bytes.end());
  if (!text.empty() && text.back() != '\n') text += '\n';
  text += std::string(allowed ? "allow" : "deny") + "\t" + game + "\t" + what + "\n";
  MakeFolders(ConfigFolder());
  if (!WriteWholeFile(PermissionsPath(), text.data(), text.size()))
    std::fprintf(stderr, "miravel: the answer cannot be kept in %s\n", PermissionsPath().c_str());
}

std::string RegistryFilePath() { return ConfigFolder() + "/registry.ini"; }

bool PosixPlatform::RegistryGet(const std::string& key, const std::string& value,
                                std::string* out) {
  std::ifstream in(RegistryFilePath(), std::ios::binary);
  if (!in) return false;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return IniLookup(text, key, value, out);
}

// A folder only this user can write, for the instance locks: $XDG_RUNTIME_DIR
// when it is such a folder, else $XDG_CACHE_HOME/miravel (~/.cache/miravel),
// made 0700. Empty when neither can be had.
static std::string LockFolder() {
  auto own = [](const std::string& dir) {
    struct stat st;
    return lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 022) == 0;
  };
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/' && own(runtime)) return runtime;
  const char* cache = std::getenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  std::string base = cache && cache[0] == '/' ? cache
                     : home && home[0] == '/' ? std::string(home) + "/.cache"
                                              : "";
  if (base.empty()) return {};
  mkdir(base.c_str(), 0700);
  const std::string dir = base + "/miravel";
  mkdir(dir.c_str(), 0700);
  return own(dir) ? dir : "";
}

bool PosixPlatform::AcquireInstanceLock(const std::string& gameFolder) {
  // The lock is named from the folder's identity (device and inode), so a
  // bind mount or another spelling of its path meets the same lock; it lies
  // in a folder of the user's own, so no other user can take it.
  struct stat game;
  if (stat(gameFolder.empty() ? "." : gameFolder.c_str(), &game) != 0) return true;  // reported later
  const std::string dir = LockFolder();
  if (dir.empty()) return true;  // no lock possible: do not refuse to run
  char name[80];
  snprintf(name, sizeof name, "/miravel-%llx-%llx.lock", static_cast<unsigned long long>(game.st_dev),
           static_cast<unsigned long long>(game.st_ino));
  lockPath_ = dir + name;
  // The holder removes the file when it ends (ReleaseInstanceLock). An
  // instance that opened the file just before that holds the lock of a file
  // no longer there: it looks again, so only one lock on the path counts.
  for (int attempt = 0; attempt < 100; ++attempt) {
    int fd = open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return true;  // no lock possible: do not refuse to run
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      close(fd);
      return false;
    }
    struct stat held, named;
    if (fstat(fd, &held) == 0 && stat(lockPath_.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      lockFd_ = fd;
      return true;
    }
    close(fd);
  }
  return false;  // the file keeps changing under us: another instance is starting
}

void PosixPlatform::ReleaseInstanceLock() {
  if (lockFd_ >= 0) {
    unlink(lockPath_.c_str());  // still holding the lock: see AcquireInstanceLock
    close(lockFd_);
    lockFd_ = -1;
  }
}

// The temporary folders are "miravel-XXXXXX" in $TMPDIR (else /tmp); each
// holds the file ".owner", locked while its run lives.
static std::string TempBase() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp && *tmp ? tmp : "/tmp";
}

// Removes the temporary folders of this user's runs that have ended: their
// owner file is no longer locked. A folder without one is a run's that has
// only just made it, or of a program before the owner files: it goes once
// it is an hour old.
static void RemoveEndedTempFolders(const std::string& base) {
  constexpr time_t kOwnerlessAge = 3600;
  DIR* dir = opendir(base.c_str());
  if (!dir) return;
  std::vector<std::string> ended;
  const time_t now = ::time(nullptr);
  while (const dirent* d = readdir(dir)) {
    const std::string name = d->d_name;
    if (name.size() != 14 || name.compare(0, 8, "miravel-") != 0) continue;
    const std::string path = base + "/" + name;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) continue;
    const int fd = open((path + "/.owner").c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      if (errno == ENOENT && now - st.st_mtime > kOwnerlessAge) ended.push_back(path);
      continue;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) ended.push_back(path);
    close(fd);
  }
  closedir(dir);
  for (const std::string& path : ended) {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
}

std::string PosixPlatform::MakeTempFolder() {
  const std::string base = TempBase();
  if (!sweptTemp_) RemoveEndedTempFolders(base);
  sweptTemp_ = true;
  std::string templ = base + "/miravel-XXXXXX";
  if (!mkdtemp(templ.data())) return "";
  // Locked under another name, then renamed: another start's sweep sees no
  // owner file (a young folder, kept) or a locked one, never an unlocked one.
  const std::string fresh = templ + "/.owner-new", owner = templ + "/.owner";
  const int fd = open(fresh.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0 || rename(fresh.c_str(), owner.c_str()) != 0) {
    if (fd >= 0) close(fd);
    std::error_code ec;
    std::filesystem::remove_all(templ, ec);
    return "";
  }
  templ += "/";
  tempOwners_[templ] = fd;
  return templ;
}

void PosixPlatform::RemoveTempFolder(const std::string& path) {
  if (path.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
  if (auto it = tempOwners_.find(path); it != tempOwners_.end()) {
    close(it->second);
    tempOwners_.erase(it);
  }
}

}  // namespace mrv
