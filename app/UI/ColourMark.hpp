#pragma once

#include <QColor>
#include <QWidget>

class QPaintEvent;

namespace tallowmere::app {

// A small filled mark of one colour, `side` pixels across: a round dot (beside a line of history,
// a running recording's title) or a square with softened corners (the stop button's).
class ColourMark final : public QWidget {
 public:
  enum class Shape { dot, square };
  ColourMark(QColor colour, int side, Shape shape, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor colour_;
  Shape shape_;
};

}  // namespace tallowmere::app
