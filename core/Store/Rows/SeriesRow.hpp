#pragma once

#include <string>

#include "base/UUID.hpp"

namespace tallowmere {

// A recurring meeting; the snapshot lists only live series, so no row fields.
struct SeriesRow {
  base::UUID id;
  std::string name;
  bool operator==(const SeriesRow&) const = default;
};

}  // namespace tallowmere
