#pragma once

#include <filesystem>

#include "base/Files.hpp"

namespace tallowmere {

// Moves an item to the person's trash, from where they can still restore it.
class Trash {
 public:
  virtual ~Trash() = default;
  [[nodiscard]] virtual base::files::FileResult<void> trash(const std::filesystem::path& item) = 0;
};

}  // namespace tallowmere
