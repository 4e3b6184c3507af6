/*
 * Runs ConsentModel over a real ConsentLedger whose files lie in a temporary folder, with a manual
 * clock and a manual main queue. The fixture logs what the model reports in `events`, `hooks` and
 * `calls`, so a test can check both what was written and who was told. Commands answer at once,
 * while changes made directly in the ledger reach the model when a test drains the queue. Some
 * tests write ledger files by hand and call open() again, since a new ledger is what reads them.
 * The last test needs no model and checks the share records through static functions.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "base/Files.hpp"
#include "base/MainQueue.hpp"
#include "core/Consent/ConsentModel.hpp"
#include "core/Consent/TallowmerePurpose.hpp"

namespace {

namespace fs = std::filesystem;
using namespace tallowmere;
using marlowgate::ChangedBy;
using marlowgate::ConsentLedger;
using marlowgate::ConsentState;
using marlowgate::PurposeID;

// Spelled out rather than taken from purposeID(), so the tests hold the ids fixed independently of
// the table.
const PurposeID usage{"usage_reporting"};
const PurposeID crash{"crash_reporting"};
const PurposeID openai{"openai_transcription"};
const PurposeID tallowmereID{"tallowmere_transcription"};

class ConsentModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random part keeps tests that run at the same time out of each other's ledgers.
    folder = fs::temp_directory_path() / ("consent-model-" + base::UUID::random().text());
    fs::create_directories(folder);
    open();
  }
  void TearDown() override {
    // The model ends before the folder it works on is removed.
    model.reset();
    fs::remove_all(folder);
  }

  // Plays a launch of the app: a new ledger over whatever files the folder holds, and a new model
  // over that ledger. The logs are not cleared, so a test that opens twice still sees the entries
  // of the first run.
  void open() {
    // Ends the old model before another ledger opens the same files, so two models never work on
    // one folder.
    model.reset();
    ledger = std::make_shared<ConsentLedger>(folder, base::UUID::random());
    model = std::make_unique<ConsentModel>(
        ConsentModel::Dependencies{ledger, clock, &main, "2.3",
                                   [this] {
                                     events.push_back("usage_reporting_turned_off");
                                     // Read inside the callback, because only there can a test
                                     // tell whether the event came before or after the withdrawal
                                     // was recorded.
                                     allowedAtEvent = ledger->allows(usage);
                                   },
                                   [this](std::int64_t t, std::int64_t p) {
                                     events.push_back("terms_accepted " + std::to_string(t) + " " + std::to_string(p));
                                   }});
    heard.push_back(model->usageTurned.listen([this](bool on, ChangedBy by) { hooks.push_back({on, by}); }));
    heard.push_back(
        model->transcriptionConsentChanged.listen([this] { calls.push_back("transcriptionConsentChanged"); }));
    heard.push_back(model->tallowmereTranscriptionTurned.listen(
        [this](bool on) { calls.push_back(std::string("tallowmereTranscriptionTurned ") + (on ? "on" : "off")); }));
  }

  // The purposes and states of the records, oldest first.
  std::vector<std::pair<std::string, ConsentState>> records() const {
    std::vector<std::pair<std::string, ConsentState>> out;
    for (const auto& record : ledger->consentRecords()) out.emplace_back(record.purpose.rawValue, record.state);
    return out;
  }
  // Writes straight to the ledger, past the model, to set up an earlier answer or play a change
  // from elsewhere. A failed ASSERT here leaves only this helper, and the test that called it goes
  // on.
  void record(const PurposeID& purpose, ConsentState state, ChangedBy by = ChangedBy::person) {
    ASSERT_TRUE(ledger->record({purpose, state, marlowgate::Timestamp::at(clock->now(), 0).value(), 4, "2.3", by, {}}));
  }

  fs::path folder;
  // The model gets its address, so it is declared before `model` and outlives it.
  base::ManualMainQueue main;
  std::shared_ptr<base::ManualClock> clock = std::make_shared<base::ManualClock>();
  std::shared_ptr<ConsentLedger> ledger;
  std::unique_ptr<ConsentModel> model;
  // These outlive the models they came from: open() and TearDown() reset the model while the
  // observations are still held here.
  std::vector<base::Observation> heard;
  std::vector<std::string> events;
  std::vector<std::pair<bool, ChangedBy>> hooks;
  std::vector<std::string> calls;
  bool allowedAtEvent = false;
};

using Records = std::vector<std::pair<std::string, ConsentState>>;

// Usage and crash reporting are on by default, but only from the acceptance of the terms that say
// so: a first launch records no answer in the person's name before they have agreed to anything.
TEST_F(ConsentModelTest, TheDefaultsComeWithTheAcceptedTermsAndAreWrittenOnce) {
  // Succeeds although nothing is written: having no accepted terms is not a failure.
  ASSERT_TRUE(model->recordDefaultsIfNeeded());
  // Runs whatever the ledger queued, so a late write of the defaults would show in the checks
  // below.
  main.drain();
  EXPECT_TRUE(ledger->consentRecords().empty());
  EXPECT_FALSE(ledger->allows(usage));
  EXPECT_FALSE(ledger->allows(crash));
  EXPECT_TRUE(model->usageOn()) << "the switch shows what the terms will put in force";

  ASSERT_TRUE(model->acceptTerms());
  // Checked before the queue is drained: acceptTerms() itself writes the defaults, usage first,
  // without waiting for a notification.
  EXPECT_EQ(records(),
            (Records{{"usage_reporting", ConsentState::defaultOn}, {"crash_reporting", ConsentState::defaultOn}}));
  EXPECT_EQ(ledger->consentRecords()[0].by, ChangedBy::person);
  EXPECT_EQ(ledger->consentRecords()[0].appVersion, "2.3");
  EXPECT_EQ(ledger->consentRecords()[0].policyVersion, 4);
  // Terms version 1, then policy version 4, as LegalDocuments has them.
  EXPECT_EQ(events, (std::vector<std::string>{"terms_accepted 1 4"}));
  main.drain();
  open();  // a second launch
  ASSERT_TRUE(model->recordDefaultsIfNeeded());
  main.drain();
  // Still the two records of the first run: the new ledger read them from the file, so the
  // defaults were not written again.
  EXPECT_EQ(records().size(), 2u);
  EXPECT_TRUE(ledger->allows(crash));
}

// Whoever accepted the current terms accepted their defaults; an older acceptance, or none,
// brings none.
TEST_F(ConsentModelTest, TheDefaultsFollowTheAcceptanceOfTheCurrentTerms) {
  struct Case {
    const char* name;
    std::optional<marlowgate::TermsRecord> acceptance;
    // Who the default records must name; empty when no defaults may be written.
    std::optional<ChangedBy> defaultsBy;
  };
  const auto at = marlowgate::Timestamp::at(clock->now(), 0).value();
  // Policy version 4 is the current one, so the row with 3 counts as no acceptance. The last two
  // rows differ only in the surface, and that alone decides between `person` and `account`.
  const Case cases[] = {
      {"no acceptance", std::nullopt, std::nullopt},
      {"an older policy accepted", marlowgate::TermsRecord{1, 3, "2.2", at, marlowgate::Surface::linuxDesktop},
       std::nullopt},
      {"accepted on this computer", marlowgate::TermsRecord{1, 4, "2.3", at, marlowgate::Surface::linuxDesktop},
       ChangedBy::person},
      {"accepted on the web, as the account reports",
       marlowgate::TermsRecord{1, 4, "2.3", at, marlowgate::Surface::web}, ChangedBy::account},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both files go before open(), so that each row starts from an empty ledger.
    fs::remove(folder / "consent-ledger.jsonl");
    fs::remove(folder / "terms-ledger.jsonl");
    open();
    // Recorded on another thread, as the account's acceptance is: the model hears it on the main one.
    if (c.acceptance) std::thread([&] { ASSERT_TRUE(ledger->record(*c.acceptance)); }).join();
    main.drain();
    // Whether the drain above or this call writes the defaults, exactly one pair must result.
    ASSERT_TRUE(model->recordDefaultsIfNeeded());
    if (!c.defaultsBy) {
      EXPECT_TRUE(ledger->consentRecords().empty());
      continue;
    }
    ASSERT_EQ(records(),
              (Records{{"usage_reporting", ConsentState::defaultOn}, {"crash_reporting", ConsentState::defaultOn}}));
    for (const auto& record : ledger->consentRecords()) EXPECT_EQ(record.by, *c.defaultsBy);
  }
}

// In a file that was not read whole, the absence of a record does not prove that the person never
// answered. A withdrawal may be among the lost lines, so usage stays off even with the terms
// accepted.
TEST_F(ConsentModelTest, DefaultsNeverReopenWhatAnUntrustedFileMayHaveWithdrawn) {
  struct Case {
    const char* name;
    std::string text;
  };
  // A head in a version the ledger can read, so in the torn case only the record after it, cut off
  // in the middle of `by`, makes the file untrusted.
  const std::string head =
      R"({"formatVersion":2,"kind":"consent-ledger","userID":"6C0F1E1A-0000-4000-8000-000000000001"})";
  const Case cases[] = {
      {"newer version", R"({"formatVersion":3,"kind":"consent-ledger","userID":"6C0F1E1A-0000-4000-8000-000000000001"})"
                        "\n"},
      {"torn withdrawal", head + "\n" + R"({"appVersion":"2.3","at":"2026-12-01T10:00:00.000+01:00","by":"pers)"},
      {"damaged head", "{\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Written before open(), so the new ledger meets this text on its first read.
    ASSERT_TRUE(base::files::writeAtomically(folder / "consent-ledger.jsonl", std::string_view(c.text)));
    open();
    ASSERT_TRUE(model->acceptTerms());  // the terms ledger is a file of its own
    // Leaving the defaults out is the right outcome here, so the answer is success and not a
    // failure.
    EXPECT_TRUE(model->recordDefaultsIfNeeded());
    main.drain();
    EXPECT_TRUE(ledger->consentRecords().empty());
    EXPECT_FALSE(ledger->allows(usage));
    EXPECT_FALSE(model->usageOn());
    // The text must be unchanged to the last byte: neither a default nor a repair may touch a file
    // that might still hold the person's answer.
    EXPECT_EQ(base::files::readText(folder / "consent-ledger.jsonl").value(), c.text);
  }
}

TEST_F(ConsentModelTest, TheUsageSwitchRecordsBothPurposesAndTheEventFirst) {
  // No record yet counts as on: turning on changes nothing.
  ASSERT_TRUE(model->turnUsage(true, false));
  EXPECT_TRUE(records().empty());
  EXPECT_TRUE(hooks.empty());

  record(usage, ConsentState::defaultOn);
  ASSERT_TRUE(model->turnUsage(false, false));
  EXPECT_EQ(events, (std::vector<std::string>{"usage_reporting_turned_off"}));
  EXPECT_TRUE(allowedAtEvent);  // the event was recorded while usage reporting was still allowed
  // Crash reporting gets a withdrawal although it had no record before, because the one switch
  // answers for both purposes.
  EXPECT_EQ(records(), (Records{{"usage_reporting", ConsentState::defaultOn},
                                {"usage_reporting", ConsentState::withdrawn},
                                {"crash_reporting", ConsentState::withdrawn}}));
  // One call for the two records, and none from the earlier "on" that changed nothing.
  EXPECT_EQ(hooks, (std::vector<std::pair<bool, ChangedBy>>{{false, ChangedBy::person}}));
  EXPECT_FALSE(model->usageOn());
  EXPECT_EQ(model->usageOffSince(), ledger->latest(usage)->at.date());
}

TEST_F(ConsentModelTest, SignedInTheSwitchSetsTheAccountAnswerFirst) {
  ASSERT_TRUE(model->turnUsage(false, true));
  // An empty optional is not equal to false, so this passes only if the account's answer was
  // really set.
  EXPECT_EQ(model->accountUsage(), false);
  // Counted after the first "off", so that the second one can be shown to add no record.
  auto count = records().size();
  ASSERT_TRUE(model->turnUsage(false, true));
  EXPECT_EQ(records().size(), count);
  EXPECT_EQ(model->accountUsage(), false);
}

TEST_F(ConsentModelTest, FollowingTheAccountWritesItsAnswerByAccount) {
  record(usage, ConsentState::defaultOn);
  record(crash, ConsentState::defaultOn);
  ASSERT_TRUE(model->followAccount(false, true));
  auto all = ledger->consentRecords();
  // Two records set up above and two written by followAccount(), which stand at places 2 and 3.
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[2].by, ChangedBy::account);
  EXPECT_EQ(all[3].purpose, crash);
  EXPECT_EQ(all[3].state, ConsentState::withdrawn);
  // Holds false and is not empty, although the account's "off" did differ from this computer's
  // "on".
  EXPECT_EQ(model->signInDiffered(), false);
  EXPECT_EQ(hooks, (std::vector<std::pair<bool, ChangedBy>>{{false, ChangedBy::account}}));
  // The event belongs to the person's own use of the switch; following the account leaves none.
  EXPECT_TRUE(events.empty());

  // Over an answer that already matches, only the account's answer is kept.
  ASSERT_TRUE(model->followAccount(false, true));
  EXPECT_EQ(ledger->consentRecords().size(), 4u);
}

// The computer's own record says off and the account says on. The account wins while its answer is
// set, and the record counts again once the account ends.
TEST_F(ConsentModelTest, TheAccountsAnswerDecidesUntilTheAccountEnds) {
  record(usage, ConsentState::withdrawn);
  model->setAccountUsage(true);
  EXPECT_TRUE(model->usageOn());
  // While usage counts as on there is no date, even though the newest record is a withdrawal.
  EXPECT_EQ(model->usageOffSince(), std::nullopt);
  model->accountEnded();
  EXPECT_FALSE(model->usageOn());
  EXPECT_EQ(model->usageOffSince(), ledger->latest(usage)->at.date());
}

TEST_F(ConsentModelTest, TranscriptionConsents) {
  // With no record the answer is already no, so turning it off writes nothing and tells nobody.
  // The usage switch is the other way round: there no record counts as on.
  ASSERT_TRUE(model->setOpenAI(false));
  EXPECT_TRUE(records().empty());
  EXPECT_TRUE(calls.empty());
  ASSERT_TRUE(model->setOpenAI(true));
  EXPECT_EQ(records(), (Records{{"openai_transcription", ConsentState::granted}}));
  EXPECT_EQ(calls, (std::vector<std::string>{"transcriptionConsentChanged"}));
  EXPECT_TRUE(model->openAIAllowed());

  calls.clear();
  // A default "on" is already a yes, so turning it on again must neither write nor call.
  record(tallowmereID, ConsentState::defaultOn);
  ASSERT_TRUE(model->setTallowmereTranscription(true));
  EXPECT_TRUE(calls.empty());

  record(tallowmereID, ConsentState::withdrawn);
  auto count = records().size();
  ASSERT_TRUE(model->setTallowmereTranscription(true));
  EXPECT_EQ(records().size(), count);  // the setup model records the grant
  // The order matters: whoever records the grant is called first, and the general notice follows.
  EXPECT_EQ(calls, (std::vector<std::string>{"tallowmereTranscriptionTurned on", "transcriptionConsentChanged"}));

  calls.clear();
  record(tallowmereID, ConsentState::granted);
  // Unlike turning it on, turning it off is recorded by the model itself.
  ASSERT_TRUE(model->setTallowmereTranscription(false));
  auto newest = ledger->latest(tallowmereID);
  EXPECT_EQ(newest->state, ConsentState::withdrawn);
  // The model's `tallowmereWordsVersion`, stored with the answer.
  EXPECT_EQ(newest->wordsVersion, 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"tallowmereTranscriptionTurned off", "transcriptionConsentChanged"}));
}

TEST_F(ConsentModelTest, TermsAcceptance) {
  EXPECT_FALSE(model->termsAccepted());
  EXPECT_EQ(model->earlierAcceptance(), std::nullopt);
  ASSERT_TRUE(model->acceptTerms());
  EXPECT_TRUE(model->termsAccepted());
  // An acceptance of the current versions is not an earlier one, so there is still no date.
  EXPECT_EQ(model->earlierAcceptance(), std::nullopt);
  EXPECT_EQ(ledger->latestTerms()->surface, marlowgate::Surface::linuxDesktop);  // "linux" in the file
  EXPECT_EQ(events, (std::vector<std::string>{"terms_accepted 1 4"}));

  // Policy 5 is above the current 4. The match must be exact and the newest record decides, so
  // this one replaces the valid acceptance before it and counts as an earlier acceptance.
  marlowgate::TermsRecord web{1, 5, "2.3", marlowgate::Timestamp::at(clock->now(), 0).value(),
                              marlowgate::Surface::web};
  ASSERT_TRUE(ledger->record(web));
  EXPECT_FALSE(model->termsAccepted());
  EXPECT_EQ(model->earlierAcceptance(), web.at.date());
}

TEST_F(ConsentModelTest, AChangeThatCannotBeWrittenIsReported) {
  const std::string newer =
      R"({"formatVersion":9,"kind":"terms-ledger","userID":"6C0F1E1A-0000-4000-8000-000000000001"})"
      "\n";
  // Only the terms file is beyond this program, with format version 9; acceptTerms() has to hand
  // that failure on.
  ASSERT_TRUE(base::files::writeAtomically(folder / "terms-ledger.jsonl", std::string_view(newer)));
  open();
  auto result = model->acceptTerms();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), marlowgate::FormatFailure::newerVersion);
  EXPECT_FALSE(model->termsAccepted());
  EXPECT_TRUE(events.empty());  // not reported as accepted
}

// A "no" that could not be written closes the purpose for the run; the person's next "yes" must be
// tried again, not taken for the yes the ledger still holds as its newest record.
TEST_F(ConsentModelTest, AYesAfterAWithdrawalThatCouldNotBeWrittenIsTriedAgain) {
  struct Case {
    const char* name;
    PurposeID purpose;
    // Both switches take a bool and return a Result, so one loop can drive either through a member
    // pointer.
    ConsentModel::Result (ConsentModel::*turn)(bool);
    bool fileWritableAgain;
    std::optional<marlowgate::FormatFailure> failure;  // the answer of the yes
    std::vector<std::string> calls;
    // What the ledger allows after the second "yes", which can differ from whether that call
    // succeeded.
    bool allowedAfter;
  };
  const std::string newerHead =
      R"({"formatVersion":3,"kind":"consent-ledger","userID":"6C0F1E1A-0000-4000-8000-000000000001"})"
      "\n";
  const Case cases[] = {
      {"own-key transcription, file writable again",
       openai,
       &ConsentModel::setOpenAI,
       true,
       std::nullopt,
       {"transcriptionConsentChanged"},
       true},
      {"own-key transcription, file still refused",
       openai,
       &ConsentModel::setOpenAI,
       false,
       marlowgate::FormatFailure::newerVersion,
       {"transcriptionConsentChanged"},
       false},
      // The setup model records this grant, through the hook.
      {"the maker's transcription",
       tallowmereID,
       &ConsentModel::setTallowmereTranscription,
       true,
       std::nullopt,
       {"tallowmereTranscriptionTurned on", "transcriptionConsentChanged"},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(folder / "consent-ledger.jsonl");
    open();
    record(c.purpose, ConsentState::granted);
    // Swaps the file under the open ledger, which has already taken in the grant. The withdrawal
    // is then refused because of format version 3, and the grant stays the newest record.
    ASSERT_TRUE(base::files::writeAtomically(folder / "consent-ledger.jsonl", std::string_view(newerHead)));
    // The outer parentheses are needed because a call binds tighter than `.*`; unique_ptr offers
    // no `->*`, hence `*model`.
    ASSERT_FALSE((*model.*c.turn)(false));
    // Closed although the "no" never reached the file, so the newest record and what the ledger
    // allows now disagree.
    ASSERT_FALSE(ledger->allows(c.purpose));

    // Without the file there is no newer version to refuse, and the ledger can write again.
    if (c.fileWritableAgain) fs::remove(folder / "consent-ledger.jsonl");
    // Drops what the failed "no" reported, so only the calls of the "yes" are compared.
    calls.clear();
    auto result = (*model.*c.turn)(true);
    // Turns success into an empty optional, so that one comparison covers both outcomes.
    EXPECT_EQ(result ? std::nullopt : std::optional(result.error()), c.failure);
    EXPECT_EQ(calls, c.calls);
    // The last row stays closed because the fixture's listener only logs the call and records no
    // grant.
    EXPECT_EQ(ledger->allows(c.purpose), c.allowedAfter);
  }
}

TEST_F(ConsentModelTest, LedgerChangesReachTheModelOnTheMainThread) {
  int notified = 0;
  auto observation = model->changeNotifier().observe([&] { ++notified; });
  auto before = model->changes();
  // Joined at once, so the record is surely written before the next check; only its way to the
  // model is still open.
  std::thread([&] { record(PurposeID{"sync"}, ConsentState::granted); }).join();
  // Unchanged until the drain: a ledger change from another thread must not touch the model there.
  EXPECT_EQ(model->changes(), before);
  main.drain();
  EXPECT_EQ(model->changes(), before + 1);
  // At least one, since the test fixes the number of changes but not how often observers are told.
  EXPECT_GE(notified, 1);
  // The fixture still holds the ledger, so the next record is a real change made after the model's
  // end.
  model.reset();
  record(PurposeID{"sync"}, ConsentState::withdrawn);
  main.drain();  // the model is gone: nothing runs
}

TEST(ConsentShares, AmountsAreRoundedUpAndListedInOrder) {
  auto folder = fs::temp_directory_path() / ("consent-shares-" + base::UUID::random().text());
  fs::create_directories(folder);
  ConsentLedger ledger(folder, base::UUID::random());
  // A fixed time, as there is no fixture clock here. All shares below carry it, so their order
  // rests on the order of writing.
  auto at = marlowgate::Timestamp::at(base::Clock::WallTime(std::chrono::seconds(1'800'000'000)), 0).value();
  struct Case {
    double seconds;
    std::int64_t minutes;
  };
  // Whole minutes, rounded up, and never below 1: 60 seconds give 1 and 61 give 2, while 0, -5 and
  // NaN end at 1.
  for (const auto& c : {Case{0, 1}, Case{30, 1}, Case{60, 1}, Case{61, 2}, Case{-5, 1},
                        Case{std::numeric_limits<double>::quiet_NaN(), 1}}) {
    ASSERT_TRUE(ConsentModel::recordTranscriptionShare(ledger, c.seconds, at, false, std::nullopt));
    auto share = ledger.sharesNewestFirst().front();
    EXPECT_EQ(share.sent, (std::vector<marlowgate::SentItem>{{"audio", c.minutes}})) << c.seconds;
    EXPECT_EQ(share.recipient, "openai");
  }
  ASSERT_TRUE(ConsentModel::recordTranscriptionShare(ledger, 10, at, true, "R1"));
  // The flag changes both the purpose and the recipient, so the two ways to OpenAI stay apart in
  // the list.
  EXPECT_EQ(ledger.sharesNewestFirst().front().purpose.rawValue, "tallowmere_transcription");
  EXPECT_EQ(ledger.sharesNewestFirst().front().recipient, "openai_through_tallowmere");

  ASSERT_TRUE(ConsentModel::recordReportShare(ledger, "S-1", std::nullopt, 0, false, 3, at));
  // No recording, no pictures and no text: items without an amount are left out, and the
  // diagnostics remain.
  EXPECT_EQ(ledger.sharesNewestFirst().front().sent, (std::vector<marlowgate::SentItem>{{"diagnostics", 1}}));
  ASSERT_TRUE(ConsentModel::recordReportShare(ledger, "S-2", 12.2, 2, true, 3, at));
  auto report = ledger.sharesNewestFirst().front();
  // The recording counts in whole seconds, not minutes, and is rounded up: 12.2 becomes 13. Text
  // is counted as 1 when there is some, whatever its length.
  EXPECT_EQ(report.sent,
            (std::vector<marlowgate::SentItem>{{"recording", 13}, {"images", 2}, {"text", 1}, {"diagnostics", 1}}));
  // The support ID is kept as the share's reference, which ties the record to the report that was
  // sent.
  EXPECT_EQ(report.reference, "S-2");
  EXPECT_EQ(report.wordsVersion, 3);
  EXPECT_EQ(report.recipient, "tallowmere");
  fs::remove_all(folder);
}

}  // namespace
