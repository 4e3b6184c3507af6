#pragma once

#include <QWidget>

#include "app/Meeting/MeetingActions.hpp"
#include "app/Meeting/MeetingViewContext.hpp"

class QLabel;
class QPushButton;

namespace tallowmere::app {

// The bottom line: which engine will transcribe the recording (with the length while a title is
// asked for), Discard, and the prominent Finish. Finishing without a title goes in two steps: the
// first press pauses and asks for one; the same button then finishes once a title is typed.
// Either button first applies an attendee name still being edited.
class Footer : public QWidget {
  // The tests' way to its parts (app/Meeting/tests/MeetingViewParts.hpp).
  friend class FooterParts;

 public:
  Footer(MeetingViewContext context, MeetingActions actions, QWidget* parent = nullptr);
  void refresh(double elapsed);

 private:
  MeetingViewContext context_;
  MeetingActions actions_;
  QLabel* engine_;
  QPushButton* discard_;
  QPushButton* finish_;
  QWidget* stop_;
  QLabel* finishWords_;
};

}  // namespace tallowmere::app
