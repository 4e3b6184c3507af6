#pragma once

#include <QTimer>
#include <cstdint>
#include <functional>
#include <optional>

#include "app/Settings/SettingsCard.hpp"
#include "core/AccountModel/SyncLooks.hpp"
#include "core/AccountModel/SyncStatus.hpp"

class QCheckBox;
class QLabel;
class QPushButton;

namespace tallowmere {
class AccountModel;
}

namespace tallowmere::app {
class LoadingMark;
}

namespace tallowmere::app::settings {

// The sync switch with a line of what sync is doing and what it promises. Locked, the line says
// sync is off and the switch cannot move. A change of status sets only the line's words (and the
// mark while records move); the relative time of the last sync is worded again each second. While
// sync is on, a second line says when this computer looked and looks next, beside "Sync Now", and
// a third, only while it is so, that this computer's clock is off from the service's. Those two are
// worded again when what they tell changes and with each second's tick, never for a status report:
// sync reports its progress many times a second, and the relative times cost more than the line.
class SyncCard : public SettingsCard {
  // The tests' way to its parts (app/Settings/tests/SettingsViewParts.hpp).
  friend class SyncCardParts;

 public:
  SyncCard(const Look& look, AccountModel& account, std::function<void()> lookNow, QWidget* parent = nullptr);

  void update(bool locked);
  QLabel& looksLine() { return *looks_; }
  QLabel& clockLine() { return *clockLine_; }
  QPushButton& syncNow() { return *syncNow_; }

 private:
  // What the looks and clock lines tell, besides the time now.
  struct Looks {
    bool on = false;
    SyncLooks looks;
    std::optional<std::int64_t> clockOffMinutes;
    bool operator==(const Looks&) const = default;
  };

  Looks looksNow() const;
  void showStatus();
  void showLooks();

  Look look_;
  AccountModel& account_;
  bool locked_ = false;
  std::optional<Looks> looksShown_;
  QLabel* state_;
  QLabel* looks_;
  QLabel* clockLine_;
  QPushButton* syncNow_;
  QWidget* looksRow_;
  LoadingMark* mark_;
  QCheckBox* switch_;
  QTimer clock_;
};

}  // namespace tallowmere::app::settings
