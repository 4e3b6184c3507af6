#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "core/Capture/AudioChunk.hpp"

namespace tallowmere {

// Carries audio from one source's real-time capture thread (the only producer) to the
// session's queue (the only consumer). The producer never locks, allocates or blocks: a chunk
// is copied into preallocated storage or refused whole and counted. One slot always stays free,
// so a ring of N slots holds at most N - 1 chunks.
//
// Chunks are packed one after another into a shared block of samples, so a ring holds as many
// seconds of small chunks as of large ones: a sound server that hands over audio in blocks of a
// few milliseconds must not fill a ring of slots long before its samples are used up.
class ChunkRing final {
 public:
  // The session's rings: at least `sessionSeconds` of audio at rates up to `sessionRate`, in
  // chunks down to `sessionSeconds * sessionRate / sessionSlots` frames (a fraction of a
  // millisecond at 48 kHz); a chunk holds at most `sessionFramesPerSlot` frames.
  static constexpr double sessionSeconds = 6;
  static constexpr std::size_t sessionRate = 192'000;
  static constexpr std::size_t sessionSlots = 32'768;
  static constexpr std::size_t sessionFramesPerSlot = 8'192;
  static constexpr std::size_t sessionFrames = std::size_t(sessionSeconds * double(sessionRate));

  // A ring of `capacity` slots, each chunk at most `framesPerSlot` frames, all chunks together at
  // most `frames` frames (by default as many as `capacity - 1` chunks of the largest size need).
  // The storage is allocated here, once. A size whose byte count overflows stops the program.
  ChunkRing(std::size_t capacity, std::size_t framesPerSlot);
  ChunkRing(std::size_t capacity, std::size_t framesPerSlot, std::size_t frames);
  ChunkRing(const ChunkRing&) = delete;
  ChunkRing& operator=(const ChunkRing&) = delete;

  std::size_t capacity() const { return capacity_; }
  std::size_t framesPerSlot() const { return framesPerSlot_; }
  std::size_t frames() const { return frames_; }

  // Producer side. `samples.data() == nullptr` (a view without storage) is refused, as is a
  // view longer than a slot; neither is split or cut.
  bool push(double hostSeconds, double sampleRate, std::span<const float> samples) noexcept;
  bool push(const AudioChunk& chunk) noexcept;
  // Producer side: `seconds` of audio the source could not deliver lie before its next chunk (the
  // sound server lost them), so the gap before that chunk is an overrun. The loss travels with that
  // chunk (`AudioChunk::lostSecondsBefore`): a consumer that pops the audio on either side of it in
  // one go still knows which gap it belongs to.
  void noteLost(double seconds) noexcept {
    const auto microseconds = std::uint64_t(std::max(seconds, 0.0) * 1e6 + 0.5);
    lostMicroseconds_.fetch_add(microseconds, std::memory_order_relaxed);
    lostBeforeNextPush_ += microseconds;
  }

  // Consumer side, before the producer starts: `arrived` runs on the producer's thread after a
  // push, once until the consumer calls `awaitArrival`, so that the consumer can write audio as it
  // comes instead of at its next beat. The ring itself still neither locks nor allocates; what
  // `arrived` does is the consumer's.
  void onArrival(std::function<void()> arrived) { arrived_ = std::move(arrived); }
  // Consumer side, before it pops: the next push calls `arrived` again.
  void awaitArrival() noexcept { announced_.store(false, std::memory_order_release); }

  // Consumer side: the oldest chunk, or nothing when the ring is empty.
  std::optional<AudioChunk> pop();
  // The same into `chunk`, whose samples keep their storage from one chunk to the next; false
  // (and `chunk` untouched) when the ring is empty.
  bool pop(AudioChunk& chunk);

  // Chunks refused since the previous call; either side may call it.
  std::uint64_t takeDropped() noexcept { return dropped_.exchange(0, std::memory_order_relaxed); }
  // Seconds of audio noted lost since the previous call (to the microsecond), whichever chunks they
  // lie before; either side may call it.
  double takeLostSeconds() noexcept { return double(lostMicroseconds_.exchange(0, std::memory_order_relaxed)) / 1e6; }

 private:
  struct Slot {
    double hostSeconds = 0;
    double sampleRate = 0;
    std::uint64_t first = 0;  // position of the first sample, counted from the ring's start
    std::size_t count = 0;
    std::uint64_t lostMicrosecondsBefore = 0;
  };

  bool refuse() noexcept;

  std::size_t capacity_;
  std::size_t framesPerSlot_;
  std::size_t frames_;
  std::unique_ptr<Slot[]> slots_;
  std::unique_ptr<float[]> storage_;
  // Samples ever placed (the producer's) and ever given back (the consumer's); a chunk that would
  // run past the storage's end starts at its beginning instead, and the skipped tail counts as
  // placed until that chunk is given back.
  std::uint64_t placed_ = 0;
  // The producer's: what it noted lost since its last chunk got in.
  std::uint64_t lostBeforeNextPush_ = 0;
  alignas(64) std::atomic<std::uint64_t> released_{0};
  alignas(64) std::atomic<std::size_t> head_{0};
  alignas(64) std::atomic<std::size_t> tail_{0};
  alignas(64) std::atomic<std::uint64_t> dropped_{0};
  std::atomic<std::uint64_t> lostMicroseconds_{0};
  std::function<void()> arrived_;
  std::atomic<bool> announced_{false};
};

}  // namespace tallowmere
