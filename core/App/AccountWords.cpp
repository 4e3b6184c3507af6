/*
 * Turns what an account operation came to into the one localized sentence its sheet shows. A
 * present value means there is something to tell the person; nullopt stands for both success and
 * no outcome yet, and callers cannot tell the two apart from the result.
 */
#include "core/App/AccountWords.hpp"

#include "core/AccountModel/AccountTexts.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::AccountWords {

std::optional<std::string> sentence(const std::optional<AccountOutcome>& outcome, const L10n::Strings& strings) {
  if (!outcome) return std::nullopt;
  using C = AccountOutcome::Case;
  // For keys whose words take no argument; a format key has to go through fill, as the short
  // password does.
  const auto plain = [&](L10n::Key key) { return std::optional<std::string>{strings.words(key)}; };
  switch (outcome->what) {
    case C::done:
      return std::nullopt;
    // The outcome carries how many characters were typed; the sentence names the least that is
    // accepted, which is what the person needs to read.
    case C::passwordTooShort:
      return strings.fill(L10n::accountPasswordTooShortFormat,
                          {L10n::Argument::count("minimum", AccountTexts::minimumPasswordLength)});
    case C::passwordsDiffer:
      return plain(L10n::accountPasswordsDiffer);
    case C::emailTaken:
      return plain(L10n::accountEmailTaken);
    case C::codeWrong:
      return plain(L10n::accountCodeWrong);
    case C::passwordWrong:
      return plain(L10n::accountPasswordWrong);
    case C::currentPasswordWrong:
      return plain(L10n::accountCurrentPasswordWrong);
    case C::recoveryKeyWrong:
      return plain(L10n::accountRecoveryWrong);
    case C::tooManyAttempts:
      return plain(L10n::accountTooMany);
    case C::settingsRefused:
      return plain(L10n::accountSettingsRefused);
    case C::disabled:
      return plain(L10n::accountDisabled);
    case C::unreachable:
    case C::refused:
      return plain(L10n::accountUnreachable);
  }
  // A value outside the enumeration still gets a sentence, because nullopt here would read as
  // success.
  return plain(L10n::accountUnreachable);
}

}  // namespace tallowmere::AccountWords
