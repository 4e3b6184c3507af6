/*
 * Chooses a localized phrase for each case of a quality, folder, allowance, consent or share, and
 * fills it with sizes, dates and durations that are already formatted as text. The functions keep
 * no state and read no clock: the language comes in through `strings`, and the current day through
 * `Consents::today`. Special cases such as a missing record or a zero count are settled before any
 * format is filled.
 */
#include "app/Settings/SettingsWords.hpp"

#include <algorithm>

#include "core/App/SetupFolders.hpp"
#include "core/Capture/ScreenQualitySet.hpp"
#include "core/Consent/ConsentModel.hpp"
#include "core/Formatting/DisplayFormats.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app::settings::words {
namespace {

using L10n::Argument;
using L10n::Strings;

// Counts the milliseconds from the clock's epoch, so 1,500 is a moment one and a half seconds
// after it.
Moment momentOf(const marlowgate::Timestamp& at) { return Moment(std::chrono::milliseconds(at.millisecondsSince1970)); }

std::string date(const Strings& strings, Moment moment) { return strings.longDate(moment, Strings::Zone::local); }

// `key` has to name a format with a place called `date`, the one argument given here.
std::string filledWithDate(const Strings& strings, L10n::FormatKey key, Moment moment) {
  return strings.fill(key, {Argument::text("date", date(strings, moment))});
}

// Gives one phrase for each sent item and joins them as a list in the language. Only an amount of
// exactly 1 takes the singular; amounts of 1 and 3 give the singular phrase, then the counted one
// filled with 3.
std::string sentWhat(const Strings& strings, const marlowgate::ShareRecord& share) {
  std::vector<std::string> items;
  for (const auto& item : share.sent)
    items.push_back(item.amount == 1
                        ? strings.words(L10n::privacySentAudioOne)
                        : strings.fill(L10n::privacySentAudioOtherFormat, {Argument::count("count", item.amount)}));
  return strings.list(items);
}

}  // namespace

std::string screenQualitySentence(const Strings& strings, ScreenQuality quality, bool recordingRuns) {
  // A running recording outranks the quality: the sentence then names no sizes, whichever quality
  // was picked.
  if (recordingRuns) return strings.words(L10n::screenQualityLater);
  const auto set = ScreenQualitySet::of(quality);
  // Whatever is neither smallest nor balanced takes the sharpest wording, so a further quality
  // needs its own branch here.
  const auto key = quality == ScreenQuality::smallest   ? L10n::screenQualitySmallestFormat
                   : quality == ScreenQuality::balanced ? L10n::screenQualityBalancedFormat
                                                        : L10n::screenQualitySharpestFormat;
  return strings.fill(key, {Argument::text("screen", DisplayFormats::bytes(set.bytesPerHour, strings.locale())),
                            Argument::text("camera", DisplayFormats::bytes(set.cameraBytesPerHour, strings.locale()))});
}

std::string folderPath(const Strings& strings, const SetupFolders::ChosenFolder& folder,
                       const std::string& whenNotChosen, const std::optional<std::string>& home) {
  // There is no default case, which lets a compiler warn when a new case is added; until it is
  // handled, such a case would read as unreachable. `home` matters only for a chosen folder.
  switch (folder.kind) {
    case SetupFolders::ChosenFolder::Case::chosen:
      return DisplayFormats::folderPath(folder.folder, home);
    case SetupFolders::ChosenFolder::Case::notChosen:
      return whenNotChosen;
    case SetupFolders::ChosenFolder::Case::unreachable:
      break;
  }
  return strings.words(L10n::folderUnreachable);
}

std::string downloadedAmount(const Strings& strings, std::int64_t bytes) {
  // Zero and negative amounts both read as none.
  if (bytes < 1) return strings.words(L10n::downloadedRecordingsNone);
  return DisplayFormats::bytes(bytes, strings.locale());
}

// Negative inputs count as 0. The integer division drops started minutes from the used time: 3,719
// seconds become 61 minutes, or 3,660 seconds, and 59 seconds become 0. Used time above the cap is
// shown as it is, not cut to the cap.
std::string transportAllowance(const Strings& strings, std::int64_t usedSeconds, std::int64_t capSeconds) {
  const auto cap = strings.hoursAndMinutes(std::max<std::int64_t>(capSeconds, 0), Strings::UnitWidth::wide);
  const auto wholeMinutes = std::max<std::int64_t>(usedSeconds, 0) / 60 * 60;
  const auto used = strings.hoursAndMinutes(wholeMinutes, Strings::UnitWidth::abbreviated);
  return strings.fill(L10n::transportAllowanceFormat, {Argument::text("cap", cap), Argument::text("used", used)});
}

