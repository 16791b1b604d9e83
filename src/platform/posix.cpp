#include "platform/posix.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

extern char** environ;

namespace mrv {

PosixPlatform::~PosixPlatform() { ReleaseInstanceLock(); }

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

static bool Spawn(const std::vector<std::string>& argv) {
  if (argv.empty() || argv[0].empty()) return false;
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
  // Reap in the background: a double fork is not needed because we never
  // wait; SIGCHLD is left to its default and zombies are collected here.
  int status;
  waitpid(-1, &status, WNOHANG);
  return true;
}

bool PosixPlatform::StartProcess(const std::vector<std::string>& argv) { return Spawn(argv); }

bool PosixPlatform::OpenDocument(const std::string& target) { return Spawn({"xdg-open", target}); }

std::string RegistryFilePath() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (xdg && *xdg) {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home ? home : ".") + "/.config";
  }
  return base + "/miravel/registry.ini";
}

bool PosixPlatform::RegistryGet(const std::string& key, const std::string& value,
                                std::string* out) {
  std::ifstream in(RegistryFilePath());
  if (!in) return false;
  std::string line, section;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      section = line.substr(1, line.size() - 2);
      continue;
    }
    if (section != key) continue;
    auto eq = line.find('=');
    if (eq != std::string::npos && line.substr(0, eq) == value) {
      *out = line.substr(eq + 1);
      return true;
    }
  }
  return false;
}

bool PosixPlatform::AcquireInstanceLock(const std::string& gameFolder) {
  std::error_code ec;
  std::string real = std::filesystem::weakly_canonical(gameFolder, ec).string();
  if (ec) real = gameFolder;
  // FNV-1a of the real path keys the lock, so two games never collide.
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : real) h = (h ^ c) * 1099511628211ull;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string dir = (runtime && *runtime) ? runtime : "/tmp";
  char name[64];
  snprintf(name, sizeof name, "/miravel-%016llx.lock", static_cast<unsigned long long>(h));
  lockPath_ = dir + name;
  lockFd_ = open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lockFd_ < 0) return true;  // no lock possible: do not refuse to run
  if (flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
    close(lockFd_);
    lockFd_ = -1;
    return false;
  }
  return true;
}

void PosixPlatform::ReleaseInstanceLock() {
  if (lockFd_ >= 0) {
    flock(lockFd_, LOCK_UN);
    close(lockFd_);
    lockFd_ = -1;
  }
}

std::string PosixPlatform::MakeTempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/miravel-XXXXXX";
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) return "";
  return std::string(buf.data()) + "/";
}

void PosixPlatform::RemoveTempFolder(const std::string& path) {
  if (path.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

}  // namespace mrv
