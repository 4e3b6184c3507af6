#pragma once

#include <QWidget>

#include "core/Appearance/Colour.hpp"

namespace tallowmere::app {

// The faint shadow the record's heading casts on what lies under it while transcript lines are
// scrolled beneath it: a point below the heading's bottom edge, darker in the dark appearance. It
// follows the heading's geometry, stays over its siblings and lets the pointer through.
class HeadingShadow final : public QWidget {
  Q_OBJECT

 public:
  HeadingShadow(QWidget& heading, Appearance appearance, QWidget* parent);

  void setAppearance(Appearance appearance);
  // The opacity of the shadow's black in an appearance.
  static double opacity(Appearance appearance);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void place();

  QWidget& heading_;
  Appearance appearance_;
};

}  // namespace tallowmere::app
