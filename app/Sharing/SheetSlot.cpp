#include "app/Sharing/SheetSlot.hpp"

#include <QDialog>

namespace tallowmere::app {

SheetSlot::~SheetSlot() {
  if (shown_) delete shown_.data();
}

void SheetSlot::show(QDialog* sheet) {
  closeShown();
  shown_ = sheet;
  sheet->open();
}

void SheetSlot::close(const QDialog* sheet) {
  if (sheet && shown_ == sheet) closeShown();
}

void SheetSlot::closeShown() {
  if (!shown_) return;
  QDialog* sheet = shown_;
  shown_.clear();
  // Its own button may be what closes it: it goes once that press is over.
  sheet->hide();
  sheet->deleteLater();
}

}  // namespace tallowmere::app
