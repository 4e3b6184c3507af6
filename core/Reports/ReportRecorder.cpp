/*
 * Runs a recording session on the microphone and reports a microphone that did not open as a
 * failed start. The constructor wraps the capture engine, so the microphone sources it makes note
 * their first start in a record shared with the recorder, and start() reads that record once the
 * session has started. Ticking, levels and finishing are passed on to the session. A recorder ends
 * through stop, which keeps the folder, or discard, which removes it; the destructor discards when
 * neither was called.
 */
#include "core/Reports/ReportRecorder.hpp"

#include <mutex>
#include <optional>
#include <system_error>

#include "core/Capture/AudioSource.hpp"
#include "core/Capture/CameraDevice.hpp"
#include "core/Capture/CameraSource.hpp"
#include "core/Capture/CaptureEngine.hpp"
#include "core/Capture/CapturePermissions.hpp"
#include "core/Capture/ScreenSource.hpp"
#include "core/Capture/SleepGuard.hpp"
#include "core/Capture/SourceFormat.hpp"
#include "core/Environment/AppEnvironment.hpp"

namespace tallowmere {

// Remembers whether the microphone's first start opened: the session tries a failed source again
// later, but a description recorder with no microphone has nothing to record.
struct ReportMicrophoneStart {
  // Guards `opened`, which a source writes while the recorder may read it.
  std::mutex lock;
  // Empty until a first start has been tried, then fixed.
  std::optional<bool> opened;
};

namespace {

// Passes start and stop on to the real source and adds just the note of how the first start went.
class ReportMicrophoneSource final : public AudioSource {
 public:
  ReportMicrophoneSource(std::shared_ptr<AudioSource> source, std::shared_ptr<ReportMicrophoneStart> start)
      : source_(std::move(source)), start_(std::move(start)) {}
  [[nodiscard]] std::expected<SourceFormat, SourceFailure> start(std::shared_ptr<ChunkRing> ring,
                                                                 EventHandler handler) override {
    // The real start runs before the lock is taken, so a device that is slow to open does not hold
    // it.
    auto started = source_->start(std::move(ring), std::move(handler));
    std::lock_guard guard(start_->lock);
    // This asks whether a value is present, not what it is: a first false stays false even when a
    // later try opens the microphone.
    if (!start_->opened) start_->opened = started.has_value();
    return started;
  }
  void stop() override { source_->stop(); }

 private:
  std::shared_ptr<AudioSource> source_;
  std::shared_ptr<ReportMicrophoneStart> start_;
};

// Forwards to the real engine, except that microphone sources come back wrapped. Both makeSource
// overloads must wrap, or a microphone made through the other one would leave no note and start()
// would fail.
class ReportMicrophoneEngine final : public CaptureEngine {
 public:
  ReportMicrophoneEngine(std::shared_ptr<CaptureEngine> engine, std::shared_ptr<ReportMicrophoneStart> start)
      : engine_(std::move(engine)), start_(std::move(start)) {}
  MicrophonePermission microphonePermission() const override { return engine_->microphonePermission(); }
  bool requestMicrophonePermission() override { return engine_->requestMicrophonePermission(); }
  std::shared_ptr<AudioSource> makeSource(RecordingSource source) override {
    return wrap(source, engine_->makeSource(source));
  }
  std::shared_ptr<AudioSource> makeSource(RecordingSource source, std::optional<InputDevice> device) override {
    return wrap(source, engine_->makeSource(source, std::move(device)));
  }
  bool hasBuiltInInput() const override { return engine_->hasBuiltInInput(); }
  ScreenPermission screenPermission() const override { return engine_->screenPermission(); }
  void requestScreenPermission() override { engine_->requestScreenPermission(); }
  std::shared_ptr<ScreenSource> makeScreenSource() override { return engine_->makeScreenSource(); }
  CameraPermission cameraPermission() const override { return engine_->cameraPermission(); }
  bool requestCameraPermission() override { return engine_->requestCameraPermission(); }
  std::vector<CameraDevice> cameras() const override { return engine_->cameras(); }
  std::shared_ptr<CameraSource> makeCameraSource() override { return engine_->makeCameraSource(); }

