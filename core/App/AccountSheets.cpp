#include "core/App/AccountSheets.hpp"

namespace tallowmere {

AccountSheets::AccountSheets(base::MainQueue& mainQueue)
    : changes_(mainQueue), route_(changes_, std::nullopt), email_(changes_, std::string{}) {}

void AccountSheets::show(std::optional<Route> route) {
  route_.set(route);
  if (routeChanged) routeChanged(route);
}

AccountSheet sheetFor(const AccountSheets::Route& route, bool pendingKeyNeedsProof) {
  using C = AccountSheets::Route::Case;
  switch (route.what) {
    case C::provePassword: return AccountSheet::provePassword;
    case C::create: return AccountSheet::createDetails;
    case C::recoveryKey: return pendingKeyNeedsProof ? AccountSheet::provePassword : AccountSheet::createKey;
    case C::showKey: return AccountSheet::showKey;
    case C::makeKey: return AccountSheet::makeKey;
    case C::deleteAllData: return AccountSheet::deleteAllData;
    case C::recordingsSheet: return AccountSheet::recordingsSync;
    case C::signIn: return AccountSheet::signIn;
    case C::approve: return AccountSheet::approval;
    case C::forgot: return AccountSheet::forgot;
    case C::recoverWithKey: return AccountSheet::newPasswordWithKey;
    case C::resetByEmail: return AccountSheet::newPasswordByEmail;
    case C::enterKey: return AccountSheet::enterKey;
    case C::changePassword: return AccountSheet::changePassword;
    case C::deleteAccount: return AccountSheet::deleteAccount;
  }
  return AccountSheet::signIn;
}

AccountSheets::ProofPurpose proofPurposeFor(const AccountSheets::Route& route) {
  return route.what == AccountSheets::Route::Case::recoveryKey ? AccountSheets::ProofPurpose::pending : route.purpose;
}

bool escapeClosesSheet(const AccountSheets::Route& route) {
  using C = AccountSheets::Route::Case;
  return route.what == C::deleteAccount || route.what == C::deleteAllData;
}

}  // namespace tallowmere
