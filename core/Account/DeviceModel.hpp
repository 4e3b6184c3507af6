#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tallowmere {

// The model name of a computer as this program sends it to the service and shows it of others:
// 1 to 64 ASCII letters, digits, spaces and ", . _ -". Anything else is no model: a name another
// computer sent that breaks the rule is not shown, and the kind word names that computer instead.
namespace DeviceModel {
std::optional<std::string> accepted(std::string_view name);
}  // namespace DeviceModel

}  // namespace tallowmere
