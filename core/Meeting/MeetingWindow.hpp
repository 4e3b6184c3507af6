#pragma once

#include <functional>
#include <optional>

#include "base/ChangeNotifier.hpp"
#include "core/Environment/AppEnvironment.hpp"
#include "core/Meeting/MeetingUsageEvents.hpp"

namespace tallowmere {

// Whether the meeting window is on screen, how it was last shown and how often, for the whole
// run of the process; the window's controller puts the real window on and off the screen
// through two hooks. Main thread only.
class MeetingWindow {
 public:
  MeetingWindow(AppEnvironment environment, base::MainQueue& mainQueue);
  MeetingWindow(const MeetingWindow&) = delete;
  MeetingWindow& operator=(const MeetingWindow&) = delete;

  [[nodiscard]] base::Observation observe(std::function<void()> observer) {
    return changes_.observe(std::move(observer));
  }

  bool isShown() const { return isShown_; }
  const std::optional<MeetingWindowShowing>& lastShowing() const { return lastShowing_; }
  int showings() const { return showings_; }

  // Set by the owner: whether a recording with its meeting model runs now. Without it, none runs.
  void setMeetingRuns(std::function<bool()> meetingRuns) { meetingRuns_ = std::move(meetingRuns); }
  // Set by the window's controller: puts the window on screen and answers whether it did.
  void setPresent(std::function<bool(MeetingWindowShowing)> present) { present_ = std::move(present); }
  // Set by the window's controller: takes the window off screen.
  void setOnHidden(std::function<void()> onHidden) { onHidden_ = std::move(onHidden); }

  // Shows the window while a recording runs.
  void show(MeetingWindowShowing how);
  void closedByPerson();
  void recordingEnded();

 private:
  AppEnvironment environment_;
  base::ChangeNotifier changes_;
  std::function<bool()> meetingRuns_;
  std::function<bool(MeetingWindowShowing)> present_;
  std::function<void()> onHidden_;
  bool isShown_ = false;
  std::optional<MeetingWindowShowing> lastShowing_;
  int showings_ = 0;
};

}  // namespace tallowmere
