// Feeds random bytes as a game's script through loading, the label table and
// the statement loop, headless, with a short virtual time limit.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/engine.h"
#include "platform/headless/headless.h"

namespace {

std::string GameDir() {
  static std::string dir = [] {
    std::string t = (std::filesystem::temp_directory_path() / "miravel-fuzz-XXXXXX").string();
    if (!mkdtemp(t.data())) std::abort();
    return t;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string dir = GameDir();
  {
    std::ofstream out(dir + "/0.txt", std::ios::binary);
    // Most inputs should reach the game phase: give them a define block.
    out << "*define\ngame\n*start\n";
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  mrv::HeadlessOptions options;
  // 100 ms of game time: a loop that never waits stops after about 6 million commands.
  options.maxMs = 605;
  mrv::HeadlessPlatform platform(options);
  mrv::GameEngine engine(platform);
  mrv::RunEngine(engine, dir);
  return 0;
}
