// The spoken description and submitting, of the report composer.

#include <algorithm>
#include <cmath>
#include <system_error>

#include "base/Files.hpp"
#include "base/MainQueue.hpp"
#include "core/Capture/CaptureEngine.hpp"
#include "core/Reports/ReportDraftModel.hpp"
#include "core/Reports/ReportRecorder.hpp"
#include "core/Reports/ReportsAccount.hpp"
#include "core/Transcription/Audio/AudioParts.hpp"

namespace tallowmere {

namespace {

// Reads the build as a whole number with an optional sign, and gives 0 for whatever doesn't fit:
// an empty text, a lone sign, a character that isn't a digit, or an overflow. So "-42" gives -42,
// but "1.2" gives 0, not 1.
std::int64_t draftSubmitBuild(const std::string& text) {
  std::int64_t value = 0;
  std::size_t at = 0;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  if (at == text.size()) return 0;
  for (; at < text.size(); ++at) {
    if (text[at] < '0' || text[at] > '9') return 0;
    // Tested before multiplying, since signed overflow is undefined. At 922337203685477580 a next
    // digit of 7 still passes and makes INT64_MAX, while an 8 lowers the bound to
    // 922337203685477579 and the whole text gives 0.
    if (value > (INT64_MAX - (text[at] - '0')) / 10) return 0;
    value = value * 10 + (text[at] - '0');
  }
  return negative ? -value : value;
}

ReportDraft::Attachment draftSubmitAttachment(std::string localID, ReportAttachmentKind kind, base::ByteView bytes) {
  return {std::move(localID),         kind, std::nullopt, static_cast<std::int64_t>(bytes.size()),
          ReportChecksum::md5(bytes), false};
}

}  // namespace

// What the worker made of the description: the attachment, or why there is none.
struct ReportDraftModel::Prepared {
  // Starts as unprepared, so a failed inspection, conversion or checksum needs no branch of its
  // own: the worker only ever moves it away from the failure.
  enum class Kind { ready, silent, unprepared } kind = Kind::unprepared;
  // Also empty when the kind is ready but the draft had no recording to convert.
  std::optional<ReportDraft::Attachment> attachment;
};

// Goes by the draft's recording field alone and doesn't look on disk, so a path returned here is
// no proof that the file exists.
std::optional<std::filesystem::path> ReportDraftModel::recordingFile() const {
  if (!draft_->recording) return std::nullopt;
  return setup_.store.audioFolder(draft_->clientID) / "microphone.caf";
}

// Ends a running recorder as well as a finished recording. The timer and session are dropped
// before the folder is deleted, so no poll or recorder is left working on files that are gone.
// Saving the draft is left to the caller.
void ReportDraftModel::discardRecording() {
  if (auto cancel = std::exchange(polling_, nullptr)) cancel();
  if (auto session = std::exchange(recorderSession_, nullptr)) session->discard();
  std::error_code ignored;
  std::filesystem::remove_all(setup_.store.audioFolder(draft_->clientID), ignored);
  if (draft_->recording) draft_.change([](ReportDraft& draft) { draft.recording.reset(); });
}

void ReportDraftModel::record(Done done) {
  // Holds `done` by reference, so it serves only the early returns; once `done` has been moved
  // into a later step, calling this would no longer reach the caller's callback.
  auto finish = [&done] {
    if (done) done();
  };
  if (*submitted_ || starting_) return finish();
  recordingUnprepared_.set(false);
  recordingSilent_.set(false);
  if (setup_.isMeetingRecording && setup_.isMeetingRecording()) {
    recorder_.set(MeetingRecording{});
    return finish();
  }
  const auto permission = setup_.capture->microphonePermission();
  if (permission == MicrophonePermission::refused) {
    recorder_.set(Refused{});
    logError("report.microphone_refused");
    if (setup_.record) setup_.record(ReportEvents::errorShown(ErrorCode::reportMicrophoneRefused));
    return finish();
  }
  // Set before the permission request, so a second record() made while the person is still being
  // asked, or while the recorder starts, returns at once. Each outcome that reaches the model
  // clears it: the refusal below, or startRecorder's return to the main thread.
  starting_ = true;
  if (permission == MicrophonePermission::allowed) return startRecorder(std::move(done));
  // The request waits for an answer, so it runs in the background. Only a weak reference to the
  // model travels with it; if the model is gone by then, the answer is dropped and `done` isn't
  // called.
  setup_.background([weak = weak_from_this(), capture = setup_.capture, mainQueue = setup_.mainQueue,
                     done = std::move(done)]() mutable {
    const bool granted = capture->requestMicrophonePermission();
    mainQueue->post([weak, granted, done = std::move(done)]() mutable {
      auto model = weak.lock();
      if (!model) return;
      if (granted) return model->startRecorder(std::move(done));
      model->starting_ = false;
      model->recorder_.set(Refused{});
      model->logError("report.microphone_refused");
      if (model->setup_.record) model->setup_.record(ReportEvents::errorShown(ErrorCode::reportMicrophoneRefused));
      if (done) done();
    });
  });
}

void ReportDraftModel::startRecorder(Done done) {
  // The description recorded before is kept aside, not thrown away, until the new one runs: a
  // recorder that fails to start must not cost the person what they had.
  const auto audio = setup_.store.audioFolder(draft_->clientID);
  const auto keptAside = setup_.store.draftFolder(draft_->clientID) / "audio-before";
  const auto keptRecording = draft_->recording;
  if (auto cancel = std::exchange(polling_, nullptr)) cancel();
  if (auto session = std::exchange(recorderSession_, nullptr)) session->discard();
  std::error_code ignored;
  // A leftover folder from an earlier start has to go first, because renaming a directory onto one
  // with content fails.
  std::filesystem::remove_all(keptAside, ignored);
  bool aside = false;
  if (std::filesystem::exists(audio, ignored)) {
    std::filesystem::rename(audio, keptAside, ignored);
    // The rename clears the error code when it succeeds, so this is true only if the old audio
    // really was moved and can be put back.
    aside = !ignored;
  }
  if (draft_->recording) draft_.change([](ReportDraft& draft) { draft.recording.reset(); });

  std::shared_ptr<ReportRecorder> recorder = setup_.makeRecorder(audio);
  setup_.background([weak = weak_from_this(), recorder, mainQueue = setup_.mainQueue, audio, keptAside, aside,
                     keptRecording, done = std::move(done)]() mutable {
    const bool started = recorder->start().has_value();
    if (!started) recorder->discard();
    mainQueue->post([weak, recorder, started, audio, keptAside, aside, keptRecording, done = std::move(done)] {
      std::error_code ignored;
      auto model = weak.lock();
      if (!model) {
        // No model is left to hold or stop the running recorder, so it is discarded here.
        if (started) recorder->discard();
        return;
      }
      model->starting_ = false;
      if (!started) {
        if (aside) {
          // The failed recorder may have left a folder at this path, which would block the rename
          // that brings the earlier audio back.
          std::filesystem::remove_all(audio, ignored);
          std::filesystem::rename(keptAside, audio, ignored);
          if (keptRecording) model->draft_.change([&](ReportDraft& draft) { draft.recording = keptRecording; });
        }
        model->recorder_.set(RecorderFailed{});
        model->logError("report.microphone_failed");
        if (model->setup_.record) model->setup_.record(ReportEvents::errorShown(ErrorCode::reportMicrophoneFailed));
      } else {
        // Only now, with the new recorder running, is the earlier description given up for good.
        std::filesystem::remove_all(keptAside, ignored);
        model->recorderSession_ = recorder;
        model->recorder_.set(Recording{0, 0});
        // With the flag off no timer is set, and poll() has to be called from outside.
        if (model->pollsOnItsOwn_) model->schedulePoll();
      }
      if (done) done();
    });
  });
}

// Sets a timer that fires once and renews itself after each poll. The chain ends by itself when
// poll() reaches the time limit, because stop() releases the session and leaves the Recording
// state.
void ReportDraftModel::schedulePoll() {
  polling_ = setup_.after(pollEverySeconds, [weak = weak_from_this()] {
    auto model = weak.lock();
    if (!model) return;
    // This timer has already fired, so its handle is cleared before poll(), whose stop() would
    // otherwise cancel a timer that is spent.
    model->polling_ = nullptr;
    model->poll();
    if (model->isRecording() && model->recorderSession_) model->schedulePoll();
  });
}

void ReportDraftModel::poll() {
  if (!recorderSession_ || !isRecording()) return;
  if (!setup_.recordingWritesOnItsOwn) recorderSession_->tick();
  const auto now = recorderSession_->now();
  // Returns here so that the line below can't overwrite the Recorded state that stop() has just
  // set.
  if (now.seconds >= ReportRecorder::mostSeconds) return stop(true);
  recorder_.set(Recording{now.seconds, now.level});
}

void ReportDraftModel::stop(bool atLimit) {
  if (!recorderSession_) return;
  if (auto cancel = std::exchange(polling_, nullptr)) cancel();
  // Read before the session is stopped and released. Polls come at intervals, so the clock may
  // already be past the limit; the length kept is cut to it.
  const double seconds = std::min(recorderSession_->now().seconds, ReportRecorder::mostSeconds);
  recorderSession_->stop();
  recorderSession_.reset();
  draft_.change([&](ReportDraft& draft) { draft.recording = ReportDraft::Recording{seconds}; });
  recorder_.set(Recorded{seconds, atLimit});
  if (setup_.record) setup_.record(ReportEvents::reportRecordingMade(static_cast<std::int64_t>(std::lround(seconds))));
  changed();
}

void ReportDraftModel::removeRecording() {
  if (*submitted_) return;
  discardRecording();
  recordingUnprepared_.set(false);
  recordingSilent_.set(false);
  if (setup_.isMeetingRecording && setup_.isMeetingRecording())
    recorder_.set(MeetingRecording{});
  else
    recorder_.set(Idle{});
  changed();
}

// Moves between threads in stages: checks here, conversion on the worker, the decision on the main
// thread, then diagnostics, checksums on the worker, and last the draft's change and write on the
// main thread before sending. What the worker needs is copied first, since the draft may only be
// touched on the main thread.
void ReportDraftModel::submit(Done done) {
  auto finish = [&done] {
    if (done) done();
  };
  if (!canSubmit() || submitting_) return finish();
  auto session = setup_.account->session();
  if (!session) return finish();
  // Keeps a second submit() out until the description proves unusable or the submitted draft has
  // been written.
  submitting_ = true;
  const auto clientID = draft_->clientID;
  const auto accountID = session->accountID;
  // A recording of zero seconds counts as none, so the report goes out without audio instead of
  // failing to prepare.
  const bool withRecording = draft_->recording && draft_->recording->seconds > 0;
  const auto track = recordingFile();
  const auto destination = setup_.store.descriptionFile(clientID);

  // Converting the description and its checksum run on the worker; the answer decides on the main thread.
  setup_.background([weak = weak_from_this(), mainQueue = setup_.mainQueue, withRecording, track, destination, clientID,
                     accountID, done = std::move(done)]() mutable {
    Prepared prepared;
    if (!withRecording) {
      prepared.kind = Prepared::Kind::ready;
    } else if (auto file = track ? AudioParts::inspect(*track) : std::nullopt) {
      std::error_code ignored;
      // Clears a converted file left by an earlier attempt before converting again.
      std::filesystem::remove(destination, ignored);
      auto converted = AudioParts::convert(*file, {0, 0, file->frames}, destination);
      // Two levels of result: no value means the conversion failed and the kind stays unprepared;
      // a value of false means it ran but the description is silent.
      if (converted && !*converted) {
        prepared.kind = Prepared::Kind::silent;
      } else if (converted) {
        if (auto sum = ReportChecksum::ofFile(destination.string())) {
          prepared.kind = Prepared::Kind::ready;
          prepared.attachment = ReportDraft::Attachment{
              "recording", ReportAttachmentKind::audio, std::nullopt, sum->bytes, sum->md5, false};
        }
      }
    }
    mainQueue->post([weak, prepared, clientID, accountID, done = std::move(done)]() mutable {
      auto model = weak.lock();
      if (!model) return;
      // The draft isn't marked submitted on this path, so the person can record again or remove
      // the description and then submit once more. Exactly one of the two flags ends up set.
      if (prepared.kind != Prepared::Kind::ready) {
        model->submitting_ = false;
        const bool silent = prepared.kind == Prepared::Kind::silent;
        model->recordingUnprepared_.set(!silent);
        model->recordingSilent_.set(silent);
        model->logError(silent ? marlowgate::LogCode("report.recording_silent")
                               : marlowgate::LogCode("report.recording_unprepared"));
        if (model->setup_.record)
          model->setup_.record(ReportEvents::errorShown(silent ? ErrorCode::reportRecordingSilent
                                                               : ErrorCode::reportRecordingUnprepared));
        if (done) done();
        return;
      }
      model->recordingUnprepared_.set(false);
      model->recordingSilent_.set(false);
      // Set before the diagnostics are gathered, so record() and removeRecording() already refuse
      // to change what is being packed.
      model->submitted_.set(true);
      // The delayed save is no longer needed: the complete submitted draft is written at the end.
      if (auto cancel = std::exchange(model->saving_, nullptr)) cancel();
      auto collect = [weak, prepared, clientID, accountID, done = std::move(done)](std::string diagnostics) mutable {
        auto model = weak.lock();
        if (!model) return;
        model->setup_.background([weak, store = model->setup_.store, images = model->draft_->images, prepared,
                                  diagnostics = std::move(diagnostics), clientID, accountID,
                                  mainQueue = model->setup_.mainQueue, log = model->setup_.log,
                                  done = std::move(done)]() mutable {
          std::vector<ReportDraft::Attachment> attachments;
          if (prepared.attachment) attachments.push_back(*prepared.attachment);
          for (const auto& image : images) {
            auto file = store.imageFile(clientID, image);
            // A picture whose file is missing or can't be read for its checksum is left out; the
            // rest of the report still goes.
            if (!file) continue;
            if (auto sum = ReportChecksum::ofFile(file->string()))
              attachments.push_back(
                  {image.id.text(), ReportAttachmentKind::image, std::nullopt, sum->bytes, sum->md5, false});
          }
          bool tooLarge = false;
          // Exactly 5,000,000 bytes still pass. One more and the document is left out and logged,
          // but the report is sent without it.
          if (static_cast<std::int64_t>(diagnostics.size()) > largestDiagnosticsBytes) {
            tooLarge = true;
          } else {
            (void)base::files::makeFolders(store.draftFolder(clientID));
            // Declared only once written: a report never announces a file it cannot deliver.
            if (base::files::writeAtomically(store.diagnosticsFile(clientID), diagnostics))
              attachments.push_back(
                  draftSubmitAttachment("diagnostics", ReportAttachmentKind::diagnostics, base::bytesOf(diagnostics)));
          }
          mainQueue->post([weak, attachments = std::move(attachments), tooLarge, accountID,
                           done = std::move(done)]() mutable {
            auto model = weak.lock();
            if (!model) return;
            if (tooLarge) model->logError("report.diagnostics_too_large");
            // Taken from the attachments actually made, not from the draft's recording field, so a
            // transcript is marked pending only when audio goes along.
            const bool hasAudio = std::ranges::any_of(
                attachments, [](const ReportDraft::Attachment& a) { return a.kind == ReportAttachmentKind::audio; });
            model->draft_.change([&](ReportDraft& draft) {
              draft.attachments = attachments;
              draft.transcript =
                  hasAudio ? ReportDraft::TranscriptState::pending : ReportDraft::TranscriptState::notWanted;
              draft.state = ReportDraft::State::submitted;
              draft.accountID = accountID;
              draft.build = draftSubmitBuild(model->setup_.appInfo.build);
              draft.appVersion = model->setup_.appInfo.version;
              draft.deviceModel = model->setup_.deviceModel;
              draft.osVersion = model->setup_.osVersion;
              draft.updatedAt = model->setup_.now();
            });
            // The submitted draft is written before afterSend() runs, because the sender is handed
            // nothing but the client ID.
            model->setup_.store.write(*model->draft_);
            model->written_ = true;
            model->submitting_ = false;
            if (model->setup_.record)
              model->setup_.record(
                  ReportEvents::reportSubmitted(hasAudio, static_cast<std::int64_t>(model->draft_->images.size()),
                                                !reportTrimmed(model->draft_->text).empty(), hasAudio));
            model->afterSend(model->draft_->clientID, std::move(done));
          });
        });
      };
      if (model->setup_.makeDiagnostics)
        model->setup_.makeDiagnostics(std::move(collect));
      else
        collect("");
    });
  });
}

// The sender is held by the task itself, so a delivery goes on even if the model is destroyed
// meanwhile. In that case the failure event is skipped, but `done` is still called.
void ReportDraftModel::afterSend(const base::UUID& clientID, Done done) {
  setup_.background([weak = weak_from_this(), sender = setup_.sender, mainQueue = setup_.mainQueue, clientID,
                     done = std::move(done)]() mutable {
    sender->send(clientID);
    mainQueue->post([weak, sender, clientID, done = std::move(done)] {
      if (auto model = weak.lock()) {
        auto phase = sender->phase(clientID);
        // The outcome is read from the sender's phase, as send() hands nothing back here. No
        // phase, or one other than Failed, records nothing; a code that isn't recognised is
        // recorded as reportSendFailed.
        if (auto* failed = phase ? std::get_if<ReportSender::Failed>(&*phase) : nullptr; failed && model->setup_.record)
          model->setup_.record(
              ReportEvents::reportFailed(errorCodeFromText(failed->code).value_or(ErrorCode::reportSendFailed)));
      }
      if (done) done();
    });
  });
}

// Sends the same client ID again without converting the description or building the attachments
// anew.
void ReportDraftModel::tryAgain(Done done) {
  if (!*submitted_) {
    if (done) done();
    return;
  }
  afterSend(draft_->clientID, std::move(done));
}

}  // namespace tallowmere
