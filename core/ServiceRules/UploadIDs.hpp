#pragma once

#include <chrono>
#include <cstdint>

#include "base/UUID.hpp"

namespace tallowmere {

// Upload ids in the order they are made (version 7: the milliseconds since 1970, a counter, then
// random bits), each after every one made before it by the same rules. A store keyed by upload id
// then adds an upload's rows (its start, its staged body, its commit's receipt) at the end of its
// index, where the uploads of a few milliseconds share a page, rather than on a page of their own.
// An upload id is no secret: every call naming one also carries its owner's session, and its
// storage address is a token of its own. At least 62 of its bits are random.
class UploadIDs {
 public:
  base::UUID next(std::chrono::system_clock::time_point now);

 private:
  std::int64_t millis_ = -1;
  std::uint16_t counter_ = 0;
};

}  // namespace tallowmere
