#pragma once

#include <string>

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
