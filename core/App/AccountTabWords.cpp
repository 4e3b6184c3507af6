/*
 * Builds the account tab's lines as localized text. The caller passes in the moment that counts as
 * now, so nothing here reads a clock or keeps state. Both directions of relative time share one
 * helper, which picks the unit and has ICU phrase it; the sync lines then set those phrases into
 * sentence formats of their own.
 */
#include "core/App/AccountTabWords.hpp"

#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

#include <algorithm>

#include "base/Overloaded.hpp"
#include "core/Formatting/DisplayFormats.hpp"
#include "core/Formatting/UnicodeText.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Sentences/AccountAndNotificationSentences.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::AccountTabWords {

std::string recoveryKey(const std::optional<Moment>& madeAt, const std::optional<Moment>& givenAt,
                        std::optional<bool> hasCopy, const L10n::Strings& strings) {
  // The date of making wins when both are known; the date of giving only fills in for it.
  const auto at = madeAt ? madeAt : givenAt;
  if (!at) return {};
  const auto date = strings.longDate(*at, L10n::Strings::Zone::local);
  // True only when the optional holds false. An unknown answer (nullopt) takes the same format as
  // true, so the line speaks of a missing copy only when that is known.
  const auto format = hasCopy == false ? L10n::accountRecoveryKeyNoCopyFormat : L10n::accountRecoveryKeyGivenFormat;
  return strings.fill(format, {L10n::Argument::text("date", date)});
}

namespace {

// The largest whole unit of `distance` seconds, in the direction of `sign` (-1 back, +1 ahead).
std::string accountTabRelative(std::int64_t distance, int sign, const std::string& locale) {
  struct Step {
    std::int64_t seconds;
    URelativeDateTimeUnit unit;
  };
  // The largest unit that fits at least once.
  constexpr Step steps[] = {{365 * 86400, UDAT_REL_UNIT_YEAR}, {30 * 86400, UDAT_REL_UNIT_MONTH},
                            {7 * 86400, UDAT_REL_UNIT_WEEK},   {86400, UDAT_REL_UNIT_DAY},
                            {3600, UDAT_REL_UNIT_HOUR},        {60, UDAT_REL_UNIT_MINUTE}};
  double value = double(distance);
  URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
  // The steps run from largest to smallest and the first that fits wins, so their order matters.
  // 90000 s is too short for a week, fits a day, and 90000 / 86400 cuts down to 1 day. 45 s fits
  // none and stays in seconds.
  for (const auto& step : steps) {
    if (distance >= step.seconds) {
      value = double(distance / step.seconds);
      unit = step.unit;
      break;
    }
  }
  UErrorCode status = U_ZERO_ERROR;
  icu::RelativeDateTimeFormatter formatter(icu::Locale(locale.c_str()), nullptr, UDAT_STYLE_LONG,
                                           UDISPCTX_CAPITALIZATION_NONE, status);
  // ICU reports failure through the status and does not throw, so it is checked after construction
  // and again after formatting; either failure gives an empty phrase.
  if (U_FAILURE(status)) return {};
  icu::UnicodeString phrase;
  // formatNumeric keeps the number, as in "1 day ago" where format could say "yesterday". The
  // value is a double so that a distance of 0 going back becomes -0.0, which ICU still phrases as
  // past.
  formatter.formatNumeric(sign * value, unit, phrase, status);
  if (U_FAILURE(status)) return {};
  return utf8(phrase);
}

}  // namespace

std::string relativeTime(Moment at, Moment now, const std::string& locale) {
  using namespace std::chrono;
  // Taking the later of the two moments keeps the distance from going negative: an `at` ahead of
  // `now` counts as 0 seconds. Fractions are dropped, so 59.9 s reads as 59 seconds.
  return accountTabRelative(duration_cast<seconds>(std::max(now, at) - at).count(), -1, locale);
}

