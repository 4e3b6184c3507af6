#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <variant>

namespace tallowmere {

// How far sync has got, as the sync engines report it and the account views show it.
struct SyncStatus {
  struct Syncing {  // records: `done` of `total`
    std::int64_t done = 0;
    std::int64_t total = 0;
    bool operator==(const Syncing&) const = default;
  };
  struct SendingRecordings {
    std::int64_t count = 0;
    std::int64_t bytesLeft = 0;
    bool operator==(const SendingRecordings&) const = default;
  };
  struct UpToDate {
    std::chrono::system_clock::time_point at;
    bool operator==(const UpToDate&) const = default;
  };
  struct Off {
    bool operator==(const Off&) const = default;
  };
  // The last pass could not reach the service; `lastReachedAt` is when the last one that did
  // ended (none: none did since the program started).
  struct Waiting {
    std::optional<std::chrono::system_clock::time_point> lastReachedAt;
    bool operator==(const Waiting&) const = default;
  };
  struct WaitingForService {
    bool operator==(const WaitingForService&) const = default;
  };
  // The service refused a change for the account's storage quota: what is new waits here.
  struct StorageFull {
    bool operator==(const StorageFull&) const = default;
  };

  std::variant<Off, Syncing, SendingRecordings, UpToDate, Waiting, WaitingForService, StorageFull> value;

  // True while records or recording files are on their way.
  bool isMoving() const {
    return std::holds_alternative<Syncing>(value) || std::holds_alternative<SendingRecordings>(value);
  }
  bool isOff() const { return std::holds_alternative<Off>(value); }

  bool operator==(const SyncStatus&) const = default;
};

}  // namespace tallowmere
