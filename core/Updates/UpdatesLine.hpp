#pragma once

#include <chrono>
#include <optional>
#include <variant>

#include "core/Updates/UpdateAvailable.hpp"
#include "core/Updates/UpdateFailure.hpp"

namespace tallowmere {

// The one-line status of software updates that the updates card shows beside the version. A pure
// function of a small input and the time, together with the moment at which time alone changes
// it, so the card knows when to work it out again.
struct UpdatesLine {
  using Moment = std::chrono::system_clock::time_point;
  struct Available {
    UpdateAvailable update;
    bool waits = false;  // the program is busy, so the update waits
    bool operator==(const Available&) const = default;
  };
  struct LastChecked {
    Moment at;
    bool operator==(const LastChecked&) const = default;
  };
  struct UpToDate {
    Moment at;
    bool beta = false;
    bool operator==(const UpToDate&) const = default;
  };
  struct NoneFound {
    Moment at;
    bool beta = false;
    bool operator==(const NoneFound&) const = default;
  };
  struct Checking {
    bool operator==(const Checking&) const = default;
  };
  struct VersionAlone {
    bool operator==(const VersionAlone&) const = default;
  };
  struct Off {
    bool operator==(const Off&) const = default;
  };
  using State = std::variant<Available, LastChecked, UpToDate, NoneFound, Checking, VersionAlone, Off>;

  struct Input {
    bool on = true;
    bool beta = false;      // the running build is a beta build
    bool checking = false;  // a check runs or a press waits for one
    std::optional<Moment> pressedAt = std::nullopt;
    std::optional<UpdateAvailable> offered = std::nullopt;
    bool busy = false;
    bool failureShown = false;
    std::optional<Moment> lastCheck = std::nullopt;
    bool checkEndedThisRun = false;
    bool operator==(const Input&) const = default;
  };

  // A press shows "checking" this long even when no check runs.
  static constexpr std::chrono::seconds checkingShownFor{1};
  // A check this recent says "up to date"; an older one "no update found".
  static constexpr std::chrono::seconds upToDateFor{3600};

  static UpdatesLine line(const Input& input, Moment now);
  // None when only a change of the input can change the line.
  static std::optional<Moment> nextChange(const Input& input, Moment now);

  State state;
  bool operator==(const UpdatesLine&) const = default;
};

}  // namespace tallowmere
