#pragma once

#include "base/Bytes.hpp"
#include "base/Random.hpp"

namespace tallowmere {

// The key with which a person can get back into their account when every device is lost.
struct RecoveryKey {
  static constexpr std::size_t byteCount = 20;
  base::Bytes bytes;

  static RecoveryKey make() { return RecoveryKey{base::randomBytes(byteCount)}; }
  bool operator==(const RecoveryKey&) const = default;
};

}  // namespace tallowmere
