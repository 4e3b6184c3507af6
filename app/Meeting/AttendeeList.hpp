#pragma once

#include <QWidget>
#include <vector>

#include "app/Meeting/MeetingViewContext.hpp"
#include "app/Meeting/WidgetsById.hpp"
#include "base/UUID.hpp"

class QLabel;
class QVBoxLayout;

namespace tallowmere::app {

class AttendeeRow;

// The attendees the find text leaves visible, one row each, in the model's order; or a line
// saying that the find text matches nobody. Rows are kept by attendee: a change of the model
// updates the rows that exist, makes the new ones and lets the gone ones go.
class AttendeeList : public QWidget {
 public:
  AttendeeList(MeetingViewContext context, QWidget* parent = nullptr);
  void refresh(bool paused);
  std::vector<AttendeeRow*> rows() const;

 private:
  MeetingViewContext context_;
  QVBoxLayout* column_;
  QLabel* none_;
  KeptWidgets<AttendeeRow> rows_;
};

// The person who records, below the attendees: their face, their name marked as theirs, and a
// line saying it is always them. It has no marks and no buttons.
class UserRow : public QWidget {
 public:
  UserRow(MeetingViewContext context, QWidget* parent = nullptr);
  void refresh();

 private:
  MeetingViewContext context_;
  class Face* face_;
  QLabel* name_;
};

}  // namespace tallowmere::app
