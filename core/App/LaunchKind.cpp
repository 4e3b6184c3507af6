#include "core/App/LaunchKind.hpp"

#include <algorithm>

namespace tallowmere {

LaunchKind launchKindOf(std::span<const std::string_view> arguments) {
  // The first argument is the program itself and never counts.
  if (arguments.size() < 2) return LaunchKind::person;
  return std::ranges::find(arguments.subspan(1), loginArgument) != arguments.end() ? LaunchKind::login
                                                                                   : LaunchKind::person;
}

}  // namespace tallowmere
