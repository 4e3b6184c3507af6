#pragma once

#include "base/UUID.hpp"

namespace tallowmere {

// One line of a transcript that matched a search: the record and where the line starts.
struct SearchHit {
  base::UUID recordID;
  double start = 0;  // seconds of recording time
  bool operator==(const SearchHit&) const = default;
};

}  // namespace tallowmere
