// The sharing pass inside the application: made for the signed-in account whose records are open,
// dropped at sign-out, ended before the model goes, and what it hands to the application
// (agreements, senders, consents, terms) taken in here.
#include <atomic>
#include <future>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "base/MainQueue.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/App/AppModel.hpp"
#include "core/App/AppModelSharingHold.hpp"
#include "core/App/AppRecords.hpp"
#include "core/App/AppSync.hpp"
#include "core/Consent/LegalDocuments.hpp"
#include "core/Consent/TallowmerePurpose.hpp"
#include "core/Library/SharingPartner.hpp"
#include "core/Settings/AccountSettings.hpp"
#include "core/Settings/Settings.hpp"
#include "core/Settings/TranscriptionSettings.hpp"
#include "core/Shares/SealerAccountSeals.hpp"
#include "core/Shares/SealerSeals.hpp"
#include "core/Shares/SharesPass.hpp"
#include "core/Shares/SharesSetup.hpp"
#include "core/Sharing/DeletionSealer.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Shares/StoreShares.hpp"
#include "core/Sync/DeletionLimiter.hpp"
#include "packages/consent/ConsentLedger.hpp"

namespace tallowmere {

namespace {

// The account's signed-in call for as long as this pass's account is the signed-in one: a pass
// still running after a sign-out gets no token of another account. It holds the account model
// weakly and never the application model, so a pass thread is never the one that lets the
// application model go; once the account's queue is closed the call answers unreachable at once.
SharesSetup::Authorize appSharesAuthorize(std::weak_ptr<AccountModel> account,
                                          std::shared_ptr<std::atomic<bool>> signedIn) {
  auto supplier = AccountModel::tokenSupplier(std::move(account));
  return
      [supplier = std::move(supplier), signedIn = std::move(signedIn)](const SharesSetup::Body& body) -> ServiceDone {
        if (!signedIn->load())
          return std::unexpected(ServiceError(ServiceRefused{401, "account.session_expired", std::nullopt}));
        return supplier(body);
      };
}

std::function<void(bool, marlowgate::ChangedBy)> appStandingConsent(std::shared_ptr<marlowgate::ConsentLedger> ledger,
                                                                    std::string appVersion,
                                                                    std::shared_ptr<const base::Clock> clock) {
  return [ledger = std::move(ledger), appVersion = std::move(appVersion), clock = std::move(clock)](
             bool on, marlowgate::ChangedBy by) {
    const auto purpose = purposeID(TallowmerePurpose::standingSharing);
    if (ledger->allows(purpose) == on) return;
    (void)ledger->record(marlowgate::ConsentRecord{
        purpose, on ? marlowgate::ConsentState::granted : marlowgate::ConsentState::withdrawn,
        marlowgate::Timestamp::inLocalZone(clock->now()), LegalDocuments::policyVersion, appVersion, by, std::nullopt});
  };
}

// A terms acceptance made on the web goes into the terms ledger unless a later one is there.
std::function<void(const AccountTerms&)> appWebTerms(std::shared_ptr<marlowgate::ConsentLedger> ledger,
                                                     std::string appVersion) {
  return [ledger = std::move(ledger), appVersion = std::move(appVersion)](const AccountTerms& terms) {
    if (!terms.acceptedAt || !terms.termsVersion || !terms.policyVersion) return;
    const auto accepted = marlowgate::Timestamp::inLocalZone(*terms.acceptedAt);
    const auto latest = ledger->latestTerms();
    if (latest && latest->at.millisecondsSince1970 / 1000 >= accepted.millisecondsSince1970 / 1000) return;
    marlowgate::TermsRecord record;
    record.termsVersion = *terms.termsVersion;
    record.policyVersion = *terms.policyVersion;
    record.appVersion = appVersion;
    record.at = accepted;
    record.surface = marlowgate::Surface::web;
    (void)ledger->record(record);
  };
}

}  // namespace

void AppSync::makeSharing() {
  sharing_ = std::make_shared<AppModelSharingHold>(host_.mainQueue());
  // The account's deletion seals every partner of the partners file it is shared with.
  model_.account().deletionSealer =
      std::make_shared<SealerAccountSeals>(model_.records().recordStore(), host_.partEnvironment().account.service);
}

std::shared_ptr<SharesPass> AppSync::sharesPass() const { return sharing_->pass; }
const std::vector<SharingAgreement>& AppSync::sharingAgreements() const { return sharing_->agreements; }
const std::map<base::UUID, base::UUID>& AppSync::receivedFrom() const { return sharing_->receivedFrom; }

void AppSync::startSharesPass() {
  auto& hold = *sharing_;
  if (hold.pass || !model_.records().recordStore() || model_.lifecycle().isQuitting()) return;
  const auto& session = model_.account().session();
  auto key = model_.account().accountKey();
  if (!session || !key) return;
  if (!deletionLimiter_) deletionLimiter_ = std::make_shared<DeletionLimiter>(model_.records().recordStore());
  std::weak_ptr<AppModel> weak = model_.weak_from_this();
  auto& main = host_.mainQueue();
  const auto ledger = host_.partEnvironment().consentLedger;
  hold.signedIn = std::make_shared<std::atomic<bool>>(true);

  SharesSetup setup;
  setup.store = model_.records().recordStore();
  setup.service = host_.partEnvironment().account.service;
  setup.accountID = session->accountID;
  setup.accountKey = *key;
  setup.authorize = appSharesAuthorize(host_.sharedAccount(), hold.signedIn);
  setup.sharingAllowed = [ledger] { return ledger->allows(purposeID(TallowmerePurpose::sharing)); };
  setup.standingAllowed = [ledger] { return ledger->allows(purposeID(TallowmerePurpose::standingSharing)); };
  setup.standingConsent = appStandingConsent(ledger, host_.partEnvironment().appInfo.version, host_.clock());
  setup.webTerms = appWebTerms(ledger, host_.partEnvironment().appInfo.version);
  setup.shareRecorded = [ledger](const marlowgate::ShareRecord& record) { (void)ledger->record(record); };
  // The people count is worked out here, on the pass's thread, so the main thread reads no store.
  setup.agreementsRead = [weak, &main, store = model_.records().recordStore(),
                          current = hold.signedIn](const std::vector<SharingAgreement>& agreements) {
    const auto count = SharingPartner::sharingCount(store->people(), store->shares().peopleSharing(), agreements);
    main.post([weak, current, agreements, count] {
      auto model = weak.lock();
      // A hand-over of a pass that was dropped meanwhile changes nothing.
      if (!model || !current->load()) return;
      auto& hold = *model->sync().sharing_;
      hold.agreements = agreements;
      ++hold.agreementsRevision;
      model->sync().peopleSharingCount_ = count;
      hold.notifier.notifyChanged();
      model->sync().host_.changed();
    });
  };
  setup.claimsRead = [weak, &main, current = hold.signedIn](const std::map<base::UUID, base::UUID>& claims) {
    main.post([weak, current, claims] {
      auto model = weak.lock();
      if (!model || !current->load() || model->sync().sharing_->receivedFrom == claims) return;
      model->sync().sharing_->receivedFrom = claims;
      model->sync().sharing_->notifier.notifyChanged();
      model->sync().host_.changed();
    });
  };
  // Read on the pass's thread: the setting itself, from the store behind the settings.
  setup.syncOn = [settings = Settings(host_.partEnvironment().settings.store())] {
    return settings.account().syncOn();
  };
  setup.trash = host_.partEnvironment().files.trash;
  setup.log = host_.partEnvironment().log;
  setup.clock = host_.clock();
  setup.record = [env = host_.partEnvironment()](const TallowmereEvent& event) { env.record(event); };
  const auto userName = host_.partEnvironment().settings.transcription().userName();
  setup.senderName = [name = userName.empty() ? session->email : userName] { return name; };
  setup.userID = host_.partEnvironment().identifiers.userID;
  setup.deletionLimiter = deletionLimiter_;
  hold.pass = std::make_shared<SharesPass>(std::move(setup));
  hold.link = LibrarySharesPass::over(hold.pass, hold.workers, host_.mainQueue());
  hold.notifier.notifyChanged();
  host_.changed();

  if (!host_.partEnvironment().account.syncRunsOnItsOwn) return;
  // Two accounts' passes never work on one store at once: this loop starts once the last
  // account's pass has ended.
  hold.work.async([pass = hold.pass, ended = hold.lastEnded] {
    if (ended.valid()) ended.wait();
    pass->start();
  });
}

void AppSync::stopSharesPass() {
  auto& hold = *sharing_;
  if (!hold.pass) return;
  hold.signedIn->store(false);
  auto pass = std::move(hold.pass);
  // The link's workers are the hold's: letting the link go here waits for nothing.
  hold.link.reset();
  hold.agreements.clear();
  ++hold.agreementsRevision;
  hold.receivedFrom.clear();
  peopleSharingCount_ = 0;
  hold.notifier.notifyChanged();
  host_.changed();
  // `stop` waits for the pass in progress, whose signed-in calls may wait for this thread: the
  // wait happens on the work queue, and its end is kept for the next account's loop.
  auto ended = std::make_shared<std::promise<void>>();
  hold.lastEnded = ended->get_future().share();
  hold.work.async([pass = std::move(pass), ended]() mutable {
    pass->stop().wait();
    pass.reset();
    ended->set_value();
  });
}

void AppSync::endSharing() {
  if (!sharing_) return;
  auto& hold = *sharing_;
  if (hold.signedIn) hold.signedIn->store(false);
  // The account's queue is closed by now (~AppModel): a signed-in call of the pass or of the
  // library's actions that waited for this thread has unwound as unreachable.
  hold.workers->shutdown();
  hold.work.shutdown();
  hold.link.reset();
  if (auto pass = std::move(hold.pass)) pass->stop().wait();
}

std::function<std::shared_ptr<SharingSeals>()> AppSync::sharingSeals(const base::UUID& accountID,
                                                                     const AccountKey& key) const {
  return [store = model_.records().recordStore(), service = host_.partEnvironment().account.service, accountID, key,
          authorize = model_.serviceTokenSupplier()]() -> std::shared_ptr<SharingSeals> {
    return std::make_shared<SealerSeals>(DeletionSealer(store, service, accountID, key, authorize));
  };
}

void AppSync::sendStandingShares(const base::UUID& recordID) {
  auto& hold = *sharing_;
  if (!hold.pass) return;
  hold.work.async([pass = hold.pass, recordID] { (void)pass->makeStandingShares(recordID); });
}

}  // namespace tallowmere
