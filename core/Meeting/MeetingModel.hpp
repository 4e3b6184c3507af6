#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "base/Bytes.hpp"
#include "base/ChangeNotifier.hpp"
#include "base/UUID.hpp"
#include "core/Capture/Screenshot.hpp"
#include "core/Configuration/KillSwitch.hpp"
#include "core/Environment/AppEnvironment.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "core/Meeting/MainTimers.hpp"
#include "core/Meeting/MeetingConfirmation.hpp"
#include "core/Meeting/MeetingPartHost.hpp"
#include "core/Meeting/MeetingRecording.hpp"
#include "core/Meeting/MeetingUsageEvents.hpp"
#include "core/Meeting/ScreenshotNames.hpp"
#include "core/Settings/TranscriptionEngine.hpp"
#include "packages/logging/LogLevel.hpp"
#include "packages/logging/LogLine.hpp"
#include "packages/logging/LogName.hpp"

namespace base {
class MainQueue;
}

namespace tallowmere {

class MeetingParticipantList;
class MeetingRename;
class MeetingScreenshots;

// The model behind the meeting window while one recording runs: the title, the attendees as
// rows with their speaker marks and sampling levels, a find field for long lists, adding,
// renaming and removing attendees, the speaking click with its confirmation line and undo, and
// the screenshots of the meeting. The rename field (`rename()`), the pictures of the screen
// (`screenshots()`) and the participant-list drop area (`participantList()`) are parts of their
// own, lent what they need as `MeetingPartHost`. See README.md for the shape the window draws.
//
// Main thread only. The model never writes the recording's files itself: every change goes
// through the recording (`MeetingRecording::edit`), after which the model reads the details back.
// Screenshots are captured and read on a background runner; their results come back on the main
// queue to a model that may be gone by then (they hold it weakly).
class MeetingModel final : public std::enable_shared_from_this<MeetingModel>, private MeetingPartHost {
  // What tests read of it (core/Meeting/tests/MeetingModelProbe.hpp).
  friend class MeetingModelProbe;

 public:
  using Confirmation = MeetingConfirmation;
  using Mark = RecordingDetails::Mark;
  using Image = RecordingDetails::Image;

  static constexpr std::size_t findFrom = 8;  // present attendees from which the find field shows
  static constexpr double lineLingers = 8.0;  // seconds the confirmation line can be undone
  static constexpr int suggestionLimit = 5;

  struct Row {
    base::UUID id;
    std::string name;
    std::vector<Mark> marks;  // present, in stored order
    int level = 0;            // sampling level of the marks
    bool isNew = false;       // added by the last screenshot read

    bool hasMarks() const { return !marks.empty(); }
    const Mark& latest() const { return marks.back(); }  // only when `hasMarks`
    bool operator==(const Row&) const = default;
  };

  // The hint under the attendee list.
  enum class Hint { none, clickWhileSpeaking, everyoneHeard, everyoneWellSampled, paused };

  struct Summary {
    int attendees = 0;
    int notHeard = 0;
    bool wellSampled = false;
    bool operator==(const Summary&) const = default;
  };

  // Where the model's slow work runs: the main queue its results come back to, the timers of
  // the confirmation line, and a runner for captures and text recognition off the main thread.
  struct Runtime {
    base::MainQueue* mainQueue = nullptr;
    std::shared_ptr<MainTimers> timers;
    std::function<void(std::function<void()>)> background;
  };

  static std::shared_ptr<MeetingModel> make(std::shared_ptr<MeetingRecording> recording, AppEnvironment environment,
                                            std::vector<std::string> earlierNames, std::vector<std::string> peopleNames,
                                            std::function<TranscriptionEngine()> engine, Runtime runtime);
  ~MeetingModel();
  MeetingModel(const MeetingModel&) = delete;
  MeetingModel& operator=(const MeetingModel&) = delete;

  [[nodiscard]] base::Observation observe(std::function<void()> observer) {
    return changes_.observe(std::move(observer));
  }

  // ---- state ----
  const RecordingDetails& details() const { return details_; }
  void setPaused(bool paused);
  bool asksForName() const { return asksForName_; }
  void setAsksForName(bool asks);
  const std::optional<Confirmation>& confirmation() const { return confirmation_; }
  bool confirmationFaded() const { return confirmationFaded_; }
  const std::string& findText() const { return findText_; }
  void setFindText(std::string text);
  bool findShown() const { return findShown_; }

