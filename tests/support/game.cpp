/*
 * Makes throwaway folders on disk and runs a game in one of them inside the calling process, or a
 * command through the shell. A game's script is stored as CP932 in 0.txt and its event lines
 * become a list; Run then builds a headless platform and an engine from these and keeps both, with
 * the result, for the test to inspect. Script and Events therefore come before Run, while Str and
 * Num need the engine that Run makes.
 */
#include "support/game.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "script/sjis.h"

namespace mrv::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string templ = (fs::temp_directory_path() / "miravel-test-XXXXXX").string();
  // mkdtemp overwrites the six X's in the buffer itself, so path_ may be taken from templ only
  // after the call.
  if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
  path_ = templ;
}

TempDir::~TempDir() {
  // With an error code, remove_all reports a failed removal instead of throwing out of the
  // destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

void TempDir::Write(const std::string& name, const std::string& bytes) const {
  fs::path p = fs::path(path_) / name;
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

std::string TempDir::Read(const std::string& name) const {
  std::ifstream in(fs::path(path_) / name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

Ran Shell(const std::string& command) {
  TempDir logs;
  const int status = std::system((command + " >" + logs.path() + "/out 2>" + logs.path() + "/err").c_str());
  // The return value is built before `logs` is destroyed, so both files still exist when they are
  // read.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, logs.Read("out"), logs.Read("err")};
}

void Game::Script(const std::string& utf8) const { dir.Write("0.txt", Utf8ToSjis(utf8)); }

void Game::Events(const std::string& lines) {
  std::string error;
  if (!ParseEventScript(lines, &events, &error)) throw std::runtime_error(error);
}

RunResult& Game::Run(int64_t maxMs) {
  options.maxMs = maxMs;
  platform = std::make_unique<HeadlessPlatform>(options);
  platform->AddEvents(events);
  // The permissions have to be in place before RunEngine starts the game.
  if (allowLibraries) AllowLibraries(*platform, dir.path());
  engine = std::make_unique<GameEngine>(*platform);
  engine->keepLines = true;  // as a dump would
  result = RunEngine(*engine, dir.path());
  platform->FlushFrames();
  return result;
}

std::string Game::Str(int n) const { return SjisToUtf8(engine->vars.str[n]); }

void AllowLibraries(HeadlessPlatform& platform, const std::string& folder) {
  const std::string root = fs::canonical(folder).string();
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string ext = entry.path().extension().string();
    if (entry.is_regular_file() && (ext == ".so" || ext == ".dll"))
      platform.RememberPermission(root, fs::canonical(entry.path()).string(), true);
  }
}

std::unique_ptr<Game> RunScript(const std::string& utf8Script, int64_t maxMs) {
  auto g = std::make_unique<Game>();
  g->Script(utf8Script);
  g->Run(maxMs);
  return g;
}

}  // namespace mrv::test
