#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/UUID.hpp"
#include "core/AccountModel/AccountOutcome.hpp"

namespace tallowmere::AccountTexts {

inline constexpr std::int64_t minimumPasswordLength = 12;

// An e-mail address as it is sent: spaces, tabs and the other Unicode space separators trimmed
// at both ends; line breaks are kept (the service judges the form).
std::string trimmedAddress(std::string_view typed);

// Whether a new password may be taken: at least 12 characters as a person counts them
// (`passwordTooShort` with the count otherwise), and a repetition that is the same text up to
// canonical equivalence, letter case counting (`passwordsDiffer`). None when it may.
std::optional<AccountOutcome> refusalOfNewPassword(std::string_view password, std::string_view again);

// The account id a recovery token begins with.
std::optional<base::UUID> accountID(std::string_view inRecoveryToken);

}  // namespace tallowmere::AccountTexts
