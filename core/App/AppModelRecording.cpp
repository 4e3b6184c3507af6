// Recording control: from the person's start command to a finished record folder, and the beat
// that copies a running recording's state into the model.
#include <cmath>

#include "base/MainQueue.hpp"
#include "core/App/AppModel.hpp"
#include "core/App/AppSenders.hpp"
#include "core/App/AppUpdates.hpp"
#include "core/App/EventsSenderLink.hpp"
#include "core/App/SetupModel.hpp"
#include "core/Capture/CaptureEngine.hpp"
#include "core/Capture/RecordingSession.hpp"
#include "core/Capture/SessionClock.hpp"
#include "core/Consent/ConsentModel.hpp"
#include "core/Environment/AppNotification.hpp"
#include "core/Environment/Notifier.hpp"
#include "core/Formatting/RecordingFolderName.hpp"
#include "core/Logging/ErrorCode.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Meeting/MeetingModel.hpp"
#include "core/Meeting/MeetingWindow.hpp"
#include "core/Meeting/SessionRecording.hpp"
#include "core/Recordings/FolderAccess.hpp"
#include "core/Recordings/RecordingStore.hpp"
#include "core/Recordings/Trash.hpp"
#include "core/Store/Folders/RecordFileApplier.hpp"
#include "core/TranscriptionQueue/TranscriptionQueueLink.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

namespace {

TallowmereEvent recordingErrorShown(ErrorCode code) { return TallowmereEvent::errorShown(code); }

// When no folder could be claimed for the start, the first name of the start moment that nothing
// has yet: never a folder that exists, which would be another recording's. The session's own
// start then makes it, or fails.
std::filesystem::path unclaimedFolder(const std::filesystem::path& in, const marlowgate::Timestamp& start) {
  for (std::int64_t number = 1;; ++number) {
    auto folder = in / RecordingFolderName::name(start, number);
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(folder, error))) return folder;
  }
}

RecordingActivity activityOf(const RecordingSession::Snapshot& snapshot) {
  // Whole seconds only, so that a beat of 30 a second changes the activity once a second.
  const double elapsed = std::floor(snapshot.elapsed);
  switch (snapshot.activity) {
    case RecordingSession::Snapshot::Activity::recording:
      return RecordingActivity::recording(elapsed);
    case RecordingSession::Snapshot::Activity::paused:
      return RecordingActivity::paused(elapsed);
    case RecordingSession::Snapshot::Activity::none:
      break;
  }
  return RecordingActivity::none();
}

}  // namespace

void AppModel::startRecording(std::function<void()> settled) {
  auto finish = [&settled] {
    if (settled) settled();
  };
  if (state_.recording.isRecordingOrPaused() || state_.startInProgress) return finish();
  if (!state_.microphoneOn && !state_.systemAudioOn) return finish();
  if (updates_->requiredUpdateBlocks()) return finish();
  if (!consent_->termsAccepted()) {
    set(state_.termsAskedByStart, true);
    if (showTerms) showTerms(true);
    return finish();
  }
  set(state_.microphonePermission, environment_.capture->microphonePermission());
  if (!state_.microphoneOn || state_.microphonePermission != MicrophonePermission::notAsked)
    return continueStart(std::move(settled));

  // The question blocks until the person answers: never on the main thread.
  std::weak_ptr<AppModel> weak = weak_from_this();
  auto engine = environment_.capture;
  auto& main = mainQueue_;
  asking_->async([weak, engine, &main, deletions = deletions_, settled = std::move(settled)]() mutable {
    engine->requestMicrophonePermission();
    main.post([weak, engine, deletions, settled = std::move(settled)]() mutable {
      auto model = weak.lock();
      if (!model) return;
      model->set(model->state_.microphonePermission, engine->microphonePermission());
      // Everything was deleted while the person was asked: nothing may be recorded after that.
      if (model->deletions_ != deletions) {
        if (settled) settled();
        return;
      }
      model->continueStart(std::move(settled));
    });
  });
}

