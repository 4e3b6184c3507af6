/*
 * Plays without a device: start stores the callbacks, advance calls the render block by block on
 * the caller's thread and collects the result, and pause or a broken output ends the run. One
 * mutex guards the changing state and is taken anew for each block, so another thread can pause
 * between blocks. The render must not call back into the sink, because that mutex is not
 * recursive.
 */
#include "core/Playback/tests/VirtualAudioSink.hpp"

#include <algorithm>
#include <cmath>

namespace tallowmere {

// A block of zero frames would keep advance looping forever, hence at least 1.
VirtualAudioSink::VirtualAudioSink(int sampleRate, std::int64_t latencyFrames, std::int64_t blockFrames)
    : sampleRate_(sampleRate), latencyFrames_(latencyFrames), blockFrames_(std::max<std::int64_t>(1, blockFrames)) {}

std::expected<void, AudioSink::Failure> VirtualAudioSink::start(Render render, Broken broken) {
  std::lock_guard guard(mutex_);
  // A failing start leaves the callbacks and the start count as they were.
  if (failingStarts_ > 0) {
    --failingStarts_;
    return std::unexpected(Failure::unavailable);
  }
  render_ = std::move(render);
  broken_ = std::move(broken);
  running_ = true;
  // Heard frames count from zero in each run, while the collected output carries on across runs.
  pulled_ = 0;
  ++starts_;
  return {};
}

void VirtualAudioSink::pause() {
  std::lock_guard guard(mutex_);
  running_ = false;
  render_ = nullptr;
  broken_ = nullptr;
}

bool VirtualAudioSink::isRunning() const {
  std::lock_guard guard(mutex_);
  return running_;
}

std::int64_t VirtualAudioSink::heardFrames() const {
  std::lock_guard guard(mutex_);
  return running_ ? std::max<std::int64_t>(0, pulled_ - latencyFrames_) : 0;
}

void VirtualAudioSink::advance(std::int64_t frames) {
  std::vector<float> block;
  while (frames > 0) {
    std::lock_guard guard(mutex_);
    if (!running_) return;
    const auto count = std::min(frames, blockFrames_);
    block.assign(std::size_t(count), 0.0f);
    // The render is told what was heard before this block: with 960 pulled and a latency of 480,
    // that is 480.
    render_(block, std::max<std::int64_t>(0, pulled_ - latencyFrames_));
    pulled_ += count;
    output_.insert(output_.end(), block.begin(), block.end());
    frames -= count;
  }
}

void VirtualAudioSink::advanceSeconds(double seconds) { advance(std::int64_t(std::llround(seconds * sampleRate_))); }

std::vector<float> VirtualAudioSink::output() const {
  std::lock_guard guard(mutex_);
  return output_;
}

void VirtualAudioSink::clearOutput() {
  std::lock_guard guard(mutex_);
  output_.clear();
}

void VirtualAudioSink::failStarts(int count) {
  std::lock_guard guard(mutex_);
  failingStarts_ = count;
}

void VirtualAudioSink::breakOutput() {
  Broken broken;
  {
    std::lock_guard guard(mutex_);
    if (!running_) return;
    running_ = false;
    render_ = nullptr;
    broken = std::move(broken_);
  }
  // Called after the lock is released, so the handler can start or pause this sink without a
  // deadlock.
  if (broken) broken();
}

int VirtualAudioSink::starts() const {
  std::lock_guard guard(mutex_);
  return starts_;
}

}  // namespace tallowmere
