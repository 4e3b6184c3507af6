#pragma once

#include <QWidget>
#include <functional>

#include "app/Meeting/MeetingViewContext.hpp"

class QLabel;
class QLineEdit;

namespace tallowmere::app {

namespace MeetingDrawing {
class GlyphView;
}

// The top of the meeting window: the title field that writes through on every change, the
// running clock with its red dot, the start date, and, once finishing asks for a title, a red
// outline and a sentence asking for one. Return finishes only then, and first applies an attendee
// name still being edited, as the footer's button does.
class TitleLine : public QWidget {
 public:
  TitleLine(MeetingViewContext context, std::function<void()> finish, QWidget* parent = nullptr);
  void refresh(double elapsed, bool paused);
  QLineEdit* field() const { return field_; }

 private:
  void submitted();

  MeetingViewContext context_;
  std::function<void()> finish_;
  QLineEdit* field_;
  QWidget* dot_;
  QLabel* clock_;
  QLabel* date_;
  QLabel* required_;
  bool outlined_ = false;
};

}  // namespace tallowmere::app
