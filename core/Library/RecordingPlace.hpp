#pragma once

#include <cstdint>
#include <optional>
#include <variant>

#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

// Where the open record's recording files of one kind are, when some of them were made on another
// computer. Byte counts are the total size of those files.
struct RecordingPlace {
  // Not all of them are here, and none of the record's files is being fetched.
  struct NotHere {
    std::int64_t bytes = 0;
    bool operator==(const NotHere&) const = default;
  };
  // Another file of the record is being fetched, none of these.
  struct WaitingToDownload {
    std::int64_t bytes = 0;
    bool operator==(const WaitingToDownload&) const = default;
  };
  struct Downloading {
    std::int64_t done = 0;
    std::int64_t of = 0;
    bool operator==(const Downloading&) const = default;
  };
  // Every one of them was fetched; `at` the latest completion.
  struct Downloaded {
    std::int64_t bytes = 0;
    std::optional<marlowgate::Timestamp> at;
    bool operator==(const Downloaded&) const = default;
  };
  struct NoRoom {
    std::int64_t bytes = 0;
    bool operator==(const NoRoom&) const = default;
  };
  // One of them has not left the computer that made it.
  struct StillOnMaker {
    bool operator==(const StillOnMaker&) const = default;
  };
  // A fetched copy failed to open.
  struct Unreadable {
    bool operator==(const Unreadable&) const = default;
  };

  std::variant<NotHere, WaitingToDownload, Downloading, Downloaded, NoRoom, StillOnMaker, Unreadable> value;
  bool operator==(const RecordingPlace&) const = default;
};

}  // namespace tallowmere
