/*
 * Holds one reason for turning a merge down as a variant of small structs, so that whole refusals
 * compare with == and only the reason that has a figure carries one.
 */
#pragma once

#include <cstdint>
#include <variant>

namespace tallowmere {

// Why records cannot be merged.
struct MergeRefusal {
  struct NoRoom {
    std::int64_t bytesNeeded = 0;
    bool operator==(const NoRoom&) const = default;
  };
  struct TooFew {
    bool operator==(const TooFew&) const = default;
  };
  struct Busy {  // one of them is recording or being transcribed
    bool operator==(const Busy&) const = default;
  };
  struct AwaitingTranscribe {
    bool operator==(const AwaitingTranscribe&) const = default;
  };
  struct NewerFormat {
    bool operator==(const NewerFormat&) const = default;
  };
  struct Unreachable {
    bool operator==(const Unreachable&) const = default;
  };
  struct RecordedElsewhere {
    bool operator==(const RecordedElsewhere&) const = default;
  };
  using Reason = std::variant<NoRoom, TooFew, Busy, AwaitingTranscribe, NewerFormat, Unreachable, RecordedElsewhere>;

  // A default-made refusal holds the first alternative, NoRoom with bytesNeeded 0, so reordering
  // the variant changes what that means.
  Reason reason;
  bool operator==(const MergeRefusal&) const = default;
};

}  // namespace tallowmere
