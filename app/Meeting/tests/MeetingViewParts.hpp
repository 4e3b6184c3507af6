#pragma once

#include <QPushButton>

#include "app/Meeting/AttendeeRow.hpp"
#include "app/Meeting/Footer.hpp"
#include "app/Meeting/MeetingDetailsView.hpp"
#include "app/Meeting/MeetingWindowController.hpp"

namespace tallowmere::app {

// The parts of the meeting window that tests press and read and the program never asks for. Each
// view names its parts class its friend, so that its public face is what the program uses.

class MeetingWindowControllerParts {
 public:
  explicit MeetingWindowControllerParts(const MeetingWindowController& window) : window_(window) {}
  // Where images are dropped on the window.
  ImageDropView* dropView() const { return window_.drop_; }
  QPushButton* pauseButton() const { return window_.pause_; }

 private:
  const MeetingWindowController& window_;
};

class MeetingDetailsViewParts {
 public:
  explicit MeetingDetailsViewParts(const MeetingDetailsView& view) : view_(view) {}
  TitleLine* titleLine() const { return view_.title_; }
  SectionHeading* attendeesHeading() const { return view_.attendeesHeading_; }
  AddAttendeeField* addField() const { return view_.add_; }
  FindField* findField() const { return view_.find_; }
  AttendeeList* attendeeList() const { return view_.list_; }
  ScreenshotsSection* screenshotsSection() const { return view_.screenshots_; }

 private:
  const MeetingDetailsView& view_;
};

class AttendeeRowParts {
 public:
  explicit AttendeeRowParts(const AttendeeRow& row) : row_(row) {}
  NameField* nameField() const { return row_.name_; }

 private:
  const AttendeeRow& row_;
};

class FooterParts {
 public:
  explicit FooterParts(const Footer& footer) : footer_(footer) {}
  QPushButton* finishButton() const { return footer_.finish_; }

 private:
  const Footer& footer_;
};

inline MeetingWindowControllerParts partsOf(const MeetingWindowController& window) {
  return MeetingWindowControllerParts(window);
}
inline MeetingDetailsViewParts partsOf(const MeetingDetailsView& view) { return MeetingDetailsViewParts(view); }
inline AttendeeRowParts partsOf(const AttendeeRow& row) { return AttendeeRowParts(row); }
inline FooterParts partsOf(const Footer& footer) { return FooterParts(footer); }

}  // namespace tallowmere::app
