#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <type_traits>
#include <vector>

#include "base/Clock.hpp"
#include "base/Files.hpp"
#include "base/SerialQueue.hpp"
#include "base/UUID.hpp"
#include "core/Capture/RecordingCameraState.hpp"
#include "core/Capture/RecordingEnding.hpp"
#include "core/Capture/RecordingLimitPrompt.hpp"
#include "core/Capture/RecordingScreenState.hpp"
#include "core/Capture/RecordingSessionDependencies.hpp"
#include "core/Capture/RecordingSnapshot.hpp"
#include "core/Capture/RecordingStartFailure.hpp"
#include "core/Capture/RecordingStopReason.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "core/Logging/ErrorCode.hpp"
#include "packages/formats/FormatFailure.hpp"

namespace tallowmere {

struct CameraEvent;
struct ScreenEvent;
struct ScreenImage;
struct SourceEvent;
struct SourceFormat;

// One recording from its start to its end, written into one record folder.
//
// Everything the session owns (the audio lanes with their rings and tracks, the live details,
// the clocks that turn host time into recording time) lives on its own serial queue. The
// public operations hop onto that queue and wait, except `startAsync`, which does not wait;
// none of them may be called from the queue itself, and so not from the dependency callbacks.
// Capture threads only push into the lanes' rings; source events reach the queue without
// waiting, through weak references. The screen and the camera start and stop on a queue of their
// own, since that may take seconds (a desktop service, a camera) during which the beat must go on
// draining the audio; the waiting operations wait for those starts and stops as well, so their
// callers see the outcome as before.
//
// Recording time is the session's own time line: host seconds since the start, minus the time
// spent in cuts (pauses and sleep). It stands still while a cut is open and never goes below 0.
// Tracks are written in recording time, so every track is in step with the others.
class RecordingSession : public std::enable_shared_from_this<RecordingSession> {
 public:
  using Source = RecordingDetails::Source;
  using OffCause = RecordingDetails::OffStretch::Cause;
  using Dependencies = RecordingSessionDependencies;
  using StopReason = RecordingStopReason;
  using Ending = RecordingEnding;
  using LimitPrompt = RecordingLimitPrompt;
  using ScreenState = RecordingScreenState;
  using CameraState = RecordingCameraState;
  using Snapshot = RecordingSnapshot;
  using StartFailure = RecordingStartFailure;

  static constexpr double beatSeconds = 0.05;
  // The beat of a session without screen or camera: its audio is written as it arrives, and the
  // beat only watches (quiet sources, the maximum, a sleep nobody reported), for which a quarter
  // second is soon enough; a faster one would wake the queue for nothing.
  static constexpr double audioBeatSeconds = 0.25;
  static constexpr double housekeepingSeconds = 10;
  static constexpr double unseenSleepSeconds = 5;
  static constexpr std::int64_t diskFullBytes = 50'000'000;  // below this the recording stops
  static constexpr double restartAfterSeconds = 3;
  static constexpr double restartSpacingSeconds = 5;
  static constexpr double lostAfterSeconds = 10;
  // A beat this much later than the one before shows the session itself was held up (a stopped
  // process, a machine deep in swap): its sources get `restartAfterSeconds` from then to hand over
  // the audio the sound server kept, before any of them is judged quiet.
  static constexpr double heldUpSeconds = 2;
  static constexpr double defaultTrackRate = 48'000;

  // Touches nothing on disk.
  static std::shared_ptr<RecordingSession> make(base::files::Path folder, Dependencies dependencies);
  ~RecordingSession();

  const base::UUID& id() const { return id_; }
  const base::files::Path& folder() const { return folder_; }

  // Schedules the start and returns at once; `done` is called on the session's queue.
  void startAsync(bool microphone, bool systemAudio, bool screen, bool camera,
                  std::function<void(std::expected<void, StartFailure>)> done = nullptr);
  void startAsync(bool microphone, bool systemAudio,
                  std::function<void(std::expected<void, StartFailure>)> done = nullptr) {
    startAsync(microphone, systemAudio, false, false, std::move(done));
  }
  // The same, waiting for the outcome.
  [[nodiscard]] std::expected<void, StartFailure> start(bool microphone, bool systemAudio, bool screen = false,
                                                        bool camera = false);

  void tick();
  double elapsed();
  std::map<Source, double> trackLengths();
  RecordingDetails currentDetails();
  void edit(const std::function<void(RecordingDetails&)>& change);
  Snapshot snapshot();

  void setMaximum(double seconds);
  void extend(double seconds);
  RecordingDetails finish(RecordingDetails::EndReason reason);
  void discard();

  void pause();
  void resume();
  void systemWillSleep();
  void systemDidWake();
  void screenLocked();
  void screenUnlocked();

