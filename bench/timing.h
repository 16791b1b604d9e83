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

// Microseconds per call of fn(i), over `runs` calls.
template <class Fn>
double Micros(int runs, Fn fn) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  for (int i = 0; i < runs; ++i) fn(i);
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / runs;
}
