#pragma once

#include <functional>

#include "base/Files.hpp"
#include "core/Formats/RecordingDetails.hpp"

namespace tallowmere {

// What the meeting model needs of the running recording. The recording owns its details and
// writes them; the model changes them only through `edit` and then reads them back. Every call
// waits for the recording's own queue, so the model sees its changes in order with the
// recording's own.
class MeetingRecording {
 public:
  virtual ~MeetingRecording() = default;
  virtual RecordingDetails currentDetails() = 0;
  // Applies the change and rewrites the recording's details; does nothing before the recording
  // started or once it was discarded.
  virtual void edit(const std::function<void(RecordingDetails&)>& change) = 0;
  // Seconds on the recording's timeline, leaving out pauses and sleep.
  virtual double elapsed() = 0;
  virtual base::files::Path folder() const = 0;
  // The recording was finished or discarded: its details are final.
  virtual bool hasEnded() = 0;
};

}  // namespace tallowmere
