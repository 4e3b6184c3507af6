#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "base/Bytes.hpp"

namespace tallowmere {

// The buffers of a replaced recording version, kept for the parts of the next one. A new version
// is put part by part while the one it replaces still lives, so without this every version of a
// large recording is copied into freshly mapped pages while the pages of the last one go back to
// the system. Holds one version's buffers at most: what the next replacement gives back takes
// the place of whatever is left.
class RecycledBuffers {
 public:
  // Keeps these buffers in place of any kept before.
  void keep(std::vector<base::Bytes> buffers);
  // A kept buffer of exactly the size, handed over to be filled, when there is one.
  std::optional<base::Bytes> take(std::size_t size);
  std::size_t keptBytes() const { return keptBytes_; }

 private:
  std::vector<base::Bytes> buffers_;
  std::size_t keptBytes_ = 0;
};

}  // namespace tallowmere
