#pragma once

#include <string>
#include <variant>
#include <vector>

#include "base/UUID.hpp"
#include "core/Naming/MarkSampling.hpp"

namespace tallowmere {

// The one line the meeting window shows after an action of its panel. It lingers for a while,
// can be undone while it lingers, and then fades (the meeting model drives that).
struct MeetingConfirmation {
  // What the line reports; undoing it takes exactly that back.
  struct Removed {
    base::UUID attendeeID;  // the attendee removed
    bool operator==(const Removed&) const = default;
  };
  struct ScreenshotKept {
    base::UUID imageID;
    bool operator==(const ScreenshotKept&) const = default;
  };
  struct ScreenshotRemoved {
    base::UUID imageID;
    bool operator==(const ScreenshotRemoved&) const = default;
  };
  struct Heard {
    bool operator==(const Heard&) const = default;
  };
  struct Cleared {
    bool operator==(const Cleared&) const = default;
  };
  struct ScreenshotFailed {
    bool operator==(const ScreenshotFailed&) const = default;
  };
  using Kind = std::variant<Removed, ScreenshotKept, ScreenshotRemoved, Heard, Cleared, ScreenshotFailed>;

  // For a mark, the new mark's id; for every other kind an id made for the line. The fade
  // timer knows its line by it.
  base::UUID markID;
  std::string name;  // the attendee's name; empty for screenshots
  double time = 0;   // seconds on the recording's timeline
  MarkSampling::Outcome outcome = MarkSampling::AlreadySampled{};
  int count = 0;
  Kind kind = Heard{};
  std::vector<base::UUID> cleared;  // the marks the action deleted, for undo

  bool isClearing() const { return std::holds_alternative<Cleared>(kind); }
  bool operator==(const MeetingConfirmation&) const = default;
};

}  // namespace tallowmere
