// The launch sequence, the quit and the answers to the system's events.
#include "base/MainQueue.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/AccountModel/AccountRecoveryKey.hpp"
#include "core/App/AppModel.hpp"
#include "core/App/AppRecording.hpp"
#include "core/App/AppRecords.hpp"
#include "core/App/AppSenders.hpp"
#include "core/App/AppSync.hpp"
#include "core/App/AppUpdates.hpp"
#include "core/App/LaunchRecovery.hpp"
#include "core/App/SetupFolders.hpp"
#include "core/App/SetupModel.hpp"
#include "core/Capture/RecordingSession.hpp"
#include "core/Consent/ConsentModel.hpp"
#include "core/Environment/UsageWords.hpp"
#include "core/Events/ProgramEvents.hpp"
#include "core/Export/Copies/MarkdownCopierLink.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Logging/LogEvent.hpp"
#include "core/Settings/AccountSettings.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

void AppModel::appDidLaunch(bool openedAtLogin) {
  using marlowgate::LogValue;
  environment_.log->event(LogCategories::interface, LogEvent::appLaunched,
                          {{"firstLaunch", LogValue::flag(records_->isFirstLaunch())}});
  record(events::appOpened(account_->session().has_value(), environment_.settings.account().syncOn(),
                           usage::word(setup_->engine()), openedAtLogin));
  (void)consent_->recordDefaultsIfNeeded();
  // An answer about usage reporting changed on the account from another computer is taken over
  // now, not only when the privacy tab is next opened.
  followAccountUsage(false);
  // The watch's reports go from here on, as far as the accepted terms and the crash-report consent
  // allow: what the watch asked before waited for the sender.
  senders_->forwardCrashReports();
  setup_->folders().migrateMarkdownCopyIfNeeded();
  setup_->checkSavedKey();

  // Files a crash left half changed are finished first: the scan then reconciles them as they
  // are meant to be, not as the crash left them.
  if (launchRecovery_) launchRecovery_->finishBeforeScan(*this);
  records_->scanAtLaunch();
  sync_->makeRoomForDownloads();
  records_->recordDailyStateAtLaunch();
  senders_->startEventsSender();
  updates_->launched();
  senders_->startReports();
  // A replacement of the recovery key that a quit cut short is finished or forgotten.
  account_->recoveryKey().settlePendingRecoveryKey();
}

void AppModel::systemWillSleep() {
  if (const auto& session = recording_->session()) session->systemWillSleep();
}

void AppModel::systemDidWake() {
  records_->recordDailyStateIfNeeded();
  if (const auto& session = recording_->session()) session->systemDidWake();
  updates_->woke();
  recording_->refresh(true);
}

void AppModel::volumesChanged() {
  if (copier_) copier_->retryWaiting();
  records_->requestScan(ScanReason::volumesChanged);
}

void AppModel::appWillTerminate() {
  if (quitting_) return;
  quitting_ = true;
  if (copier_) copier_->flush();
  account_->keepUnsavedSession();
  senders_->endForQuit();
  updates_->stop();
  senders_->stopReportsWatch();
  // A sync pass or a sender may wait inside a signed-in call for this thread, which is about to
  // wait for their ends: the account's queue closes first, so each such call answers unreachable.
  account_->close();
  sync_->stopSync();
  // The sharing pass makes no signed-in call from here on and its loop ends; a pass under way may
  // wait for this thread, so its end is awaited on the pass's work queue, never here.
  sync_->stopSharesPass();
  // Each queue finishes what it holds (the stopped engine's end, a delivery or a file under way)
  // and takes nothing more.
  sync_->shutDownWork();
  senders_->shutDown();
}

}  // namespace tallowmere