std::string usageStateLine(const Strings& strings, const Consents& consents) {
  // The presence of the date alone says whether usage sharing is off; signing in only changes
  // whether the line speaks of the account or the computer.
  if (!consents.usageOffSince)
    return strings.words(consents.signedIn ? L10n::privacyStateAccount : L10n::privacyStateComputer);
  return filledWithDate(strings,
                        consents.signedIn ? L10n::privacyOffSinceAccountFormat : L10n::privacyOffSinceComputerFormat,
                        *consents.usageOffSince);
}

std::string usageAgreedLine(const Strings& strings, const Consents& consents) {
  const auto scope = strings.words(consents.signedIn ? L10n::privacyForAccount : L10n::privacyOnThisComputer);
  // The off date outranks the record, so a record of an earlier agreement can't make the line read
  // as on.
  if (consents.usageOffSince)
    return strings.fill(L10n::privacyAgreedOffFormat, {Argument::text("date", date(strings, *consents.usageOffSince)),
                                                       Argument::text("scope", scope)});
  // With no record there is no day of agreement to show, so the caller's `today` stands in.
  const auto since = consents.usageRecord ? momentOf(consents.usageRecord->at) : consents.today;
  return strings.fill(L10n::privacyAgreedOnFormat,
                      {Argument::text("date", date(strings, since)), Argument::text("scope", scope)});
}

// `notAsked` is used only when there is no record, and `agreed` only for the two states that count
// as agreement, on by default and granted. Each dated line carries the date of the record itself.
std::string consentLine(const Strings& strings, const std::optional<marlowgate::ConsentRecord>& record,
                        L10n::FormatKey agreed, L10n::Key notAsked) {
  if (!record) return strings.words(notAsked);
  const auto at = momentOf(record->at);
  switch (record->state) {
    case marlowgate::ConsentState::declined:
      return filledWithDate(strings, L10n::privacyDeclinedDateFormat, at);
    case marlowgate::ConsentState::withdrawn:
      return filledWithDate(strings, L10n::privacyWithdrawnDateFormat, at);
    case marlowgate::ConsentState::defaultOn:
    case marlowgate::ConsentState::granted:
      break;
  }
  return filledWithDate(strings, agreed, at);
}

std::string sentHeader(const Strings& strings, std::size_t count) {
  if (count == 0) return strings.words(L10n::privacySentHeaderEmpty);
  return strings.fill(L10n::privacySentHeaderFormat, {Argument::count("count", std::int64_t(count))});
}

SentLines sentLines(const Strings& strings, const marlowgate::ShareRecord& share) {
  SentLines lines;
  lines.time = DisplayFormats::recordingStart(share.at, strings.locale());
  const bool through = share.recipient == ConsentModel::throughTallowmereRecipient;
  // A problem report is told by its reference alone: `second` stays unset and the sent items
  // aren't listed. A missing reference leaves its place in the headline empty.
  if (share.purpose.rawValue == "problem_report") {
    lines.headline =
        strings.fill(L10n::privacyShareReportFormat, {Argument::text("reference", share.reference.value_or(""))});
    return lines;
  }
  const auto what = sentWhat(strings, share);
  // The sent items move between the two lines. With a reference the headline names it and the
  // items come second; without one the items are the headline and the second line names the route.
  // An item of amount 3 without a reference thus gives the counted phrase above the route.
  if (share.reference) {
    lines.headline = strings.fill(through ? L10n::privacyShareReportTranscriptionThroughTallowmereFormat
                                          : L10n::privacyShareReportTranscriptionFormat,
                                  {Argument::text("reference", *share.reference)});
    lines.second = what;
  } else {
    lines.headline = what;
    lines.second =
        strings.words(through ? L10n::privacySentToOpenAIThroughTallowmere : L10n::privacySentToOpenAITranscription);
  }
  return lines;
}

}  // namespace tallowmere::app::settings::words
