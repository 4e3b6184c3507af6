#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "base/ChangeNotifier.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "core/Meeting/MeetingConfirmation.hpp"

namespace base {
class MainQueue;
}  // namespace base

namespace tallowmere {

class MeetingModel;
class MeetingRecording;
struct AppEnvironment;

// What the meeting model lends the parts that carry out its work (`MeetingScreenshots`,
// `MeetingParticipantList`, `MeetingRename`): the recording and the one way its details change, the confirmation
// line, the telling of its observers, and where slow work runs. The model hands itself to each part
// as this when it makes it; everything else a part reads (the details, `acted`, `add`), it reads
// through the model's public members. Main thread only.
class MeetingPartHost {
 public:
  virtual const AppEnvironment& partEnvironment() const = 0;
  virtual MeetingRecording& recording() const = 0;
  // The model, held weakly by work that comes back to the main queue once it is done.
  virtual std::weak_ptr<MeetingModel> weakModel() = 0;
  virtual base::MainQueue& mainQueue() const = 0;
  // Runs `work` off the main thread (captures, text recognition).
  virtual void inBackground(std::function<void()> work) const = 0;
  virtual Timestamp now() const = 0;
  // The meeting window was told that the recording ended: nothing more goes into its details.
  virtual bool hasEnded() const = 0;

  // Changes the details through the recording and reads them back.
  virtual void editDetails(const std::function<void(RecordingDetails&)>& change) = 0;
  // Shows the confirmation line, with its undo for a while.
  virtual void show(MeetingConfirmation line) = 0;
  // Sorts the attendee rows afresh.
  virtual void resort() = 0;
  // The attendee with `id` while present in the details.
  virtual std::optional<RecordingDetails::Attendee> presentAttendee(const base::UUID& id) const = 0;
  virtual base::ChangeNotifier& changes() = 0;
  // Sets one field of a part and tells the model's observers when it differs.
  template <typename T>
  void set(T& field, T value) {
    if (field == value) return;
    field = std::move(value);
    changes().notifyChanged();
  }

 protected:
  ~MeetingPartHost() = default;
};

}  // namespace tallowmere
