#pragma once

#include <string>

namespace tallowmere {

// One line of a transcript as the full-text index keeps it, before it is stored.
struct IndexTurn {
  double start = 0;     // where the line starts, in recording time
  std::string speaker;  // a person's id, or "voice:" and the voice's number
  std::string text;     // what is said
  bool operator==(const IndexTurn&) const = default;
};

}  // namespace tallowmere