void AppModel::continueStart(std::function<void()> settled) {
  auto finish = [&settled] {
    if (settled) settled();
  };
  if (state_.microphoneOn && state_.microphonePermission != MicrophonePermission::allowed) {
    environment_.log->error(LogCategories::capture, ErrorCode::capturePermissionDenied);
    record(recordingErrorShown(ErrorCode::capturePermissionDenied));
    return finish();
  }
  // Another start, or a recording, may have come while the person was asked.
  if (state_.recording.isRecordingOrPaused() || session_ || state_.startInProgress) return finish();
  beginStart(std::move(settled));
}

void AppModel::beginStart(std::function<void()> settled) {
  set(state_.startInProgress, true);
  if (recordingWillStart) recordingWillStart();
  if (startBegan) startBegan();

  auto place = store_->folderForNewRecording();
  set(state_.recordingsFolderIsUnreachable, place.chosenFolderIsUnreachable);
  if (place.chosenFolderIsUnreachable) {
    environment_.log->error(LogCategories::storage, ErrorCode::storageRecordingsFolderUnreachable);
    record(recordingErrorShown(ErrorCode::storageRecordingsFolderUnreachable));
  }
  if (environment_.folders->startAccess(place.folder)) accessedFolder_ = place.folder;

  // The record folder's name comes from the start moment; the store claims the first free one.
  const auto start = now();
  auto made = store_->makeRecordFolder(place.folder, start);
  Path folder = made ? *made : unclaimedFolder(place.folder, start);

  auto session = RecordingSession::make(folder, sessionDependencies());
  store_->setActiveRecording(session->id());
  busyFolders_ = {session->folder()};
  if (folderWatch_) folderWatch_->setBusy(busyFolders_);
  set(state_.screenPermission, environment_.capture->screenPermission());
  set(state_.cameraPermission, environment_.capture->cameraPermission());

  starting_ = session;
  std::weak_ptr<AppModel> weak = weak_from_this();
  auto& main = mainQueue_;
  session->startAsync(state_.microphoneOn, state_.systemAudioOn, state_.screenOn, state_.cameraOn,
                      [weak, session, &main, settled = std::move(settled)](
                          std::expected<void, RecordingSession::StartFailure> outcome) mutable {
                        main.post([weak, session, outcome = std::move(outcome), settled = std::move(settled)] {
                          if (auto model = weak.lock()) model->started(session, outcome);
                          if (settled) settled();
                        });
                      });
}

void AppModel::started(const std::shared_ptr<RecordingSession>& session,
                       const std::expected<void, RecordingSession::StartFailure>& outcome) {
  starting_.reset();
  if (!outcome) {
    store_->setActiveRecording(std::nullopt);
    environment_.log->error(LogCategories::capture, ErrorCode::captureWriteFailed);
    record(recordingErrorShown(ErrorCode::captureWriteFailed));
    set(stopReason_, RecordingSession::StopReason::writeFailed);
    releaseFolder();
    // The failed folder is no longer being written: the watch may report it again at once.
    updateBusyFolders();
    // The session stopped what it had started; an empty record folder is all that may be left.
    std::error_code ignored;
    if (std::filesystem::is_empty(session->folder(), ignored)) std::filesystem::remove(session->folder(), ignored);
    set(state_.startInProgress, false);
    return;
  }
  set(stopReason_, std::nullopt);
  set(state_.stoppedAtMaximumHours, std::nullopt);
  session->setMaximum(maximumLengthSeconds());
  session_ = session;
  updateBusyFolders();
  makeMeeting(session);
  refresh(true);
  set(state_.startInProgress, false);
  if (environment_.settings.meetingWindowShown()) meetingWindow_->show(MeetingWindowShowing::byItself);
}

