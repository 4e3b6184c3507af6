#pragma once

#include <functional>
#include <optional>
#include <string>

#include "base/ChangeNotifier.hpp"
#include "base/Listeners.hpp"
#include "base/Observed.hpp"
#include "core/Environment/LoginCheck.hpp"

namespace base {
class MainQueue;
}

namespace tallowmere {

// Which account sheet the settings window shows, and the e-mail address typed in one sheet that
// the next one starts with. At most one sheet is open: showing a route replaces the open sheet,
// showing none closes it. Main thread only.
class AccountSheets {
 public:
  // Why the password is asked for before a recovery-key step.
  enum class ProofPurpose { show, make, pending };
  // How the computer's owner was confirmed before a password proof: by the computer's own check,
  // or not at all for want of one, when the account password stands in for it.
  enum class OwnerCheck { confirmed, noAuthority, noAgent };

  struct Route {
    enum class Case {
      provePassword,
      create,
      recoveryKey,
      showKey,
      makeKey,
      deleteAllData,
      recordingsSheet,
      joinSync,
      signIn,
      approve,
      forgot,
      recoverWithKey,
      resetByEmail,
      enterKey,
      changePassword,
      deleteAccount,
    };
    Case what;
    ProofPurpose purpose = ProofPurpose::show;      // read for `provePassword` only
    OwnerCheck ownerCheck = OwnerCheck::confirmed;  // read for `provePassword` only

    static Route of(Case what) { return {what}; }
    static Route provePassword(ProofPurpose purpose, OwnerCheck ownerCheck = OwnerCheck::confirmed) {
      return {Case::provePassword, purpose, ownerCheck};
    }

    // Two password proofs are the same route when they prove for the same purpose.
    bool operator==(const Route& other) const {
      return what == other.what && (what != Case::provePassword || purpose == other.purpose);
    }
  };

  explicit AccountSheets(base::MainQueue& mainQueue);

  const std::optional<Route>& route() const { return *route_; }
  const std::string& email() const { return *email_; }

  // Opens `route` (or closes the open sheet): stores it, then always asks the presentation, even
  // for the route already open, so that its sheet starts afresh.
  void show(std::optional<Route> route);
  // Stores the route without opening or closing anything.
  void setRoute(std::optional<Route> route) { route_.set(route); }
  void setEmail(std::string email) { email_.set(std::move(email)); }

  // The presentation of a route: the settings window listens.
  base::Listeners<std::optional<Route>> routeChanged;

  [[nodiscard]] base::Observation observe(std::function<void()> observer) {
    return changes_.observe(std::move(observer));
  }

 private:
  base::ChangeNotifier changes_;
  base::Observed<std::optional<Route>> route_;
  base::Observed<std::string> email_;
};

// The sheet each route opens. The recovery-key route asks for the password first when the waiting
// key needs that proof, and otherwise shows the key.
enum class AccountSheetKind {
  provePassword,
  createDetails,
  createKey,
  showKey,
  makeKey,
  deleteAllData,
  recordingsSync,
  joinSync,
  signIn,
  approval,
  forgot,
  newPasswordWithKey,
  newPasswordByEmail,
  enterKey,
  changePassword,
  deleteAccount,
};

AccountSheetKind sheetFor(const AccountSheets::Route& route, bool pendingKeyNeedsProof);
// The password proof a route opens with: the route's own purpose, or `pending` for a waiting key.
AccountSheets::ProofPurpose proofPurposeFor(const AccountSheets::Route& route);
// Escape closes only the two sheets whose Cancel is not the key's default: deleting the account and
// deleting all data. Every other sheet closes on Escape through its Cancel button.
bool escapeClosesSheet(const AccountSheets::Route& route);
// Whether the road to a password proof goes on after the owner check's answer, and how the owner
// was confirmed: a refusal ends it; a computer with no way of asking lets the password stand in.
std::optional<AccountSheets::OwnerCheck> ownerCheckAfter(LoginAnswer answer);

}  // namespace tallowmere
