// The parts of the platform that are plain POSIX and shared by the SDL and
// headless platforms: dynamic libraries, programs, the registry file, the
// instance lock and the private temporary folder.
#pragma once

#include <sys/types.h>

#include <map>

#include "platform/platform.h"

namespace mrv {

// Runs a program (a path, or a name along PATH) without a shell and waits
// for it, for the authors' tools; true when it exits with status 0.
bool RunProgramToEnd(const std::vector<std::string>& argv);

class PosixPlatform : public Platform {
 public:
  ~PosixPlatform() override;

  DateTime LocalTime() override;

  void* LoadLibrary(const std::string& path) override;
  void* GetSymbol(void* library, const std::string& name) override;
  int StartProcess(const std::vector<std::string>& argv, const std::string& folder,
                   bool reply) override;
  int ProgramReply(int handle, uint32_t ms) override;
  bool OpenDocument(const std::string& target) override;
  bool RegistryGet(const std::string& key, const std::string& value, std::string* out) override;
  // In $XDG_CONFIG_HOME/miravel/permissions, a line per answer.
  bool RememberedPermission(const std::string& game, const std::string& what,
                            bool* allowed) override;
  void RememberPermission(const std::string& game, const std::string& what, bool allowed) override;
  bool AcquireInstanceLock(const std::string& gameFolder) override;
  void ReleaseInstanceLock() override;
  std::string MakeTempFolder() override;
  void RemoveTempFolder(const std::string& path) override;

 protected:
  // The lock file of the game folder (set by AcquireInstanceLock; empty
  // when no lock could be made).
  const std::string& LockPath() const { return lockPath_; }

 private:
  void Reap();               // collects the programs that have ended

  int lockFd_ = -1;          // flock'd lock file of the game folder, -1 when none
  std::string lockPath_;     // its path
  std::map<std::string, int> tempOwners_;  // temporary folder -> its locked owner file
  bool sweptTemp_ = false;   // the folders of ended runs were removed
  std::vector<pid_t> children_;       // started programs not yet collected
  std::map<int, int> replySockets_;   // handle (pid) -> its reply socket
  std::string replyFolder_;  // private folder of the reply sockets, made on first use
  int replyCount_ = 0;       // reply sockets made so far (their names)
};

// A Unix datagram socket bound at `path`, non-blocking; -1 on failure.
int BindDatagramSocket(const std::string& path);
// Sends `text` as one datagram to the socket at `path`; false when nobody
// listens there.
bool SendDatagram(const std::string& path, const std::string& text);

// The user's configuration folder of the program: $XDG_CONFIG_HOME/miravel
// (~/.config when unset).
std::string ConfigFolder();

// The per-user registry file: $XDG_CONFIG_HOME/miravel/registry.ini
// (~/.config when unset). Sections are keys, entries are values.
std::string RegistryFilePath();

}  // namespace mrv
