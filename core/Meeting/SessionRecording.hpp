#pragma once

#include <memory>

#include "core/Meeting/MeetingRecording.hpp"

namespace tallowmere {

class RecordingSession;

// The running recording session as the meeting model sees it.
class SessionRecording final : public MeetingRecording {
 public:
  explicit SessionRecording(std::shared_ptr<RecordingSession> session) : session_(std::move(session)) {}

  RecordingDetails currentDetails() override;
  void edit(const std::function<void(RecordingDetails&)>& change) override;
  double elapsed() override;
  base::files::Path folder() const override;
  bool hasEnded() override;

 private:
  std::shared_ptr<RecordingSession> session_;
};

}  // namespace tallowmere
