#pragma once

#include <QTimer>

#include "app/Settings/SettingsCard.hpp"
#include "core/AccountModel/SyncStatus.hpp"

class QCheckBox;
class QLabel;

namespace tallowmere {
class AccountModel;
}

namespace tallowmere::app {
class LoadingMark;
}

namespace tallowmere::app::settings {

// The sync switch with a line of what sync is doing and what it promises. Locked, the line says
// sync is off and the switch cannot move. A change of status sets only the line's words (and the
// mark while records move); the relative time of the last sync is worded again each second.
class SyncCard : public SettingsCard {
 public:
  SyncCard(const Look& look, AccountModel& account, QWidget* parent = nullptr);

  void update(bool locked);
  QLabel& stateLine() { return *state_; }
  QCheckBox& syncSwitch() { return *switch_; }

 private:
  void showStatus();

  Look look_;
  AccountModel& account_;
  bool locked_ = false;
  QLabel* state_;
  LoadingMark* mark_;
  QCheckBox* switch_;
  QTimer clock_;
};

}  // namespace tallowmere::app::settings
