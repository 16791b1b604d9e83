// Test support: a game folder made in the test, run headless in-process.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "platform/headless/headless.h"

namespace mrv::test {

// A fresh temporary folder, removed at destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  // Writes a file (name relative to the folder), making its parent folders.
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;

 private:
  std::string path_;
};

// What a command run through the shell did: its exit status (-1 when it did
// not exit) and what it wrote to standard output and standard error.
struct Ran {
  int status;
  std::string out, err;
};
Ran Shell(const std::string& command);

// A game: its folder, its platform and its engine, run in this process.
struct Game {
  TempDir dir;
  HeadlessOptions options;
  std::vector<ScriptedEvent> events;
  std::unique_ptr<HeadlessPlatform> platform;
  std::unique_ptr<GameEngine> engine;
  RunResult result;
  // The player allows every library in the folder when the run starts
  // (false: the game's plug-ins are asked about as in a real run).
  bool allowLibraries = true;

  // Writes the script as 0.txt. Text is UTF-8 here and stored as CP932.
  void Script(const std::string& utf8) const;
  // Adds event-script lines ("<ms> <verb> [args]").
  void Events(const std::string& lines);
  // Runs the game until it ends (max virtual ms, default 60 s).
  RunResult& Run(int64_t maxMs = 60000);

  int32_t Num(int n) const { return engine->vars.num[n]; }
  std::string Str(int n) const;  // UTF-8
};

// Remembers the player's consent, for the game in `folder`, to load each
// library file (".so", ".dll") below it, as if asked and answered yes.
void AllowLibraries(HeadlessPlatform& platform, const std::string& folder);

// Runs `script` (UTF-8) as 0.txt and returns the finished game.
std::unique_ptr<Game> RunScript(const std::string& utf8Script, int64_t maxMs = 60000);

}  // namespace mrv::test
