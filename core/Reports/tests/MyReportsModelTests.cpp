// The My Reports model: the list and its paging, the unsent drafts, the page of one report and the
// guards that keep late answers off another report's page.

#include <gtest/gtest.h>
#include <algorithm>

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "base/MainQueue.hpp"
#include "core/Reports/MyReportsModel.hpp"
#include "core/Reports/ReportSender.hpp"
#include "core/Reports/tests/ReportsTestLog.hpp"
#include "core/Reports/tests/ScriptedReportService.hpp"

namespace myreportstest {

using namespace tallowmere;
using namespace reportstest;
using namespace std::chrono;
using ListState = MyReportsModel::ListState;
using PageState = MyReportsModel::PageState;

const base::UUID accountID = *base::UUID::fromText("0F8FAD5B-D9CB-469F-A165-70867728950E");
const ReportMoment start = sys_days{2026y / March / 1};

// Twelve padded digits complete the last group, so `numbered(7)` ends in 000000000007. The text is
// 36 characters and its terminator, which fits the buffer.
base::UUID numbered(int n) {
  char text[40];
  std::snprintf(text, sizeof text, "A0000000-0000-4000-8000-%012d", n);
  return *base::UUID::fromText(text);
}
// Report n was created n minutes after the start; pages come newest first.
ReportSummary row(int n) {
  return {numbered(n), "TM-" + std::to_string(n), start + minutes(n), std::nullopt,
          false,       ReportStatus::received,    std::nullopt,       false};
}
// Both ends are included: `newestFirst(149, 100)` has 50 rows. A higher number is a later report,
// so counting down gives the service's order.
ReportList newestFirst(int from, int to) {
  ReportList list;
  for (int n = from; n >= to; --n) list.reports.push_back(row(n));
  return list;
}
ReportDetail detail(int n, std::vector<ReportDetail::Attachment> attachments = {}) {
  ReportDetail page;
  page.id = numbered(n);
  page.supportID = "TM-" + std::to_string(n);
  page.canWithdraw = true;
  page.attachments = std::move(attachments);
  return page;
}

// Builds the model on two queues that run nothing by themselves. A test can therefore look at the
// state right after a call, before any answer, and then let the answers in with `settle`. The
// service is scripted: a test lays out the answers first and then makes the calls that use them
// up.
class MyReportsModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The session is in place before the model is made, so tests begin signed in unless they reset
    // it.
    account_->signedIn = ReportsAccount::Session{accountID, "zoe@example.org"};
    model_ = MyReportsModel::make(
        {account_, service_, nullptr, drafts_, nullptr, keptLog(lines_),
         [this](const TallowmereEvent& event) { events_.push_back(std::string(event.name().text())); },
         AppInfo{"2.1", "412", "", false}, &main_,
         [this](std::function<void()> work) { background_.push_back(std::move(work)); }});
  }
  // Runs both queues until neither has work left. One pass would not do: background work posts its
  // answer to the main queue, and handling that answer may start more background work.
  void settle() {
    while (!background_.empty() || main_.pendingCount() > 0) {
      while (!background_.empty()) {
        // Moved out and popped before it runs, since the work may push onto the same deque.
        auto work = std::move(background_.front());
        background_.pop_front();
        work();
      }
      main_.drain();
    }
  }
  // Turns the shown ids back into report numbers, in the order shown. Only 0 to 199 are tried, so
  // a report numbered outside that range would be missing from the result without a failure.
  std::vector<int> shownNumbers() {
    std::vector<int> out;
    for (const auto& report : model_->reports())
      for (int n = 0; n < 200; ++n)
        if (report.id == numbered(n)) out.push_back(n);
    return out;
  }

  // Declaration order matters here. `drafts_` is built from the path of `data_`, and `model_`
  // comes last so that it is destroyed first, while the main queue it points to and the members
  // its callbacks use still exist.
  TemporaryFolder data_;
  std::shared_ptr<KeptLines> lines_ = std::make_shared<KeptLines>();
  ReportDraftStore drafts_{data_.path, accountID, nullptr};
  std::shared_ptr<TestReportsAccount> account_ = std::make_shared<TestReportsAccount>();
  std::shared_ptr<ScriptedReportService> service_ = std::make_shared<ScriptedReportService>();
  base::ManualMainQueue main_;
  std::deque<std::function<void()>> background_;
  std::vector<std::string> events_;
  std::shared_ptr<MyReportsModel> model_;
};

