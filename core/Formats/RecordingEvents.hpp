#pragma once

#include <array>
#include <string>
#include <string_view>

#include "base/EnumText.hpp"
#include "packages/formats/Seconds.hpp"

namespace tallowmere {

// What happened while a recording ran, as its details tell it: the cuts its time line leaves out,
// the extensions of its maximum length, the system's events and the errors raised
// (`RecordingDetails::Cut`, `Extension`, `SystemEvent`, `RaisedError`).

struct RecordingCut {
  enum class Cause { pause, sleep };
  marlowgate::Seconds at;
  marlowgate::Seconds wallLength;
  Cause cause = Cause::pause;
  bool operator==(const RecordingCut&) const = default;
};

struct RecordingExtension {
  marlowgate::Seconds at;
  marlowgate::Seconds seconds;
  bool operator==(const RecordingExtension&) const = default;
};

struct RecordingSystemEvent {
  enum class Kind { screenLocked, screenUnlocked, sleep, wake };
  marlowgate::Seconds at;
  Kind kind = Kind::sleep;
  bool operator==(const RecordingSystemEvent&) const = default;
};

struct RecordingError {
  marlowgate::Seconds at;
  std::string code;  // a dotted error code, kept as text even when unknown to this program
  bool operator==(const RecordingError&) const = default;
};

}  // namespace tallowmere

template <>
struct base::EnumTexts<tallowmere::RecordingCut::Cause> {
  using E = tallowmere::RecordingCut::Cause;
  static constexpr auto cases =
      std::to_array<std::pair<E, std::string_view>>({{E::pause, "pause"}, {E::sleep, "sleep"}});
};

template <>
struct base::EnumTexts<tallowmere::RecordingSystemEvent::Kind> {
  using E = tallowmere::RecordingSystemEvent::Kind;
  static constexpr auto cases = std::to_array<std::pair<E, std::string_view>>({{E::screenLocked, "screen_locked"},
                                                                               {E::screenUnlocked, "screen_unlocked"},
                                                                               {E::sleep, "sleep"},
                                                                               {E::wake, "wake"}});
};
