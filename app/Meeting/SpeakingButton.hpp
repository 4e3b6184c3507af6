#pragma once

#include <QAbstractButton>
#include <string>

#include "app/Meeting/MeetingViewContext.hpp"
#include "core/Meeting/MeetingModel.hpp"

namespace tallowmere::app {

// The round button at the start of an attendee row, pressed while that attendee speaks: each press
// marks them at the recording's position. Dark until the first mark, quiet after; while marking is
// off (paused, or a title is asked for) it shows the attendee's initials and cannot be pressed.
class SpeakingButton : public QAbstractButton {
  Q_OBJECT

 public:
  SpeakingButton(MeetingViewContext context, QWidget* parent = nullptr);
  void refresh(const MeetingModel::Row& row, bool unavailable);
  QSize sizeHint() const override { return {30, 30}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  MeetingViewContext context_;
  MeetingModel::Row row_;
  bool unavailable_ = false;
};

// The initials of a name on a quiet disc, in the place of the speaking button.
void drawFace(QPainter& painter, const QRect& box, const std::string& name, Appearance appearance);

class Face : public QWidget {
 public:
  Face(std::string name, Appearance appearance, QWidget* parent = nullptr);
  void setName(std::string name);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::string name_;
  Appearance appearance_;
};

}  // namespace tallowmere::app
