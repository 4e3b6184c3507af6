#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "app/Settings/SettingsKit.hpp"
#include "core/Localization/Keys.hpp"

namespace tallowmere::app::settings {

// The words of a yes-or-not-now question about sync, and the name its sheet and buttons go by.
struct SyncQuestion {
  L10n::Key heading;
  std::vector<L10n::Key> body;
  L10n::Key notNowNote;
  L10n::Key notNow;
  L10n::Key yes;
  std::string name;  // "account.<name>", with ".notNow" and ".yes" for its buttons

  // Once signed in with sync on: whether the recordings already on this computer sync too.
  static SyncQuestion recordings();
  // After another computer approved this one into an account whose computers sync: whether this
  // computer syncs too.
  static SyncQuestion joining();
};

// One such question as an account sheet. The sheet keeps nothing and is closed by whoever takes
// the answer.
class SyncQuestionSheet : public QWidget {
 public:
  SyncQuestionSheet(const Look& look, const SyncQuestion& question, std::function<void(bool)> answer,
                    QWidget* parent = nullptr);
};

}  // namespace tallowmere::app::settings
