/*
 * Turns failures of service calls and of key derivation into the one outcome the account views
 * show, writing the log line on the way. A service error is split by its variant: a refusal is
 * judged by its code and status, and anything else counts as unreachable. Derivation failures have
 * their own overload, which logs only costs outside the bounds. Nothing is kept between calls, so
 * the result depends on the error alone.
 */
#include "core/AccountModel/AccountOutcome.hpp"

#include <variant>

#include "base/Overloaded.hpp"
#include "core/Account/KeyDerivation.hpp"
#include "core/Logging/LogCategories.hpp"
#include "packages/logging/Log.hpp"
#include "packages/logging/LogValue.hpp"

namespace tallowmere {

namespace {

using Case = AccountOutcome::Case;

// The first match wins, so the order of the tests is part of the result.
AccountOutcome refusalOutcome(const ServiceRefused& refusal, marlowgate::Log& log) {
  auto logged = [&](marlowgate::LogCode code, Case what) {
    log.error(LogCategories::account, code);
    return AccountOutcome::of(what);
  };
  // The status test sits between the code tests: a wrong code stays a wrong code when the service
  // also limited the rate, but a limited rate wins over everything after it.
  if (refusal.code == "account.email_taken") return logged("account.email_taken", Case::emailTaken);
  if (refusal.code == "account.code_wrong") return logged("account.code_wrong", Case::codeWrong);
  // Status 429 with "account.code_wrong" has already returned `codeWrong` above; 429 with
  // "account.disabled" ends here as `tooManyAttempts`.
  if (refusal.status == 429) return logged("account.rate_limited", Case::tooManyAttempts);
  if (refusal.code == "account.disabled") return logged("account.disabled", Case::disabled);
  if (refusal.code == "account.sign_in_refused") return logged("account.password_wrong", Case::passwordWrong);
  if (refusal.code == "keys.recovery_wrong") return logged("keys.recovery_wrong", Case::recoveryKeyWrong);
  // Only the status is logged for a code not listed above, not the code itself.
  log.error(LogCategories::account, "keys.service_refused", {{"status", marlowgate::LogValue::count(refusal.status)}});
  return AccountOutcome::of(Case::refused);
}

}  // namespace

AccountOutcome outcomeOf(const ServiceError& error, marlowgate::Log& log) {
  // The generic branch takes every alternative but `ServiceRefused`, so a kind of error added to
  // the variant would also be shown as unreachable.
  return std::visit(base::Overloaded{
                        [&](const ServiceRefused& refusal) { return refusalOutcome(refusal, log); },
                        [&](const auto&) {
                          log.error(LogCategories::account, "account.unreachable");
                          return AccountOutcome::of(Case::unreachable);
                        },
                    },
                    error);
}

AccountOutcome outcomeOf(const KeyDerivationFailure& failure, marlowgate::Log& log) {
  using Kind = KeyDerivationFailure::Kind;
  // The side is logged because both give the person the same outcome.
  if (failure.kind == Kind::belowFloor || failure.kind == Kind::aboveCeiling) {
    auto reason = failure.kind == Kind::belowFloor ? marlowgate::LogValue::token("below_floor")
                                                   : marlowgate::LogValue::token("above_ceiling");
    log.error(LogCategories::account, "keys.settings_refused", {{"reason", reason}});
    return AccountOutcome::of(Case::settingsRefused);
  }
  return AccountOutcome::of(Case::refused);
}

}  // namespace tallowmere
