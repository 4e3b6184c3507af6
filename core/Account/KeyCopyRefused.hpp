#pragma once

namespace tallowmere {

// The one failure of opening anything sealed under the account's keys. It says nothing more on
// purpose: a wrong key, another account, a moved part and an altered byte look alike.
struct KeyCopyRefused {
  bool operator==(const KeyCopyRefused&) const = default;
};

}  // namespace tallowmere
