// The model's side of finished records: the transcription queue it makes and follows, the
// Markdown copier behind the record store's edits, what the setup and consent models ask of the
// queue, and the one record player.
#include "base/MainQueue.hpp"
#include "core/AccountModel/ComputerName.hpp"
#include "core/App/AppModel.hpp"
#include "core/App/AppRecording.hpp"
#include "core/App/AppRecords.hpp"
#include "core/App/AppSenders.hpp"
#include "core/App/AppSync.hpp"
#include "core/App/AppUpdates.hpp"
#include "core/App/EventsSenderLink.hpp"
#include "core/App/SetupFolders.hpp"
#include "core/App/SetupModel.hpp"
#include "core/App/SetupModelTranscriptionSetup.hpp"
#include "core/App/TranscriptionFailureNote.hpp"
#include "core/Consent/ConsentModel.hpp"
#include "core/Events/ProgramEvents.hpp"
#include "core/Events/TranscriptionEvents.hpp"
#include "core/Export/Copies/MarkdownCopier.hpp"
#include "core/Export/Copies/MarkdownCopierLink.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Logging/ErrorCode.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Logging/LogEvent.hpp"
#include "core/Meeting/MeetingModel.hpp"
#include "core/Playback/PositionTicker.hpp"
#include "core/Playback/RecordPlayer.hpp"
#include "core/Recordings/RecordingStore.hpp"
#include "core/Store/Folders/RecordFileApplier.hpp"
#include "core/Transcript/TranscriptStore.hpp"
#include "core/TranscriptionQueue/TranscriptionQueue.hpp"
#include "core/TranscriptionQueue/TranscriptionQueueLink.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

void AppModel::makeTranscriptionQueue() {
  auto setup = std::make_shared<SetupModelTranscriptionSetup>(*setup_);
  auto queue = std::make_shared<TranscriptionQueue>(environment_, store_, scanner_, std::move(setup), transcriptStore_,
                                                    records_->fileWriterQueue(), mainQueue_);
  followTranscriptionQueue(*queue);
  transcriptions_ = std::move(queue);
}

void AppModel::followTranscriptionQueue(TranscriptionQueue& queue) {
  std::weak_ptr<AppModel> weak = weak_from_this();
  // Both writers run where the queue writes (the engine's or the writer's thread): the record
  // store takes the file at once, so the row follows without waiting for a scan.
  partsHeard_.push_back(
      queue.resultWritten.listen([weak](const TranscriptionResult& result, const std::filesystem::path& folder) {
        if (auto model = weak.lock()) {
          model->records_->recordFileWritten({RecordFileApplier::FileChange::Result{result, folder}}, std::nullopt);
          model->noteTranscriptionFailure(result, folder);
        }
      }));
  partsHeard_.push_back(
      queue.transcriptWritten.listen([weak](const Transcript& transcript, const std::filesystem::path& folder) {
        if (auto model = weak.lock())
          model->records_->recordFileWritten({RecordFileApplier::FileChange::TranscriptFile{transcript, folder}},
                                             std::nullopt);
      }));
  partsHeard_.push_back(queue.didChange.listen([weak] {
    if (auto model = weak.lock()) model->records_->requestScan(ScanReason::transcriptionChanged);
  }));
  partsHeard_.push_back(queue.didBecomeIdle.listen([weak] {
    auto model = weak.lock();
    if (model && !model->state_.recording.isRecordingOrPaused()) model->updates_->becameIdle();
  }));
  partsHeard_.push_back(queue.didComplete.listen([weak](const base::UUID& id) {
    if (auto model = weak.lock()) model->transcriptFinal(id);
  }));
  partsHeard_.push_back(queue.activeChanged.listen([weak] {
    if (auto model = weak.lock()) model->records_->updateBusyFolders();
  }));
  partsHeard_.push_back(queue.didHold.listen([weak](const base::UUID& id, bool completedNow) {
    auto model = weak.lock();
    if (!model) return;
    model->records_->requestScan(ScanReason::transcriptHeld);
    // Only a transcript made in this run opens the library by itself, and never over a recording.
    if (!completedNow || model->state_.recording.isRecordingOrPaused()) return;
    model->mainQueue_.post([weak, id] {
      auto again = weak.lock();
      if (!again || again->state_.recording.isRecordingOrPaused()) return;
      again->openedForNaming(NamingOpening::byItself);
      again->openLibraryForNaming(id);
    });
  }));
  // The status item and the library read the queue through the model.
  transcriptionsSeen_ = queue.observe([weak] {
    if (auto model = weak.lock()) model->changed();
  });
}

void AppModel::noteTranscriptionFailure(const TranscriptionResult& result, const std::filesystem::path& folder) {
  const TranscriptionFailureNote::ThisComputer here{environment_.identifiers.deviceID,
                                                    ComputerName::of(*environment_.machine).value_or("")};
  std::weak_ptr<AppModel> weak = weak_from_this();
  // Told where the result was written, the store's lock held: the details are read, changed and
  // written on the queue every writer of record files goes through, after it.
  records_->fileWriterQueue()->async([weak, result, folder, here] {
    auto model = weak.lock();
    if (!model) return;
    const auto details = DetailsStore::read(folder);
    if (!details || details->id != result.recordingID) return;
    const auto noted = TranscriptionFailureNote::after(*details, result, here, model->now());
    if (!noted) return;
    if (!DetailsStore::write(*noted, folder, model->environment_.identifiers.userID)) {
      model->environment_.log->error(LogCategories::storage, ErrorCode::storageStoreWriteFailed);
      return;
    }
    model->records_->recordFileWritten({RecordFileApplier::FileChange::Details{*noted, folder}}, std::nullopt);
  });
}