 private:
  std::shared_ptr<AudioSource> wrap(RecordingSource source, std::shared_ptr<AudioSource> made) {
    // A null source is returned as it is, so the caller still sees that none was made; a wrapper
    // around it would look usable.
    if (source != RecordingSource::microphone || !made) return made;
    return std::make_shared<ReportMicrophoneSource>(std::move(made), start_);
  }
  std::shared_ptr<CaptureEngine> engine_;
  std::shared_ptr<ReportMicrophoneStart> start_;
};

}  // namespace

RecordingSession::Dependencies ReportRecorder::dependencies(const AppEnvironment& environment) {
  RecordingSession::Dependencies d;
  d.engine = environment.recording.capture;
  d.clock = environment.clock;
  d.log = environment.log;
  d.sleepGuard = std::make_shared<NoSleepGuard>();
  d.disk = environment.files.disk;
  d.userID = environment.identifiers.userID;
  d.hasReceivedSystemAudio = [] { return true; };
  d.noteSystemAudioReceived = [] {};
  // Empty functions rather than unset members, so a call from the session does nothing.
  d.record = [](const TallowmereEvent&) {};
  d.detailsWritten = [](const RecordingDetails&, const base::files::Path&) {};
  d.makeRoom = [] {};
  d.writesOnItsOwn = environment.recording.recordingWritesOnItsOwn;
  d.countdownSeconds = 60;
  d.logsMicrophoneLevel = false;
  return d;
}

ReportRecorder::ReportRecorder(std::filesystem::path folder, RecordingSession::Dependencies dependencies)
    : folder_(std::move(folder)) {
  std::error_code ignored;
  std::filesystem::create_directories(folder_.parent_path(), ignored);
  // Made before the engine is wrapped, because the wrapper and this recorder must share the same
  // record.
  microphone_ = std::make_shared<ReportMicrophoneStart>();
  // Without an engine there is nothing to wrap, and the session is given the null as it is.
  if (dependencies.engine)
    dependencies.engine = std::make_shared<ReportMicrophoneEngine>(std::move(dependencies.engine), microphone_);
  session_ = RecordingSession::make(folder_, std::move(dependencies));
}

// Dropping a recorder without stop also removes its folder, so a description worth keeping must be
// stopped first.
ReportRecorder::~ReportRecorder() {
  // A recorder dropped while it runs must not leave its source open.
  if (!ended_) discard();
}

std::expected<void, RecordingSession::StartFailure> ReportRecorder::start() {
  auto started = session_->start(true, false, false, false);
  if (!started) return started;
  // A microphone that would not open is a failed start here: the sound server asks no permission,
  // so nothing else explains it, and a description without a microphone records nothing.
  std::lock_guard guard(microphone_->lock);
  // An empty value also differs from true, so a session that started no microphone source fails
  // here too. `ended_` stays false, so dropping the recorder afterwards still discards the
  // session.
  if (microphone_->opened != true) return std::unexpected(RecordingSession::StartFailure{});
  return started;
}

void ReportRecorder::tick() { session_->tick(); }

ReportRecorder::Now ReportRecorder::now() {
  auto snapshot = session_->snapshot();
  Now now;
  // Seconds stay 0 while the session has no activity, and the level stays 0 when the snapshot has
  // none for the microphone.
  if (snapshot.activity != RecordingSession::Snapshot::Activity::none) now.seconds = snapshot.elapsed;
  if (auto level = snapshot.levels.find(RecordingDetails::Source::microphone); level != snapshot.levels.end())
    now.level = level->second;
  return now;
}

RecordingDetails ReportRecorder::stop() {
  // Keeps the destructor from discarding the recording that is finished here.
  ended_ = true;
  return session_->finish(RecordingDetails::EndReason::finished);
}

void ReportRecorder::discard() {
  ended_ = true;
  // The session is discarded before its folder is removed, so files are not taken from under a
  // running recording.
  session_->discard();
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

}  // namespace tallowmere
