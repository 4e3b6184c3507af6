/*
 * Tries its candidates in order and returns the first that DeviceModel::accepted lets through; the
 * user name and the hardware model are read only once the earlier candidates have failed.
 */
#include "core/AccountModel/ComputerName.hpp"

#include "core/Account/DeviceModel.hpp"

namespace tallowmere::ComputerName {

namespace {

// An empty half gives none, so neither ", Ada" nor "vm, " is offered as a name.
std::optional<std::string> hostWithUser(const std::string& host, const std::string& user) {
  if (host.empty() || user.empty()) return std::nullopt;
  return DeviceModel::accepted(host + ", " + user);
}

}  // namespace

std::optional<std::string> of(const MachineFacts& machine) {
  if (auto pretty = DeviceModel::accepted(machine.prettyHostName())) return pretty;
  const auto host = machine.hostName();
  if (auto named = hostWithUser(host, machine.userName())) return named;
  if (auto plain = DeviceModel::accepted(host)) return plain;
  return DeviceModel::accepted(machine.modelIdentifier());
}

}  // namespace tallowmere::ComputerName
