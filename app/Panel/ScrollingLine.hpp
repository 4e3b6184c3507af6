#pragma once

#include <QFont>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>

namespace tallowmere::app {

// One line of text. A text that fits stands still; a longer one scrolls sideways like a ticker:
// each cycle shows its beginning for 2 seconds, then moves it left at 30 points a second until
// its next copy (12 points behind) stands where it began. It stands at its beginning while the
// pointer is over it, and stands still (cut with an ellipsis) when the desktop asks for reduced
// motion; the tooltip then carries the whole text. The text is measured once per change; the
// frame timer runs only while the line really moves.
class ScrollingLine : public QWidget {
 public:
  using Clock = std::function<double()>;  // seconds, any origin

  explicit ScrollingLine(Clock clock = {}, QWidget* parent = nullptr);

  void setText(const QString& text);
  void setTextColour(const QColor& colour);
  void setReduceMotion(bool reduce);
  // Any new value starts the scrolling from the beginning (the panel passes its openings).
  void setRestart(std::int64_t restart);

  const QString& text() const { return text_; }
  bool scrolls() const;
  bool moving() const { return timer_.isActive(); }
  // How far the text has moved left at this moment.
  double offset() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  static constexpr double gap = 12;
  static constexpr double speed = 30;  // points a second
  static constexpr double pause = 2;   // seconds at the beginning of each cycle

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  void showEvent(QShowEvent*) override;
  void hideEvent(QHideEvent*) override;
  void changeEvent(QEvent* event) override;

 private:
  void begin();
  void follow();
  double now() const;

  Clock clock_;
  QString text_;
  int textWidth_ = 0;
  bool reduceMotion_ = false;
  bool hovering_ = false;
  std::int64_t restart_ = 0;
  double began_ = 0;
  QTimer timer_;
};

}  // namespace tallowmere::app
