#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/UUID.hpp"
#include "core/Store/Sync/HeldDeletion.hpp"

namespace tallowmere {

// What the person is asked about deletions from the service that this computer held back.
struct HeldDeletionQuestion {
  // One shared record, deleted by the account named `otherName` when it is known. A received
  // record's deletion came from the one who shared it, never from another device of this account.
  struct OneShared {
    std::string title;
    std::optional<std::string> otherName;
    bool received = false;
    bool operator==(const OneShared&) const = default;
  };
  // Several shared records.
  struct SeveralShared {
    std::int64_t count = 0;
    bool allReceived = false;
    bool operator==(const SeveralShared&) const = default;
  };
  // More deletions at once than the hourly limit lets through.
  struct Many {
    std::int64_t count = 0;
    bool operator==(const Many&) const = default;
  };
  using Kind = std::variant<OneShared, SeveralShared, Many>;

  Kind kind;
  HeldDeletion::Reason reason = HeldDeletion::Reason::sharedUnproved;
  std::vector<base::UUID> recordIDs{};  // the records the answer applies to
  bool operator==(const HeldDeletionQuestion&) const = default;
};

}  // namespace tallowmere
