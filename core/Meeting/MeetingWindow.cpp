/*
 * Keeps the shown state and notifies observers when it changes; showing and closing by the person
 * are also recorded as usage events, while the end of a recording is not.
 */
#include "core/Meeting/MeetingWindow.hpp"

namespace tallowmere {

MeetingWindow::MeetingWindow(AppEnvironment environment, base::MainQueue& mainQueue)
    : environment_(std::move(environment)), changes_(mainQueue) {}

void MeetingWindow::show(MeetingWindowShowing how) {
  if (!meetingRuns_ || !meetingRuns_()) return;
  isShown_ = true;
  lastShowing_ = how;
  showings_ += 1;
  changes_.notifyChanged();
  if (present_ && !present_(how)) return;
  environment_.record(MeetingUsageEvents::meetingWindowShown(how));
}

void MeetingWindow::closedByPerson() {
  if (!isShown_) return;
  isShown_ = false;
  changes_.notifyChanged();
  environment_.record(MeetingUsageEvents::meetingWindowClosed());
}

void MeetingWindow::recordingEnded() {
  if (isShown_) {
    isShown_ = false;
    changes_.notifyChanged();
  }
  // Runs even if the person had already closed the window, so the hook must accept that.
  if (onHidden_) onHidden_();
}

}  // namespace tallowmere
