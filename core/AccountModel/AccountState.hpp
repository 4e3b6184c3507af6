#pragma once

namespace tallowmere {

// Whether an account is signed in on this computer, and whether its records are locked (the
// service's password copy of the account key is stale: no account key is handed out).
struct AccountState {
  bool signedIn = false;
  bool locked = false;

  static AccountState noAccount() { return {}; }
  static AccountState signedInWith(bool locked) { return {true, locked}; }
  bool isOpen() const { return signedIn && !locked; }
  bool operator==(const AccountState&) const = default;
};

}  // namespace tallowmere
