#include "core/ServiceRules/UploadIDs.hpp"

#include <algorithm>

#include "base/Random.hpp"

namespace tallowmere {

namespace {
constexpr std::uint16_t counterTop = 0x0FFF;  // the counter's 12 bits

// A millisecond's counter starts at random in its lower half, so that its ids are not numbered
// from zero and 2,048 at least fit in it.
std::uint16_t counterStart() { return static_cast<std::uint16_t>(base::randomUInt64() & 0x07FF); }
}  // namespace

base::UUID UploadIDs::next(std::chrono::system_clock::time_point now) {
  const auto clock =
      std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count());
  // A clock set back, or more ids in a millisecond than its counter holds, borrow the next one.
  if (clock > millis_) {
    millis_ = clock;
    counter_ = counterStart();
  } else if (counter_ < counterTop) {
    ++counter_;
  } else {
    ++millis_;
    counter_ = counterStart();
  }

  base::UUID id;
  const auto millis = static_cast<std::uint64_t>(millis_);
  for (int i = 0; i < 6; ++i) id.bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(millis >> (40 - 8 * i));
  id.bytes[6] = static_cast<std::uint8_t>(0x70 | (counter_ >> 8));
  id.bytes[7] = static_cast<std::uint8_t>(counter_ & 0xFF);
  const std::uint64_t random = base::randomUInt64();
  for (int i = 0; i < 8; ++i)
    id.bytes[static_cast<std::size_t>(8 + i)] = static_cast<std::uint8_t>(random >> (56 - 8 * i));
  id.bytes[8] = static_cast<std::uint8_t>((id.bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  return id;
}

}  // namespace tallowmere
