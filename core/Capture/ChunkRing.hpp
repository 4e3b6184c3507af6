#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "core/Capture/AudioChunk.hpp"

namespace tallowmere {

// Carries audio from one source's real-time capture thread (the only producer) to the
// session's queue (the only consumer). The producer never locks, allocates or blocks: a chunk
// is copied into a preallocated slot or refused whole and counted. One slot always stays free,
// so a ring of N slots holds at most N - 1 chunks.
class ChunkRing final {
 public:
  static constexpr std::size_t sessionSlots = 128;
  static constexpr std::size_t sessionFramesPerSlot = 8'192;

  // Both blocks are allocated and zero-filled here, once. A size whose byte count overflows
  // stops the program.
  ChunkRing(std::size_t capacity, std::size_t framesPerSlot);
  ChunkRing(const ChunkRing&) = delete;
  ChunkRing& operator=(const ChunkRing&) = delete;

  std::size_t capacity() const { return capacity_; }
  std::size_t framesPerSlot() const { return framesPerSlot_; }

  // Producer side. `samples.data() == nullptr` (a view without storage) is refused, as is a
  // view longer than a slot; neither is split or cut.
  bool push(double hostSeconds, double sampleRate, std::span<const float> samples) noexcept;
  bool push(const AudioChunk& chunk) noexcept;

  // Consumer side: the oldest chunk, or nothing when the ring is empty.
  std::optional<AudioChunk> pop();

  // Chunks refused since the previous call; either side may call it.
  std::uint64_t takeDropped() noexcept { return dropped_.exchange(0, std::memory_order_relaxed); }

 private:
  struct Slot {
    double hostSeconds = 0;
    double sampleRate = 0;
    std::size_t count = 0;
  };

  bool refuse() noexcept;

  std::size_t capacity_;
  std::size_t framesPerSlot_;
  std::unique_ptr<Slot[]> slots_;
  std::unique_ptr<float[]> storage_;
  alignas(64) std::atomic<std::size_t> head_{0};
  alignas(64) std::atomic<std::size_t> tail_{0};
  alignas(64) std::atomic<std::uint64_t> dropped_{0};
};

}  // namespace tallowmere
