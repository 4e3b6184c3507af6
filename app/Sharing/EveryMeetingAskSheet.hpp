#pragma once

#include <functional>
#include <string>

#include "app/Sharing/SharingSheet.hpp"
#include "core/Localization/StringsDeclaration.hpp"

namespace tallowmere::app {

// Asks a sharing partner to share every meeting both ways. Ask (Return) sends the request and
// closes the sheet once it went; while it runs Ask is disabled, and a failure keeps the sheet up
// with a line saying so. Cancel (Escape) closes at once, even while a request runs.
class EveryMeetingAskSheet final : public SharingSheet {
  // The tests' way to its parts (app/Sharing/tests/SharingViewParts.hpp).
  friend class EveryMeetingAskSheetParts;

 public:
  struct Acts {
    SharingAttempt ask{};
    std::function<void()> close{};
  };

  EveryMeetingAskSheet(const std::string& name, const L10n::Strings& strings, Appearance appearance, Acts acts,
                       QWidget* parent);

  QPushButton& cancelButton() const { return *cancel_; }
  QLabel& failureLine() const { return *failure_; }

 private:
  void ask();

  Acts acts_;
  QLabel* failure_;
  QPushButton* cancel_;
  QPushButton* ask_;
};

}  // namespace tallowmere::app
