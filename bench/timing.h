// Timing for the benchmarks: a plain steady clock, as the engine's own code
// never uses one.
#pragma once

#include <chrono>

// Runs fn until about half a second has passed; seconds per run.
template <class Fn>
double SecondsPerRun(Fn fn) {
  using Clock = std::chrono::steady_clock;
  int runs = 0;
  const auto start = Clock::now();
  double elapsed = 0;
  do {
    fn();
    ++runs;
    elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  } while (elapsed < 0.5);
  return elapsed / runs;
}
