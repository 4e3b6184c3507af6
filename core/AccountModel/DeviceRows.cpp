/*
 * Turns the account's devices into list rows in one pass, one row per device. The same nameOf
 * names the row's own device and the one that approved it, so a device reads alike in both places.
 */
#include "core/AccountModel/DeviceRows.hpp"

#include <algorithm>

namespace tallowmere::DeviceRows {

DeviceRow::Name nameOf(const AccountDevice& device) {
  using Kind = DeviceRow::Name::Kind;
  // Tested before the model, so a browser that did send a model is still named a browser.
  if (device.isBrowser()) return {Kind::browser, {}};
  if (device.model) return {Kind::model, *device.model};
  return {Kind::aComputer, {}};
}

std::vector<DeviceRow> of(const std::vector<AccountDevice>& devices) {
  std::vector<DeviceRow> rows;
  rows.reserve(devices.size());
  for (const auto& device : devices) {
    DeviceRow row;
    row.id = device.id;
    row.symbol = deviceKindOf(device.kind);
    row.name = nameOf(device);
    row.date = device.approvedAt.value_or(device.firstSeenAt);
    row.current = device.current;
    if (!device.approvedBy) {
      row.line = DeviceRow::Line::signedInPassword;
    } else if (device.isBrowser()) {
      row.line = DeviceRow::Line::browserFromComputer;
    } else {
      row.line = DeviceRow::Line::approvedFrom;
      // Searches the whole list, since the approver may stand after the device it approved.
      auto approver = std::find_if(devices.begin(), devices.end(),
                                   [&](const AccountDevice& other) { return other.id == *device.approvedBy; });
      if (approver != devices.end()) row.approver = nameOf(*approver);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace tallowmere::DeviceRows
