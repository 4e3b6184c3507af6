/*
 * Makes the line from a plain widget's background, with no painting code; its height is fixed and
 * its width is left to the layout.
 */
#include "app/UI/SeparatorLine.hpp"

#include <QWidget>

#include "app/UI/QtColour.hpp"
#include "core/Appearance/Palette.hpp"

namespace tallowmere::app {

QWidget* separatorLine(Appearance appearance, QWidget* parent) {
  auto* line = new QWidget(parent);
  line->setFixedHeight(1);
  // Without this a plain child widget does not paint its Window colour.
  line->setAutoFillBackground(true);
  auto palette = line->palette();
  palette.setColor(QPalette::Window, qColour(Palette::separator, appearance));
  line->setPalette(palette);
  return line;
}

}  // namespace tallowmere::app
