// The account model inside the application: built once, told what to do when an account comes
// or goes, when the service ends it, and when the person moves the sync switch.
#include "core/AccountModel/AccountModel.hpp"
#include "core/AccountModel/AccountWeb.hpp"
#include "core/AccountModel/ApprovalWatcher.hpp"
#include "core/App/AppModel.hpp"
#include "core/App/AppSync.hpp"
#include "core/App/SetupModel.hpp"
#include "core/Consent/ConsentModel.hpp"
#include "core/Environment/AppNotification.hpp"
#include "core/Environment/Notifier.hpp"
#include "core/Events/TallowmereEvent.hpp"
#include "core/Settings/AccountSettings.hpp"
#include "core/Settings/RecordingsSyncAnswer.hpp"
#include "core/Settings/Settings.hpp"

namespace tallowmere {

void AppModel::makeAccount() {
  std::weak_ptr<AppModel> weak = weak_from_this();
  account_ = AccountModel::make(
      environment_,
      [weak] {
        if (auto model = weak.lock()) model->deleteEverythingOnThisComputer();
      },
      mainQueue_);

  partsHeard_.push_back(account_->signedInChanged.listen([weak](bool signedIn) {
    auto model = weak.lock();
    if (!model) return;
    model->setup_->accountChanged(signedIn, true);
    if (!signedIn) {
      model->sync_->stopSharesPass();
      model->approvalWatcher_->stop();
      model->consent_->accountEnded();
      model->sync_->forgetDownloads();
      return;
    }
    // The account's own usage-reporting answer is followed from the sign-in on.
    model->followAccountUsage(true);
  }));
  partsHeard_.push_back(account_->syncTurnedByPerson.listen([weak](bool on) {
    auto model = weak.lock();
    if (!model) return;
    (void)model->consent_->setSync(on);
    if (!on) return;
    model->environment_.settings.account().setRecordingsSyncAnswer(RecordingsSyncAnswer::yes);
    model->sync_->recordingsAnsweredYes();
  }));
  partsHeard_.push_back(account_->signedOutByService.listen([weak] {
    if (auto model = weak.lock(); model && model->environment_.notifier)
      model->environment_.notifier->show(AppNotification{AppNotification::SignedOutByService{}});
  }));
  partsHeard_.push_back(account_->syncSwitched.listen([weak](bool on) {
    auto model = weak.lock();
    if (!model) return;
    if (on)
      model->sync_->startSync();
    else
      model->sync_->stopSync();
  }));
  // Any answer from the service while sync waits for the network ends that wait at once.
  partsHeard_.push_back(account_->serviceAnswered.listen([weak, &main = mainQueue_, awaiting = sync_->awaitingNetwork] {
    if (!awaiting->exchange(false)) return;
    main.post([weak] {
      if (auto model = weak.lock()) model->sync_->networkReturned();
    });
  }));
  account_->web().webBaseURL = webBaseURL_;
  account_->openURL = openWebAddress_;
  setup_->accountChanged(account_->session().has_value(), false);
  wireSignedInCalls();
  makeApprovalWatcher();
  // The sharing pass runs whenever the account's records are open: at launch, after unlocking and
  // after every sign-in, after the approval watcher has started.
  sync_->makeSharing();
  partsHeard_.push_back(account_->recordsOpened.listen([weak] {
    if (auto model = weak.lock()) model->sync_->startSharesPass();
  }));
  account_->resumeSync();
}

void AppModel::setUsageReporting(bool on) {
  if (!account_->session()) {
    (void)consent_->turnUsage(on, false);
    return;
  }
  std::weak_ptr<AppModel> weak = weak_from_this();
  account_->setUsageReporting(on, [weak](std::optional<bool> stored) {
    auto model = weak.lock();
    // A failed call changes nothing: the switch keeps showing what the account holds.
    if (!model || !stored) {
      if (model) model->changed();
      return;
    }
    (void)model->consent_->turnUsage(*stored, true);
  });
}

void AppModel::followAccountUsage(bool atSignIn) {
  if (!account_->session()) return;
  std::weak_ptr<AppModel> weak = weak_from_this();
  account_->usageReporting([weak, atSignIn](std::optional<bool> usage) {
    auto model = weak.lock();
    if (model && usage && model->account_->session()) (void)model->consent_->followAccount(*usage, atSignIn);
  });
}

}  // namespace tallowmere
