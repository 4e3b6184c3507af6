/*
 * Holds one sheet at a time and follows its size, passing Escape to a callback.
 */
#include "app/UI/AccountSheetWindow.hpp"

#include <QVBoxLayout>

#include "app/UI/Layouts.hpp"

namespace tallowmere::app {

AccountSheetWindow::AccountSheetWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setWindowModality(Qt::WindowModal);
  setSizeGripEnabled(false);
  auto* column = columnOn(this, 0);
  // Keeps the window at its content's size hint as that changes.
  column->setSizeConstraint(QLayout::SetFixedSize);
}

void AccountSheetWindow::setContent(QWidget* content) {
  if (content_) {
    layout()->removeWidget(content_);
    // Deleted later, since the old sheet's own signal may have led here.
    content_->deleteLater();
  }
  content_ = content;
  layout()->addWidget(content);
}

void AccountSheetWindow::reject() {
  if (escape) escape();
}

}  // namespace tallowmere::app
