#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "base/UUID.hpp"
#include "core/AccountModel/DeviceKind.hpp"
#include "core/Service/AccountDevice.hpp"

namespace tallowmere {

// What each row of the account's devices list says, decided without a widget; the words are the
// view's. Rows keep the list's order.
struct DeviceRow {
  // How a device is named: "Web browser", its model, or "a computer" when it sent none.
  struct Name {
    enum class Kind { browser, model, aComputer };
    Kind kind = Kind::aComputer;
    std::string model;
    bool operator==(const Name&) const = default;
  };
  // How it joined: with the password, a browser handed over from a computer, or approved from
  // another device (named in `approver`).
  enum class Line { signedInPassword, browserFromComputer, approvedFrom };

  base::UUID id;
  DeviceKind symbol = DeviceKind::computer;
  Name name;
  Line line = Line::signedInPassword;
  Name approver;
  // When it was approved, else when it was first seen.
  std::chrono::system_clock::time_point date;
  // This computer: its line says so, and it has no Sign out.
  bool current = false;
  bool operator==(const DeviceRow&) const = default;
};

namespace DeviceRows {

DeviceRow::Name nameOf(const AccountDevice& device);
// An approver no longer listed is "a computer".
std::vector<DeviceRow> of(const std::vector<AccountDevice>& devices);

// From this many rows on, the list scrolls inside a fixed height.
inline constexpr std::size_t scrollingFrom = 5;

}  // namespace DeviceRows
}  // namespace tallowmere
