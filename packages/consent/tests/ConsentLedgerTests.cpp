/*
 * Runs the ledger against real files in a temporary folder, often by writing a ledger file by
 * hand, opening a ConsentLedger on it and checking what it allows, lists and reports. Opening a
 * second ledger on the same folder shows what reached the disk as opposed to memory. The
 * damaged-file cases share one expectation: doubt about a consent closes a purpose, and a record
 * that could not be written is not listed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "base/Files.hpp"
#include "packages/consent/ConsentLedger.hpp"
#include "packages/formats/JSONValue.hpp"

namespace {

namespace fs = std::filesystem;
using namespace marlowgate;

// The same identifier is spelled out in head() below; the two must match for the comparisons with
// the ledger's own file text to hold.
const base::UUID user = *base::UUID::fromText("6C0F1E1A-0000-4000-8000-000000000001");

Timestamp moment(std::int64_t seconds) {
  return Timestamp::at(Timestamp::Date(std::chrono::seconds(seconds)), 3600).value();
}

ConsentRecord consent(std::string purpose, ConsentState state, std::int64_t seconds = 1'800'000'000) {
  return {PurposeID{std::move(purpose)}, state, moment(seconds), 4, "1.0", ChangedBy::person, std::nullopt};
}

ShareRecord share(std::string reference) {
  return {PurposeID{"problem_report"}, "tallowmere", {{"diagnostics", 1}}, moment(1'800'000'000), reference, 2};
}

TermsRecord terms(std::int64_t termsVersion, std::int64_t policyVersion) {
  return {termsVersion, policyVersion, "1.0", moment(1'800'000'000), Surface::linuxDesktop};
}

std::string fileText(const fs::path& path) { return base::files::readText(path).value_or(""); }

void writeText(const fs::path& path, const std::string& text) {
  ASSERT_TRUE(base::files::writeAtomically(path, std::string_view(text)));
}

// Byte for byte what the ledger is expected to write as its first line, final newline included,
// because tests compare file text with it.
std::string head(const char* kind, int version) {
  return std::string(R"({"formatVersion":)") + std::to_string(version) + R"(,"kind":")" + kind +
         R"(","userID":"6C0F1E1A-0000-4000-8000-000000000001"})" + "\n";
}

const std::string grantedLine =
    R"({"appVersion":"1.0","at":"2026-12-01T10:00:00.000+01:00","by":"person","policyVersion":4,)"
    R"("purpose":"usage_reporting","state":"granted"})"
    "\n";

class ConsentLedgerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random part gives each test its own folder, so tests run at the same time don't meet in
    // one file.
    folder = fs::temp_directory_path() / ("ledger-" + base::UUID::random().text());
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  fs::path consentFile() const { return folder / "consent-ledger.jsonl"; }
  fs::path shareFile() const { return folder / "share-ledger.jsonl"; }

  fs::path folder;
};

TEST_F(ConsentLedgerTest, TheNewestRecordOfAPurposeDecides) {
  ConsentLedger ledger(folder, user);
  const PurposeID usage{"usage_reporting"};
  EXPECT_FALSE(ledger.latest(usage));
  EXPECT_FALSE(ledger.allows(usage));

  struct Step {
    ConsentState state;
    std::int64_t seconds;  // times run backwards on purpose: the order of recording decides
    bool allows;
  };
  // The last step is the oldest by time, 500, and still decides. Comparing times instead would let
  // the first step, 3000, win and allow the purpose after every step.
  for (const auto& step : {Step{ConsentState::defaultOn, 3000, true}, Step{ConsentState::withdrawn, 2000, false},
                           Step{ConsentState::granted, 1000, true}, Step{ConsentState::declined, 500, false}}) {
    ASSERT_TRUE(ledger.record(consent("usage_reporting", step.state, step.seconds)));
    EXPECT_EQ(ledger.allows(usage), step.allows) << toText(step.state);
    EXPECT_EQ(ledger.latest(usage)->state, step.state);
  }
  EXPECT_FALSE(ledger.allows(PurposeID{"crash_reporting"}));
}

TEST_F(ConsentLedgerTest, TermsCountOnlyWhenTheNewestAcceptanceHasTheseVersions) {
  ConsentLedger ledger(folder, user);
  EXPECT_FALSE(ledger.termsAccepted(1, 4));
  ASSERT_TRUE(ledger.record(terms(1, 4)));
  // An acceptance of policy 3 recorded after policy 4 takes its place, so (1, 4) fails until it is
  // accepted again. A match further back in the list does not count.
  ASSERT_TRUE(ledger.record(terms(1, 3)));
  EXPECT_FALSE(ledger.termsAccepted(1, 4));
  ASSERT_TRUE(ledger.record(terms(1, 4)));
  EXPECT_TRUE(ledger.termsAccepted(1, 4));
  EXPECT_FALSE(ledger.termsAccepted(2, 4));
}

TEST_F(ConsentLedgerTest, RecordsSurviveAReopenInTheirOrder) {
  {
    // The inner scope ends this ledger, so what the reopened one knows can come from the files
    // alone.
    ConsentLedger ledger(folder, user);
    EXPECT_EQ(ledger.consentOpening(), ConsentLedger::Opening::absent);
    ASSERT_TRUE(ledger.record(consent("usage_reporting", ConsentState::defaultOn)));
    ASSERT_TRUE(ledger.record(consent("usage_reporting", ConsentState::withdrawn)));
    ASSERT_TRUE(ledger.record(share("A")));
    ASSERT_TRUE(ledger.record(share("B")));
    ASSERT_TRUE(ledger.record(terms(1, 4)));
  }
  auto text = fileText(consentFile());
  EXPECT_TRUE(text.starts_with(head("consent-ledger", 2))) << text;

  ConsentLedger reopened(folder, user);
  EXPECT_EQ(reopened.consentOpening(), ConsentLedger::Opening::read);
  ASSERT_EQ(reopened.consentRecords().size(), 2u);
  EXPECT_FALSE(reopened.allows(PurposeID{"usage_reporting"}));
  auto shares = reopened.sharesNewestFirst();
  ASSERT_EQ(shares.size(), 2u);
  // Reversed from the recording order A, B. Full equality on A shows that its other fields
  // survived too, the sent items and the optional ones included.
  EXPECT_EQ(shares[0].reference, "B");
  EXPECT_EQ(shares[1], share("A"));
  EXPECT_TRUE(reopened.termsAccepted(1, 4));
}

TEST_F(ConsentLedgerTest, ATornLastLineIsSkippedAndLaterRecordsStartOnTheirOwnLine) {
  // The last line breaks off inside its time and has no newline, as an interrupted append would
  // leave it.
  writeText(consentFile(), head("consent-ledger", 2) + grantedLine + R"({"appVersion":"1.0","at":"2026-)");
  {
    ConsentLedger ledger(folder, user);
    EXPECT_EQ(ledger.consentOpening(), ConsentLedger::Opening::readInPart);
    EXPECT_EQ(ledger.consentRecords().size(), 1u);
    ASSERT_TRUE(ledger.record(consent("usage_reporting", ConsentState::withdrawn)));
  }
  ConsentLedger reopened(folder, user);
  // Two, not one: had the withdrawal been glued to the torn text, both would be unreadable and
  // lost.
  ASSERT_EQ(reopened.consentRecords().size(), 2u);
  EXPECT_EQ(reopened.consentRecords().back().state, ConsentState::withdrawn);
  EXPECT_FALSE(reopened.allows(PurposeID{"usage_reporting"}));
}

TEST_F(ConsentLedgerTest, ATornLineNeverTurnsAPurposeBackOnUntilThePersonAnswersAgain) {
  auto line = [](const char* purpose, const char* state) {
    return std::string(R"({"appVersion":"1.0","at":"2026-12-01T10:00:00.000+01:00","by":"person","policyVersion":4,)") +
           R"("purpose":")" + purpose + R"(","state":")" + state + "\"}\n";
  };
  // Cut after the closing quote of the purpose, so the name can still be recovered although the
  // line is no longer JSON.
  const std::string tornNamingUsage = R"({"appVersion":"1.0","at":"2026-12-01T11:00:00.000+01:00","by":"person",)"
                                      R"("policyVersion":4,"purpose":"usage_reporting","sta)";
  const std::string tornNamingNothing = R"({"appVersion":"1.0","at":"2026-)";
  struct Case {
    const char* name;
    std::string lines;
    bool usageAllowed, crashReportsAllowed;
  };
  // In the fourth row usage_reporting is answered after the damage and opens again, while
  // crash_reports, which has no answer at all, stays closed. In the last row the one grant stands
  // before the damage and so counts for nothing.
  const std::vector<Case> cases{
      {"a torn line naming its purpose closes that one",
       line("usage_reporting", "granted") + line("crash_reports", "granted") + tornNamingUsage, false, true},
      {"a torn line naming none closes every purpose",
       line("usage_reporting", "granted") + line("crash_reports", "granted") + tornNamingNothing, false, false},
      {"a torn line in the middle still closes",
       line("usage_reporting", "granted") + tornNamingUsage + "\n" + line("crash_reports", "granted"), false, true},
      {"an answer after the torn line decides again",
       line("usage_reporting", "granted") + tornNamingNothing + "\n" + line("usage_reporting", "granted"), true, false},
      {"an answer before the torn line does not", line("crash_reports", "granted") + tornNamingNothing + "\n", false,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Replaces the file of the row before. The ledger is built afterwards because damaged lines
    // are looked at only while opening.
    writeText(consentFile(), head("consent-ledger", 2) + c.lines);
    ConsentLedger ledger(folder, user);
    EXPECT_EQ(ledger.consentOpening(), ConsentLedger::Opening::readInPart);
    EXPECT_EQ(ledger.allows(PurposeID{"usage_reporting"}), c.usageAllowed);
    EXPECT_EQ(ledger.allows(PurposeID{"crash_reports"}), c.crashReportsAllowed);
  }
  // The person answers again: that answer rules, in this run and the next.
  ConsentLedger ledger(folder, user);
  // Starts from the last row's file, where a torn line naming nothing still closes every purpose.
  ASSERT_TRUE(ledger.record(consent("crash_reports", ConsentState::granted)));
  EXPECT_TRUE(ledger.allows(PurposeID{"crash_reports"}));
  // A fresh ledger replays the file and meets the new grant after the torn line, so the order in
  // the file carries the reopening over to the next run.
  EXPECT_TRUE(ConsentLedger(folder, user).allows(PurposeID{"crash_reports"}));
}

TEST_F(ConsentLedgerTest, APipeOrALinkUnderALedgersNameIsNeitherWaitedForNorFollowed) {
  const fs::path elsewhere = folder / "elsewhere.jsonl";
  writeText(elsewhere, head("consent-ledger", 2) + grantedLine);
  struct Case {
    const char* name;
    std::function<void()> make;
  };
  // Neither entry is a regular file itself, yet the name is taken, so the opening has to be
  // unreadable and not absent.
  const std::vector<Case> cases{
      {"a pipe", [&] { ASSERT_EQ(::mkfifo(consentFile().c_str(), 0600), 0); }},
      {"a link to a ledger", [&] { fs::create_symlink(elsewhere, consentFile()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(consentFile());
    c.make();
    ConsentLedger ledger(folder, user);  // a pipe opened to be read would wait here for ever
    EXPECT_EQ(ledger.consentOpening(), ConsentLedger::Opening::unreadable);
    EXPECT_FALSE(ledger.allows(PurposeID{"usage_reporting"}));
    EXPECT_FALSE(ledger.record(consent("usage_reporting", ConsentState::withdrawn)));
    EXPECT_EQ(fileText(elsewhere), head("consent-ledger", 2) + grantedLine) << "nothing written through the link";
  }
}

TEST_F(ConsentLedgerTest, AnOlderFileIsReadUnchangedAndBroughtToTheCurrentVersion) {
  writeText(consentFile(), head("consent-ledger", 1) + grantedLine);
  ConsentLedger ledger(folder, user);
  EXPECT_EQ(ledger.consentOpening(), ConsentLedger::Opening::read);
  EXPECT_TRUE(ledger.allows(PurposeID{"usage_reporting"}));
  // Opening alone rewrites the file: the head goes from version 1 to 2 and the record line stays
  // as it was.
  EXPECT_EQ(fileText(consentFile()), head("consent-ledger", 2) + grantedLine);
}

TEST_F(ConsentLedgerTest, AFileThatCannotBeReadAllowsNothingAndCountsNothing) {
  struct Case {
    const char* name;
    std::string text;
    FormatFailure appendFailure;
  };
  // Each row makes the head unacceptable while the grant below it, where there is one, stays
  // readable, so a loader that skipped to the records would wrongly allow the purpose. An empty
  // file counts as unreadable, unlike an absent one, which is a fresh start.
  const Case cases[] = {
      {"newer version", head("consent-ledger", 3) + grantedLine, FormatFailure::newerVersion},
      {"another kind", head("share-ledger", 2) + grantedLine, FormatFailure::wrongType},
      {"damaged head", "{not json\n" + grantedLine, FormatFailure::notJSON},
      {"empty", "", FormatFailure::noEnvelope},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeText(consentFile(), c.text);
    ConsentLedger ledger(folder, user);
    EXPECT_EQ(ledger.consentOpening(), ConsentLedger::Opening::unreadable);
    EXPECT_FALSE(ledger.allows(PurposeID{"usage_reporting"}));
    auto result = ledger.record(consent("usage_reporting", ConsentState::granted));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), c.appendFailure);
    // Not counted as recorded: nothing claims a consent that no file holds.
    EXPECT_TRUE(ledger.consentRecords().empty());
    EXPECT_FALSE(ledger.allows(PurposeID{"usage_reporting"}));
    // The failed append must leave the file exactly as it was, since it may belong to a newer
    // program.
    EXPECT_EQ(fileText(consentFile()), c.text);
  }
}

TEST_F(ConsentLedgerTest, AShareThatCannotBeWrittenIsReportedAndNotListed) {
  writeText(shareFile(), head("share-ledger", 3));
  ConsentLedger ledger(folder, user);
  EXPECT_EQ(ledger.shareOpening(), ConsentLedger::Opening::unreadable);
  int calls = 0;
  ledger.observe([&] { ++calls; });
  auto result = ledger.record(share("A"));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), FormatFailure::newerVersion);
  EXPECT_TRUE(ledger.sharesNewestFirst().empty());
  // A failed share changes nothing that an observer could look up, so no notice is sent, unlike
  // for a failed withdrawal.
  EXPECT_EQ(calls, 0);
  // The other ledgers are untouched by it.
  EXPECT_TRUE(ledger.record(terms(1, 4)));
  EXPECT_EQ(calls, 1);
}

TEST_F(ConsentLedgerTest, AWithdrawalThatCannotBeWrittenStillClosesThePurposeForTheRun) {
  ConsentLedger ledger(folder, user);
  const PurposeID usage{"usage_reporting"};
  ASSERT_TRUE(ledger.record(consent("usage_reporting", ConsentState::granted)));
  int calls = 0;
  ledger.observe([&] { ++calls; });

  // The ledger is already open, so its opening does not become unreadable; the refusal below has
  // to come from the failed withdrawal itself.
  writeText(consentFile(), head("consent-ledger", 3));  // a newer program took the file over
  ASSERT_FALSE(ledger.record(consent("usage_reporting", ConsentState::withdrawn)));
  EXPECT_FALSE(ledger.allows(usage));
  EXPECT_EQ(ledger.latest(usage)->state, ConsentState::granted);  // not counted as recorded
  EXPECT_EQ(calls, 1);                                            // but the change is announced
  ASSERT_FALSE(ledger.record(consent("usage_reporting", ConsentState::granted)));
  EXPECT_FALSE(ledger.allows(usage));  // an unwritten yes never reopens it

  // With the file gone the append can start a new one, and its success is what takes the purpose
  // off the closed list.
  fs::remove(consentFile());
  ASSERT_TRUE(ledger.record(consent("usage_reporting", ConsentState::granted)));
  EXPECT_TRUE(ledger.allows(usage));  // a later answer that was written decides again
}

TEST_F(ConsentLedgerTest, ObserversHearEveryRecordAndMayReadTheLedger) {
  ConsentLedger ledger(folder, user);
  int first = 0;
  std::vector<bool> seen;
  auto counter = [&] { ++first; };
  // Registered twice on purpose: the same callable counts as two observers, which with three
  // records gives the 6 expected below.
  ledger.observe(counter);
  ledger.observe(counter);
  // Calls back into the ledger from inside a notice; if the lock were still held, this could
  // deadlock.
  ledger.observe([&] { seen.push_back(ledger.allows(PurposeID{"sync"})); });
  ASSERT_TRUE(ledger.record(consent("sync", ConsentState::granted)));
  ASSERT_TRUE(ledger.record(share("A")));
  ASSERT_TRUE(ledger.record(terms(1, 4)));
  EXPECT_EQ(first, 6);
  // Already true in the first notice, so the record is in memory before observers are called; the
  // share and the terms do not alter it.
  EXPECT_EQ(seen, (std::vector<bool>{true, true, true}));
  EXPECT_EQ(ConsentLedger::files(folder)[1], shareFile());
}

}  // namespace
