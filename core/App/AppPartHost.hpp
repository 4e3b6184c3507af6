#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "base/Clock.hpp"
#include "core/App/AppModelState.hpp"
#include "core/Environment/AppEnvironment.hpp"
#include "packages/formats/Timestamp.hpp"

namespace base {
class MainQueue;
class SerialQueue;
}  // namespace base

namespace tallowmere {

class AccountModel;
class FolderEventStream;
class MarkdownCopierLink;
class MainTimers;
class OwnWrites;
class RecordingStore;
class ScanWorker;
class TallowmereEvent;
class TranscriptStore;

// What the application model lends the parts that carry out its work (`AppRecords`,
// `AppRecording`, `AppSync`, `AppUpdates`): its state and the telling of its observers, its
// queues and clock, and the components it builds for them. The model hands itself to each part
// as this when it makes it; everything else a part reads, it reads through the model's public
// members. Main thread only, except where a member says otherwise.
class AppPartHost {
 public:
  // The model's environment, which the parts use as the model does.
  virtual AppEnvironment& partEnvironment() = 0;
  virtual base::MainQueue& mainQueue() const = 0;
  // The model's state, which the parts change; `changed` tells the model's observers.
  virtual AppModelState& partState() = 0;
  virtual void changed() = 0;
  // Sets one field of the state and tells the observers when it differs.
  template <typename T, typename U>
  void set(T& field, U&& value) {
    if (assign(field, std::forward<U>(value))) changed();
  }
  virtual void setRecording(RecordingActivity activity) = 0;
  virtual void record(const TallowmereEvent& event) const = 0;
  virtual marlowgate::Timestamp now() const = 0;

  // Built at launch, before any part uses them.
  virtual const std::shared_ptr<const base::Clock>& clock() const = 0;
  virtual const std::shared_ptr<OwnWrites>& ownWrites() const = 0;
  virtual const std::shared_ptr<TranscriptStore>& transcripts() const = 0;
  virtual const std::shared_ptr<RecordingStore>& recordingStore() const = 0;
  virtual const std::shared_ptr<ScanWorker>& scanWorker() const = 0;
  virtual const std::shared_ptr<AccountModel>& sharedAccount() const = 0;
  // The Markdown copier, which the records drop when they close the store.
  virtual std::shared_ptr<MarkdownCopierLink>& copierLink() = 0;
  // The folder events the owner gave; none where the model watches folders by itself.
  virtual const std::function<std::unique_ptr<FolderEventStream>()>& folderEvents() const = 0;
  // Where the model waits for the person's answer about the microphone or the camera.
  virtual base::SerialQueue& asking() = 0;
  // The meeting window's timers and its queue of screen captures and text recognition.
  virtual const std::shared_ptr<MainTimers>& meetingTimers() const = 0;
  virtual const std::shared_ptr<base::SerialQueue>& meetingImages() const = 0;

 protected:
  ~AppPartHost() = default;
};

}  // namespace tallowmere
