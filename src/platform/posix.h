// The parts of the platform that are plain POSIX and shared by the SDL and
// headless platforms: dynamic libraries, programs, the registry file, the
// instance lock and the private temporary folder.
#pragma once

#include "platform/platform.h"

namespace mrv {

class PosixPlatform : public Platform {
 public:
  ~PosixPlatform() override;

  DateTime LocalTime() override;

  void* LoadLibrary(const std::string& path) override;
  void* GetSymbol(void* library, const std::string& name) override;
  bool StartProcess(const std::vector<std::string>& argv) override;
  bool OpenDocument(const std::string& target) override;
  bool RegistryGet(const std::string& key, const std::string& value, std::string* out) override;
  bool AcquireInstanceLock(const std::string& gameFolder) override;
  void ReleaseInstanceLock() override;
  std::string MakeTempFolder() override;
  void RemoveTempFolder(const std::string& path) override;

 private:
  int lockFd_ = -1;          // flock'd lock file of the game folder, -1 when none
  std::string lockPath_;     // its path
};

// The per-user registry file: $XDG_CONFIG_HOME/miravel/registry.ini
// (~/.config when unset). Sections are keys, entries are values.
std::string RegistryFilePath();

}  // namespace mrv
