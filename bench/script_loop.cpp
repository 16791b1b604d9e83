// Script loop speed: the game
//   for %1=1 to 10000000 / add %0,%1 / next / end
// run headless through the real program (build/miravel), against Lua 5.4
// running the same loop, both as whole processes in this run; and jumps to
// the last of 10000 labels. Prints the figures; the ratio engine/Lua is the
// one to watch (1.0 or less).
//
// usage: bench_script_loop [runs]   (each figure is the median of `runs`, default 5; the two
// programs run in turn, and their ratio is the median of the pairs' ratios)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "platform/headless/headless.h"

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Runs a program to its end; the wall time in seconds, or -1 on failure.
double RunProcess(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  auto start = Clock::now();
  pid_t pid;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  double t = std::chrono::duration<double>(Clock::now() - start).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? t : -1;
}

// Runs a game folder in this process; the wall time in seconds, or -1.
double RunInProcess(const std::string& dir) {
  mrv::HeadlessPlatform platform{mrv::HeadlessOptions{}};
  mrv::GameEngine engine(platform);
  auto start = Clock::now();
  mrv::RunResult r = mrv::RunEngine(engine, dir);
  double t = std::chrono::duration<double>(Clock::now() - start).count();
  return r.kind == mrv::RunResult::End ? t : -1;
}

std::string MakeGame(const fs::path& dir, const std::string& script) {
  fs::create_directories(dir);
  std::ofstream(dir / "0.txt", std::ios::binary) << script;
  return dir.string();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The median of `runs` timings of f; -1 if any run failed.
template <typename F>
double MedianOf(int runs, F f) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    double t = f();
    if (t < 0) return -1;
    times.push_back(t);
  }
  return Median(times);
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  std::string miravel = (self.parent_path() / "miravel").string();
  fs::path root = fs::temp_directory_path() / ("miravel-bench-" + std::to_string(getpid()));

  const std::string body = "*start\nfor %1=1 to 10000000\nadd %0,%1\nnext\nend\n";
  const std::string loop = "*define\ngame\n" + body;
  std::string loopGame = MakeGame(root / "loop", loop);

  // Alternate the two programs so that both meet the same machine load. The
  // Lua loop is written as a Lua programmer would: its variable is local.
  std::vector<double> engines, luas, ratios;
  bool failed = false;
  for (int i = 0; i < runs && !failed; ++i) {
    double a = RunProcess({miravel, "--headless", loopGame});
    double b = RunProcess({"lua5.4", "-e", "local x = 0 for i = 1, 10000000 do x = x + i end"});
    failed = a < 0 || b < 0;
    engines.push_back(a);
    luas.push_back(b);
    ratios.push_back(a / b);
  }
  if (failed) {
    std::fprintf(stderr, "bench_script_loop: a run failed (%s, lua5.4)\n", miravel.c_str());
    fs::remove_all(root, ec);
    return 1;
  }
  const double engine = Median(engines), lua = Median(luas);
  double inProcess = MedianOf(runs, [&] { return RunInProcess(loopGame); });
  // The same loop with the read marks of kidokuskip being kept.
  std::string marked = MakeGame(root / "marked", "*define\nkidokuskip\ngame\n" + body);
  double inProcessMarked = MedianOf(runs, [&] { return RunInProcess(marked); });
  double start = MedianOf(runs, [&] {
    return RunProcess({miravel, "--headless", MakeGame(root / "empty", "*define\ngame\n*start\nend\n")});
  });
  if (inProcess < 0 || inProcessMarked < 0 || start < 0) {
    std::fprintf(stderr, "bench_script_loop: an in-process run failed\n");
    fs::remove_all(root, ec);
    return 1;
  }
  std::printf("loop of 10000000 (for / add / next), median of %d:\n", runs);
  std::printf("  lua5.4 -e (whole process)           %.3f s\n", lua);
  std::printf("  engine in process                   %.3f s\n", inProcess);
  std::printf("  engine in process, kidokuskip on    %.3f s\n", inProcessMarked);
  std::printf("  engine (build/miravel --headless)   %.3f s (an empty game alone: %.3f s)\n", engine,
              start);
  std::printf("  ratio engine/Lua, engine in process %.2f\n", inProcess / lua);
  std::printf("  ratio engine/Lua, both as processes %.2f [%.2f - %.2f] (median of the pairs)\n",
              Median(ratios), *std::min_element(ratios.begin(), ratios.end()),
              *std::max_element(ratios.begin(), ratios.end()));

  // Jumps to the last of 10000 labels: a loop whose body jumps there and back,
  // against the same loop without the jumps.
  const int kJumps = 1000000;
  std::string labels;
  for (int i = 0; i < 9997; ++i) labels += "*l" + std::to_string(i) + "\n";
  labels += "goto *back\n";  // after *l9996, the 10000th label (with define, start, back)
  std::string head = "*define\ngame\n*start\nfor %1=1 to " + std::to_string(kJumps) + "\n";
  std::string jumps = MakeGame(root / "jumps", head + "goto *l9996\n*back\nnext\nend\n" + labels);
  std::string plain = MakeGame(root / "plain", head + "*back\nnext\nend\n" + labels);
  double withJumps = MedianOf(runs, [&] { return RunInProcess(jumps); });
  double without = MedianOf(runs, [&] { return RunInProcess(plain); });
  fs::remove_all(root, ec);
  if (withJumps < 0 || without < 0) {
    std::fprintf(stderr, "bench_script_loop: the label game failed\n");
    return 1;
  }
  double perJump = (withJumps - without) / (2.0 * kJumps);
  std::printf("jumps between the first and the last of 10000 labels, median of %d:\n", runs);
  std::printf("  %d loop rounds with 2 gotos each     %.3f s (without the gotos %.3f s)\n", kJumps,
              withJumps, without);
  std::printf("  jumps per second                    %.2f million\n", 1e-6 / perJump);
  return 0;
}
