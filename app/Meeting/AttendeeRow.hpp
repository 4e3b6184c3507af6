#pragma once

#include <QWidget>

#include "app/Meeting/MeetingViewContext.hpp"
#include "app/UI/HoverTracking.hpp"
#include "core/Meeting/MeetingModel.hpp"

class QLabel;
class QPushButton;

namespace tallowmere::app {

class NameField;
class SpeakingButton;

// One attendee of the running meeting: the speaking button, the name (renamed in place), a tag
// for names just read from a screenshot, how well the voice is sampled, and at the end the time of
// the latest mark (or their number), which turns into the clear and remove buttons while the
// pointer is over the row or the keyboard is on one of them. Without marks, a remove cross.
class AttendeeRow : public HoverTracking<QWidget> {
  Q_OBJECT
  // The tests' way to its parts (app/Meeting/tests/MeetingViewParts.hpp).
  friend class AttendeeRowParts;

 public:
  AttendeeRow(MeetingViewContext context, QWidget* parent = nullptr);
  void refresh(const MeetingModel::Row& row, bool paused);
  const MeetingModel::Row& row() const { return row_; }

 protected:
  void hoverChanged() override;
  void paintEvent(QPaintEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class SampleIndicator;
  void refreshTrailing();

  MeetingViewContext context_;
  MeetingModel::Row row_;
  SpeakingButton* speak_;
  NameField* name_;
  QLabel* newTag_;
  QLabel* notHeard_;
  SampleIndicator* indicator_;
  QLabel* time_;
  QPushButton* clear_;
  QPushButton* remove_;
  QPushButton* cross_;
};

}  // namespace tallowmere::app
