#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "base/EnumText.hpp"
#include "core/Service/ServiceError.hpp"

namespace marlowgate {
class Log;
}  // namespace marlowgate

namespace tallowmere {

struct KeyDerivationFailure;

// What an account operation a person started came to, as the account views show it. Operations
// never throw: every failure ends as one of these, through `outcomeOf`, which writes the one log line.
struct AccountOutcome {
  enum class Case {
    done,
    passwordTooShort,  // nothing was sent; `typed` characters were typed
    passwordsDiffer,
    emailTaken,
    codeWrong,
    passwordWrong,         // the sign-in secret was refused, or the password copy did not open
    currentPasswordWrong,  // the current password did not prove itself
    recoveryKeyWrong,
    tooManyAttempts,
    settingsRefused,  // the stretching costs lie outside what this computer accepts
    disabled,
    unreachable,
    refused,  // any other failure, a missing precondition included
  };
  Case what = Case::refused;
  std::int64_t typed = 0;  // for `passwordTooShort` only

  static AccountOutcome done() { return {Case::done}; }
  static AccountOutcome passwordTooShort(std::int64_t typed) { return {Case::passwordTooShort, typed}; }
  static AccountOutcome of(Case what) { return {what}; }

  bool operator==(const AccountOutcome&) const = default;
};

// The one translation of a failed service call into what the person sees; logs in the category
// "account" (a refusal with an unknown code with its status).
AccountOutcome outcomeOf(const ServiceError& error, marlowgate::Log& log);
// Costs outside the bounds are logged "keys.settings_refused" with their side; any other failure
// of the stretching is `refused` without a line.
AccountOutcome outcomeOf(const KeyDerivationFailure& failure, marlowgate::Log& log);

}  // namespace tallowmere

template <>
struct base::EnumTexts<tallowmere::AccountOutcome::Case> {
  using C = tallowmere::AccountOutcome::Case;
  static constexpr std::array<std::pair<C, std::string_view>, 13> cases{{
      {C::done, "done"},
      {C::passwordTooShort, "passwordTooShort"},
      {C::passwordsDiffer, "passwordsDiffer"},
      {C::emailTaken, "emailTaken"},
      {C::codeWrong, "codeWrong"},
      {C::passwordWrong, "passwordWrong"},
      {C::currentPasswordWrong, "currentPasswordWrong"},
      {C::recoveryKeyWrong, "recoveryKeyWrong"},
      {C::tooManyAttempts, "tooManyAttempts"},
      {C::settingsRefused, "settingsRefused"},
      {C::disabled, "disabled"},
      {C::unreachable, "unreachable"},
      {C::refused, "refused"},
  }};
};