void AppModel::makeMeeting(const std::shared_ptr<RecordingSession>& session) {
  MeetingModel::Runtime runtime{&mainQueue_, meetingTimers_,
                                [queue = meetingImages_](std::function<void()> work) { queue->async(std::move(work)); }};
  SetupModel* setup = setup_.get();
  std::weak_ptr<AppModel> weak = weak_from_this();
  meeting_ = MeetingModel::make(std::make_shared<SessionRecording>(session), environment_, scannedNames_,
                                peopleSuggestionNames(), [weak, setup] {
                                  // The setup model lives as long as this model.
                                  auto model = weak.lock();
                                  return model ? setup->engine() : TranscriptionEngine::openAI;
                                },
                                runtime);
  meeting_->setScreenshotWasKept([weak] {
    if (auto model = weak.lock()) model->set(model->state_.screenshotsTaken, model->state_.screenshotsTaken + 1);
  });
  changed();
}

RecordingSession::Dependencies AppModel::sessionDependencies() const {
  RecordingSession::Dependencies d;
  d.engine = environment_.capture;
  d.clock = environment_.clock;
  d.log = environment_.log;
  d.sleepGuard = environment_.sleepGuard;
  d.disk = environment_.disk;
  d.userID = environment_.identifiers.userID;
  Settings settings = environment_.settings;
  d.hasReceivedSystemAudio = [settings] { return settings.hasReceivedSystemAudio(); };
  d.noteSystemAudioReceived = [settings]() mutable { settings.setHasReceivedSystemAudio(true); };
  d.record = [environment = environment_](const TallowmereEvent& event) { environment.record(event); };
  d.screenQuality = environment_.screenQualitySet(setup_->screenQuality());
  d.cameraDevice = environment_.settings.cameraDevice();
  d.logsMicrophoneLevel = environment_.logsMicrophoneLevel;
  d.writesOnItsOwn = environment_.recordingWritesOnItsOwn;
  d.countdownSeconds = environment_.countdownSeconds;
  d.makeRoom = makeRoomWhileRecording();
  // The details the recording writes reach the store at once, not only at the next scan. The
  // session may outlive the model by its last write: the applier is then gone, and the scan after
  // the next launch brings the details in.
  if (fileApplier_) {
    d.detailsWritten = [applier = std::weak_ptr(fileApplier_)](const RecordingDetails& details,
                                                               const base::files::Path& folder) {
      if (auto held = applier.lock())
        held->recordFileWritten({RecordFileApplier::FileChange::Details{details, folder}}, std::nullopt);
    };
  }
  return d;
}

double AppModel::maximumLengthSeconds() const {
  if (environment_.maximumLengthOverrideSeconds) return *environment_.maximumLengthOverrideSeconds;
  return double(setup_->maximumRecordingHours()) * 3600;
}

// A new maximum reaches the running recording at once: a raised one takes back a countdown that
// the old one started.
void AppModel::maximumChanged() {
  if (session_) session_->setMaximum(maximumLengthSeconds());
  refresh(true);
}

void AppModel::finishRecording() {
  if (!session_) return;
  if (meeting_) meeting_->keepRenameBeforeLeaving();
  auto session = session_;
  (void)session->finish(RecordingDetails::EndReason::finished);
  ended(session);
}

bool AppModel::beginFinish() {
  if (!meeting_ || !state_.recording.isRecordingOrPaused()) return false;
  if (meetingTitle()) {
    finishRecording();
    return false;
  }
  // An untitled meeting pauses, and its window asks for a name before the recording ends.
  if (session_) session_->pause();
  refresh(true);
  meeting_->setAsksForName(true);
  meeting_->acted(false);
  return true;
}

void AppModel::pauseRecording() {
  if (session_) session_->pause();
  refresh(true);
}

void AppModel::resumeRecording() {
  if (session_) session_->resume();
  if (meeting_ && meeting_->asksForName()) {
    meeting_->setAsksForName(false);
    meeting_->acted(false);
  }
  refresh(true);
}

