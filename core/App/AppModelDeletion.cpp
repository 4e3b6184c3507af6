// Deleting every recording and all of the application's own data on this computer.
#include <chrono>

#include "core/AccountModel/AccountModel.hpp"
#include "core/App/AppModel.hpp"
#include "core/App/AppRecording.hpp"
#include "core/App/AppRecords.hpp"
#include "core/App/AppSync.hpp"
#include "core/App/AudioImports.hpp"
#include "core/App/LocalDataDeletion.hpp"
#include "core/Capture/RecordingSession.hpp"
#include "core/Export/Copies/MarkdownCopierLink.hpp"
#include "core/Recordings/ScanWorker.hpp"
#include "core/TranscriptionQueue/TranscriptionQueueLink.hpp"

namespace tallowmere {

namespace {

// How long deleting everything waits for the account's sync and sharing pass to end, which may
// wait for the main thread on their way out; the files go after it either way.
constexpr std::chrono::milliseconds appModelDeletionAccountWorkBound{2000};

}  // namespace

void AppModel::deleteEverythingOnThisComputer() {
  // Nothing may still write into the folders and files about to go: the recording ends first,
  // and a start asked before does not go on after.
  recording_->endForDeletion();
  // Nor may the record being transcribed: its job stops and lets go of the folder.
  if (auto transcribing = transcriptions_->active()) transcriptions_->stopWorkOn(*transcribing);
  // Nor may an import, and none of the files waiting to be imported may start one.
  imports_->stopAll();

  auto scan = store_->scan(std::nullopt, true, ScanTrigger::request);
  std::vector<Path> folders;
  for (const auto& found : scan.recordings) folders.push_back(found.folder());
  std::vector<Path> recordingsFolders;
  for (const auto& watched : scan.lookedIn) recordingsFolders.push_back(watched.url);

  // Whatever else holds the record store lets go of it before it closes. The account ends here
  // first: its sync and sharing pass stop, and its items go with every other secret below.
  if (account_ && account_->session()) account_->endLocally();
  (void)sync_->waitForAccountWork(appModelDeletionAccountWorkBound);
  sync_->finishDownloadsWork();
  records_->close();
  (void)LocalDataDeletion::deleteEverything(environment_, folders, recordingsFolders);
  localDataDeleted.notify();
}

}  // namespace tallowmere
