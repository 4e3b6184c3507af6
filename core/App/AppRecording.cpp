// Recording control: from the person's start command to a finished record folder, and the beat
// that copies a running recording's state into the model.
#include "core/App/AppRecording.hpp"
#include "core/Meeting/MeetingRename.hpp"
#include "core/Meeting/MeetingScreenshots.hpp"

#include <cmath>

#include "base/MainQueue.hpp"
#include "core/App/AppModel.hpp"
#include "core/App/AppRecords.hpp"
#include "core/App/AppSenders.hpp"
#include "core/App/AppSync.hpp"
#include "core/App/AppUpdates.hpp"
#include "core/App/EventsSenderLink.hpp"
#include "core/App/MenuBarStatus.hpp"
#include "core/App/SetupCapture.hpp"
#include "core/App/SetupModel.hpp"
#include "core/Capture/CaptureEngine.hpp"
#include "core/Capture/RecordingSession.hpp"
#include "core/Capture/SessionClock.hpp"
#include "core/Consent/ConsentModel.hpp"
#include "core/Environment/AppNotification.hpp"
#include "core/Environment/Notifier.hpp"
#include "core/Events/CaptureEvents.hpp"
#include "core/Events/ProgramEvents.hpp"
#include "core/Formatting/RecordingFolderName.hpp"
#include "core/Logging/ErrorCode.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Meeting/MeetingModel.hpp"
#include "core/Meeting/MeetingText.hpp"
#include "core/Meeting/MeetingWindow.hpp"
#include "core/Meeting/SessionRecording.hpp"
#include "core/Recordings/FolderAccess.hpp"
#include "core/Recordings/RecordingStore.hpp"
#include "core/Recordings/Trash.hpp"
#include "core/Settings/RecordingSettings.hpp"
#include "core/Settings/WindowSettings.hpp"
#include "core/Store/Folders/RecordFileApplier.hpp"
#include "core/TranscriptionQueue/TranscriptionQueueLink.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