// Follows the list through a full first page, a short older page and a reload. The counts rest on
// the page size of 50: a page that is exactly full leaves `hasOlder` true, a shorter one ends the
// paging.
TEST_F(MyReportsModelTest, PagesOfFiftyMeanOlderReportsMayRemainAndReloadsKeepTheOlderRowsLoaded) {
  EXPECT_EQ(model_->list(), ListState::loading);
  service_->lists = {newestFirst(149, 100)};
  model_->opened();
  settle();
  EXPECT_EQ(model_->list(), ListState::loaded);
  EXPECT_TRUE(model_->hasOlder()) << "exactly 50 rows";
  EXPECT_EQ(events_, std::vector<std::string>{"my_reports_opened"});
  EXPECT_EQ(model_->emails(), true);

  // The older page: 49 rows, one of them already shown, so 48 are new and no older ones remain.
  auto older = newestFirst(99, 52);
  // Reports 99 to 52 are 48 rows; row 100 in front of them repeats the last row of the first page.
  // The list must grow from 50 to 98, not 99.
  older.reports.insert(older.reports.begin(), row(100));
  service_->lists = {older};
  model_->loadOlderReports();
  settle();
  EXPECT_EQ(model_->reports().size(), 98u);
  EXPECT_FALSE(model_->hasOlder());
  // With no older reports left this must not reach the service, which is why the calls below hold
  // a single "reports before".
  model_->loadOlderReports();
  settle();
  EXPECT_EQ(service_->takeCalls(), (std::vector<std::string>{"reports", "emails", "reports before"}));

  // A reload: the newest page first (report 149 is gone, 150 is new), then the older rows behind it.
  auto reloaded = newestFirst(150, 102);
  // Reports 150 to 102 are 49 rows, 48 without 149. Behind them stay the rows older than 102,
  // which are 101 to 52, so 50 more. Report 149 lies within the new page's span but is not in it,
  // so it must go.
  reloaded.reports.erase(reloaded.reports.begin() + 1);  // no 149
  service_->lists = {reloaded};
  model_->refresh();
  settle();
  auto shown = shownNumbers();
  ASSERT_EQ(shown.size(), 48u + 50u);
  EXPECT_EQ(shown.front(), 150);
  EXPECT_EQ(std::ranges::count(shown, 149), 0);
  EXPECT_EQ(std::ranges::count(shown, 101), 1) << "a row loaded before, older than the new page's last, stays";
  EXPECT_EQ(shown.back(), 52);
  EXPECT_FALSE(model_->hasOlder()) << "kept from the last older page";
}

// Walks one model through a failed load, locked records, signing out and signing in again. The
// steps build on each other: the three rows of the first load are what the later ones must keep or
// empty.
TEST_F(MyReportsModelTest, FailuresAndLockedRecordsKeepWhatWasShown) {
  // One answer for each of the first three loads, in order: three rows, then unreachable, then
  // locked.
  service_->lists = {newestFirst(3, 1), std::unexpected(ServiceError(ServiceUnreachable{})),
                     std::unexpected(refusedWith(403, "keys.records_locked"))};
  model_->load();
  settle();
  model_->load();
  settle();
  EXPECT_EQ(model_->list(), ListState::failed);
  EXPECT_EQ(model_->reports().size(), 3u);
  EXPECT_EQ(lines_->texts(), std::vector<std::string>{"reports.fetch_failed reason=unreachable"});

  // Locked while a page is open with a reply half typed.
  service_->details = {detail(2)};
  model_->choose(numbered(2));
  settle();
  model_->setMessageText("half a reply");
  model_->load();
  settle();
  EXPECT_EQ(model_->list(), ListState::locked);
  // The page is closed, but the choice and the half-typed text outlive the lock, so the person
  // loses no words. The refusal also makes the model read the account's keys once.
  EXPECT_EQ(model_->page(), std::nullopt);
  EXPECT_EQ(model_->chosenID(), numbered(2));
  EXPECT_EQ(model_->typed().at(numbered(2)), "half a reply");
  EXPECT_EQ(account_->lockReads, 1);

  // Signed out: the rows stay in memory; signing in again empties them before fetching.
  account_->signedIn.reset();
  // There is no `settle` here: being signed out must show at once, without waiting for a request.
  model_->load();
  EXPECT_EQ(model_->list(), ListState::signedOut);
  EXPECT_EQ(model_->reports().size(), 3u);
  account_->signedIn = ReportsAccount::Session{accountID, ""};
  service_->lists = {newestFirst(9, 9)};
  model_->accountChanged();
  // Checked before `settle`, which proves that the old rows go when the account changes and not
  // when the new answer comes.
  EXPECT_EQ(model_->list(), ListState::loading);
  EXPECT_TRUE(model_->reports().empty());
  settle();
  EXPECT_EQ(shownNumbers(), std::vector<int>{9});
}

