/*
 * Detaches first and deletes last, because deleteLater alone leaves the widget in place for now.
 */
#include "app/UI/RetireWidget.hpp"

#include <QLayout>
#include <QWidget>

namespace tallowmere::app {

void retireWidget(QWidget& widget, QLayout* layout) {
  if (layout) layout->removeWidget(&widget);
  widget.hide();
  widget.setParent(nullptr);
  widget.deleteLater();
}

}  // namespace tallowmere::app
