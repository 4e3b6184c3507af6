#pragma once

#include <string>
#include <variant>

namespace tallowmere {

// The state of a record's Markdown copy as the record view tells it.
struct CopyLine {
  struct Written {
    std::string folder;  // the name of the folder holding the copy
    bool operator==(const Written&) const = default;
  };
  struct Waiting {
    bool operator==(const Waiting&) const = default;
  };
  // The transcription failed with stretches left out; the copy waits for them.
  struct WaitingForGaps {
    bool operator==(const WaitingForGaps&) const = default;
  };
  // A copy is written or waiting, but its folder cannot be named.
  struct Unreachable {
    bool operator==(const Unreachable&) const = default;
  };
  struct Moved {
    bool operator==(const Moved&) const = default;
  };

  std::variant<Written, Waiting, WaitingForGaps, Unreachable, Moved> value;
  bool operator==(const CopyLine&) const = default;
};

}  // namespace tallowmere
