#pragma once

#include <QColor>
#include <QWidget>

class QPaintEvent;

namespace tallowmere::app {

// A small filled mark of one colour, `side` pixels across: a round dot (beside a line of history,
// a running recording's title, a point of the sharing sheets) or a square with softened corners
// (the stop button's). Given the height of the line of text it stands beside, it is that tall and
// the mark sits in its middle.
class ColourMark final : public QWidget {
 public:
  enum class Shape { dot, square };
  ColourMark(QColor colour, int side, Shape shape, QWidget* parent, int lineHeight = 0);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor colour_;
  int side_;
  Shape shape_;
};

}  // namespace tallowmere::app
