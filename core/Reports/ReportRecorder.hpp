#pragma once

#include <expected>
#include <filesystem>
#include <memory>

#include "core/Capture/RecordingSession.hpp"

namespace tallowmere {

struct AppEnvironment;

// Records a spoken description for a problem report: one recording session with the microphone as
// its only source, writing an ordinary one-track recording folder (the draft's "audio" folder),
// without any of the meeting recorder's bookkeeping: no usage events, no details callbacks, no
// room-making, no hold on sleep. The 600-second limit is the composer's to enforce.
//
// Every operation runs on the session's own queue and waits there; call them from the main thread
// or a worker, never from the session's callbacks.
struct ReportMicrophoneStart;

class ReportRecorder {
 public:
  static constexpr double mostSeconds = 600;

  struct Now {
    double seconds = 0;
    double level = 0;
    bool operator==(const Now&) const = default;
  };

  // The session's dependencies drawn from the application's environment.
  static RecordingSession::Dependencies dependencies(const AppEnvironment& environment);

  // Creates the folder's parent (the draft folder); touches nothing else on disk.
  ReportRecorder(std::filesystem::path folder, RecordingSession::Dependencies dependencies);
  ~ReportRecorder();
  ReportRecorder(const ReportRecorder&) = delete;
  ReportRecorder& operator=(const ReportRecorder&) = delete;

  // Starts the microphone alone. On a computer where the sound server asks no permission, a source
  // that cannot open is this failure.
  [[nodiscard]] std::expected<void, RecordingSession::StartFailure> start();
  void tick();
  Now now();
  RecordingDetails stop();
  // Stops the source and removes the folder.
  void discard();

  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
  std::shared_ptr<RecordingSession> session_;
  std::shared_ptr<ReportMicrophoneStart> microphone_;
  bool ended_ = false;
};

}  // namespace tallowmere