std::string relativeTimeAhead(Moment at, Moment now, const std::string& locale) {
  using namespace std::chrono;
  // Rounded up, so that a look due in 59.5 s never reads as "in 0 seconds" before it comes.
  const auto ahead = duration_cast<milliseconds>(std::max(now, at) - now).count();
  // 59.5 s is 59500 ms, and (59500 + 999) / 1000 gives 60, which the helper phrases as one minute.
  // Exactly 0 stays 0.
  return accountTabRelative((ahead + 999) / 1000, 1, locale);
}

std::string syncLooks(const SyncLooks& looks, Moment now, const L10n::Strings& strings) {
  // Tested before the next look, so a first look still under way also gives an empty line.
  if (!looks.lookedAt) return {};
  if (!looks.nextLookAt) return strings.words(L10n::syncLookingNow);
  return strings.fill(L10n::syncLooksFormat,
                      {L10n::Argument::text("looked", relativeTime(*looks.lookedAt, now, strings.locale())),
                       L10n::Argument::text("next", relativeTimeAhead(*looks.nextLookAt, now, strings.locale()))});
}

std::string clockOff(const std::optional<std::int64_t>& minutes, const L10n::Strings& strings) {
  if (!minutes || *minutes == 0) return {};
  const std::int64_t off = *minutes < 0 ? -*minutes : *minutes;
  // Adding 30 rounds to the nearest hour: 149 minutes give 179 / 60 = 2 hours, 150 give 180 / 60 =
  // 3. 119 minutes are still told in minutes.
  const auto amount =
      off >= 120 ? strings.fill(L10n::accountClockHoursFormat, {L10n::Argument::count("count", (off + 30) / 60)})
                 : strings.fill(L10n::accountClockMinutesFormat, {L10n::Argument::count("count", off)});
  // The direction comes from the signed value, since `off` has lost it: -45 reads as 45 minutes
  // behind.
  return strings.fill(*minutes > 0 ? L10n::accountClockAheadFormat : L10n::accountClockBehindFormat,
                      {L10n::Argument::text("amount", amount)});
}

std::string syncState(const SyncStatus& status, Moment now, const L10n::Strings& strings, const ServiceWords& service) {
  // There is no catch-all branch, so a state added to SyncStatus has to be given its words here
  // before this compiles.
  return std::visit(
      base::Overloaded{
          [&](const SyncStatus::Off&) { return strings.words(L10n::syncOff); },
          [&](const SyncStatus::Waiting& waiting) {
            // On one's own service the line says when sync last reached it; the maker's service
            // keeps the network's words, since there the network is what most often fails.
            if (service.ownService && waiting.lastReachedAt)
              return strings.fill(
                  L10n::syncWaitingOwnSinceFormat,
                  {L10n::Argument::text("time", relativeTime(*waiting.lastReachedAt, now, strings.locale()))});
            // Also reached on one's own service when no time of last contact is known.
            return strings.words(service.syncWaiting());
          },
          [&](const SyncStatus::WaitingForService&) { return strings.words(L10n::syncWaitingForService); },
          [&](const SyncStatus::StorageFull&) { return strings.words(L10n::syncStorageFull); },
          [&](const SyncStatus::Syncing& syncing) {
            return strings.fill(L10n::syncSyncingFormat, {L10n::Argument::count("done", syncing.done),
                                                          L10n::Argument::count("total", syncing.total)});
          },
          [&](const SyncStatus::SendingRecordings& sending) {
            // The size goes in as finished text in the words' locale, the count as a number.
            return L10n::syncSendingRecordings(strings, sending.count,
                                               DisplayFormats::bytes(sending.bytesLeft, strings.locale()));
          },
          [&](const SyncStatus::UpToDate& upToDate) {
            return strings.fill(L10n::syncUpToDateFormat,
                                {L10n::Argument::text("time", relativeTime(upToDate.at, now, strings.locale()))});
          },
      },
      status.value);
}

std::string sharingWith(std::int64_t count, const L10n::Strings& strings) {
  // Zero has no branch of its own and is filled into the same format.
  return strings.fill(L10n::accountSharingWithFormat, {L10n::Argument::count("count", count)});
}

}  // namespace tallowmere::AccountTabWords
