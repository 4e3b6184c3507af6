#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <variant>

namespace tallowmere {

// A newer version offered by the update feed.
struct UpdateAvailable {
  std::int64_t build = 0;
  std::string version;
  bool operator==(const UpdateAvailable&) const = default;
};

// Why an update could not be checked for or installed.
enum class UpdateFailureCode {
  downloadFailed,
  signatureInvalid,
  installFailed,
  feedUnreadable,
  checkFailed,
  checkNotStarted
};

// The state the status line of the updates card shows.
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

  State state;
  bool operator==(const UpdatesLine&) const = default;
};

}  // namespace tallowmere
