#include "app/UI/BusyBar.hpp"

#include <QProgressBar>

namespace tallowmere::app {

QProgressBar* busyBar(int width, int height, QWidget* parent) {
  auto* bar = new QProgressBar(parent);
  bar->setRange(0, 0);  // no end known: the bar only moves
  bar->setTextVisible(false);
  bar->setFixedSize(width, height);
  return bar;
}

}  // namespace tallowmere::app
