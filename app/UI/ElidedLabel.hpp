#pragma once

#include <QWidget>

namespace tallowmere::app {

// One line of plain text that gives way in the middle when it does not fit ("~/Doc…/Recordings"),
// so that both the start and the end of a path stay readable. The whole text is its tooltip.
class ElidedLabel : public QWidget {
 public:
  explicit ElidedLabel(QWidget* parent = nullptr);

  void setText(const QString& text);
  const QString& text() const { return text_; }
  // The text as drawn at the current width.
  QString shownText() const;
  void setColour(const QColor& colour);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  QColor colour_;
};

}  // namespace tallowmere::app
