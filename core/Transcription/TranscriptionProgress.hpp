#pragma once

#include <cstdint>
#include <variant>

namespace tallowmere {

// How far the running transcription of a record is.
struct TranscriptionProgress {
  // `done` parts of `total` are finished; `within` is the progress of the parts in flight,
  // counted in parts (a sum of fractions, one per part in flight).
  struct Parts {
    std::int64_t done = 0;
    std::int64_t total = 0;
    double within = 0;
    bool operator==(const Parts&) const = default;
  };
  // From 0 to 1, for an engine that does not work in parts.
  struct Fraction {
    double value = 0;
    bool operator==(const Fraction&) const = default;
  };

  std::variant<Parts, Fraction> value;
  bool operator==(const TranscriptionProgress&) const = default;
};

}  // namespace tallowmere