void AppModel::extendRecording(double seconds) {
  if (!session_ || !limitPrompt_) return;
  session_->extend(seconds);
  recordLimitReached(usage::LimitOutcome::extended, session_->elapsed());
  refresh(true);
}

void AppModel::finishRecordingAtMaximum() {
  if (!session_ || !limitPrompt_) return;
  auto session = session_;
  recordLimitReached(usage::LimitOutcome::finished, session->elapsed());
  if (meeting_) meeting_->keepRenameBeforeLeaving();
  (void)session->finish(RecordingDetails::EndReason::maximum);
  ended(session);
}

void AppModel::recordLimitReached(usage::LimitOutcome outcome, double elapsed) const {
  record(TallowmereEvent::recordingLimitReached(outcome, usage::lengthBucket(elapsed)));
}

void AppModel::transcribeStoppedRecording(const base::UUID& recordID) {
  if (!recordStore_) return;
  auto row = recordStore_->record(recordID);
  if (!row || !row->audioAvailable) return;
  if (!store_->markTranscribeRequested(recordID)) return;
  requestScan(ScanTrigger::request);
  transcriptions_->kick();
}

double AppModel::recordingLength() { return session_ ? session_->elapsed() : 0; }

void AppModel::discardRecording() {
  if (!session_) return;
  auto session = session_;
  session->discard();
  // Only the session's own record folder is ever moved; a failure leaves it where it is.
  (void)environment_.trash->trash(session->folder());
  if (fileApplier_) (void)fileApplier_->recordDiscarded(session->id(), now());
  ended(session);
}

void AppModel::ended(const std::shared_ptr<RecordingSession>& session) {
  const auto snapshot = session->snapshot();
  const auto ending = snapshot.ending.value_or(RecordingSession::Ending{});
  if (ending.kind == RecordingSession::Ending::Kind::stopped && ending.stopReason) set(stopReason_, ending.stopReason);
  if (ending.kind == RecordingSession::Ending::Kind::finishedAtMaximum && ending.byCountdown) {
    const auto hours = setup_->maximumRecordingHours();
    set(state_.stoppedAtMaximumHours, hours);
    recordLimitReached(usage::LimitOutcome::timedOut, snapshot.elapsed);
    environment_.notifier->show(AppNotification{AppNotification::RecordingStopped{hours, session->id()}});
  }

  if (meeting_) meeting_->recordingEnded();
  meetingWindow_->recordingEnded();
  if (meeting_) {
    meeting_.reset();
    changed();
  }

  set(limitPrompt_, std::nullopt);
  // The camera's state goes with the recording as the screen's does: a stale "in use" would
  // otherwise show for the next recording while the camera switch is on.
  set(screen_, std::nullopt);
  set(camera_, std::nullopt);
  session_.reset();
  updateBusyFolders();
  store_->setActiveRecording(std::nullopt);

  setRecording(RecordingActivity::none());
  set(state_.levels, std::map<AppModelState::Source, double>{});
  set(state_.sleptSeconds, 0.0);
  set(state_.stoppedSources, std::set<AppModelState::Source>{});
  set(state_.microphoneFellBackAt, std::nullopt);
  set(state_.fallbackBandRead, false);
  set(state_.returnedToEarphones, false);
  set(state_.retryAwaitingDevice, false);
  set(state_.fallbackNotified, false);
  set(state_.systemAudioSeemsRefused, false);

  releaseFolder();
  requestScan(ScanTrigger::captureFinished);
  if (ending.kind != RecordingSession::Ending::Kind::discarded) transcriptions_->kick();
  if (environment_.eventsSendOnItsOwn) senders_->eventsSender()->kick();
}

void AppModel::releaseFolder() {
  if (accessedFolder_) environment_.folders->stopAccess(*accessedFolder_);
  accessedFolder_.reset();
}

