#pragma once

// A benchmark of the program beside its reference, run as one: the two sides take turns in the
// same process, round after round, and the ratio comes from the median round of each. Run one
// after the other, the machine's load moved a ratio from 0.78 to 1.10 between two runs; taking
// turns gives both sides the same load, and the medians leave out the rounds a neighbour spoiled.
//
// Each side is one step of its work; a step that fails calls `state.SkipWithError`, which ends the
// run. A round runs the same number of steps of each side, enough for about `roundSeconds` of the
// slower one, as the median of the steps that fill a tenth of a round before the first tells it. The counters are the
// medians of a step (`programMs`, `referenceMs`) and the median of the rounds' ratios (`ratio`, the program's time over
// the reference's in the same round; for a goal in throughput, at least X of the reference's, the throughput ratio is
// its inverse, `throughputRatio`), with the spread of the ratio over the rounds (`ratioLow`, `ratioHigh`).
// BENCH_ROUND_SECONDS in the environment sets a round's length for every pair, as when a profiler should see mostly the
// rounds, not the set-up.
//
// A pair with a goal (`goal` in its options) shows it beside its figure, in the label that the console and the JSON
// output carry: "goal ratio <= 1.5: met", or "goal throughput >= 0.9: missed" for a goal in throughput. The counter
// `goalMet` is 1 or 0, so a script reads the verdict without parsing the label. A benchmark of typing holds itself to
// a frame instead (`showFrameGoal`): its slowest key painted within one frame at 60 Hz.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace bench {

struct PairedSide {
  std::function<void()> step;
  // Run before every step, outside its time (a new receiver, a file put back).
  std::function<void()> prepare = {};
  // Run after every step, outside its time.
  std::function<void()> tidy = {};
};

struct PairedOptions {
  int rounds = 9;
  double roundSeconds = 0.2;
  // The goal's form: true when the goal is a share of the reference's throughput.
  bool throughput = false;
  // Bytes or items one step handles, for the rates beside the times; 0 for none.
  std::int64_t bytesPerStep = 0;
  // The goal the pair is held to: the largest ratio allowed, or for a goal in throughput the least
  // throughput ratio asked for; 0 for a pair that only measures (a bound, a reference).
  double goal = 0;
  // For a pair that measures what bounds another's goal: that benchmark's name, shown in the label
  // beside the ratio ("bounds sealObject: ratio 1.02"), so that its verdict is read with the bound.
  // A bound that does the same work as the program (allocation included) carries the bounded
  // benchmark's goal too: the program held to it beside the least that work takes
  // ("bounds sealObject: throughput 1.08, goal throughput >= 0.9: met").
  const char* bounds = nullptr;
};

namespace paired {

inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const auto middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Seconds of `steps` steps of the side, its preparing and tidying left out.
inline double timeSteps(benchmark::State& state, const PairedSide& side, std::int64_t steps) {
  double seconds = 0;
  for (std::int64_t n = 0; n < steps && !state.error_occurred(); ++n) {
    if (side.prepare) side.prepare();
    const auto began = std::chrono::steady_clock::now();
    side.step();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    if (side.tidy) side.tidy();
  }
  return seconds;
}

// Seconds one step of the side takes: the median of the steps that fill `within`, three at least
// unless one alone takes three times that. A single step was one sample: one slowed by work left
// over from the set-up made rounds of a few steps, each then as noisy as a few microseconds are.
inline double stepSeconds(benchmark::State& state, const PairedSide& side, double within) {
  std::vector<double> times;
  double total = 0;
  while (!state.error_occurred()) {
    times.push_back(timeSteps(state, side, 1));
    total += times.back();
    if (total >= 3 * within || (total >= within && times.size() >= 3)) break;
  }
  return times.empty() ? 0 : median(times);
}

// "goal ratio <= 1.5: met" for the pair's figure against its goal.
inline std::string goalVerdict(double figure, double goal, bool throughput) {
  const bool met = throughput ? figure >= goal : figure <= goal;
  char text[96];
  std::snprintf(text, sizeof text, "goal %s %.3g: %s", throughput ? "throughput >=" : "ratio <=", goal,
                met ? "met" : "missed");
  return text;
}

}  // namespace paired

// Shows `goal` beside a figure measured some other way than by `runPaired` (a benchmark's own
// rounds): the label and the `goalMet` counter, as a pair with a goal has them.
inline void showGoal(benchmark::State& state, double figure, double goal, bool throughput) {
  state.SetLabel(paired::goalVerdict(figure, goal, throughput));
  state.counters["goal"] = goal;
  state.counters["goalMet"] = (throughput ? figure >= goal : figure <= goal) ? 1 : 0;
}

// A person sees a key once what it changed is painted; at 60 Hz a frame lasts this long.
inline constexpr double oneFrameMs = 1000.0 / 60;

