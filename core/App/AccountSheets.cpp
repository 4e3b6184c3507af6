/*
 * Keeps which account sheet is open and decides what a route means for the window. show() stores
 * the route and tells the listeners of routeChanged, while the free functions below keep no state
 * and answer from their arguments alone.
 */
#include "core/App/AccountSheets.hpp"

namespace tallowmere {

AccountSheets::AccountSheets(base::MainQueue& mainQueue)
    : changes_(mainQueue), route_(changes_, std::nullopt), email_(changes_, std::string{}) {}

void AccountSheets::show(std::optional<Route> route) {
  // Stored before the listeners are told, so that one reading route() during the notification
  // finds the new route and not the one it replaces.
  route_.set(route);
  routeChanged.notify(route);
}

AccountSheetKind sheetFor(const AccountSheets::Route& route, bool pendingKeyNeedsProof) {
  using C = AccountSheets::Route::Case;
  switch (route.what) {
    case C::provePassword:
      return AccountSheetKind::provePassword;
    case C::create:
      return AccountSheetKind::createDetails;
    case C::recoveryKey:
      // The one route that reads the flag. With it set, the password sheet opens, and
      // proofPurposeFor gives that sheet `pending`.
      return pendingKeyNeedsProof ? AccountSheetKind::provePassword : AccountSheetKind::createKey;
    case C::showKey:
      return AccountSheetKind::showKey;
    case C::makeKey:
      return AccountSheetKind::makeKey;
    case C::deleteAllData:
      return AccountSheetKind::deleteAllData;
    case C::recordingsSheet:
      return AccountSheetKind::recordingsSync;
    case C::joinSync:
      return AccountSheetKind::joinSync;
    case C::signIn:
      return AccountSheetKind::signIn;
    case C::approve:
      return AccountSheetKind::approval;
    case C::forgot:
      return AccountSheetKind::forgot;
    case C::recoverWithKey:
      return AccountSheetKind::newPasswordWithKey;
    case C::resetByEmail:
      return AccountSheetKind::newPasswordByEmail;
    case C::enterKey:
      return AccountSheetKind::enterKey;
    case C::changePassword:
      return AccountSheetKind::changePassword;
    case C::deleteAccount:
      return AccountSheetKind::deleteAccount;
  }
  // Only a value outside the enumeration gets here. The switch has no default, so a compiler can
  // warn when a new case lacks a sheet.
  return AccountSheetKind::signIn;
}

AccountSheets::ProofPurpose proofPurposeFor(const AccountSheets::Route& route) {
  // Route::of leaves the purpose at its default `show`, so for a waiting key the purpose has to
  // come from the case.
  return route.what == AccountSheets::Route::Case::recoveryKey ? AccountSheets::ProofPurpose::pending : route.purpose;
}

std::optional<AccountSheets::OwnerCheck> ownerCheckAfter(LoginAnswer answer) {
  using Owner = AccountSheets::OwnerCheck;
  switch (answer) {
    case LoginAnswer::confirmed:
      return Owner::confirmed;
    case LoginAnswer::noAuthority:
      return Owner::noAuthority;
    case LoginAnswer::noAgent:
      return Owner::noAgent;
    // Leaves the switch for the nullopt below, so a refusal yields no check to build a route with.
    case LoginAnswer::refused:
      break;
  }
  return std::nullopt;
}

bool escapeClosesSheet(const AccountSheets::Route& route) {
  using C = AccountSheets::Route::Case;
  return route.what == C::deleteAccount || route.what == C::deleteAllData;
}

}  // namespace tallowmere
