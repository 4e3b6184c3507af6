#pragma once

#include <QPointer>

class QDialog;

namespace tallowmere::app {

// The one sharing sheet a library window shows at a time. Showing a sheet ends the one shown;
// closing names the sheet to close, so an answer that comes late for a sheet already replaced
// leaves the newer one up. Sheets are opened window-modal with `open()` and deleted once closed.
class SheetSlot {
 public:
  SheetSlot() = default;
  ~SheetSlot();
  SheetSlot(const SheetSlot&) = delete;
  SheetSlot& operator=(const SheetSlot&) = delete;

  // Takes the sheet over and opens it, ending the one shown.
  void show(QDialog* sheet);
  // Ends `sheet` when it is the one shown; anything else is left as it is.
  void close(const QDialog* sheet);
  void closeShown();
  QDialog* shown() const { return shown_; }

 private:
  QPointer<QDialog> shown_;
};

}  // namespace tallowmere::app