void AppModel::refresh(bool metersAreVisible) {
  if (!session_) return;
  auto session = session_;
  session->tick();
  const auto snapshot = session->snapshot();
  if (snapshot.ending) return ended(session);

  setRecording(activityOf(snapshot));
  if (meeting_) meeting_->setPaused(snapshot.activity == RecordingSession::Snapshot::Activity::paused);
  set(state_.sleptSeconds, snapshot.sleptSeconds);
  set(limitPrompt_, snapshot.limit);
  set(state_.stoppedSources, snapshot.stoppedSources);
  followMicrophone(snapshot, *session);
  set(state_.systemAudioSeemsRefused, snapshot.systemAudioSeemsRefused);
  followVideo(snapshot);
  if (metersAreVisible)
    showLevels(snapshot.levels);
  else if (!state_.levels.empty())
    set(state_.levels, std::map<AppModelState::Source, double>{});
}

// The earphones retry and the fall-back to the built-in microphone, with at most one notice a
// recording and none while the panel shows the band.
void AppModel::followMicrophone(const RecordingSession::Snapshot& snapshot, const RecordingSession& session) {
  using Reason = RecordingDetails::Device::Reason;
  const auto& device = snapshot.microphoneDevice;
  if (state_.retryAwaitingDevice && device && device->reason == Reason::retried) {
    set(state_.retryAwaitingDevice, false);
    if (device->kind != RecordingDetails::Device::Kind::builtIn) set(state_.returnedToEarphones, true);
  }
  auto found = snapshot.fallbackSources.find(AppModelState::Source::microphone);
  const auto fellBackAt = found == snapshot.fallbackSources.end() ? std::nullopt : std::optional<double>(found->second);
  if (!fellBackAt) {
    if (state_.microphoneFellBackAt) set(state_.microphoneFellBackAt, std::nullopt);
    return;
  }
  if (fellBackAt == state_.microphoneFellBackAt) return;
  set(state_.fallbackBandRead, false);
  set(state_.returnedToEarphones, false);
  set(state_.retryAwaitingDevice, false);
  if (!state_.panelIsOpen && !state_.fallbackNotified) {
    set(state_.fallbackNotified, true);
    environment_.notifier->show(AppNotification{AppNotification::MicrophoneFellBack{*fellBackAt, session.id()}});
  }
  set(state_.microphoneFellBackAt, fellBackAt);
}

// Byte counts in whole millions, so that a beat of 30 a second changes the state rarely; a wait
// for permission that ended reads the permission again.
void AppModel::followVideo(const RecordingSession::Snapshot& snapshot) {
  auto follow = [this](auto lane, auto& kept, auto& permission, auto readPermission) {
    if (lane) lane->bytes = lane->bytes / 1'000'000 * 1'000'000;
    if (lane == kept) return;
    if (kept && kept->waitingForPermission && lane && !lane->waitingForPermission) set(permission, readPermission());
    set(kept, lane);
  };
  auto& capture = *environment_.capture;
  follow(snapshot.screen, screen_, state_.screenPermission, [&] { return capture.screenPermission(); });
  follow(snapshot.camera, camera_, state_.cameraPermission, [&] { return capture.cameraPermission(); });
}

// Meters rise at once and fall at most full scale in 0.3 s.
void AppModel::showLevels(const std::map<AppModelState::Source, double>& levels) {
  const double now = environment_.clock->hostSeconds();
  const double fall = std::max(0.0, now - state_.levelsShownAt) / 0.3;
  state_.levelsShownAt = now;
  std::map<AppModelState::Source, double> shown;
  for (const auto& [source, level] : levels) {
    auto before = state_.levels.find(source);
    shown[source] = std::max((before == state_.levels.end() ? 0.0 : before->second) - fall, level);
  }
  set(state_.levels, std::move(shown));
}

}  // namespace tallowmere
