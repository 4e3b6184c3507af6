#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "app/Sharing/ShareDates.hpp"
#include "base/UUID.hpp"
#include "core/Appearance/Colour.hpp"
#include "core/Library/ShareFact.hpp"
#include "core/Localization/StringsDeclaration.hpp"

class QLabel;
class QPushButton;

namespace tallowmere::app {

// One sharing fact of the open record in the facts pane: with whom (or from whom), what happened
// and when, and the one act that fits it: withdrawing a link nobody has opened yet, or stopping the
// every-meeting sharing the fact belongs to (offered only where that sharing has an agreement).
class ShareFactRow final : public QWidget {
  // The tests' way to its parts (app/Sharing/tests/SharingViewParts.hpp).
  friend class ShareFactRowParts;

 public:
  struct Acts {
    std::function<void(const base::UUID& shareID)> withdraw{};
    // Opens the stop sheet; none when the fact belongs to no every-meeting agreement.
    std::function<void()> stop{};
  };

  // `stopWith`: the partner's name, when the fact belongs to an every-meeting agreement with them.
  ShareFactRow(const ShareFact& fact, std::optional<std::string> stopWith, const L10n::Strings& strings,
               const ShareDates& dates, Appearance appearance, Acts acts, QWidget* parent = nullptr);

  // What happened and when.
  static std::string state(const L10n::Strings& strings, const ShareDates& dates, const ShareFact& fact);

  // Says so under a waiting link whose withdrawal failed (the model's `withdrawFailed`).
  void showWithdrawFailed(const std::optional<base::UUID>& failedShare);

 private:
  Acts acts_;
  QLabel* state_;
  QPushButton* withdraw_ = nullptr;
  QPushButton* stop_ = nullptr;
  std::optional<base::UUID> link_;
  QLabel* failed_ = nullptr;
};

}  // namespace tallowmere::app
