/*
 * Keeps the state behind a list of the user's reports: the rows, the chosen report's page, the
 * email setting and the drafts not yet sent. Requests go through call<>, and their answers update
 * observed values that carry the state. load() is the centre: refresh(), accountChanged() and
 * opened() build on it, and it reads the email setting after the list. A refusal because records
 * are locked goes through lockedOut(), which switches the list to its locked state. Callers' Done
 * callbacks are passed along the chain and run at its end.
 */
#include "core/Reports/MyReportsModel.hpp"

#include <algorithm>

#include "core/Logging/LogCategories.hpp"
#include "core/Reports/MyReportsModelCall.hpp"
#include "core/Reports/ReportEvents.hpp"
#include "core/Reports/ReportSender.hpp"
#include "core/Reports/ReportsWatch.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

namespace {

// The first `count` characters, a character being a code point with the combining marks after it
// (the cut never splits a letter from its accent).
std::string myReportsFirstCharacters(const std::string& text, std::size_t count) {
  // `at` is a byte offset and `characters` counts only code points that start a new character.
  // With a count of 1, "e" followed by U+0301 and "x" gives the first three bytes: the letter and
  // its two-byte accent.
  std::size_t at = 0;
  std::size_t characters = 0;
  while (at < text.size()) {
    auto lead = static_cast<unsigned char>(text[at]);
    // The lead byte gives the length of the UTF-8 sequence: 0x41 is 1 byte, 0xC3 starts 2, 0xE2
    // starts 3 and 0xF0 starts 4.
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // A sequence cut off at the end of the text is shortened to what is there, so the reads of the
    // following bytes below stay inside the string.
    length = std::min(length, text.size() - at);
    // U+0300 to U+036F, the combining diacritical marks, and U+200D (joiner) extend the character.
    bool extends = false;
    if (length == 2) {
      // For the bytes CC 81 this is (0x0C << 6) | 0x01 = 0x301, a combining accent, so it belongs
      // to the character before it.
      unsigned code = ((lead & 0x1F) << 6) | (static_cast<unsigned char>(text[at + 1]) & 0x3F);
      extends = code >= 0x300 && code <= 0x36F;
    } else if (length == 3) {
      unsigned code = ((lead & 0x0F) << 12) | ((static_cast<unsigned char>(text[at + 1]) & 0x3F) << 6) |
                      (static_cast<unsigned char>(text[at + 2]) & 0x3F);
      // The variation selectors U+FE00 to U+FE0F also extend the character; EF B8 8F decodes to
      // U+FE0F.
      extends = code == 0x200D || (code >= 0xFE00 && code <= 0xFE0F);
    }
    if (!extends) {
      // The limit is checked only when a new character starts, so marks that follow the last
      // counted one are still taken in.
      if (characters == count) break;
      ++characters;
    }
    at += length;
  }
  return text.substr(0, at);
}

ReportMoment myReportsDate(const marlowgate::Timestamp& stamp) { return stamp.date(); }

}  // namespace

// The model has to be owned by a shared_ptr: its delayed steps hold weak_from_this(), which is
// empty without such an owner.
std::shared_ptr<MyReportsModel> MyReportsModel::make(Setup setup) {
  return std::shared_ptr<MyReportsModel>(new MyReportsModel(std::move(setup)));
}

MyReportsModel::MyReportsModel(Setup setup)
    : setup_(std::move(setup)), notifier_(*setup_.mainQueue), messageClientID_{"", base::UUID::random()} {}

bool MyReportsModel::isSignedIn() const { return setup_.account->session().has_value(); }
// False when signed out, whatever the account says about its records, so callers test isSignedIn()
// separately.
bool MyReportsModel::isLocked() const { return isSignedIn() && setup_.account->recordsLocked(); }
std::optional<std::string> MyReportsModel::email() const {
  auto session = setup_.account->session();
  if (!session) return std::nullopt;
  return session->email;
}
std::optional<ReportMoment> MyReportsModel::watchedChange() const {
  return setup_.watch ? setup_.watch->latestChange() : std::nullopt;
}
int MyReportsModel::reportsSent() const { return setup_.sender ? setup_.sender->sentThisRun() : 0; }

