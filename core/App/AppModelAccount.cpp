// The account model inside the application: built once, told what to do when an account comes
// or goes, when the service ends it, and when the person moves the sync switch.
#include "core/AccountModel/AccountModel.hpp"
#include "core/App/AppModel.hpp"
#include "core/App/SetupModel.hpp"
#include "core/Consent/ConsentModel.hpp"
#include "core/Environment/AppNotification.hpp"
#include "core/Environment/Notifier.hpp"

namespace tallowmere {

void AppModel::makeAccount() {
  std::weak_ptr<AppModel> weak = weak_from_this();
  account_ = AccountModel::make(
      environment_,
      [weak] {
        if (auto model = weak.lock()) model->deleteEverythingOnThisComputer();
      },
      mainQueue_);

  account_->signedInChanged = [weak](bool signedIn) {
    auto model = weak.lock();
    if (!model) return;
    model->setup_->accountChanged(signedIn, true);
    if (!signedIn) {
      model->consent_->accountEnded();
      return;
    }
    // The account's own usage-reporting answer is followed from the sign-in on.
    model->account_->usageReporting([weak](std::optional<bool> usage) {
      auto held = weak.lock();
      if (held && usage && held->account_->session()) (void)held->consent_->followAccount(*usage, true);
    });
  };
  account_->syncTurnedByPerson = [weak](bool on) {
    auto model = weak.lock();
    if (!model) return;
    (void)model->consent_->setSync(on);
    if (on) model->environment_.settings.setRecordingsSyncAnswer(RecordingsSyncAnswer::yes);
  };
  account_->signedOutByService = [weak] {
    if (auto model = weak.lock(); model && model->environment_.notifier)
      model->environment_.notifier->show(AppNotification{AppNotification::SignedOutByService{}});
  };
  account_->syncSwitched = [weak](bool on) {
    auto model = weak.lock();
    if (!model) return;
    if (on)
      model->startSync();
    else
      model->stopSync();
  };
  account_->webBaseURL = webBaseURL_;
  account_->openURL = openWebAddress_;
  setup_->accountChanged(account_->session().has_value(), false);
  wireSignedInCalls();
  account_->resumeSync();
}

}  // namespace tallowmere
