/*
 * Compares the settings window's wording functions with the English strings, for the transcription
 * allowance, chosen folders, consent lines and the rows about what was sent. Most expected texts
 * are filled from string keys rather than typed out, so rewording a string leaves those cases
 * standing while a wrong key or argument fails them. The tests run tables of cases or a few
 * records through one shared set of strings, which is loaded on first use.
 */
#include <gtest/gtest.h>

#include "app/Settings/SettingsWords.hpp"
#include "core/App/SetupFolders.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace {

using namespace tallowmere;
namespace marlowgate = ::marlowgate;
using namespace tallowmere::app::settings;

const L10n::Strings& english() {
  // The strings folder is looked for beside the running test program, not in the working
  // directory, so the tests can be started from anywhere. The static keeps the strings alive for
  // every reference handed out.
  static const auto strings = L10n::Strings::load(
      std::filesystem::read_symlink("/proc/self/exe").parent_path() / L10n::Strings::folderName, {"en_US"});
  return *strings;
}

TEST(SettingsWords, TheAllowanceShowsTheCapInFullAndTheUsedTimeInWholeMinutes) {
  const struct {
    // Both amounts are seconds. Used time is cut to whole minutes, so 119 shows as 1 min, and it
    // may pass the cap: 40,000 is 11 hours (39,600) and 400 seconds, shown as 11 hr, 6 min.
    // Negative amounts show as zero.
    std::int64_t used, cap;
    const char* capWords;
    const char* usedWords;
  } cases[] = {
      {0, 36'000, "10 hours", "0 min"},   {59, 36'000, "10 hours", "0 min"},
      {119, 36'000, "10 hours", "1 min"}, {3'600, 36'000, "10 hours", "1 hr"},
      {-5, -1, "0 minutes", "0 min"},     {40'000, 36'000, "10 hours", "11 hr, 6 min"},
  };
  for (const auto& c : cases) {
    const auto expected = english().fill(L10n::transportAllowanceFormat, {L10n::Argument::text("cap", c.capWords),
                                                                          L10n::Argument::text("used", c.usedWords)});
    EXPECT_EQ(words::transportAllowance(english(), c.used, c.cap), expected) << c.used << " of " << c.cap;
  }
}

TEST(SettingsWords, FoldersShowFromTheHomeFolderAndSayWhenUnreachable) {
  using Folder = SetupFolders::ChosenFolder;
  // The home folder is passed in, so the result does not depend on who runs the test. It must
  // match whole path parts: /home/adam begins with the same letters as /home/ada but is not inside
  // it.
  const std::optional<std::string> home = "/home/ada";
  const struct {
    Folder folder;
    std::string shown;
  } cases[] = {
      {Folder::chosen("/home/ada/Documents/Meetings"), "~/Documents/Meetings"},
      {Folder::chosen("/home/ada"), "~"},
      {Folder::chosen("/home/adam/Notes"), "/home/adam/Notes"},
      {Folder::chosen("/srv/meetings/"), "/srv/meetings"},
      {Folder::notChosen(), "the own folder"},
      {Folder::unreachable(), english().words(L10n::folderUnreachable)},
  };
  for (const auto& c : cases) EXPECT_EQ(words::folderPath(english(), c.folder, "the own folder", home), c.shown);
}

TEST(SettingsWords, ConsentLinesNameTheAnswerAndItsDay) {
  using marlowgate::ConsentState;
  const auto at = marlowgate::Timestamp{1'767'225'600'000, 0};  // 2026-01-01
  // The moment is midnight UTC, which is still 31 December in zones west of it, so the expected
  // day is worked out in the local zone too.
  const auto day =
      english().longDate(std::chrono::system_clock::time_point(std::chrono::milliseconds(at.millisecondsSince1970)),
                         L10n::Strings::Zone::local);
  auto record = [&](ConsentState state) {
    marlowgate::ConsentRecord r;
    r.state = state;
    r.at = at;
    return std::optional(r);
  };
  auto filled = [&](L10n::FormatKey key) { return english().fill(key, {L10n::Argument::text("date", day)}); };
  // No record at all means not asked yet. A granted consent and one that is on by default share
  // the agreed line.
  const struct {
    std::optional<marlowgate::ConsentRecord> record;
    std::string line;
  } cases[] = {
      {std::nullopt, english().words(L10n::privacyNotAskedYet)},
      {record(ConsentState::declined), filled(L10n::privacyDeclinedDateFormat)},
      {record(ConsentState::withdrawn), filled(L10n::privacyWithdrawnDateFormat)},
      {record(ConsentState::granted), filled(L10n::privacyAgreedDateFormat)},
      {record(ConsentState::defaultOn), filled(L10n::privacyAgreedDateFormat)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(words::consentLine(english(), c.record, L10n::privacyAgreedDateFormat, L10n::privacyNotAskedYet), c.line);
}

TEST(SettingsWords, SentRowsSayWhatWentWhereAndForWhichReport) {
  // Without a report reference the headline says what was sent and the second line where it went.
  marlowgate::ShareRecord direct{{"openai_transcription"}, "openai", {{"audio", 1}}, {}, std::nullopt, std::nullopt};
  auto lines = words::sentLines(english(), direct);
  EXPECT_EQ(lines.headline, english().words(L10n::privacySentAudioOne));
  EXPECT_EQ(lines.second, english().words(L10n::privacySentToOpenAITranscription));

  // With a reference the headline names the report and the amount moves to the second line; 1200
  // also takes the plural form.
  marlowgate::ShareRecord through{
      {"tallowmere_transcription"}, "openai_through_tallowmere", {{"audio", 1200}}, {}, "TM-7", std::nullopt};
  lines = words::sentLines(english(), through);
  EXPECT_EQ(lines.headline, english().fill(L10n::privacyShareReportTranscriptionThroughTallowmereFormat,
                                           {L10n::Argument::text("reference", "TM-7")}));
  EXPECT_EQ(lines.second, english().fill(L10n::privacySentAudioOtherFormat, {L10n::Argument::count("count", 1200)}));
  EXPECT_NE(lines.second->find("1,200"), std::string::npos) << "amounts are grouped as the locale groups them";

  // A problem report's headline says everything, so there must be no second line, not an empty
  // one.
  marlowgate::ShareRecord report{{"problem_report"}, "tallowmere", {{"diagnostics", 1}}, {}, "TM-8", std::nullopt};
  lines = words::sentLines(english(), report);
  EXPECT_EQ(lines.headline,
            english().fill(L10n::privacyShareReportFormat, {L10n::Argument::text("reference", "TM-8")}));
  EXPECT_FALSE(lines.second.has_value());
}

}  // namespace
