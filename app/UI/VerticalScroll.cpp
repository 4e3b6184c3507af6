/*
 * One function creates the area and the other configures it, so both kinds of caller get the same
 * settings.
 */
#include "app/UI/VerticalScroll.hpp"

#include <QScrollArea>

namespace tallowmere::app {

QScrollArea* verticalScroll(QWidget* parent) {
  auto* area = new QScrollArea(parent);
  makeVerticalScroll(*area);
  return area;
}

void makeVerticalScroll(QScrollArea& area) {
  area.setFrameShape(QFrame::NoFrame);
  // Ties the content's width to the viewport's.
  area.setWidgetResizable(true);
  area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

}  // namespace tallowmere::app
