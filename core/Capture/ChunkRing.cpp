#include "core/Capture/ChunkRing.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

namespace tallowmere {

namespace {

[[noreturn]] void impossible(std::size_t capacity, std::size_t framesPerSlot, std::size_t frames) {
  // A ring without slots or with an overflowing size is a programming error.
  std::fprintf(stderr, "ChunkRing: impossible size %zu x %zu, %zu frames\n", capacity, framesPerSlot, frames);
  std::abort();
}

std::size_t defaultFrames(std::size_t capacity, std::size_t framesPerSlot) {
  if (capacity == 0 || (framesPerSlot != 0 && capacity > std::numeric_limits<std::size_t>::max() / framesPerSlot))
    impossible(capacity, framesPerSlot, 0);
  return capacity * framesPerSlot;
}

std::size_t checkedFrames(std::size_t capacity, std::size_t framesPerSlot, std::size_t frames) {
  constexpr std::size_t largest = std::numeric_limits<std::size_t>::max() / sizeof(float);
  if (capacity == 0 || frames > largest || capacity > largest / sizeof(float))
    impossible(capacity, framesPerSlot, frames);
  return frames;
}

}  // namespace

ChunkRing::ChunkRing(std::size_t capacity, std::size_t framesPerSlot)
    : ChunkRing(capacity, framesPerSlot, defaultFrames(capacity, framesPerSlot)) {}

ChunkRing::ChunkRing(std::size_t capacity, std::size_t framesPerSlot, std::size_t frames)
    : capacity_(capacity),
      framesPerSlot_(framesPerSlot),
      frames_(checkedFrames(capacity, framesPerSlot, frames)),
      slots_(new Slot[capacity]),
      // Left unfilled: a sample is read only after a push wrote it, and a session's rings are
      // megabytes that zeroing would touch page by page at every start.
      storage_(new float[frames]) {}

bool ChunkRing::refuse() noexcept {
  dropped_.fetch_add(1, std::memory_order_relaxed);
  return false;
}

bool ChunkRing::push(double hostSeconds, double sampleRate, std::span<const float> samples) noexcept {
  const std::size_t h = head_.load(std::memory_order_relaxed);
  const std::size_t next = (h + 1) % capacity_;
  if (next == tail_.load(std::memory_order_acquire)) return refuse();
  const std::size_t count = samples.size();
  if (samples.data() == nullptr || count > framesPerSlot_ || count > frames_) return refuse();
  // The chunk's samples lie in one piece: one that would run past the end starts at the beginning.
  std::uint64_t first = placed_;
  if (count > 0) {
    const std::size_t offset = std::size_t(first % frames_);
    if (offset + count > frames_) first += frames_ - offset;
  }
  // The room must hold nothing still unread: every sample placed before the room comes round
  // again (at most up to what was placed at all) must have been given back.
  if (first + count > frames_) {
    const std::uint64_t mustBeGivenBack = std::min<std::uint64_t>(placed_, first + count - frames_);
    if (released_.load(std::memory_order_acquire) < mustBeGivenBack) return refuse();
  }
  if (count > 0) std::memcpy(storage_.get() + first % frames_, samples.data(), count * sizeof(float));
  slots_[h] = Slot{hostSeconds, sampleRate, first, count, std::exchange(lostBeforeNextPush_, 0)};
  placed_ = first + count;
  head_.store(next, std::memory_order_release);
  if (arrived_ && !announced_.exchange(true, std::memory_order_acq_rel)) arrived_();
  return true;
}

bool ChunkRing::push(const AudioChunk& chunk) noexcept {
  // A vector without capacity has no storage; an empty chunk is still a chunk, so give the
  // view a place to point at.
  static const float none = 0;
  const float* data = chunk.samples.data() ? chunk.samples.data() : &none;
  if (chunk.lostSecondsBefore > 0) noteLost(chunk.lostSecondsBefore);
  return push(chunk.hostSeconds, chunk.sampleRate, std::span<const float>(data, chunk.samples.size()));
}

std::optional<AudioChunk> ChunkRing::pop() {
  AudioChunk chunk;
  if (!pop(chunk)) return std::nullopt;
  return chunk;
}

bool ChunkRing::pop(AudioChunk& chunk) {
  const std::size_t t = tail_.load(std::memory_order_relaxed);
  if (t == head_.load(std::memory_order_acquire)) return false;
  const Slot slot = slots_[t];
  const float* begin = storage_.get() + (slot.count > 0 ? slot.first % frames_ : 0);
  chunk.hostSeconds = slot.hostSeconds;
  chunk.sampleRate = slot.sampleRate;
  chunk.samples.assign(begin, begin + slot.count);
  chunk.lostSecondsBefore = double(slot.lostMicrosecondsBefore) / 1e6;
  // The samples are copied out before their room is handed back to the producer.
  released_.store(slot.first + slot.count, std::memory_order_release);
  tail_.store((t + 1) % capacity_, std::memory_order_release);
  return true;
}

}  // namespace tallowmere
