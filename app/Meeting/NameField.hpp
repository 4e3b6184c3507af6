#pragma once

#include <QLineEdit>

#include "app/Meeting/MeetingViewContext.hpp"
#include "app/UI/HoverTracking.hpp"
#include "core/Meeting/MeetingModel.hpp"

namespace tallowmere::app {

// An attendee's name inside its row: the name as plain text until clicked, then the model's rename
// text, with a red outline and a tooltip while it names another attendee. Return or leaving the
// field applies it, Escape cancels. Whether it is being edited is the model's (`renaming`), so a
// rename applied from outside the field also ends its editing.
class NameField : public HoverTracking<QLineEdit> {
 public:
  NameField(MeetingViewContext context, QWidget* parent = nullptr);
  void refresh(const MeetingModel::Row& row);
  bool editing() const;

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void restyle();

  MeetingViewContext context_;
  MeetingModel::Row row_;
  bool wasEditing_ = false;
};

}  // namespace tallowmere::app
