#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/Sharing/ShareDates.hpp"
#include "app/Sharing/SharingSheet.hpp"
#include "core/Localization/StringsDeclaration.hpp"

namespace tallowmere::app {

// Asks what becomes of a record's copy held by an every-meeting partner who is no longer among
// its speakers: leave it with them (Return), or withdraw it while this side keeps its record. It
// has no cancel: it goes when the library stops reporting the share, and Escape changes nothing.
class RenamedAwaySheet final : public SharingSheet {
  // The tests' way to its parts (app/Sharing/tests/SharingViewParts.hpp).
  friend class RenamedAwaySheetParts;

 public:
  struct Shown {
    std::string name{};  // the partner; empty when the library no longer knows them
    std::optional<marlowgate::Timestamp> sharedAt{};
  };
  struct Acts {
    std::function<void()> leave{};
    SharingAttempt withdraw{};
  };

  RenamedAwaySheet(Shown shown, const L10n::Strings& strings, const ShareDates& dates, Appearance appearance, Acts acts,
                   QWidget* parent);

  QLabel& failureLine() const { return *failure_; }

 private:
  void withdraw();

  Acts acts_;
  QLabel* body_;
  QLabel* failure_;
  QPushButton* withdraw_;
  QPushButton* leave_;
};

}  // namespace tallowmere::app
