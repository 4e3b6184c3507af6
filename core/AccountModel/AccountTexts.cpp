/*
 * Checks and trims what a person types for an account, and reads the account's ID out of a
 * recovery token. The functions keep no state and report bad input through their return values.
 */
#include "core/AccountModel/AccountTexts.hpp"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cstdint>

#include "core/Formatting/WhiteSpaceTrim.hpp"
#include "packages/config/PerceivedLength.hpp"

namespace tallowmere::AccountTexts {

namespace {

// Tab is named apart because Unicode classes it as a control character; line breaks are too, and
// they do not count here.
bool isTrimmedSpace(std::int32_t c) { return c == '\t' || u_charType(c) == U_SPACE_SEPARATOR; }

}  // namespace

std::string trimmedAddress(std::string_view typed) { return trimmedOf(typed, isTrimmedSpace); }

std::optional<AccountOutcome> refusalOfNewPassword(std::string_view password, std::string_view again) {
  // Length is judged first, so a short password is refused as too short even when the two entries
  // differ.
  auto typed = static_cast<std::int64_t>(marlowgate::perceivedLength(password));
  if (typed < minimumPasswordLength) return AccountOutcome::passwordTooShort(typed);
  UErrorCode status = U_ZERO_ERROR;
  const auto* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status)) return AccountOutcome::of(AccountOutcome::Case::refused);
  // Both entries are normalized so that an accented letter typed as one code point equals the same
  // letter typed as base plus accent.
  auto first = nfc->normalize(icu::UnicodeString::fromUTF8(password), status);
  auto second = nfc->normalize(icu::UnicodeString::fromUTF8(again), status);
  // One check covers both calls: ICU does nothing once the status holds a failure.
  if (U_FAILURE(status)) return AccountOutcome::of(AccountOutcome::Case::refused);
  if (first != second) return AccountOutcome::of(AccountOutcome::Case::passwordsDiffer);
  return std::nullopt;
}

std::optional<base::UUID> accountID(std::string_view inRecoveryToken) {
  // Leading dots are skipped, then the text up to the next dot is read: "..A.B" gives "A", and "A"
  // alone is taken whole. Only dots, or nothing, gives none.
  auto start = inRecoveryToken.find_first_not_of('.');
  if (start == std::string_view::npos) return std::nullopt;
  auto rest = inRecoveryToken.substr(start);
  return base::UUID::fromText(rest.substr(0, rest.find('.')));
}

}  // namespace tallowmere::AccountTexts
