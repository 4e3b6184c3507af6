#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/Clock.hpp"
#include "base/UUID.hpp"
#include "core/Account/AccountKey.hpp"
#include "core/Events/TallowmereEvent.hpp"
#include "core/Service/ServiceClient.hpp"
#include "core/Service/ServiceSharing.hpp"
#include "packages/consent/ConsentRecords.hpp"
#include "packages/consent/ConsentState.hpp"
#include "packages/formats/Timestamp.hpp"

namespace marlowgate {
class Log;
}

namespace tallowmere {

class DeletionLimiter;
class RecordStore;
class SyncSleeper;
class Trash;

// Everything the shares pass of one signed-in account is given. The application model fills it
// (core/App AppModelSharing.cpp); tests fill it over the service double. The hooks may be called
// on the pass's own queue: those that touch the application model hop to the main thread
// themselves and never wait for it.
struct SharesSetup {
  // One signed-in request, given the access token.
  using Body = std::function<ServiceDone(const std::string& accessToken)>;
  // Runs the body with a valid access token of this account: renews the sign-in once after a 401,
  // fails with 401 "account.session_expired" without a sign-in of this account, and with
  // unreachable once the account model is gone. The body may run twice, or not at all.
  using Authorize = std::function<ServiceDone(const Body& body)>;

  std::shared_ptr<RecordStore> store;
  std::shared_ptr<ServiceClient> service;
  base::UUID accountID;
  AccountKey accountKey;
  Authorize authorize;
  // The consent answers alone: "sharing" and "standing_sharing".
  std::function<bool()> sharingAllowed = [] { return false; };
  std::function<bool()> standingAllowed = [] { return false; };
  // Records the "standing_sharing" consent as on or off; records nothing when the ledger says so.
  std::function<void(bool on, marlowgate::ChangedBy by)> standingConsent = [](bool, marlowgate::ChangedBy) {};
  // Mirrors a terms acceptance made on the web into the terms ledger.
  std::function<void(const AccountTerms&)> webTerms = [](const AccountTerms&) {};
  // Appends a record of what left this computer to the share ledger.
  std::function<void(const marlowgate::ShareRecord&)> shareRecorded = [](const marlowgate::ShareRecord&) {};
  // The agreements as the pass last read them, for the application model's `sharingAgreements`.
  std::function<void(const std::vector<SharingAgreement>&)> agreementsRead = [](const std::vector<SharingAgreement>&) {
  };
  // Claimed record id to sender account id, for the application model's `receivedFrom`.
  std::function<void(const std::map<base::UUID, base::UUID>&)> claimsRead =
      [](const std::map<base::UUID, base::UUID>&) {};
  std::function<bool()> syncOn = [] { return false; };
  std::shared_ptr<Trash> trash;
  std::shared_ptr<marlowgate::Log> log;
  std::shared_ptr<const base::Clock> clock;
  std::function<void(const TallowmereEvent&)> record = [](const TallowmereEvent&) {};
  // The person's "userName" setting when not empty, else the session's e-mail address.
  std::function<std::string()> senderName = [] { return std::string(); };
  base::UUID userID;
  // The loop's waits: ticker, back-off. Cut short when the loop stops. Boot clock when not given.
  std::shared_ptr<SyncSleeper> sleeper;
  // The application's one limiter, shared with record sync; a new one when not given.
  std::shared_ptr<DeletionLimiter> deletionLimiter;

  // The clock's present moment at the local zone's offset: every moment the pass writes.
  marlowgate::Timestamp now() const;
  // Fills the sleeper and the limiter when they were not given.
  void fillDefaults();
};

}  // namespace tallowmere
