#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <optional>
#include <vector>

#include "app/Settings/SettingsKit.hpp"
#include "core/AccountModel/DeviceRows.hpp"

class QLabel;
class QMessageBox;
class QVBoxLayout;

namespace tallowmere {
class AccountModel;
}

namespace tallowmere::app::settings {

// The account's devices: each with how and when it joined, this computer marked, and Sign out for
// every other one, after a question. Five or more scroll inside a fixed height. Hidden while the
// account model has no list or an empty one; the rows are made again only when the list changes.
// While its tab is shown it has the list read again every `followEvery`, so that a computer that
// joined or left elsewhere shows up without the tab being opened again. While the service cannot
// be reached the list read last stays, under a line saying so and when it was read.
class DevicesCard : public QWidget {
  // The tests' way to its parts (app/Settings/tests/SettingsViewParts.hpp).
  friend class DevicesCardParts;

 public:
  static constexpr int scrollHeight = 184;
  static constexpr std::chrono::milliseconds defaultFollowEvery{10'000};

  DevicesCard(const Look& look, AccountModel& account, QWidget* parent = nullptr);

  // Follows the account model's list.
  void update();
  // Reads the list again now and then while `shown`; stops when not.
  void follow(bool shown);

 private:
  void build(const std::vector<AccountDevice>& devices);
  // The line over the rows while the last read could not reach the service.
  void showUnreached();
  QWidget* row(const DeviceRow& row, std::size_t index);
  QString nameOf(const DeviceRow::Name& name) const;
  QString lineOf(const DeviceRow& row) const;
  void askToSignOut(const base::UUID& id, const QString& name);

  Look look_;
  AccountModel& account_;
  std::optional<std::vector<AccountDevice>> shown_;
  std::optional<std::chrono::system_clock::time_point> unreachedSince_;
  QVBoxLayout* column_;
  QLabel* unreached_ = nullptr;
  QWidget* rows_ = nullptr;
  QTimer follow_;
  QPointer<QMessageBox> question_;
};

}  // namespace tallowmere::app::settings
