#pragma once

#include "core/Meeting/MeetingModel.hpp"
#include "core/Meeting/MeetingParticipantList.hpp"

namespace tallowmere {

// What tests read of the meeting model that the program never asks for; the model names this class
// its friend, so that its public face is what the program uses.
class MeetingModelProbe {
 public:
  explicit MeetingModelProbe(const MeetingModel& model) : model_(model) {}
  bool isPaused() const { return model_.isPaused_; }
  // The attendees the last screenshot added.
  const auto& newFromScreenshot() const { return model_.participantList().newFromScreenshot_; }
  // The image the last screenshot was kept as, if it was.
  const auto& keptScreenshot() const { return model_.participantList().keptScreenshot_; }

 private:
  const MeetingModel& model_;
};

inline MeetingModelProbe probeOf(const MeetingModel& model) { return MeetingModelProbe(model); }

}  // namespace tallowmere
