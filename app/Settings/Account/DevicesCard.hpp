#pragma once

#include <QWidget>
#include <optional>
#include <vector>

#include "app/Settings/SettingsKit.hpp"
#include "core/AccountModel/DeviceRows.hpp"

class QVBoxLayout;

namespace tallowmere {
class AccountModel;
}

namespace tallowmere::app::settings {

// The account's devices: each with how and when it joined, this computer marked, and Sign out for
// every other one. Five or more scroll inside a fixed height. Hidden while the account model has no
// list or an empty one; the rows are made again only when the list changes.
class DevicesCard : public QWidget {
 public:
  static constexpr int scrollHeight = 184;

  DevicesCard(const Look& look, AccountModel& account, QWidget* parent = nullptr);

  // Follows the account model's list.
  void update();

 private:
  void build(const std::vector<AccountDevice>& devices);
  QWidget* row(const DeviceRow& row, std::size_t index);
  QString nameOf(const DeviceRow::Name& name) const;
  QString lineOf(const DeviceRow& row) const;

  Look look_;
  AccountModel& account_;
  std::optional<std::vector<AccountDevice>> shown_;
  QVBoxLayout* column_;
  QWidget* rows_ = nullptr;
};

}  // namespace tallowmere::app::settings