// Nothing settles between the first two choices, so an answer for report 1 can only arrive once
// report 2 is the chosen one. It must neither replace the page nor record an opening.
TEST_F(MyReportsModelTest, ALateAnswerForAnotherReportIsDropped) {
  service_->details = {detail(1), detail(2)};
  model_->choose(numbered(1));
  model_->setMessageText("to one");
  model_->choose(numbered(2));
  settle();
  EXPECT_EQ(model_->page()->id, numbered(2));
  EXPECT_EQ(model_->pageState(), PageState::loaded);
  EXPECT_EQ(events_, std::vector<std::string>{"report_page_opened"}) << "only the page that is shown";
  // Back to the first: its reply text returns; choosing the open report again keeps everything.
  service_->details = {detail(1)};
  model_->choose(numbered(1));
  EXPECT_EQ(model_->messageText(), "to one");
  settle();
  service_->details = {detail(1)};
  model_->choose(numbered(1));
  settle();
  // The two events are the opening of report 2 and the return to report 1. Choosing report 1 a
  // second time adds none.
  EXPECT_EQ(events_.size(), 2u) << "a refresh of the open page records nothing";
}

// Each attachment stands for one rule. Image 50 is fetched; image 51 has no address; image 54 has
// one the service holds nothing for, and its failure must not cost the others. The diagnostics can
// be fetched, so their absence from the calls shows they were left out on purpose. Of the two
// recordings, the second is kept.
TEST_F(MyReportsModelTest, AttachmentsAreFetchedInOrderWithoutDiagnosticsOrMissingAddresses) {
  service_->stored = {{"https://s/image", base::bytesOf("png")},
                      {"https://s/audio1", base::bytesOf("a1")},
                      {"https://s/audio2", base::bytesOf("a2")},
                      {"https://s/diagnostics", base::bytesOf("{}")}};
  const auto image = numbered(50);
  service_->details = {
      detail(1, {{image, ReportAttachmentKind::image, 1, "image/png", 3, "https://s/image"},
                 {numbered(51), ReportAttachmentKind::image, 2, "image/png", 3, std::nullopt},
                 {numbered(52), ReportAttachmentKind::audio, 1, "audio/mp4", 2, "https://s/audio1"},
                 {numbered(53), ReportAttachmentKind::diagnostics, 1, "application/json", 2, "https://s/diagnostics"},
                 {numbered(54), ReportAttachmentKind::image, 3, "image/png", 3, "https://s/gone"},
                 {numbered(55), ReportAttachmentKind::audio, 2, "audio/mp4", 2, "https://s/audio2"}})};
  model_->choose(numbered(1));
  settle();
  EXPECT_EQ(model_->pictures(), (std::map<base::UUID, base::Bytes>{{image, base::bytesOf("png")}}));
  EXPECT_EQ(model_->recording(), base::bytesOf("a2")) << "the later audio wins";
  auto calls = service_->takeCalls();
  EXPECT_EQ(std::ranges::count(calls, std::string("attachment https://s/diagnostics")), 0);
  // Opening the page marks the report as seen once, however many attachments it has.
  EXPECT_EQ(std::ranges::count(calls, std::string("seen")), 1);
}