  // ---- derived ----
  const std::string& title() const { return details_.title; }
  // A title of white space and line breaks only is no title.
  bool hasTitle() const;
  const base::UUID& recordingID() const { return details_.id; }
  const Timestamp& startedAt() const { return details_.startedAt; }
  // The person's own name for comparisons: the "userName" setting cleaned, else "Me".
  std::string userName() const;
  // The setting cleaned; empty when absent or blank. The window shows the person under it.
  std::string settingsName() const;
  TranscriptionEngine engineInForce() const { return engine_(); }
  std::vector<Row> rows() const;
  std::vector<Row> visibleRows() const;
  Hint hint() const;
  std::optional<Summary> summary() const;
  std::vector<Row> reassignTargets(const base::UUID& attendeeID) const;
  std::vector<std::string> unmarkedToAskAbout() const;

  // ---- title and attendees ----
  void setTitle(const std::string& text);
  int add(const std::vector<std::string>& names, bool tagAsNew);
  int addAttendees(std::string_view text, AttendeeMethod method);
  void addSuggestion(const std::string& name);
  std::vector<std::string> suggestions(std::string_view typed) const;
  void removeAttendee(const base::UUID& attendeeID);
  // The rename field of a row.
  MeetingRename& rename() { return *rename_; }
  const MeetingRename& rename() const { return *rename_; }
  // The bookkeeping after every action of the panel.
  void acted(bool keepLine);
  void windowOpened();
  void recordingEnded();

  // ---- speaker marks ----
  void mark(const base::UUID& attendeeID);
  void clearMarks(const base::UUID& attendeeID);
  struct Seed {
    std::string name;
    double at = 0;
  };
  void seedMarks(const std::vector<Seed>& seeds);
  // Undoes the action of the shown confirmation line while it has not faded.
  void undoMark();

  // ---- screenshots ----
  MeetingScreenshots& screenshots() { return *screenshots_; }
  const MeetingScreenshots& screenshots() const { return *screenshots_; }
  MeetingParticipantList& participantList() { return *participantList_; }
  const MeetingParticipantList& participantList() const { return *participantList_; }

 private:
  struct Held {
    base::UUID id;
    std::size_t index = 0;
    bool operator==(const Held&) const = default;
  };

  MeetingModel(std::shared_ptr<MeetingRecording> recording, AppEnvironment environment,
               std::vector<std::string> earlierNames, std::vector<std::string> peopleNames,
               std::function<TranscriptionEngine()> engine, Runtime runtime);

  // What the parts are lent (MeetingPartHost).
  const AppEnvironment& partEnvironment() const override { return environment_; }
  MeetingRecording& recording() const override { return *recording_; }
  std::weak_ptr<MeetingModel> weakModel() override { return weak_from_this(); }
  base::MainQueue& mainQueue() const override { return *runtime_.mainQueue; }
  void inBackground(std::function<void()> work) const override { runtime_.background(std::move(work)); }
  bool hasEnded() const override { return hasEnded_; }
  base::ChangeNotifier& changes() override { return changes_; }

  Timestamp now() const override;
  void editDetails(const std::function<void(RecordingDetails&)>& change) override;
  void refreshDetails();
  std::optional<RecordingDetails::Attendee> presentAttendee(const base::UUID& id) const override;
  std::vector<std::string> presentNames() const;
  void resort() override;
  void changed(Mark::DeletedReason reason);
  void log(marlowgate::LogLevel level, marlowgate::LogCategory category, marlowgate::LogCode code,
           const marlowgate::LogValues& values = {}) const;

  // The confirmation line.
  void show(Confirmation line) override;
  void lineTimedOut(const base::UUID& markID);

  using MeetingPartHost::set;

  std::shared_ptr<MeetingRecording> recording_;
  AppEnvironment environment_;
  std::function<TranscriptionEngine()> engine_;
  Runtime runtime_;
  base::ChangeNotifier changes_;
  std::shared_ptr<MainTimers::Timer> lineTimer_;
  bool hasEnded_ = false;
  std::vector<std::string> earlierNames_;
  std::vector<std::string> peopleNames_;

  RecordingDetails details_;
  bool isPaused_ = false;
  bool asksForName_ = false;
  std::optional<Confirmation> confirmation_;
  bool confirmationFaded_ = false;
  std::string findText_;
  bool findShown_ = false;
  std::optional<Held> held_;
  // Made in the constructor, after the state above.
  std::unique_ptr<MeetingScreenshots> screenshots_;
  std::unique_ptr<MeetingParticipantList> participantList_;
  std::unique_ptr<MeetingRename> rename_;
};

}  // namespace tallowmere
