#pragma once

#include <string>
#include <utility>
#include <variant>

namespace tallowmere {

// What the person chose for one voice: a name, not a participant, or nothing.
struct VoiceChoice {
  struct Named {
    std::string name;
    bool operator==(const Named&) const = default;
  };
  struct NotParticipant {
    bool operator==(const NotParticipant&) const = default;
  };
  struct None {
    bool operator==(const None&) const = default;
  };
  std::variant<Named, NotParticipant, None> value = None{};

  static VoiceChoice name(std::string text) { return {Named{std::move(text)}}; }
  static VoiceChoice notParticipant() { return {NotParticipant{}}; }
  static VoiceChoice none() { return {None{}}; }
  bool operator==(const VoiceChoice&) const = default;
};

}  // namespace tallowmere
