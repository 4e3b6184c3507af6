#pragma once

#include <optional>

#include "packages/formats/FormatFailure.hpp"

namespace marlowgate {

// How the kept log's file was found when the kept log was made.
struct KeptLogOpening {
  enum class State {
    startedAfresh,  // it existed but could not be read (`reason`), and was replaced by an empty one
    found,          // it was read
    created,        // there was none; the first line creates it
    newerVersion,   // a newer version wrote it; it is left untouched, lines stay in memory
  };
  State state = State::created;
  std::optional<FormatFailure> reason;  // only for startedAfresh

  bool operator==(const KeptLogOpening&) const = default;
};

}  // namespace marlowgate
