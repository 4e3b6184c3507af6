#pragma once

#include <optional>
#include <string>

#include "core/Environment/MachineFacts.hpp"

namespace tallowmere {

// The name this computer gives itself in the account's list of devices, so that a person tells
// two computers apart there. The name the person gave the computer comes first; without one (or
// with one the service's model rule refuses) the host name with the user's name ("vm, Ada"), since
// copies of one virtual machine share a host name; then the host name alone, then the hardware
// model. None when no fact passes the rule.
namespace ComputerName {
std::optional<std::string> of(const MachineFacts& machine);
}  // namespace ComputerName

}  // namespace tallowmere