void AppModel::followSetupAndConsent() {
  std::weak_ptr<AppModel> weak = weak_from_this();
  partsHeard_.push_back(consent_->transcriptionConsentChanged.listen([weak] {
    if (auto model = weak.lock()) model->transcriptions_->kick();
  }));
  // Usage reporting turned on or off reaches the events sender; an account's "off" sends nothing.
  partsHeard_.push_back(consent_->usageTurned.listen([weak](bool on, marlowgate::ChangedBy by) {
    auto model = weak.lock();
    if (!model || model->isQuitting()) return;
    if (on)
      model->senders_->eventsSender()->turnedOn();
    else
      model->senders_->eventsSender()->turnedOff(by == marlowgate::ChangedBy::person);
  }));
  partsHeard_.push_back(consent_->tallowmereTranscriptionTurned.listen([weak](bool on) {
    if (auto model = weak.lock()) model->setup_->tallowmereTranscriptionSwitched(on);
  }));
  partsHeard_.push_back(setup_->transcriptionSetupChanged.listen([weak] {
    if (auto model = weak.lock()) model->transcriptions_->setupChanged();
  }));
  partsHeard_.push_back(setup_->folders().markdownCopySwitchedOn.listen([weak] {
    auto model = weak.lock();
    if (model && model->copier_) model->copier_->retryWaiting();
  }));
  partsHeard_.push_back(setup_->maximumChanged.listen([weak](std::int64_t) {
    if (auto model = weak.lock()) model->recording_->maximumChanged();
  }));
}

void AppModel::followSetupForReports() {
  const auto tell = [](AppModel& model) {
    model.senders_->transcriptionSetupChanged(model.setup_->readiness().isReady(), model.setup_->engine());
  };
  tell(*this);
  std::weak_ptr<AppModel> weak = weak_from_this();
  // The library's notice on a record held by the allowance reads the allowance through this
  // model: a new answer of the allowance call is announced here too.
  auto allowanceSeen = std::make_shared<std::optional<SetupModel::Allowance>>(setup_->allowance());
  setupSeenForReports_ = setup_->changeNotifier().observe([weak, tell, allowanceSeen] {
    auto model = weak.lock();
    if (!model) return;
    tell(*model);
    if (model->setup_->allowance() == *allowanceSeen) return;
    *allowanceSeen = model->setup_->allowance();
    model->changed();
  });
}

void AppModel::makeCopier() {
  const auto& env = environment_;
  MarkdownCopier::Parts parts;
  parts.store = records_->recordStore();
  parts.settings = env.settings.store();
  parts.folders = env.files.folders;
  parts.log = env.log;
  parts.clock = env.clock;
  std::weak_ptr<RecordingStore> store = store_;
  parts.holdAccess = [store](const std::filesystem::path& folder) {
    auto held = store.lock();
    return held ? held->holdAccess(folder) : RecordingStore::FolderAccessHold{};
  };
  parts.record = [env](const TallowmereEvent& event) { env.record(event); };
  parts.notifier = env.notifier;
  parts.transcripts = transcriptStore_;
  parts.mainQueue = &mainQueue_;
  copier_ = std::make_shared<MarkdownCopier>(std::move(parts));
}

void AppModel::makePlayer() {
  const auto& env = environment_;
  player_ = std::make_shared<RecordPlayer>(
      env.media.trackPlayback, env.log, [env](const TallowmereEvent& event) { env.record(event); }, mainQueue_,
      std::make_shared<QueueTicker>(mainQueue_));
  if (env.media.outputDeviceKind) player_->outputDeviceKind = env.media.outputDeviceKind;
  std::weak_ptr<AppModel> weak = weak_from_this();
  player_->isCapturing = [weak] {
    auto model = weak.lock();
    return model && model->state_.recording.isRecordingOrPaused();
  };
}

void AppModel::transcriptFinal(const base::UUID& recordID) {
  // The every-meeting partners among its speakers get it. A final transcript reaches the library
  // and the Markdown copy through the record store already.
  sync_->sendStandingShares(recordID);
}

void AppModel::openedForNaming(NamingOpening how) {
  using marlowgate::LogValue;
  record(events::featureUsed(usage::UsedFeature::nameSpeakers, usage::EntryMethod::app));
  environment_.log->event(
      LogCategories::naming, LogEvent::namingWindowOpened,
      {{"how", LogValue::token(how == NamingOpening::notification ? marlowgate::LogToken("notification")
                                                                  : marlowgate::LogToken("by_itself"))}});
}

void AppModel::retryTranscription() { transcriptions_->retry(); }

void AppModel::retryTranscription(const base::UUID& recordID, RetrySource from) {
  record(events::transcriptionRetried(usage::sameWord<usage::RetrySource>(from)));
  transcriptions_->retry(recordID);
}

}  // namespace tallowmere
