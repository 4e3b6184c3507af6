#pragma once

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace tallowmere::platform::testing {

inline double monotonicNow() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// What a source pushed, collected from its capture thread.
class Recording {
 public:
  struct Chunk {
    double hostSeconds;
    double sampleRate;
    std::vector<float> samples;
  };

  bool push(double hostSeconds, double sampleRate, std::span<const float> samples) {
    std::lock_guard guard(mutex_);
    chunks_.push_back({hostSeconds, sampleRate, {samples.begin(), samples.end()}});
    changed_.notify_all();
    return true;
  }

  std::vector<Chunk> chunks() const {
    std::lock_guard guard(mutex_);
    return chunks_;
  }

  // Waits (at most 10 s) until the recording holds a loud stretch of at least `seconds`.
  bool waitForSound(double seconds) {
    std::unique_lock guard(mutex_);
    return changed_.wait_for(guard, std::chrono::seconds(10), [&] { return loudSeconds() >= seconds; });
  }

  // The samples of every chunk, in order.
  std::vector<float> samples() const {
    std::lock_guard guard(mutex_);
    std::vector<float> all;
    for (const auto& chunk : chunks_) all.insert(all.end(), chunk.samples.begin(), chunk.samples.end());
    return all;
  }

  // The loud part of the recording: its peak and its frequency from the rising zero crossings.
  // Only the stretches that sound count: a player starved on a busy machine leaves gaps of
  // silence in the tone, which must not read as a lower note.
  struct Tone {
    float peak = 0;
    double hertz = 0;
  };
  Tone tone(double sampleRate) const {
    const auto all = samples();
    Tone tone;
    const auto sounding = soundingSamples(all, std::size_t(sampleRate / 1000));
    int rising = 0;
    std::size_t counted = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
      tone.peak = std::max(tone.peak, std::fabs(all[i]));
      if (!sounding[i]) continue;
      ++counted;
      if (i > 0 && sounding[i - 1] && all[i - 1] < 0 && all[i] >= 0) ++rising;
    }
    if (counted > 1) tone.hertz = rising / (double(counted) / sampleRate);
    return tone;
  }

 private:
  // Samples within `reach` of a loud one: a tone dips below the loudness bar only briefly around
  // its zero crossings, so this spans a tone whole and leaves out any longer silence.
  static std::vector<bool> soundingSamples(const std::vector<float>& all, std::size_t reach) {
    std::vector<bool> sounding(all.size(), false);
    const auto loud = [&](std::size_t i) { return std::fabs(all[i]) > 0.05f; };
    std::size_t sinceLoud = reach + 1;
    for (std::size_t i = 0; i < all.size(); ++i) {
      sinceLoud = loud(i) ? 0 : sinceLoud + 1;
      if (sinceLoud <= reach) sounding[i] = true;
    }
    std::size_t untilLoud = reach + 1;
    for (std::size_t i = all.size(); i-- > 0;) {
      untilLoud = loud(i) ? 0 : untilLoud + 1;
      if (untilLoud <= reach) sounding[i] = true;
    }
    return sounding;
  }

  double loudSeconds() const {
    double seconds = 0;
    for (const auto& chunk : chunks_)
      if (!chunk.samples.empty() &&
          std::any_of(chunk.samples.begin(), chunk.samples.end(), [](float s) { return std::fabs(s) > 0.05f; }))
        seconds += double(chunk.samples.size()) / chunk.sampleRate;
    return seconds;
  }

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Chunk> chunks_;
};

}  // namespace tallowmere::platform::testing
