#include "platform/window.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>

namespace mrv {

std::unique_ptr<Platform> OpenWindowPlatform(const std::string& framesDir) {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  // Beside the program in a build folder; installed, in its own library folder.
  std::string module = (self.parent_path() / "miravel-sdl.so").string();
  if (!std::filesystem::exists(module, ec))
    module = (self.parent_path() / MIRAVEL_MODULE_DIR / "miravel-sdl.so").lexically_normal().string();
  // Stays loaded for the life of the process: the platform's code lives there.
  void* library = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* why = dlerror();
    std::fprintf(stderr, "miravel: cannot load the window platform: %s\n", why ? why : module.c_str());
    return nullptr;
  }
  using Create = Platform* (*)(const char*);
  auto create = reinterpret_cast<Create>(dlsym(library, "MiravelCreateSdlPlatform"));
  if (!create) {
    std::fprintf(stderr, "miravel: %s has no window platform\n", module.c_str());
    return nullptr;
  }
  return std::unique_ptr<Platform>(create(framesDir.c_str()));
}

}  // namespace mrv
