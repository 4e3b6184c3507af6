/*
 * Builds the sentences about updates, the running version and the release notes from values handed
 * in. The status line starts from version and build, adds what its state needs and then picks the
 * key for that state. Moments are written by Strings in the local zone, except the day of a
 * release, which is written in UTC.
 */
#include "core/Localization/Sentences/UpdateSentences.hpp"

#include <optional>

#include "core/Localization/Keys.hpp"
#include "packages/formats/OutsideTime.hpp"

namespace tallowmere::L10n {
namespace {

using A = Argument;

}  // namespace

std::string updatesLine(const Strings& strings, const UpdatesLine& line, std::string_view version,
                        std::string_view build) {
  // The branches below share this vector. fill wants exactly the arguments in the key's signature,
  // so a branch may add only what its own key names.
  std::vector<Argument> arguments{A::text("version", version), A::text("build", build)};
  // Changes the shared vector, so it may run once per call: a second date would break the match
  // with the signature. Its users return at once.
  auto withDate = [&](FormatKey key, UpdatesLine::Moment at) {
    arguments.push_back(A::text("date", strings.relativeDateAndTime(at)));
    return strings.fill(key, arguments);
  };
  using L = UpdatesLine;
  if (const auto* available = std::get_if<L::Available>(&line.state)) {
    arguments.push_back(A::text("newVersion", available->update.version));
    // std::to_string keeps 12345 as it is, where Strings::number would write 12,345 in English.
    arguments.push_back(A::text("newBuild", std::to_string(available->update.build)));
    return strings.fill(available->waits ? updatesLineAvailableWaitsFormat : updatesLineAvailableFormat, arguments);
  }
  if (const auto* checked = std::get_if<L::LastChecked>(&line.state))
    return withDate(updatesLineCheckedFormat, checked->at);
  if (const auto* upToDate = std::get_if<L::UpToDate>(&line.state))
    return withDate(upToDate->beta ? updatesLineBetaUpToDateFormat : updatesLineUpToDateFormat, upToDate->at);
  if (const auto* noneFound = std::get_if<L::NoneFound>(&line.state))
    return withDate(noneFound->beta ? updatesLineBetaNoneFoundFormat : updatesLineNoneFoundFormat, noneFound->at);
  if (std::holds_alternative<L::Checking>(line.state)) return strings.fill(updatesLineCheckingFormat, arguments);
  if (std::holds_alternative<L::VersionAlone>(line.state)) return strings.fill(updatesLineNotCheckedFormat, arguments);
  // Whatever state the tests above do not name gets the Off key, including an alternative added
  // later.
  return strings.fill(updatesLineOffFormat, arguments);
}

std::string updateFailed(const Strings& strings, UpdateFailureCode code, std::string_view to,
                         std::string_view keeping) {
  // Only an invalid signature has its own sentence; the other codes share the download one.
  const auto key =
      code == UpdateFailureCode::signatureInvalid ? updateSignatureInvalidFormat : updateDownloadFailedFormat;
  return strings.fill(key, {A::text("to", to), A::text("keeping", keeping)});
}

std::string updatesBetaSince(const Strings& strings, Strings::Moment since) {
  return strings.fill(updatesBetaSinceFormat, {A::text("date", strings.longDate(since, Strings::Zone::local))});
}

std::string updateWindowDetail(const Strings& strings, std::string_view version, std::string_view build) {
  return strings.fill(updateWindowDetailFormat, {A::text("version", version), A::text("build", build)});
}

std::string aboutVersion(const Strings& strings, std::string_view version, std::string_view build) {
  return strings.fill(aboutVersionFormat, {A::text("version", version), A::text("build", build)});
}

std::string notesEntry(const Strings& strings, std::string_view version, std::int64_t build, std::string_view date) {
  // Of "2026-03-04T09:00" only "2026-03-04" is read. A date shorter than ten characters is taken
  // whole, and an empty one does not throw.
  auto day = marlowgate::OutsideTime::fromDay(date.substr(0, 10));
  // Written in UTC because the local zone could shift the day: 00:00 UTC on 4 March is still 3
  // March in New York.
  const auto dateText = day ? strings.longDate(*day, Strings::Zone::utc) : std::string(date);
  return strings.fill(notesEntryFormat, {A::text("version", version), A::text("build", std::to_string(build)),
                                         A::text("date", dateText)});
}

}  // namespace tallowmere::L10n
