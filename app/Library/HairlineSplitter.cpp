/*
 * Gives QSplitter handles that fill themselves with one colour.
 */
#include "app/Library/HairlineSplitter.hpp"

#include <QPainter>
#include <QSplitterHandle>

namespace tallowmere::app {

namespace {

class HairlineHandle final : public QSplitterHandle {
 public:
  HairlineHandle(Qt::Orientation orientation, QColor colour, QSplitter* parent)
      : QSplitterHandle(orientation, parent), colour_(colour) {}

 protected:
  // Replaces the style's drawing altogether, grip included; the thickness still comes from the
  // splitter's handle width.
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour_); }

 private:
  QColor colour_;
};

}  // namespace

HairlineSplitter::HairlineSplitter(Qt::Orientation orientation, QColor hairline, QWidget* parent)
    : QSplitter(orientation, parent), hairline_(hairline) {}

// QSplitter calls this as panes are added, after the constructor has set hairline_, and the
// splitter owns the handle as its parent.
QSplitterHandle* HairlineSplitter::createHandle() { return new HairlineHandle(orientation(), hairline_, this); }

}  // namespace tallowmere::app
