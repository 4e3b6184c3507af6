#pragma once

#include <optional>
#include <string>
#include <variant>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"

namespace tallowmere {

// Whether a deletion from the service may be carried out here.
struct DeletionVerdict {
  enum class Proof { account, pair };
  struct Proved {
    Proof proof = Proof::account;
    bool operator==(const Proved&) const = default;
  };
  struct Unproved {
    bool shared = false;              // sharing is involved: hold it for the person, never refuse
    std::optional<base::UUID> other;  // the account on the other side of that sharing
    bool operator==(const Unproved&) const = default;
  };
  struct NotADeletion {
    bool operator==(const NotADeletion&) const = default;
  };

  std::variant<Proved, Unproved, NotADeletion> value;

  bool isProved() const { return std::holds_alternative<Proved>(value); }
  bool operator==(const DeletionVerdict&) const = default;
};

// The deletion facts of one tombstone, as the service carries them.
struct DeletionClaim {
  std::optional<base::Bytes> seal;
  std::optional<std::string> sealedAt;
  std::optional<std::string> kind;  // "record", "agreement" or "account" for a partner's seal
  std::optional<base::UUID> shareID;
  std::optional<base::UUID> agreementID;
  std::optional<base::UUID> by;
  std::optional<base::UUID> senderRecordID;
  bool operator==(const DeletionClaim&) const = default;
};

}  // namespace tallowmere
