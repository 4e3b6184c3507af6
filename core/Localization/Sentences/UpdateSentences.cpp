#include "core/Localization/Sentences/UpdateSentences.hpp"

#include <charconv>
#include <optional>

#include "core/Localization/Keys.hpp"

namespace tallowmere::L10n {
namespace {

using A = Argument;

// "YYYY-MM-DD" exactly, as a day that exists.
std::optional<std::chrono::sys_days> dayOf(std::string_view text) {
  if (text.size() < 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  auto number = [&](std::size_t from, std::size_t length) -> std::optional<int> {
    int value = 0;
    auto [end, error] = std::from_chars(text.data() + from, text.data() + from + length, value);
    if (error != std::errc() || end != text.data() + from + length) return std::nullopt;
    return value;
  };
  auto year = number(0, 4), month = number(5, 2), day = number(8, 2);
  if (!year || !month || !day) return std::nullopt;
  std::chrono::year_month_day date{std::chrono::year(*year), std::chrono::month(unsigned(*month)),
                                   std::chrono::day(unsigned(*day))};
  if (!date.ok()) return std::nullopt;
  return std::chrono::sys_days(date);
}

}  // namespace

std::string updatesLine(const Strings& strings, const UpdatesLine& line, std::string_view version,
                        std::string_view build) {
  std::vector<Argument> arguments{A::text("version", std::string(version)), A::text("build", std::string(build))};
  auto withDate = [&](FormatKey key, UpdatesLine::Moment at) {
    arguments.push_back(A::text("date", strings.relativeDateAndTime(at)));
    return strings.fill(key, arguments);
  };
  using L = UpdatesLine;
  if (const auto* available = std::get_if<L::Available>(&line.state)) {
    arguments.push_back(A::text("newVersion", available->update.version));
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
  return strings.fill(updatesLineOffFormat, arguments);
}

std::string updateFailed(const Strings& strings, UpdateFailureCode code, std::string_view to,
                         std::string_view keeping) {
  const auto key =
      code == UpdateFailureCode::signatureInvalid ? updateSignatureInvalidFormat : updateDownloadFailedFormat;
  return strings.fill(key, {A::text("to", std::string(to)), A::text("keeping", std::string(keeping))});
}

std::string updatesBetaSince(const Strings& strings, Strings::Moment since) {
  return strings.fill(updatesBetaSinceFormat, {A::text("date", strings.longDate(since, Strings::Zone::local))});
}

std::string updateWindowDetail(const Strings& strings, std::string_view version, std::string_view build) {
  return strings.fill(updateWindowDetailFormat,
                      {A::text("version", std::string(version)), A::text("build", std::string(build))});
}

std::string aboutVersion(const Strings& strings, std::string_view version, std::string_view build) {
  return strings.fill(aboutVersionFormat,
                      {A::text("version", std::string(version)), A::text("build", std::string(build))});
}

std::string notesEntry(const Strings& strings, std::string_view version, std::int64_t build, std::string_view date) {
  auto day = dayOf(date.substr(0, 10));
  const auto dateText = day ? strings.longDate(*day, Strings::Zone::utc) : std::string(date);
  return strings.fill(notesEntryFormat, {A::text("version", std::string(version)),
                                         A::text("build", std::to_string(build)), A::text("date", dateText)});
}

}  // namespace tallowmere::L10n
