#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/Sharing/SharingSheet.hpp"
#include "core/Localization/StringsDeclaration.hpp"

class QRadioButton;

namespace tallowmere::app {

class SheetSlot;

// Ends every-meeting sharing with one person. When records went either way under the agreement
// the person chooses whether they are kept or deleted on both sides; keeping is chosen at first.
// Escape cancels. Return confirms only a stop that keeps the records: while deleting is chosen the
// confirm button turns destructive and stops being the default, so no key pressed by habit deletes.
class StopSharingSheet final : public SharingSheet {
  // The tests' way to its parts (app/Sharing/tests/SharingViewParts.hpp).
  friend class StopSharingSheetParts;

 public:
  // The person and the records of the agreement as the host showed it.
  struct Shown {
    std::string name{};
    std::int64_t sent = 0;
    std::int64_t received = 0;
  };
  struct Acts {
    // Sends the stop, deleting what was shared or not.
    std::function<void(bool deleteShared, SharingDone done)> stop{};
    std::function<void()> close{};
  };

  StopSharingSheet(Shown shown, const L10n::Strings& strings, Appearance appearance, Acts acts, QWidget* parent);

  // Shows the sheet over `window` in the window's one sheet place; its close closes this sheet only.
  static void present(SheetSlot& sheets, QWidget* window, Shown shown, const L10n::Strings& strings,
                      Appearance appearance, std::function<void(bool deleteShared, SharingDone done)> stop);

  bool deleteShared() const { return deleteShared_; }
  void chooseDelete(bool deleteShared);
  QPushButton& cancelButton() const { return *cancel_; }
  QLabel& failureLine() const { return *failure_; }

 private:
  void stop();
  void dressConfirm();

  Shown shown_;
  Acts acts_;
  bool deleteShared_ = false;
  bool stopping_ = false;
  QLabel* records_ = nullptr;
  QRadioButton* keep_ = nullptr;
  QRadioButton* delete_ = nullptr;
  QLabel* failure_;
  QPushButton* cancel_;
  QPushButton* confirm_;
};

}  // namespace tallowmere::app
