#pragma once

#include <optional>

#include "core/Account/RecoveryKey.hpp"

namespace tallowmere {

// The answer of showing the recovery key from the service's copy.
struct ShownRecoveryKey {
  enum class Case {
    key,          // opened from the service's copy
    noCopy,       // the service holds no copy of it
    unreachable,  // cannot be shown: no session or key here, a failed read, a copy that does not open
  };
  Case what = Case::unreachable;
  std::optional<RecoveryKey> key;

  bool operator==(const ShownRecoveryKey&) const = default;
};

// The answer of replacing the recovery key: the new key, or none when it is not known to have
// reached the service (the same key is sent again by a later attempt of this run).
struct KeyReplacement {
  std::optional<RecoveryKey> made;

  bool isMade() const { return made.has_value(); }
  bool operator==(const KeyReplacement&) const = default;
};

}  // namespace tallowmere