// Sends the same words three times: a try that fails, its resend and a new reply. The client id
// ties a resend to its first try, so it has to stay the same after a failure and change after a
// success.
TEST_F(MyReportsModelTest, RepliesReuseTheirIdOnlyToResendAfterAFailure) {
  service_->details = {detail(1), detail(1), detail(1)};
  service_->lists = {newestFirst(1, 1), newestFirst(1, 1)};  // the reloads after each reply
  model_->choose(numbered(1));
  settle();
  model_->setMessageText("  \n ");
  model_->sendMessage();
  EXPECT_FALSE(model_->sendingMessage()) << "only white space sends nothing";

  // Only the first reply has a scripted failure; the two that follow succeed.
  service_->replies = {std::unexpected(ServiceError(ServiceUnreachable{}))};
  model_->setMessageText("Still broken");
  model_->sendMessage();
  settle();
  EXPECT_TRUE(model_->messageFailed());
  EXPECT_EQ(model_->messageText(), "Still broken");
  // The white space differs from the failed try, so this passes only if the texts are compared
  // after trimming.
  model_->setMessageText("\nStill broken  ");
  model_->sendMessage();  // succeeds: the same trimmed text carries the same id
  settle();
  model_->setMessageText("Still broken");
  model_->sendMessage();  // a new reply with the same words after a success
  settle();
  ASSERT_EQ(service_->replyClientIDs.size(), 3u);
  // Index 0 is the failed try, 1 its resend and 2 the new reply. Equal words alone are not enough
  // to reuse an id.
  EXPECT_EQ(service_->replyClientIDs[0], service_->replyClientIDs[1]);
  EXPECT_NE(service_->replyClientIDs[1], service_->replyClientIDs[2]);
  EXPECT_EQ(model_->messageText(), "");
  EXPECT_FALSE(model_->sendingMessage());
  EXPECT_EQ(lines_->texts(), std::vector<std::string>{"report.message_failed reason=unreachable"});
}

// A 404 on withdrawing means the report is gone, which is what the person wanted: the page closes
// and the callback gets true, but no "report_withdrawn" is recorded. A 409 leaves the report
// chosen and sets the failure flag.
TEST_F(MyReportsModelTest, WithdrawingClosesThePageAlsoWhenTheReportIsAlreadyGone) {
  struct Case {
    std::string name;
    ServiceDone answer;
    bool withdrawn;
    std::vector<std::string> events;
  };
  for (const auto& c : std::vector<Case>{
           {"withdrawn", ServiceDone(), true, {"report_page_opened", "report_withdrawn"}},
           {"already gone", std::unexpected(refusedWith(404, "report.not_found")), true, {"report_page_opened"}},
           {"has a reply", std::unexpected(refusedWith(409, "report.has_reply")), false, {"report_page_opened"}},
       }) {
    // The cases share one model, so the events left by the previous case, including its move to
    // report 2, are cleared first.
    events_.clear();
    service_->lists = {newestFirst(1, 1)};
    model_->load();
    settle();
    service_->details = {detail(1), detail(1)};
    model_->choose(numbered(1));
    settle();
    service_->withdrawals = {c.answer};
    // Starts empty, so a callback that never ran fails the comparison instead of passing for
    // false.
    std::optional<bool> result;
    model_->withdraw([&](bool withdrawn) { result = withdrawn; });
    settle();
    EXPECT_EQ(result, c.withdrawn) << c.name;
    EXPECT_EQ(events_, c.events) << c.name;
    EXPECT_EQ(model_->chosenID().has_value(), !c.withdrawn) << c.name;
    EXPECT_EQ(model_->withdrawFailed(), !c.withdrawn) << c.name;
    model_->choose(numbered(2));  // leave the page for the next case
    settle();
  }
}

