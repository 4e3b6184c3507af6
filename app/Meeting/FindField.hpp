#pragma once

#include <QTimer>
#include <QWidget>

#include "app/Meeting/MeetingViewContext.hpp"

class QLineEdit;
class QPushButton;

namespace tallowmere::app {

// The small find field in the attendees heading once a meeting has many attendees: its text is
// the model's find text, which narrows the list. Screen-reader users hear how many match once
// typing pauses for `announceDelay` milliseconds (one announcement for a burst of keys).
class FindField : public QWidget {
 public:
  static constexpr int announceDelay = 750;

  FindField(MeetingViewContext context, QWidget* parent = nullptr);
  void refresh();
  QLineEdit* field() const { return field_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void edited(const QString& text);
  void announceSoon();
  void announce();

  MeetingViewContext context_;
  QLineEdit* field_;
  QPushButton* clear_;
  QTimer announcing_;
};

}  // namespace tallowmere::app
