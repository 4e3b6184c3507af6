#pragma once

#include <QWidget>

#include "app/Meeting/MeetingViewContext.hpp"
#include "core/Meeting/MeetingConfirmation.hpp"

class QLabel;
class QPushButton;

namespace tallowmere::app {

namespace MeetingDrawing {
class GlyphView;
}

// The line that answers an action of the window (a mark, a clearing, a removal, a screenshot) with
// its Undo. A failed screenshot offers no Undo. With `folded` it is the short line of a folded
// section heading: no check mark, one line.
class ConfirmationLine : public QWidget {
 public:
  ConfirmationLine(MeetingViewContext context, bool folded, QWidget* parent = nullptr);
  void refresh(const MeetingConfirmation& line);

 private:
  MeetingViewContext context_;
  MeetingDrawing::GlyphView* check_ = nullptr;
  QLabel* text_;
  QPushButton* undo_;
};

}  // namespace tallowmere::app