// The times of single keys, each from its key event until what it changed is painted.
class KeyTimes {
 public:
  template <typename Key>
  void time(Key&& key) {
    const auto began = std::chrono::steady_clock::now();
    key();
    ms_.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count());
  }
  bool empty() const { return ms_.empty(); }
  double slowestMs() const { return ms_.empty() ? 0 : *std::max_element(ms_.begin(), ms_.end()); }
  // The time that `share` of the keys took at most (0.95: the 95th percentile).
  double percentileMs(double share) const {
    if (ms_.empty()) return 0;
    std::vector<double> sorted = ms_;
    std::sort(sorted.begin(), sorted.end());
    return sorted[std::min(sorted.size() - 1, std::size_t(share * double(sorted.size())))];
  }

 private:
  std::vector<double> ms_;
};

// The goal of a benchmark of typing: its slowest key painted within one frame. The slowest, not a
// percentile: a key a frame late is what a person feels, however rare. Beside it, the slowest key
// of the work every key must do (`bound`, measured in the same run): "goal slowest key <= 16.7 ms:
// met (3.21 ms; p95 1.02 ms; bound, updateDraft alone: 0.130 ms)".
inline void showFrameGoal(benchmark::State& state, const KeyTimes& keys, const KeyTimes& bound, const char* boundName) {
  const double slowest = keys.slowestMs();
  const bool met = !keys.empty() && slowest <= oneFrameMs;
  char text[200];
  std::snprintf(text, sizeof text, "goal slowest key <= %.1f ms: %s (%.3g ms; p95 %.3g ms; bound, %s: %.3g ms)",
                oneFrameMs, met ? "met" : "missed", slowest, keys.percentileMs(0.95), boundName, bound.slowestMs());
  state.SetLabel(text);
  state.counters["goal"] = oneFrameMs;
  state.counters["goalMet"] = met ? 1 : 0;
  state.counters["slowestKeyMs"] = slowest;
  state.counters["p95KeyMs"] = keys.percentileMs(0.95);
  state.counters["boundSlowestKeyMs"] = bound.slowestMs();
}

// Register with ->Iterations(1)->UseManualTime(): the one iteration is every round of both sides.
inline void runPaired(benchmark::State& state, const PairedSide& program, const PairedSide& reference,
                      PairedOptions options = {}) {
  for (auto _ : state) {
    // A first step of each warms caches and is left out; the next ones tell how many fill a round.
    paired::timeSteps(state, program, 1);
    paired::timeSteps(state, reference, 1);
    const char* asked = std::getenv("BENCH_ROUND_SECONDS");
    const double roundSeconds = asked ? std::atof(asked) : options.roundSeconds;
    const double programStep = paired::stepSeconds(state, program, roundSeconds / 10);
    const double referenceStep = paired::stepSeconds(state, reference, roundSeconds / 10);
    if (state.error_occurred()) return;
    const double slower = std::max({programStep, referenceStep, 1e-9});
    const auto steps = std::max<std::int64_t>(1, std::int64_t(roundSeconds / slower));
    std::vector<double> programTimes, referenceTimes, ratios;
    double total = 0;
    for (int round = 0; round < options.rounds && !state.error_occurred(); ++round) {
      // Which side goes first alternates too, so neither always follows the other's caches.
      double programSeconds = 0, referenceSeconds = 0;
      if (round % 2 == 0) {
        programSeconds = paired::timeSteps(state, program, steps);
        referenceSeconds = paired::timeSteps(state, reference, steps);
      } else {
        referenceSeconds = paired::timeSteps(state, reference, steps);
        programSeconds = paired::timeSteps(state, program, steps);
      }
      programTimes.push_back(programSeconds / double(steps));
      referenceTimes.push_back(referenceSeconds / double(steps));
      ratios.push_back(programSeconds / std::max(referenceSeconds, 1e-12));
      total += programSeconds + referenceSeconds;
    }
    if (state.error_occurred()) return;
    state.SetIterationTime(total);
    const double programMedian = paired::median(programTimes);
    const double referenceMedian = paired::median(referenceTimes);
    const double ratio = paired::median(ratios);
    state.counters["programMs"] = programMedian * 1e3;
    state.counters["referenceMs"] = referenceMedian * 1e3;
    state.counters["ratio"] = ratio;
    state.counters["ratioLow"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratioHigh"] = *std::max_element(ratios.begin(), ratios.end());
    state.counters["steps"] = double(steps * options.rounds);
    if (options.throughput) state.counters["throughputRatio"] = 1 / ratio;
    if (options.goal > 0) showGoal(state, options.throughput ? 1 / ratio : ratio, options.goal, options.throughput);
    if (options.bounds) {
      const double figure = options.throughput ? 1 / ratio : ratio;
      char text[240];
      std::snprintf(text, sizeof text, "bounds %s: %s %.3g%s%s", options.bounds,
                    options.throughput ? "throughput" : "ratio", figure, options.goal > 0 ? ", " : "",
                    options.goal > 0 ? paired::goalVerdict(figure, options.goal, options.throughput).c_str() : "");
      state.SetLabel(text);
    }
    if (options.bytesPerStep > 0) {
      state.counters["programMBps"] = double(options.bytesPerStep) / programMedian / 1e6;
      state.counters["referenceMBps"] = double(options.bytesPerStep) / referenceMedian / 1e6;
    }
  }
}

}  // namespace bench
