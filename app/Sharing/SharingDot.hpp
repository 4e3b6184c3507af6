#pragma once

#include <QColor>
#include <QWidget>

namespace tallowmere::app {

// A small filled circle leading a line of words, centred on the line's first row of text;
// decoration only, so screen readers skip it.
class SharingDot final : public QWidget {
 public:
  SharingDot(int diameter, QColor colour, int lineHeight, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int diameter_;
  QColor colour_;
};

}  // namespace tallowmere::app
