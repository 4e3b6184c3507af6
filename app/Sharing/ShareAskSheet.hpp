#pragma once

#include <functional>

#include "app/Sharing/SharingSheet.hpp"
#include "core/Localization/StringsDeclaration.hpp"

namespace tallowmere::app {

// Asked before the first share (or after the person last declined): what a share holds and never
// holds, that it is encrypted, and whether to go on. Not Now records the decline and closes;
// Continue closes, then records the consent (which brings up the share sheet). Escape is Not Now;
// Return answers nothing, since neither answer should be given by habit.
class ShareAskSheet final : public SharingSheet {
  // The tests' way to its parts (app/Sharing/tests/SharingViewParts.hpp).
  friend class ShareAskSheetParts;

 public:
  struct Acts {
    std::function<void(bool share)> decide{};
    std::function<void()> close{};
  };

  ShareAskSheet(const L10n::Strings& strings, Appearance appearance, Acts acts, QWidget* parent);

 private:
  Acts acts_;
  QPushButton* notNow_;
  QPushButton* continue_;
};

}  // namespace tallowmere::app
