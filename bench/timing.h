// Timing for the benchmarks: a plain steady clock, as the engine's own code
// never uses one.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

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

// Two pieces of work timed in turn, round by round, so that a machine whose
// speed drifts (other programs, the clock) moves both alike: per round,
// `calls` calls of a, then as many of b. The medians of the rounds, in
// microseconds per call, and the median of the rounds' ratios a / b with
// the lowest and highest.
struct Paired {
  double a = 0, b = 0;                 // median microseconds per call
  double ratio = 0, low = 0, high = 0; // a / b: median, lowest, highest round
};

template <class A, class B>
Paired PairedRounds(int rounds, int calls, A a, B b) {
  std::vector<double> as, bs, rs;
  for (int r = 0; r < rounds; ++r) {
    const double ta = Micros(calls, a), tb = Micros(calls, b);
    as.push_back(ta);
    bs.push_back(tb);
    rs.push_back(ta / tb);
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  Paired p;
  p.a = median(as);
  p.b = median(bs);
  p.ratio = median(rs);
  p.low = *std::min_element(rs.begin(), rs.end());
  p.high = *std::max_element(rs.begin(), rs.end());
  return p;
}