TEST_F(MyReportsModelTest, TheFixNoteComparesBuildNumbersOnly) {
  struct Case {
    std::string build;
    std::int64_t fixedIn;
    std::optional<MyReportsModel::FixHere> answer;
  };
  for (const auto& c : std::vector<Case>{{"412", 412, MyReportsModel::FixHere{true, "", 0}},
                                         {"411", 412, MyReportsModel::FixHere{false, "2.2", 412}},
                                         {"+412", 412, MyReportsModel::FixHere{true, "", 0}},
                                         {" 412", 412, MyReportsModel::FixHere{false, "2.2", 412}},
                                         {"abc", 0, MyReportsModel::FixHere{true, "", 0}},
                                         {"", 1, MyReportsModel::FixHere{false, "2.2", 1}}}) {
    // A model of its own for each case, because the build number is handed over when the model is
    // made.
    auto model = MyReportsModel::make({account_, service_, nullptr, drafts_, nullptr, keptLog(lines_), nullptr,
                                       AppInfo{"2.1", c.build, "", false}, &main_,
                                       [this](std::function<void()> work) { background_.push_back(std::move(work)); }});
    auto page = detail(1);
    page.status = ReportStatus::fixed;
    page.fixed = ReportFix{c.fixedIn, "2.2", std::nullopt};
    service_->details = {page};
    model->choose(numbered(1));
    settle();
    EXPECT_EQ(model->fixHere(), c.answer) << "build \"" << c.build << "\"";
  }
}

// The new value shows at once and is taken back if the service does not accept it. The first call
// starts from a model that has loaded no preference, so even turning emails on has to be sent.
TEST_F(MyReportsModelTest, TheEmailPreferenceTurnsBackWhenItsChangeFails) {
  model_->setEmails(true);
  settle();
  EXPECT_EQ(service_->takeCalls(), std::vector<std::string>{"set emails on"});
  model_->setEmails(true);
  settle();
  EXPECT_TRUE(service_->takeCalls().empty()) << "the value already held sends nothing";
  service_->setEmails = {std::unexpected(ServiceError(ServiceUnreachable{}))};
  model_->setEmails(false);
  // Read before `settle`: the switch already shows off while the request is still waiting. After
  // the failure it is on again, with `emailsFailed` set.
  EXPECT_EQ(model_->emails(), false);
  settle();
  EXPECT_EQ(model_->emails(), true);
  EXPECT_TRUE(model_->emailsFailed());
}

// Six drafts, of which two qualify. Draft 2 is still being edited, 3 belongs to another account, 4
// to none, and 5 already has its report on the service.
TEST_F(MyReportsModelTest, UnsentRowsAreTheSubmittedDraftsOfThisAccountNotYetStored) {
  auto draft = [&](int n, ReportDraft::State state, std::optional<base::UUID> account, bool stored, std::string text) {
    // The creation time grows with n, by one millisecond each, so draft 6 is newer than draft 1
    // and must come first.
    ReportDraft d(numbered(n), {1'700'000'000'000 + n, 0});
    d.state = state;
    d.accountID = account;
    d.text = std::move(text);
    if (stored) d.report = ReportDraft::Sent{numbered(90), "TM-90"};
    // A failed assertion here leaves only this lambda; the test goes on and fails at the row
    // count.
    ASSERT_TRUE(drafts_.write(d));
  };
  draft(1, ReportDraft::State::submitted, accountID, false, "\n\n  " + std::string(200, 'x'));
  draft(2, ReportDraft::State::editing, accountID, false, "editing");
  draft(3, ReportDraft::State::submitted, numbered(77), false, "other account");
  draft(4, ReportDraft::State::submitted, std::nullopt, false, "no account");
  draft(5, ReportDraft::State::submitted, accountID, true, "stored");
  draft(6, ReportDraft::State::submitted, accountID, false, " \n ");
  auto rows = model_->notSent();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].id, numbered(6)) << "newest first";
  // Draft 6 holds only white space, so it has a row but no first words. Draft 1 loses its leading
  // blank lines and spaces before its 200 letters are cut to 120.
  EXPECT_EQ(rows[0].firstWords, std::nullopt);
  EXPECT_EQ(rows[1].firstWords, std::string(120, 'x'));
  // No list was loaded in this test, so both come from the unsent drafts.
  EXPECT_EQ(model_->count(), 2u);
}

}  // namespace myreportstest
