#pragma once

#include <optional>
#include <string>

#include "core/AccountModel/AccountOutcome.hpp"

namespace tallowmere {
namespace L10n {
class Strings;
}

namespace AccountWords {

// The sentence an account sheet shows for what its operation came to: none for success (and for
// no outcome), so no refusal line appears; a refusal the service gave no reason for reads as the
// service being out of reach.
std::optional<std::string> sentence(const std::optional<AccountOutcome>& outcome, const L10n::Strings& strings);

}  // namespace AccountWords
}  // namespace tallowmere
