#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/UUID.hpp"
#include "core/App/AppModelState.hpp"
#include "core/Capture/RecordingCameraState.hpp"
#include "core/Capture/RecordingLimitPrompt.hpp"
#include "core/Capture/RecordingScreenState.hpp"
#include "core/Capture/RecordingStopReason.hpp"

namespace base {
class ChangeNotifier;
class MainQueue;
}  // namespace base

namespace tallowmere {

namespace usage {
enum class ChangedSetting;
enum class LimitOutcome;
}  // namespace usage

class AppModel;
class AppPartHost;
class MeetingModel;
class RecordingSession;
class TallowmereEvent;
struct AppEnvironment;
struct MenuBarStatus;
struct RecordingSessionDependencies;
struct RecordingSnapshot;
struct RecordingStartFailure;

// Recording control: the person's start, pause, finish and discard of a recording, the beat that
// copies the running recording's state into the model, the meeting of the running recording, and
// the panel's sources, permissions and switches. One part of the application model
// (`AppModel::recording`), made with it and living as long; main thread only. Its state is the
// model's, announced through the model's notifier; its callbacks hold the model weakly.
class AppRecording {
 public:
  using Path = std::filesystem::path;

  AppRecording(AppModel& model, AppPartHost& host);
  ~AppRecording();
  AppRecording(const AppRecording&) = delete;
  AppRecording& operator=(const AppRecording&) = delete;

  // ---- what the interface reads
  // The model's notifier and state, which tell of every change of the recording and its sources.
  base::ChangeNotifier& changeNotifier();
  const AppModelState& state() const { return state_; }
  bool isRecordingOrPaused() const { return state_.isRecordingOrPaused(); }
  const std::optional<RecordingStopReason>& stopReason() const { return stopReason_; }
  const std::optional<RecordingLimitPrompt>& limitPrompt() const { return limitPrompt_; }
  // The running recording's screen and camera video, byte counts in whole millions.
  const std::optional<RecordingScreenState>& screen() const { return screen_; }
  const std::optional<RecordingCameraState>& camera() const { return camera_; }
  const std::shared_ptr<RecordingSession>& session() const { return session_; }
  // The model of the meeting window while a recording runs; none otherwise.
  const std::shared_ptr<MeetingModel>& meeting() const { return meeting_; }
  // The running session, else the one whose start is under way: a switch or a reconciliation in
  // the start's window concerns it already.
  const std::shared_ptr<RecordingSession>& runningOrStarting() const { return session_ ? session_ : starting_; }
  MenuBarStatus menuBarStatus() const;
  std::optional<base::UUID> runningRecordingID() const;
  // The running meeting's title, trimmed; none without a meeting or with a title of white space.
  std::optional<std::string> meetingTitle() const;
  std::optional<double> maximumSeconds(const base::UUID& recordID) const;

  // ---- recording control (AppRecording.cpp)
  // Returns at once; the start goes on through the main queue (asking for the microphone, then
  // the session's own start). `settled`, when given, runs on the main thread once the start has
  // succeeded, failed or was refused.
  void startRecording(std::function<void()> settled = {});
  void finishRecording();
  // Finishes a meeting that has a title; an untitled one is paused and its window asks for a
  // name first. True when it asked.
  bool beginFinish();
  void pauseRecording();
  void resumeRecording();
  void extendRecording(double seconds);
  void finishRecordingAtMaximum();
  void transcribeStoppedRecording(const base::UUID& recordID);
  double recordingLength();
  void discardRecording();
  // One beat of the running recording: copies the session's state into the model and notices a
  // session that ended by itself.
  void refresh(bool metersAreVisible);
  // The running recording's elapsed seconds now, unrounded: the last refresh's reading, carried on
  // by the session clock's host time since while it records (0 before any refresh).
  double elapsedNow() const;
  // The longest a recording may run now: the environment's override, else the setting.
  double maximumLengthSeconds() const;
  // A new maximum reaches the running recording at once.
  void maximumChanged();
  // The screen's lock and the display's sleep, told to the running or starting recording.
  void screenLocked();
  void screenUnlocked();
  void displayDidSleep();
  void displayDidWake();
  // Deleting everything: a start asked before it does not go on after it, and a running or
  // starting recording ends.
  void endForDeletion();

  // ---- panel, permissions and source switches (AppRecordingSources.cpp)
  void panelWillOpen();
  void panelDidClose();
  void readScreenPermission();
  void readCameras();
  void setMicrophone(bool on);
  void setSystemAudio(bool on);
  void setScreen(bool on);
  void setCamera(bool on);
  // Back from the built-in microphone the recording fell back to, to the default one.
  void tryEarphonesAgain();
  bool canStartRecording() const;
  // Start was pressed before the terms were accepted: it waits for them (and says so).
  bool startWaitsForTerms() const;
  bool bothSourcesAreOff() const;
  bool microphoneIsRefused() const;
  bool screenNeedsPermission() const;
  bool cameraNeedsPermission() const;
  bool cameraInUse() const;

 private:
  void changed();
  template <typename T, typename U>
  void set(T& field, U&& value) {
    if (assign(field, std::forward<U>(value))) changed();
  }
  void record(const TallowmereEvent& event) const;
  void continueStart(std::function<void()> settled);
  void beginStart(std::function<void()> settled);
  void started(const std::shared_ptr<RecordingSession>& session,
               const std::expected<void, RecordingStartFailure>& outcome);
  RecordingSessionDependencies sessionDependencies() const;
  void ended(const std::shared_ptr<RecordingSession>& session);
  void makeMeeting(const std::shared_ptr<RecordingSession>& session);
  void releaseFolder();
  void recordLimitReached(usage::LimitOutcome outcome, double elapsed) const;
  void showLevels(const std::map<AppModelState::Source, double>& levels);
  void switched(usage::ChangedSetting setting);
  void followMicrophone(const RecordingSnapshot& snapshot, const RecordingSession& session);
  void followVideo(const RecordingSnapshot& snapshot);

  AppModel& model_;
  AppPartHost& host_;
  AppEnvironment& environment_;
  AppModelState& state_;
  base::MainQueue& mainQueue_;
  std::shared_ptr<RecordingSession> session_;
  std::shared_ptr<MeetingModel> meeting_;
  // The session whose start is under way, until its outcome is back on the main thread.
  std::shared_ptr<RecordingSession> starting_;
  // Raised by every deletion of everything: a start asked before it does not go on after it.
  std::uint64_t deletions_ = 0;
  std::optional<Path> accessedFolder_;
  std::optional<RecordingStopReason> stopReason_;
  std::optional<RecordingLimitPrompt> limitPrompt_;
  std::optional<RecordingScreenState> screen_;
  std::optional<RecordingCameraState> camera_;
  // The last refresh's elapsed seconds, unrounded, and the host time at which it read them.
  struct ElapsedReading {
    double seconds = 0;
    double at = 0;
  };
  std::optional<ElapsedReading> elapsedRead_;
};

}  // namespace tallowmere
