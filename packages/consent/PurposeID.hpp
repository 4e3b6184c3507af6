#pragma once

#include <compare>
#include <string>

namespace marlowgate {

// The identifier of one purpose for which data may leave the machine. Open: any text is a
// purpose, so ledgers written by other applications of the maker read unchanged.
struct PurposeID {
  std::string rawValue;

  auto operator<=>(const PurposeID&) const = default;
  bool operator==(const PurposeID&) const = default;
};

// The purposes every application of the maker shares.
namespace SharedPurpose {
inline const PurposeID anonymousContribution{"anonymous_contribution"};
inline const PurposeID introduction{"introduction"};
}  // namespace SharedPurpose

}  // namespace marlowgate
