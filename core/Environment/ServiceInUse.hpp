#pragma once

#include <optional>
#include <string>

namespace tallowmere {

// Which service this run of the program talks to, as its launch chose it: the build's own (the
// maker's, or a debug build's double on this computer), the person's own, or none.
struct ServiceInUse {
  enum class Kind { builtIn, onThisComputer, own, none };
  Kind kind = Kind::none;
  std::optional<std::string> address;  // the person's own service's, as stored
  bool operator==(const ServiceInUse&) const = default;
};

}  // namespace tallowmere