  // The person switches an audio source, the screen or the camera on or off while recording.
  void setSource(Source source, bool on);
  void setScreen(bool on);
  void setCamera(bool on);
  // Leaves the built-in microphone the session fell back to.
  void tryDefaultMicrophoneAgain();
  void displayDidSleep();
  void displayDidWake();

  static constexpr int waitingImagesLimit = 64;      // images per video lane not yet fed
  static constexpr double videoFinishBound = 10;     // seconds a movie may take to finish
  static constexpr double routeChangeWindow = 2;     // a route change this long before the silence
  static constexpr double levelLogSeconds = 1;       // the microphone's level line, at most this often
  static constexpr double levelFreshSeconds = 0.25;  // a level older than this shows as 0

 private:
  struct Lane;
  struct VideoLane;
  struct VideoLaunch;
  struct VideoStart;
  struct DetailsWrites;
  struct Cut {
    double host;
    base::Clock::WallTime wall;
    RecordingDetails::Cut::Cause cause;
  };

  RecordingSession(base::files::Path folder, Dependencies dependencies);

  // Runs `work` on the queue and waits, after and before waiting for the video sources' starts
  // and stops under way, and afterwards for the details files it handed over.
  template <typename F>
  auto hop(F&& work) -> std::invoke_result_t<F&> {
    if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
      peek(work);
      settleDetails();
    } else {
      auto result = peek(work);
      settleDetails();
      return result;
    }
  }
  // The same without waiting for the disk: for the beat and for reading the session's state.
  template <typename F>
  auto peek(F&& work) -> std::invoke_result_t<F&> {
    settleVideo();
    if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
      queue_->sync(held(work));
      settleVideo();
    } else {
      auto result = queue_->sync(held(work));
      settleVideo();
      return result;
    }
  }
  // The same on the caller's thread, the state held, when no work handed to the queue waits to
  // run: what it reads is then what the queue would have read, without waking it. From the queue
  // itself it hops, which stops the program with the programming error's message.
  template <typename F>
  auto peekHere(F&& work) -> std::invoke_result_t<F&> {
    settleVideo();
    if (queuedWork_->load() > 0 || queue_->isCurrent()) return peek(work);
    std::lock_guard guard(state_);
    return work();
  }
  // `work` with the session's state held (`state_`).
  template <typename F>
  auto held(F& work) {
    return [this, &work] {
      std::lock_guard guard(state_);
      return work();
    };
  }
  void settleVideo();
  void settleDetails();

  [[nodiscard]] std::expected<void, StartFailure> begin(bool microphone, bool systemAudio, bool screen, bool camera);
  void stopEverythingStarted();
  std::optional<SourceFormat> startSource(Lane& lane, double at,
                                          std::optional<RecordingDetails::Device::Reason> reason);
  void handle(const std::shared_ptr<Lane>& lane, const SourceEvent& event);
  bool fallBack(Lane& lane, double since, double quiet, double at);
  void logLevel(Lane& lane, bool nonZero, double peak, double at);
  Lane* microphoneLane() const;

  // Video lanes.
  void checkPermission(VideoLane& lane, double host, bool force);
  bool permitted(const VideoLane& lane) const;
  bool waitingForPermission(const VideoLane& lane) const;
  void startVideo(VideoLane& lane, double at);
  // `at`: the recording time the start was asked at, which places the lane's picture slots.
  std::optional<VideoLaunch> makeVideoSource(VideoLane& lane, std::uint64_t ticket, double at);
  // The recording time of the lane's first slot: its first start's, whatever it was off since.
  double gridBase(const VideoLane& lane, double at) const;
  void videoStarted(VideoLane& lane, std::uint64_t ticket, double at, const VideoStart& outcome,
                    const std::function<void()>& stop);
  bool openMovie(VideoLane& lane, const VideoStart& outcome, double at);
  void stopOnVideoQueue(VideoLane& lane, std::function<void()> stop);
  using SourceWork = std::function<void(RecordingSession&, VideoLane&)>;
  void forSource(VideoLane& lane, std::uint64_t ticket, SourceWork work);
  void stopVideoSource(VideoLane& lane);
  void stopAllSources();
  void stopVideo(VideoLane& lane, OffCause cause);
  void setVideo(VideoLane& lane, bool on);
  // Feeds the lane's writer every slot that is due. On a beat (`waitForLate`), a slot of a screen
  // that hands over only its changes waits a little for a picture still on its way.
  void pump(VideoLane& lane, bool waitForLate = false);
  void received(const ScreenImage& image, VideoLane& lane);
  void handleScreen(const ScreenEvent& event);
  void handleCamera(const CameraEvent& event);
  VideoLane& videoLane(bool screen) const { return screen ? *screen_ : *camera_; }
  void regrid(VideoLane& lane, double at);
  void closeOffStretch(VideoLane& lane, double at);
  void noteLength(VideoLane& lane, double to);
  void closeVideo(VideoLane& lane, double at);
  void cancelVideo(VideoLane& lane);
  void checkVideoSpace(std::int64_t free);
  std::optional<ScreenState> screenState() const;
  std::optional<CameraState> cameraState() const;

  void startWriter();
  void stopWriter();
  std::chrono::milliseconds beatInterval() const;
  void work();
  void drain();
  void drainArrived();
  void watch(double host);
  void watchSystemAudio(double host);
  void checkMaximum();
  // Hands a copy of the details to the details queue, which puts it in place and has it flushed;
  // a failure of either for one that `mustSucceed` ends the recording.
  void writeDetails(bool mustSucceed = false);
  // From the details queues: a copy that had to be written was not, which ends the recording.
  static void handBackDetailsFailure(const std::weak_ptr<RecordingSession>& weakSelf,
                                     marlowgate::FormatFailure failure);
  // Whether a track noted or changed a silence since the details copy last handed over.
  bool silencesUnwritten() const;
  RecordingDetails detailsToWrite();
  [[nodiscard]] std::expected<void, marlowgate::FormatFailure> writeDetailsNow(const RecordingDetails& details);
  void removeDetails();

  void beginCut(RecordingDetails::Cut::Cause cause);
  void endCut(double wallLength);
  void woke(double seconds);
  void failWriting(const base::files::FileError& error);
  void failDetails(marlowgate::FormatFailure failure);
  void end(Ending ending, RecordingDetails::EndReason reason);

  double recordingTime() const;
  double recordingTime(double host) const;
  Timestamp stamp(base::Clock::WallTime wall) const;
  bool hasEnded() const { return ending_.has_value(); }
  void raise(ErrorCode code);  // kept in the details and recorded as an error shown

  const base::files::Path folder_;
  const Dependencies dependencies_;
  const base::UUID id_;
  std::unique_ptr<base::SerialQueue> queue_;
  // Where the rings tell of audio that arrived, so that it is written as it comes; closed before
  // the queue goes.
  struct ArrivalDoor;
  std::shared_ptr<ArrivalDoor> arrivals_;
  // Where the screen's and the camera's sources start and stop.
  std::unique_ptr<base::SerialQueue> screenSources_;
  std::unique_ptr<base::SerialQueue> cameraSources_;
  // Starts and stops handed to those queues whose outcome is not yet back on the session's queue.
  std::shared_ptr<std::atomic<int>> videoWork_ = std::make_shared<std::atomic<int>>(0);
  // Held by every piece of the queue's work while it runs, so that `snapshot` can read the state
  // on the caller's thread without waking the queue (the owner reads it 10 to 30 times a second)
  // whenever no work handed to the queue waits to run.
  mutable std::mutex state_;
  // Work handed to the queue (not the beat's next run) that has not run yet: while there is some,
  // `snapshot` waits for it on the queue, so that it sees what was asked before it.
  std::shared_ptr<std::atomic<int>> queuedWork_ = std::make_shared<std::atomic<int>>(0);
  // Counts one piece of work as queued until the returned ticket, captured by that work, goes.
  static std::shared_ptr<void> queuedTicket(const std::shared_ptr<std::atomic<int>>& queued);
  // Where the details file is put in place, so that a slow disk never holds the draining of the
  // rings, and where it is flushed, so that a flush never holds the newer details a kill would lose.
  std::unique_ptr<base::SerialQueue> detailsQueue_;
  std::unique_ptr<base::SerialQueue> detailsFlushes_;
  std::shared_ptr<DetailsWrites> detailsWrites_;

  std::vector<std::shared_ptr<Lane>> lanes_;
  std::shared_ptr<VideoLane> screen_;
  std::shared_ptr<VideoLane> camera_;
  RecordingDetails details_;
  double startHost_ = 0;
  double cutSeconds_ = 0;
  // Host: audio recorded before the start, or before the end of the last cut, has no place in the
  // recording (a sound server hands a new stream some of what its device recorded before it).
  double audioFrom_ = 0;
  std::optional<Cut> openCut_;
  std::optional<std::pair<double, base::Clock::WallTime>> lastTick_;
  double heldUpUntil_ = 0;
  double lastHousekeeping_ = 0;
  std::uint64_t writerGeneration_ = 0;
  bool writerRunning_ = false;
  double sleptSeconds_ = 0;
  std::optional<double> systemStartedAt_;
  bool toldSystemSilent_ = false;
  std::optional<Ending> ending_;
  bool endingUnderWay_ = false;             // `end` runs; `ending_` is set part-way through it
  std::optional<StopReason> writeFailure_;  // the first failed write, which ends the recording
  bool isStarted_ = false;
  std::optional<double> maximumSetting_;
  double extendedBy_ = 0;
  std::optional<double> deadline_;
};

}  // namespace tallowmere
