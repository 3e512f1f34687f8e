#pragma once
// Timing in benchmarks: a step run a few times, its best and its median. Other work shares the
// machine, so a spell of it can only make a run slower: the best is the step's cost, the median
// shows how steady the runs were.
#include <algorithm>
#include <chrono>
#include <vector>

namespace cheyu::bench {

using Clock = std::chrono::steady_clock;

inline double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Seconds of one run of `step`.
template <class Step>
double Seconds(Step&& step) {
  const auto start = Clock::now();
  step();
  return SecondsSince(start);
}

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Runs {
  double best = 0;    // seconds
  double median = 0;  // seconds
};

// `runs` runs of `step`, each after an untimed `setup`.
template <class Setup, class Step>
Runs TimeRuns(int runs, Setup&& setup, Step&& step) {
  std::vector<double> seconds;
  for (int i = 0; i < runs; ++i) {
    setup();
    seconds.push_back(Seconds(step));
  }
  return {*std::min_element(seconds.begin(), seconds.end()), Median(seconds)};
}

template <class Step>
Runs TimeRuns(int runs, Step&& step) {
  return TimeRuns(
      runs, [] {}, step);
}

}  // namespace cheyu::bench
