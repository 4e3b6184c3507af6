#pragma once

#include <cstdint>
#include <variant>

namespace tallowmere {

// Where the reading of an attendee screenshot dropped on a record stands, as its drop target and
// status line show it.
struct LibraryScreenshot {
  // Nothing to show.
  struct Rest {
    bool operator==(const Rest&) const = default;
  };
  // A drag is over the target and the open record can take a screenshot.
  struct DragOver {
    bool operator==(const DragOver&) const = default;
  };
  struct Reading {
    bool operator==(const Reading&) const = default;
  };
  // A reading finished with names: `count` attendees added; `skipped` names were there already,
  // were the person's own, or repeated an earlier name of the same reading.
  struct Added {
    std::int64_t count = 0;
    std::int64_t skipped = 0;
    bool operator==(const Added&) const = default;
  };
  // No names were read, or the record was no longer at hand.
  struct NothingFound {
    bool operator==(const NothingFound&) const = default;
  };

  std::variant<Rest, DragOver, Reading, Added, NothingFound> value = Rest{};

  template <typename Case>
  bool is() const {
    return std::holds_alternative<Case>(value);
  }
  bool operator==(const LibraryScreenshot&) const = default;
};

}  // namespace tallowmere
