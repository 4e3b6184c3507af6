#pragma once

#include <QWidget>

#include "app/Meeting/MeetingViewContext.hpp"

class QLabel;

namespace tallowmere::app {

class ConfirmationLine;

// The band under the entry field, always 28 high so the list below does not jump: the latest
// confirmation of an attendee action, else a hint about marking speakers (none while paused or
// while a title is asked for).
class HintSlot : public QWidget {
 public:
  HintSlot(MeetingViewContext context, QWidget* parent = nullptr);
  void refresh(bool paused);

 private:
  MeetingViewContext context_;
  ConfirmationLine* line_;
  QWidget* glyphSentence_;
  QLabel* everyoneHeard_;
  QWidget* wellSampled_;
};

}  // namespace tallowmere::app
