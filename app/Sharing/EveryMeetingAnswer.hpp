#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "app/Sharing/SharingSheet.hpp"
#include "core/Appearance/Colour.hpp"
#include "core/Localization/StringsDeclaration.hpp"

class QLabel;
class QPushButton;

namespace tallowmere::app {

// The answer to the other side's ask to share every meeting: what it would mean, and Agree,
// after Not Now where the host offers it. While an answer is on its way both buttons are disabled;
// a failure shows a line until the next attempt. The block goes when the ask is no longer reported.
class EveryMeetingAnswer final : public QWidget {
  // The tests' way to its parts (app/Sharing/tests/SharingViewParts.hpp).
  friend class EveryMeetingAnswerParts;

 public:
  struct Acts {
    SharingAttempt notNow{};
    SharingAttempt agree{};
  };

  EveryMeetingAnswer(const std::string& name, bool offersNotNow, const L10n::Strings& strings, Appearance appearance,
                     Acts acts, QWidget* parent = nullptr);

  QPushButton& agreeButton() const { return *agree_; }
  QLabel& failureLine() const { return *failure_; }

 private:
  void act(const SharingAttempt& work);

  Acts acts_;
  QPushButton* notNow_ = nullptr;
  QPushButton* agree_;
  QLabel* failure_;
};

}  // namespace tallowmere::app