namespace {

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

AppRecording::AppRecording(AppModel& model, AppPartHost& host)
    : model_(model),
      host_(host),
      environment_(host.partEnvironment()),
      state_(host.partState()),
      mainQueue_(host.mainQueue()) {}

AppRecording::~AppRecording() = default;

base::ChangeNotifier& AppRecording::changeNotifier() { return model_.changeNotifier(); }

void AppRecording::changed() { host_.changed(); }

void AppRecording::record(const TallowmereEvent& event) const { host_.record(event); }

MenuBarStatus AppRecording::menuBarStatus() const {
  return MenuBarStatus::of(state_.recording, int(state_.scannedHeld), model_.transcriptions().isTranscribing());
}

std::optional<base::UUID> AppRecording::runningRecordingID() const {
  if (!state_.recording.isRecordingOrPaused() || !session_) return std::nullopt;
  return session_->id();
}

std::optional<double> AppRecording::maximumSeconds(const base::UUID& recordID) const {
  const auto& maximums = model_.records().scannedMaximums();
  auto found = maximums.find(recordID);
  return found == maximums.end() ? std::nullopt : std::optional(found->second);
}

std::optional<std::string> AppRecording::meetingTitle() const {
  if (!meeting_) return std::nullopt;
  auto title = MeetingText::trimmed(meeting_->title());
  if (title.empty()) return std::nullopt;
  return std::string(title);
}

// Lock and display events also reach a recording whose start is under way (they queue behind the
// start and are ignored there if it fails). A sleep needs no such care: the session finds one it
// was not told of by the jump of the wall clock.
void AppRecording::screenLocked() {
  if (auto& session = runningOrStarting()) session->screenLocked();
}

void AppRecording::screenUnlocked() {
  if (auto& session = runningOrStarting()) session->screenUnlocked();
}

void AppRecording::displayDidSleep() {
  if (auto& session = runningOrStarting()) session->displayDidSleep();
}

void AppRecording::displayDidWake() {
  if (auto& session = runningOrStarting()) session->displayDidWake();
}

void AppRecording::endForDeletion() {
  ++deletions_;
  // Nothing may still write into the folders and files about to go: the recording ends first.
  if (session_) finishRecording();
  // So does one whose start is still under way: the finish waits for the start on the session's
  // queue, and the start's outcome then comes back to a session that has ended.
  if (starting_) (void)starting_->finish(RecordingDetails::EndReason::finished);
}

void AppRecording::startRecording(std::function<void()> settled) {
  auto finish = [&settled] {
    if (settled) settled();
  };
  if (state_.recording.isRecordingOrPaused() || state_.startInProgress) return finish();
  if (!state_.microphoneOn && !state_.systemAudioOn) return finish();
  if (model_.updates().requiredUpdateBlocks()) return finish();
  if (!model_.consent().termsAccepted()) {
    set(state_.termsAskedByStart, true);
    if (model_.showTerms) model_.showTerms(true);
    return finish();
  }
  set(state_.microphonePermission, environment_.recording.capture->microphonePermission());
  if (!state_.microphoneOn || state_.microphonePermission != MicrophonePermission::notAsked)
    return continueStart(std::move(settled));

  // The question blocks until the person answers: never on the main thread.
  std::weak_ptr<AppModel> weak = model_.weak_from_this();
  auto engine = environment_.recording.capture;
  auto& main = mainQueue_;
  host_.asking().async([weak, engine, &main, deletions = deletions_, settled = std::move(settled)]() mutable {
    engine->requestMicrophonePermission();
    main.post([weak, engine, deletions, settled = std::move(settled)]() mutable {
      auto model = weak.lock();
      if (!model) return;
      auto& part = model->recording();
      part.host_.set(part.state_.microphonePermission, engine->microphonePermission());
      // Everything was deleted while the person was asked: nothing may be recorded after that.
      if (model->recording().deletions_ != deletions) {
        if (settled) settled();
        return;
      }
      model->recording().continueStart(std::move(settled));
    });
  });
}

void AppRecording::continueStart(std::function<void()> settled) {
  auto finish = [&settled] {
    if (settled) settled();
  };
  if (state_.microphoneOn && state_.microphonePermission != MicrophonePermission::allowed) {
    environment_.log->error(LogCategories::capture, ErrorCode::capturePermissionDenied);
    record(events::errorShown(ErrorCode::capturePermissionDenied));
    return finish();
  }
  // Another start, or a recording, may have come while the person was asked.
  if (state_.recording.isRecordingOrPaused() || session_ || state_.startInProgress) return finish();
  beginStart(std::move(settled));
}

void AppRecording::beginStart(std::function<void()> settled) {
  set(state_.startInProgress, true);
  model_.recordingWillStart.notify();
  model_.startBegan.notify();

  auto place = host_.recordingStore()->folderForNewRecording();
  set(state_.recordingsFolderIsUnreachable, place.chosenFolderIsUnreachable);
  if (place.chosenFolderIsUnreachable) {
    environment_.log->error(LogCategories::storage, ErrorCode::storageRecordingsFolderUnreachable);
    record(events::errorShown(ErrorCode::storageRecordingsFolderUnreachable));
  }
  if (environment_.files.folders->startAccess(place.folder)) accessedFolder_ = place.folder;

  // The record folder's name comes from the start moment; the store claims the first free one.
  const auto start = host_.now();
  auto made = host_.recordingStore()->makeRecordFolder(place.folder, start);
  Path folder = made ? *made : unclaimedFolder(place.folder, start);

  auto session = RecordingSession::make(folder, sessionDependencies());
  host_.recordingStore()->setActiveRecording(session->id());
  model_.records().setBusyFolders({session->folder()});
  set(state_.screenPermission, environment_.recording.capture->screenPermission());
  set(state_.cameraPermission, environment_.recording.capture->cameraPermission());

  starting_ = session;
  std::weak_ptr<AppModel> weak = model_.weak_from_this();
  auto& main = mainQueue_;
  session->startAsync(state_.microphoneOn, state_.systemAudioOn, state_.screenOn, state_.cameraOn,
                      [weak, session, &main, settled = std::move(settled)](
                          std::expected<void, RecordingSession::StartFailure> outcome) mutable {
                        main.post([weak, session, outcome = std::move(outcome), settled = std::move(settled)] {
                          if (auto model = weak.lock()) model->recording().started(session, outcome);
                          if (settled) settled();
                        });
                      });
}

void AppRecording::started(const std::shared_ptr<RecordingSession>& session,
                           const std::expected<void, RecordingSession::StartFailure>& outcome) {
  starting_.reset();
  if (!outcome) {
    host_.recordingStore()->setActiveRecording(std::nullopt);
    environment_.log->error(LogCategories::capture, ErrorCode::captureWriteFailed);
    record(events::errorShown(ErrorCode::captureWriteFailed));
    set(stopReason_, RecordingSession::StopReason::writeFailed);
    releaseFolder();
    // The failed folder is no longer being written: the watch may report it again at once.
    model_.records().updateBusyFolders();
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
  model_.records().updateBusyFolders();
  makeMeeting(session);
  refresh(true);
  set(state_.startInProgress, false);
  if (environment_.settings.windows().meetingWindowShown()) model_.meetingWindow().show(MeetingWindowShowing::byItself);
}

void AppRecording::makeMeeting(const std::shared_ptr<RecordingSession>& session) {
  MeetingModel::Runtime runtime{
      &mainQueue_, host_.meetingTimers(),
      [queue = host_.meetingImages()](std::function<void()> work) { queue->async(std::move(work)); }};
  SetupModel* setup = &model_.setup();
  std::weak_ptr<AppModel> weak = model_.weak_from_this();
  auto& records = model_.records();
  meeting_ = MeetingModel::make(
      std::make_shared<SessionRecording>(session), environment_, records.scannedNames(),
      records.peopleSuggestionNames(),
      [weak, setup] {
        // The setup model lives as long as this model.
        auto model = weak.lock();
        return model ? setup->engine() : TranscriptionEngine::openAI;
      },
      runtime);
  meeting_->screenshots().setScreenshotWasKept([weak] {
    auto model = weak.lock();
    if (!model) return;
    auto& part = model->recording();
    part.host_.set(part.state_.screenshotsTaken, part.state_.screenshotsTaken + 1);
  });
  changed();
}

RecordingSession::Dependencies AppRecording::sessionDependencies() const {
  RecordingSession::Dependencies d;
  d.engine = environment_.recording.capture;
  d.clock = environment_.clock;
  d.log = environment_.log;
  d.sleepGuard = environment_.recording.sleepGuard;
  d.disk = environment_.files.disk;
  d.userID = environment_.identifiers.userID;
  Settings settings = environment_.settings;
  d.hasReceivedSystemAudio = [settings] { return settings.recording().hasReceivedSystemAudio(); };
  d.noteSystemAudioReceived = [settings]() mutable { settings.recording().setHasReceivedSystemAudio(true); };
  d.record = [environment = environment_](const TallowmereEvent& event) { environment.record(event); };
  d.screenQuality = environment_.screenQualitySet(model_.setup().capture().screenQuality());
  d.cameraDevice = environment_.settings.recording().cameraDevice();
  d.logsMicrophoneLevel = environment_.recording.logsMicrophoneLevel;
  d.writesOnItsOwn = environment_.recording.recordingWritesOnItsOwn;
  d.countdownSeconds = environment_.recording.countdownSeconds;
  d.makeRoom = model_.sync().makeRoomWhileRecording();
  // The details the recording writes reach the store at once, not only at the next scan. The
  // session may outlive the model by its last write: the applier is then gone, and the scan after
  // the next launch brings the details in.
  if (const auto& fileApplier = model_.records().fileApplier()) {
    d.detailsWritten = [applier = std::weak_ptr(fileApplier)](const RecordingDetails& details,
                                                              const base::files::Path& folder) {
      if (auto held = applier.lock())
        held->recordFileWritten({RecordFileApplier::FileChange::Details{details, folder}}, std::nullopt);
    };
  }
  return d;
}

double AppRecording::maximumLengthSeconds() const {
  if (environment_.recording.maximumLengthOverrideSeconds) return *environment_.recording.maximumLengthOverrideSeconds;
  return double(model_.setup().maximumRecordingHours()) * 3600;
}

// A new maximum reaches the running recording at once: a raised one takes back a countdown that
// the old one started.
void AppRecording::maximumChanged() {
  if (session_) session_->setMaximum(maximumLengthSeconds());
  refresh(true);
}

void AppRecording::finishRecording() {
  if (!session_) return;
  if (meeting_) meeting_->rename().keepRenameBeforeLeaving();
  auto session = session_;
  (void)session->finish(RecordingDetails::EndReason::finished);
  ended(session);
}

bool AppRecording::beginFinish() {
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

void AppRecording::pauseRecording() {
  if (session_) session_->pause();
  refresh(true);
}

void AppRecording::resumeRecording() {
  if (session_) session_->resume();
  if (meeting_ && meeting_->asksForName()) {
    meeting_->setAsksForName(false);
    meeting_->acted(false);
  }
  refresh(true);
}

void AppRecording::extendRecording(double seconds) {
  if (!session_ || !limitPrompt_) return;
  session_->extend(seconds);
  recordLimitReached(usage::LimitOutcome::extended, session_->elapsed());
  refresh(true);
}

void AppRecording::finishRecordingAtMaximum() {
  if (!session_ || !limitPrompt_) return;
  auto session = session_;
  recordLimitReached(usage::LimitOutcome::finished, session->elapsed());
  if (meeting_) meeting_->rename().keepRenameBeforeLeaving();
  (void)session->finish(RecordingDetails::EndReason::maximum);
  ended(session);
}

void AppRecording::recordLimitReached(usage::LimitOutcome outcome, double elapsed) const {
  record(events::recordingLimitReached(outcome, usage::lengthBucket(elapsed)));
}

void AppRecording::transcribeStoppedRecording(const base::UUID& recordID) {
  const auto& recordStore = model_.records().recordStore();
  if (!recordStore) return;
  auto row = recordStore->record(recordID);
  if (!row || !row->audioAvailable) return;
  if (!host_.recordingStore()->markTranscribeRequested(recordID)) return;
  model_.records().requestScan(ScanReason::transcribeAsked);
  model_.transcriptions().kick();
}

double AppRecording::recordingLength() { return session_ ? session_->elapsed() : 0; }

void AppRecording::discardRecording() {
  if (!session_) return;
  auto session = session_;
  session->discard();
  // Only the session's own record folder is ever moved; a failure leaves it where it is.
  (void)environment_.files.trash->trash(session->folder());
  if (const auto& applier = model_.records().fileApplier()) (void)applier->recordDiscarded(session->id(), host_.now());
  ended(session);
}

void AppRecording::ended(const std::shared_ptr<RecordingSession>& session) {
  const auto snapshot = session->snapshot();
  const auto ending = snapshot.ending.value_or(RecordingSession::Ending{});
  if (ending.kind == RecordingSession::Ending::Kind::stopped && ending.stopReason) set(stopReason_, ending.stopReason);
  if (ending.kind == RecordingSession::Ending::Kind::finishedAtMaximum && ending.byCountdown) {
    const auto hours = model_.setup().maximumRecordingHours();
    set(state_.stoppedAtMaximumHours, hours);
    recordLimitReached(usage::LimitOutcome::timedOut, snapshot.elapsed);
    environment_.notifier->show(AppNotification{AppNotification::RecordingStopped{hours, session->id()}});
  }

  if (meeting_) meeting_->recordingEnded();
  model_.meetingWindow().recordingEnded();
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
  elapsedRead_.reset();
  model_.records().updateBusyFolders();
  host_.recordingStore()->setActiveRecording(std::nullopt);

  host_.setRecording(RecordingActivity::none());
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
  model_.records().requestScan(ScanReason::captureFinished);
  if (ending.kind != RecordingSession::Ending::Kind::discarded) model_.transcriptions().kick();
  if (environment_.senders.eventsSendOnItsOwn) model_.senders().eventsSender()->kick();
}

void AppRecording::releaseFolder() {
  if (accessedFolder_) environment_.files.folders->stopAccess(*accessedFolder_);
  accessedFolder_.reset();
}

void AppRecording::refresh(bool metersAreVisible) {
  if (!session_) return;
  auto session = session_;
  // A session that beats on its own has done the beat's work within its last 50 ms; beating it
  // again from here would only wake its queue twice as often.
  if (!environment_.recording.recordingWritesOnItsOwn) session->tick();
  const auto snapshot = session->snapshot();
  if (snapshot.ending) return ended(session);

  elapsedRead_ = ElapsedReading{snapshot.elapsed, environment_.clock->hostSeconds()};
  host_.setRecording(activityOf(snapshot));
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

double AppRecording::elapsedNow() const {
  if (!elapsedRead_) return 0;
  if (state_.recording.kind != RecordingActivity::Kind::recording) return elapsedRead_->seconds;
  return elapsedRead_->seconds + std::max(0.0, environment_.clock->hostSeconds() - elapsedRead_->at);
}

// The earphones retry and the fall-back to the built-in microphone, with at most one notice a
// recording and none while the panel shows the band.
void AppRecording::followMicrophone(const RecordingSession::Snapshot& snapshot, const RecordingSession& session) {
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
void AppRecording::followVideo(const RecordingSession::Snapshot& snapshot) {
  auto follow = [this](auto lane, auto& kept, auto& permission, auto readPermission) {
    if (lane) lane->bytes = lane->bytes / 1'000'000 * 1'000'000;
    if (lane == kept) return;
    if (kept && kept->waitingForPermission && lane && !lane->waitingForPermission) set(permission, readPermission());
    set(kept, lane);
  };
  auto& capture = *environment_.recording.capture;
  follow(snapshot.screen, screen_, state_.screenPermission, [&] { return capture.screenPermission(); });
  follow(snapshot.camera, camera_, state_.cameraPermission, [&] { return capture.cameraPermission(); });
}

// Meters rise at once and fall at most full scale in 0.3 s.
void AppRecording::showLevels(const std::map<AppModelState::Source, double>& levels) {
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
