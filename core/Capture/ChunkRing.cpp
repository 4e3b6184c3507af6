#include "core/Capture/ChunkRing.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace tallowmere {

namespace {

std::size_t checkedSamples(std::size_t capacity, std::size_t framesPerSlot) {
  constexpr std::size_t largest = std::numeric_limits<std::size_t>::max() / sizeof(float);
  if (capacity == 0 || (framesPerSlot != 0 && capacity > largest / framesPerSlot)) {
    // A ring without slots or with an overflowing size is a programming error.
    std::fprintf(stderr, "ChunkRing: impossible size %zu x %zu\n", capacity, framesPerSlot);
    std::abort();
  }
  return capacity * framesPerSlot;
}

}  // namespace

ChunkRing::ChunkRing(std::size_t capacity, std::size_t framesPerSlot)
    : capacity_(capacity),
      framesPerSlot_(framesPerSlot),
      slots_(new Slot[capacity]()),
      storage_(new float[checkedSamples(capacity, framesPerSlot)]()) {}

bool ChunkRing::refuse() noexcept {
  dropped_.fetch_add(1, std::memory_order_relaxed);
  return false;
}

bool ChunkRing::push(double hostSeconds, double sampleRate, std::span<const float> samples) noexcept {
  const std::size_t h = head_.load(std::memory_order_relaxed);
  const std::size_t next = (h + 1) % capacity_;
  if (next == tail_.load(std::memory_order_acquire)) return refuse();
  if (samples.data() == nullptr || samples.size() > framesPerSlot_) return refuse();
  float* destination = storage_.get() + h * framesPerSlot_;
  if (destination != samples.data() && !samples.empty())
    std::memcpy(destination, samples.data(), samples.size() * sizeof(float));
  slots_[h] = Slot{hostSeconds, sampleRate, samples.size()};
  head_.store(next, std::memory_order_release);
  return true;
}

bool ChunkRing::push(const AudioChunk& chunk) noexcept {
  // A vector without capacity has no storage; an empty chunk is still a chunk, so give the
  // view a place to point at.
  static const float none = 0;
  const float* data = chunk.samples.data() ? chunk.samples.data() : &none;
  return push(chunk.hostSeconds, chunk.sampleRate, std::span<const float>(data, chunk.samples.size()));
}

std::optional<AudioChunk> ChunkRing::pop() {
  const std::size_t t = tail_.load(std::memory_order_relaxed);
  if (t == head_.load(std::memory_order_acquire)) return std::nullopt;
  const Slot& slot = slots_[t];
  const float* begin = storage_.get() + t * framesPerSlot_;
  AudioChunk chunk{slot.hostSeconds, slot.sampleRate, std::vector<float>(begin, begin + slot.count)};
  tail_.store((t + 1) % capacity_, std::memory_order_release);
  return chunk;
}

}  // namespace tallowmere
