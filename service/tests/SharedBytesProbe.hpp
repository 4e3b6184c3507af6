#pragma once

#include <cstddef>

#include "core/ServiceRules/SharedBytes.hpp"

namespace tallowmere {

// What tests of the keeping read of shared bytes that the program never asks for; the bytes name
// this class their friend.
class SharedBytesProbe {
 public:
  explicit SharedBytesProbe(const SharedBytes& bytes) : bytes_(bytes) {}
  // Bytes held in memory, counted once per piece.
  std::size_t bytesInMemory() const { return bytes_.bytesInMemory(); }

 private:
  const SharedBytes& bytes_;
};

inline SharedBytesProbe probeOf(const SharedBytes& bytes) { return SharedBytesProbe(bytes); }

}  // namespace tallowmere
