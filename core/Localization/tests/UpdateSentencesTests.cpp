/*
 * Checks the wording around app updates: the status line, failures, release notes headings and the
 * beta date. The strings are the shipped English ones, but each test chooses its own time zone,
 * because some dates must follow the person's zone and others must not. Versions and build numbers
 * are passed in as values, so nothing here depends on the build that runs the tests.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/Localization/Sentences/UpdateSentences.hpp"
#include "core/Localization/tests/ShippedStrings.hpp"

namespace tallowmere::L10n {
namespace {

using namespace std::chrono;

// Reads the shipped English file directly because shippedEnglish offers no choice of zone. Each
// call reads the file again and returns a separate object.
Strings english(std::string zone) {
  std::vector<Strings::Language> languages;
  languages.push_back({"en_US", *Catalogue::read(testsupport::sourceFolder() / "resources/strings/en.json")});
  return Strings(std::move(languages), std::move(zone));
}

TEST(UpdateSentences, TheStatusLineNamesTheRunningVersionThenItsCase) {
  auto en = english("UTC");
  // Far enough back that no relative day word applies.
  const auto checked = sys_days{2020y / March / 5} + 14h + 5min;
  using L = UpdatesLine;
  struct Case {
    L line;
    std::string expected;
  };
  // The flag in Available tells whether a recording delays the install; in UpToDate and NoneFound
  // it selects the beta wording. Build numbers stay ungrouped, 12345 and not 12,345, since they
  // are identifiers and not amounts.
  const std::vector<Case> cases{
      {{L::Available{{12345, "2.1", ""}, false}}, "Tallowmere 2.0 (12000). Version 2.1 (12345) is available."},
      {{L::Available{{12345, "2.1", ""}, true}},
       "Tallowmere 2.0 (12000). Version 2.1 (12345) installs when the recording finishes."},
      {{L::LastChecked{checked}}, "Tallowmere 2.0 (12000). Last checked Mar 5, 2020, 2:05\u202fPM."},
      {{L::UpToDate{checked, false}}, "Tallowmere 2.0 (12000) is up to date, checked Mar 5, 2020, 2:05\u202fPM."},
      {{L::UpToDate{checked, true}}, "Tallowmere 2.0 (12000) is the newest beta, checked Mar 5, 2020, 2:05\u202fPM."},
      {{L::NoneFound{checked, false}}, "Tallowmere 2.0 (12000). No update found Mar 5, 2020, 2:05\u202fPM."},
      {{L::NoneFound{checked, true}}, "Tallowmere 2.0 (12000). No beta update found Mar 5, 2020, 2:05\u202fPM."},
      {{L::Checking{}}, "Tallowmere 2.0 (12000). Checking for updates…"},
      {{L::VersionAlone{}}, "Tallowmere 2.0 (12000)"},
      {{L::Off{}}, "Tallowmere 2.0 (12000). Updates are off."},
  };
  for (const auto& c : cases) EXPECT_EQ(updatesLine(en, c.line, "2.0", "12000"), c.expected);
}

TEST(UpdateSentences, OnlyABadSignatureHasWordsOfItsOwn) {
  auto en = english("UTC");
  EXPECT_EQ(updateFailed(en, UpdateFailureCode::signatureInvalid, "2.1", "2.0"),
            "The update to 2.1 was not installed: its signature is not valid. You keep 2.0.");
  for (auto code :
       {UpdateFailureCode::downloadFailed, UpdateFailureCode::installFailed, UpdateFailureCode::checkFailed})
    EXPECT_EQ(updateFailed(en, code, "2.1", "2.0"), "The update to 2.1 could not be installed. You keep 2.0.");
  EXPECT_EQ(updateWindowDetail(en, "2.0", "12000"), "You have version 2.0 (12000).");
  EXPECT_EQ(aboutVersion(en, "2.0", "12000"), "Version 2.0 (12000)");
}

TEST(UpdateSentences, ReleaseDatesShowTheDayWrittenWhereverThePersonIs) {
  struct Case {
    std::string date;
    std::string expected;
  };
  // A date is shown as written, without moving to the local zone: 23:00 UTC on March 4 is already
  // March 5 in Kiritimati, and midnight UTC is still March 3 in Los Angeles. Text that is no real
  // date, such as February 30, is passed through unchanged. So are dates beyond April 11, 2262,
  // the day a signed 64-bit count of nanoseconds from 1970 runs out, and 1600, which lies before
  // its start.
  const std::vector<Case> cases{
      {"2026-03-04T23:00:00Z", "2.1 (12345), March 4, 2026"},
      {"2026-03-04", "2.1 (12345), March 4, 2026"},
      {"2026-02-30", "2.1 (12345), 2026-02-30"},
      {"4 March 2026", "2.1 (12345), 4 March 2026"},
      {"2262-04-11", "2.1 (12345), April 11, 2262"},
      {"2262-04-12", "2.1 (12345), 2262-04-12"},
      {"9999-12-31T23:59:59Z", "2.1 (12345), 9999-12-31T23:59:59Z"},
      {"1600-01-01", "2.1 (12345), 1600-01-01"},
      {"", "2.1 (12345), "},
  };
  for (const char* zone : {"America/Los_Angeles", "Pacific/Kiritimati"}) {
    auto en = english(zone);
    for (const auto& c : cases) EXPECT_EQ(notesEntry(en, "2.1", 12345, c.date), c.expected) << zone << " " << c.date;
  }
}

TEST(UpdateSentences, BetaSinceIsTheLocalDay) {
  // 03:00 UTC is 19:00 the day before in Los Angeles and 04:00 the same day in Berlin, so one
  // instant gives two dates.
  const auto since = sys_days{2026y / March / 5} + 3h;
  EXPECT_EQ(updatesBetaSince(english("America/Los_Angeles"), since), "Beta versions since March 4, 2026");
  EXPECT_EQ(updatesBetaSince(english("Europe/Berlin"), since), "Beta versions since March 5, 2026");
}

}  // namespace
}  // namespace tallowmere::L10n
