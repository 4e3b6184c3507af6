#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/Bytes.hpp"

namespace tallowmere {

// The service's diarized answer for one part: { "segments": [ { "speaker", "start", "end",
// "text" }, … ] }, segments in the answer's order.
struct ParsedReply {
  struct Segment {
    std::string speaker;  // "?" when the answer gives none
    double start = 0;     // seconds from the beginning of the part
    double end = 0;
    std::string text;  // without white space or line breaks at either end
    bool operator==(const Segment&) const = default;
  };

  std::vector<Segment> segments;

  // Nothing unless the body is a JSON object whose "segments" is an array of objects. Within a
  // segment a member of the wrong type reads as its default; nothing is dropped or reordered, and
  // a start after its end is taken as it comes.
  static std::optional<ParsedReply> parse(base::ByteView body);

  // The distinct speakers in the order they first speak.
  std::vector<std::string> labels() const;

  bool operator==(const ParsedReply&) const = default;
};

}  // namespace tallowmere