// Lists the signed-in account's submitted drafts that are not wholly stored yet; drafts of other
// accounts on this computer are left out.
std::vector<MyReportsModel::NotSent> MyReportsModel::notSent() const {
  auto session = setup_.account->session();
  if (!session) return {};
  std::vector<ReportDraft> kept;
  for (auto& draft : setup_.drafts.all())
    if (draft.state == ReportDraft::State::submitted && !draft.allStored() && draft.accountID == session->accountID)
      kept.push_back(std::move(draft));
  // Newest first; drafts with the same creation time keep the order in which the draft store
  // returned them.
  std::ranges::stable_sort(kept, std::ranges::greater{},
                           [](const ReportDraft& draft) { return draft.createdAt.millisecondsSince1970; });
  std::vector<NotSent> rows;
  for (const auto& draft : kept) {
    NotSent row{draft.clientID, std::nullopt, myReportsDate(draft.createdAt), false};
    // A draft with nothing but blank text keeps firstWords unset.
    if (auto trimmed = reportTrimmed(draft.text); !trimmed.empty())
      row.firstWords = myReportsFirstCharacters(trimmed, firstWordsLength);
    if (setup_.sender) {
      auto phase = setup_.sender->phase(draft.clientID);
      row.sending = phase && std::holds_alternative<ReportSender::Sending>(*phase);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// Leaves chosenID_ as it is, which lets refresh() choose the same report again once the list has
// loaded.
void MyReportsModel::clearPage() {
  page_.set(std::nullopt);
  pageState_.set(PageState::none);
  pictures_.set({});
  recording_.set(std::nullopt);
}

void MyReportsModel::fetchFailed(const ServiceError& error) {
  setup_.log->error(LogCategories::reports, "reports.fetch_failed",
                    {{"reason", marlowgate::LogValue::token(ReportsWatch::reasonWord(error))}});
}

// Tells `then` whether the error meant locked records. For other errors `then(false)` runs at
// once, before this returns; for a lock `then(true)` comes later on the main queue, and not at all
// if the model is gone by then.
void MyReportsModel::lockedOut(const ServiceError& error, std::function<void(bool)> then) {
  if (statusOf(error) != 403 || codeOf(error) != "keys.records_locked") return then(false);
  // Saves the unsent message under its report's ID before the page is cleared.
  if (*chosenID_) typed_[**chosenID_] = *messageText_;
  list_.set(ListState::locked);
  clearPage();
  // Captures the account and queue themselves and only a weak pointer to the model, so this work
  // doesn't keep the model alive.
  setup_.background([weak = weak_from_this(), account = setup_.account, mainQueue = setup_.mainQueue,
                     then = std::move(then)]() mutable {
    account->readRecordsLock();
    mainQueue->post([weak, then = std::move(then)] {
      if (auto alive = weak.lock()) then(true);
    });
  });
}

void MyReportsModel::load(Done done) {
  if (!isSignedIn()) {
    list_.set(ListState::signedOut);
    clearPage();
    if (done) done();
    return;
  }
  if (isLocked()) {
    list_.set(ListState::locked);
    clearPage();
    // The email setting is read even while the records are locked; only the reports themselves are
    // held back.
    return readEmails(std::move(done));
  }
  // Only an empty list shows the loading state. With rows present, the old state stays until the
  // answer arrives.
  if (reports_->empty() && *list_ != ListState::loading) list_.set(ListState::loading);
  auto finish = [](MyReportsModel& model, Done done) {
    model.readEmails([&model, done = std::move(done)] {
      // A chosen report that is no longer in the list loses its page. The check runs after the
      // email request, against the rows held at that moment.
      if (model.chosenID_.get() &&
          std::ranges::none_of(*model.reports_, [&](const ReportSummary& row) { return row.id == **model.chosenID_; }))
        model.clearPage();
      if (done) done();
    });
  };
  call<ReportList>(
      [](ServiceClient& service, const std::string& token) { return service.reports().reports(token, std::nullopt); },
      [finish, done = std::move(done)](MyReportsModel& model, ServiceResult<ReportList> answer) mutable {
        if (!answer) {
          model.lockedOut(answer.error(),
                          [&model, error = answer.error(), finish, done = std::move(done)](bool locked) mutable {
                            // lockedOut() has already set the list state and cleared the page, so
                            // neither a failure is logged nor the email setting read.
                            if (locked) {
                              if (done) done();
                              return;
                            }
                            model.fetchFailed(error);
                            model.list_.set(ListState::failed);
                            finish(model, std::move(done));
                          });
          return;
        }
        auto& page = answer->reports;
        // The last row of the fresh page is its oldest. Held rows older than that, from
        // loadOlderReports(), are kept; newer ones missing from the page are dropped. With a page
        // dated 9, 8, 7 and held rows 8, 7, 6, 5, the result is 9, 8, 7, 6, 5. An empty page gives
        // the minimum as bound, so nothing is kept.
        const ReportMoment bound = page.empty() ? ReportMoment::min() : page.back().createdAt;
        std::vector<ReportSummary> older;
        for (const auto& row : *model.reports_) {
          const bool inPage = std::ranges::any_of(page, [&](const ReportSummary& fresh) { return fresh.id == row.id; });
          if (!inPage && row.createdAt < bound) older.push_back(row);
        }
        std::vector<ReportSummary> rows = page;
        rows.insert(rows.end(), older.begin(), older.end());
        model.reports_.set(std::move(rows));
        // When older rows were kept, the end of the list hasn't moved and the earlier value still
        // holds. Otherwise a full page is taken to mean that more may follow.
        if (older.empty()) model.hasOlder_.set(page.size() == pageSize);
        model.list_.set(ListState::loaded);
        finish(model, std::move(done));
      });
}

// A failure is logged and leaves the last known setting in place; `done` runs either way, so
// load() can always finish.
void MyReportsModel::readEmails(Done done) {
  if (!isSignedIn()) {
    if (done) done();
    return;
  }
  call<bool>([](ServiceClient& service, const std::string& token) { return service.reports().reportEmails(token); },
             [done = std::move(done)](MyReportsModel& model, ServiceResult<bool> answer) {
               if (answer) {
                 model.emails_.set(*answer);
                 model.emailsFailed_.set(false);
               } else {
                 model.fetchFailed(answer.error());
               }
               if (done) done();
             });
}

void MyReportsModel::refresh(Done done) {
  load([weak = weak_from_this(), done = std::move(done)]() mutable {
    auto model = weak.lock();
    if (!model) return;
    // After a failed or locked load the report is not fetched again. When it is, choose() takes
    // over `done`, which therefore isn't run here.
    if (model->chosenID_.get() && *model->list_ == ListState::loaded)
      return model->choose(**model->chosenID_, std::move(done));
    if (done) done();
  });
}

void MyReportsModel::accountChanged(Done done) {
  // Empties the rows on leaving the locked or signed-out state; otherwise load() could merge rows
  // held from before into the new answer.
  if (isSignedIn() && !isLocked() && (*list_ == ListState::locked || *list_ == ListState::signedOut)) reports_.set({});
  refresh(std::move(done));
}

void MyReportsModel::opened(Done done) {
  load([weak = weak_from_this(), done = std::move(done)]() mutable {
    auto model = weak.lock();
    if (!model) return;
    // Recorded after the load has ended, so the count reflects the fresh list when the load
    // succeeded.
    if (model->setup_.record)
      model->setup_.record(ReportEvents::myReportsOpened(static_cast<std::int64_t>(model->count())));
    if (model->setup_.watch) return model->setup_.watch->check(ReportsWatch::Reason::myReportsOpened, std::move(done));
    if (done) done();
  });
}

void MyReportsModel::loadOlderReports(Done done) {
  // The loading flag keeps a second request from starting with the same bound while one is under
  // way. `done` still runs when nothing is fetched.
  if (!*hasOlder_ || *loadingOlderReports_ || *list_ != ListState::loaded || isLocked() || reports_->empty()) {
    if (done) done();
    return;
  }
  loadingOlderReports_.set(true);
  // The service is asked for reports before the last row's time, which relies on the rows being
  // ordered newest first.
  const auto before = reports_->back().createdAt;
  call<ReportList>(
      [before](ServiceClient& service, const std::string& token) { return service.reports().reports(token, before); },
      [done = std::move(done)](MyReportsModel& model, ServiceResult<ReportList> answer) mutable {
        if (answer) {
          auto rows = *model.reports_;
          // Rows already shown are skipped, since the list may have changed while the request ran.
          for (const auto& row : answer->reports)
            if (std::ranges::none_of(rows, [&](const ReportSummary& shown) { return shown.id == row.id; }))
              rows.push_back(row);
          model.reports_.set(std::move(rows));
          // Judged by the size of the answer, not by the rows added, so skipped duplicates don't
          // end the paging early.
          model.hasOlder_.set(answer->reports.size() == pageSize);
          model.loadingOlderReports_.set(false);
          if (done) done();
          return;
        }
        model.olderFailed(answer.error(), model.loadingOlderReports_, std::move(done));
      });
}

// `loading` must be one of this model's own members, because the reference is used after
// lockedOut() may have gone through the background. It is cleared on both outcomes, or
// loadOlderReports() would refuse every later call. The rows and hasOlder_ stay as they were, so
// another attempt is possible after a plain failure.
void MyReportsModel::olderFailed(const ServiceError& error, base::Observed<bool>& loading, Done done) {
  lockedOut(error, [this, &loading, error, done = std::move(done)](bool locked) {
    if (!locked) fetchFailed(error);
    loading.set(false);
    if (done) done();
  });
}

}  // namespace tallowmere
