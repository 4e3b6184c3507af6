#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/UUID.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "core/Transcript/Transcript.hpp"

namespace tallowmere {

// How the speaker of a line shows.
struct SpeakerLabel {
  struct User {
    std::string name;  // the person's own name as set, possibly empty
    bool operator==(const User&) const = default;
  };
  struct Named {
    std::string name;
    bool operator==(const Named&) const = default;
  };
  struct Unnamed {
    std::int64_t number = 0;
    bool operator==(const Unnamed&) const = default;
  };
  struct NotParticipant {
    bool operator==(const NotParticipant&) const = default;
  };
  std::variant<User, Named, Unnamed, NotParticipant> value;
  bool operator==(const SpeakerLabel&) const = default;
};

// The naming state of a turn's voice; the library's naming model fills it in.
struct VoiceState {
  struct Suggested {
    std::optional<std::string> name;
    std::optional<double> at;
    bool operator==(const Suggested&) const = default;
  };
  struct Confirmed {
    bool operator==(const Confirmed&) const = default;
  };
  struct Unnamed {
    bool operator==(const Unnamed&) const = default;
  };
  std::variant<Suggested, Confirmed, Unnamed> value = Confirmed{};
  bool isConfirmed() const { return std::holds_alternative<Confirmed>(value); }
  bool operator==(const VoiceState&) const = default;
};

// One shown line of a transcript. `index` is always the line's position in its list.
struct DisplayLine {
  struct Segment {
    std::int64_t index = 0;  // the source turn's position in the input's turns
    base::UUID voiceID;
    double start = 0;
    double end = 0;
    std::string text;
    bool operator==(const Segment&) const = default;
  };
  struct Turn {
    double start = 0;
    SpeakerLabel speaker;
    std::string text;
    std::vector<base::UUID> voiceIDs;
    std::vector<Segment> segments;
    bool opensRun = true;
    VoiceState state;
    bool operator==(const Turn&) const = default;
  };
  struct Silence {
    double start = 0;
    double length = 0;
    bool operator==(const Silence&) const = default;
  };
  using Content = std::variant<Turn, RecordingDetails::Cut, Silence, Transcript::Gap, RecordingDetails::Join,
                               RecordingDetails::Image>;

  std::int64_t index = 0;
  Content content;

  std::int64_t id() const { return index; }
  // Where playback jumps for this line.
  double start() const;
  const Turn* turn() const { return std::get_if<Turn>(&content); }
  bool operator==(const DisplayLine&) const = default;
};

}  // namespace tallowmere
