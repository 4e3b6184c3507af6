// The report page of the My Reports model: choosing a report, its attachments, older messages,
// replying, withdrawing, the fix note and the e-mail preference.

#include <algorithm>
#include <charconv>

#include "core/Logging/LogCategories.hpp"
#include "core/Reports/MyReportsModel.hpp"
#include "core/Reports/MyReportsModelCall.hpp"
#include "core/Reports/ReportDraft.hpp"
#include "core/Reports/ReportEvents.hpp"
#include "core/Reports/ReportsWatch.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

namespace {

// A signed decimal number and nothing else; 0 for anything else or a number out of range.
std::int64_t myReportsBuildNumber(const std::string& text) {
  // Parsing works on a view with the sign taken off, so the digits are read as an unsigned
  // magnitude and the sign is applied only at the end.
  std::string_view digits = text;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  // This refuses an empty text, a sign on its own and a second sign, so "-" and "+-5" both give 0.
  if (digits.empty() || !std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; })) return 0;
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) return 0;
  if (!negative && value > static_cast<std::uint64_t>(INT64_MAX)) return 0;
  // The negative side reaches one further than the positive: "-9223372036854775808" is accepted,
  // while the same digits without the sign give 0.
  if (negative && value > static_cast<std::uint64_t>(INT64_MAX) + 1) return 0;
  // The subtraction is done unsigned, where it wraps, so the lowest 64-bit value is reached
  // without a signed overflow.
  return negative ? static_cast<std::int64_t>(0 - value) : static_cast<std::int64_t>(value);
}

}  // namespace

// Selects a report and fetches its page. It also serves as a reload: sendMessage and withdraw call
// it with the id of the page they acted on, and when that report is still the chosen one its typed
// text and failure flags are left alone.
void MyReportsModel::choose(const base::UUID& id, Done done) {
  if (*chosenID_ != id) {
    // The unsent text is filed under the old id before chosenID_ moves on; done later, it would
    // land under the report now being opened.
    if (*chosenID_) typed_[**chosenID_] = *messageText_;
    chosenID_.set(id);
    auto typed = typed_.find(id);
    messageText_.set(typed == typed_.end() ? std::string() : typed->second);
    messageFailed_.set(false);
    withdrawFailed_.set(false);
  }
  // The choice and its typed text are already in place here, so they hold even when no fetch may
  // start.
  if (!isSignedIn() || isLocked()) {
    if (done) done();
    return;
  }
  // A reload keeps the shown page, pictures and recording until the answer comes; only a different
  // report empties them and shows the loading state.
  if (!*page_ || page_.get()->id != id) {
    page_.set(std::nullopt);
    pictures_.set({});
    recording_.set(std::nullopt);
    pageState_.set(PageState::loading);
  }
  call<ReportDetail>(
      [id](ServiceClient& service, const std::string& token) { return service.reports().report(token, id); },
      [id, done = std::move(done)](MyReportsModel& model, ServiceResult<ReportDetail> answer) mutable {
        if (answer) {
          // The person may have chosen another report while this answer was under way. It is
          // dropped then, and the later call fills the page.
          if (*model.chosenID_ != id) {
            if (done) done();
            return;
          }
          // This has to be read before page_ is replaced. It keeps a reload of the same report
          // from being recorded as another opening.
          const bool shownBefore = model.page_.get() && model.page_.get()->id == id;
          model.page_.set(*answer);
          model.pageState_.set(PageState::loaded);
          if (!shownBefore && model.setup_.record) model.setup_.record(ReportEvents::reportPageOpened(answer->status));
          // The list row takes over status and fix from the fresher page. The watch is told only
          // when the row was still marked as changed, so a reload does not report the same opening
          // again.
          auto rows = *model.reports_;
          auto row = std::ranges::find_if(rows, [&](const ReportSummary& summary) { return summary.id == id; });
          if (row != rows.end()) {
            row->status = answer->status;
            row->fixed = answer->fixed;
            if (row->changed) {
              row->changed = false;
              if (model.setup_.watch) model.setup_.watch->opened(id);
            }
            model.reports_.set(std::move(rows));
          }
          // Marking as seen runs on its own call; `done` waits for the attachments but not for it.
          model.markSeen(id);
          model.fetchAttachments(*answer, 0, std::move(done));
          return;
        }
        const auto error = answer.error();
        // A 404 means the service no longer has the report, so the page is cleared and the list is
        // loaded again in place of showing a failure.
        if (statusOf(error) == 404) {
          model.clearPage();
          return model.load(std::move(done));
        }
        model.lockedOut(error, [&model, id, error, done = std::move(done)](bool locked) {
          if (!locked) {
            model.fetchFailed(error);
            // The failed state belongs to one page, so it is set only if this report is still the
            // chosen one.
            if (*model.chosenID_ == id) model.pageState_.set(PageState::failed);
          }
          if (done) done();
        });
      });
}

// The outcome of the call is not looked at: the watch checks again after a failure as well as
// after a success, and nobody is told of an error.
void MyReportsModel::markSeen(const base::UUID& id) {
  call<bool>(
      [id](ServiceClient& service, const std::string& token) -> ServiceResult<bool> {
        auto seen = service.reports().markReportSeen(token, id);
        if (!seen) return std::unexpected(seen.error());
        return true;
      },
      [](MyReportsModel& model, ServiceResult<bool>) {
        if (model.setup_.watch) model.setup_.watch->check(ReportsWatch::Reason::myReportsOpened);
      });
}

// Fetches one attachment at a time, each answer starting the search for the next at from + 1. With
// diagnostics, an image and audio, the last two having URLs, a start at 0 skips to 1, then reads
// 2, and at 3 the list is over and `done` runs.
void MyReportsModel::fetchAttachments(const ReportDetail& detail, std::size_t from, Done done) {
  while (from < detail.attachments.size() &&
         (detail.attachments[from].kind == ReportAttachmentKind::diagnostics || !detail.attachments[from].url))
    ++from;
  if (from >= detail.attachments.size()) {
    if (done) done();
    return;
  }
  const auto attachment = detail.attachments[from];
  // The storage read carries no token: straight on the worker, not through the account.
  setup_.background([weak = weak_from_this(), service = setup_.service, mainQueue = setup_.mainQueue, attachment,
                     detail, from, done = std::move(done)]() mutable {
    auto bytes = service->reports().reportAttachment(*attachment.url, attachment.bytes);
    mainQueue->post([weak, bytes = std::move(bytes), attachment, detail, from, done = std::move(done)]() mutable {
      auto model = weak.lock();
      if (!model) return;
      // A failed read and an empty answer both leave the attachment out without a message, and the
      // walk goes on. The id check keeps files of an earlier report out of the page now chosen.
      if (bytes && *bytes && *model->chosenID_ == detail.id) {
        if (attachment.kind == ReportAttachmentKind::image)
          model->pictures_.change([&](auto& pictures) { pictures[attachment.id] = std::move(**bytes); });
        else if (attachment.kind == ReportAttachmentKind::audio)
          model->recording_.set(std::move(**bytes));
      }
      model->fetchAttachments(detail, from + 1, std::move(done));
    });
  });
}

// Puts the next page of earlier messages in front of those shown. The loadingOlder_ flag lets one
// request run at a time, so the same messages are not inserted twice.
void MyReportsModel::loadOlder(Done done) {
  const auto& page = *page_;
  if (!page || !page->olderMessages || page->messages.empty() || *loadingOlder_ || isLocked()) {
    if (done) done();
    return;
  }
  loadingOlder_.set(true);
  const auto pageID = page->id;
  // The first message held marks where the older ones end. If m5 and m6 are shown and m3 and m4
  // arrive, they go in front, and the next call asks for what lies before m3.
  const auto before = page->messages.front().id;
  call<ReportMessagesPage>(
      [pageID, before](ServiceClient& service, const std::string& token) {
        return service.reports().reportMessages(token, pageID, before);
      },
      [pageID, done = std::move(done)](MyReportsModel& model, ServiceResult<ReportMessagesPage> answer) mutable {
        if (answer) {
          if (model.page_.get() && model.page_.get()->id == pageID)
            model.page_.change([&](std::optional<ReportDetail>& shown) {
              shown->messages.insert(shown->messages.begin(), answer->messages.begin(), answer->messages.end());
              shown->olderMessages = answer->older;
            });
          // The flag is cleared even when the answer was for another page; left set, it would
          // block every later call.
          model.loadingOlder_.set(false);
          if (done) done();
          return;
        }
        model.olderFailed(answer.error(), model.loadingOlder_, std::move(done));
      });
}

void MyReportsModel::sendMessage(Done done) {
  if (!*page_ || *sendingMessage_) {
    if (done) done();
    return;
  }
  // A copy, because page_ may be replaced or emptied before the answer comes back.
  const auto page = **page_;
  const auto text = reportTrimmed(*messageText_);
  if (text.empty()) {
    if (done) done();
    return;
  }
  // The id goes with the trimmed text. After a failure, "Hello" and "Hello " are the same message
  // and keep their id, while "Hello again" gets a new one.
  if (messageClientID_.text != text) messageClientID_ = {text, base::UUID::random()};
  sendingMessage_.set(true);
  messageFailed_.set(false);
  const auto clientID = messageClientID_.id;
  call<ReportMessage>(
      [id = page.id, clientID, text](ServiceClient& service, const std::string& token) {
        return service.reports().addReportMessage(token, id, clientID, text);
      },
      [page, done = std::move(done)](MyReportsModel& model, ServiceResult<ReportMessage> answer) mutable {
        if (answer) {
          if (model.setup_.record) model.setup_.record(ReportEvents::reportMessageAdded(page.status));
          // The service keeps what this id carried: a later reply, even of the same words, is a new
          // message and gets a new id. The id is reused only to resend after a failure.
          model.messageClientID_ = {"", base::UUID::random()};
          model.messageText_.set("");
          model.typed_.erase(page.id);
          // The page is reloaded first and the list after it, and sendingMessage_ stays set until
          // both are over, so a second send is refused in the meantime.
          model.choose(page.id, [weak = model.weak_from_this(), done = std::move(done)]() mutable {
            auto again = weak.lock();
            if (!again) return;
            again->load([weak, done = std::move(done)] {
              if (auto last = weak.lock()) last->sendingMessage_.set(false);
              if (done) done();
            });
          });
          return;
        }
        model.typed_[page.id] = *model.messageText_;
        // The text and its client id are kept on a failure, so sending again repeats the same
        // message. The failure is logged and shown only when the reports are not locked, but
        // sending ends in both cases.
        model.lockedOut(answer.error(), [&model, error = answer.error(), done = std::move(done)](bool locked) {
          if (!locked) {
            model.setup_.log->error(LogCategories::reports, "report.message_failed",
                                    {{"reason", marlowgate::LogValue::token(ReportsWatch::reasonWord(error))}});
            model.messageFailed_.set(true);
          }
          model.sendingMessage_.set(false);
          if (done) done();
        });
      });
}

void MyReportsModel::closeWithdrawn(const ReportDetail& page, std::function<void(bool)> done) {
  typed_.erase(page.id);
  chosenID_.set(std::nullopt);
  messageText_.set("");
  clearPage();
  auto rows = *reports_;
  // The row is taken out by hand before the list is loaded, so the withdrawn report is gone from
  // the list at once and does not wait for the service.
  std::erase_if(rows, [&](const ReportSummary& row) { return row.id == page.id; });
  reports_.set(std::move(rows));
  load([done = std::move(done)] {
    if (done) done(true);
  });
}

// `done` gets true once the report is gone and the list load is over, whatever that load brought,
// and false when withdrawing was not possible or failed.
void MyReportsModel::withdraw(std::function<void(bool)> done) {
  if (!*page_ || !page_.get()->canWithdraw) {
    if (done) done(false);
    return;
  }
  const auto page = **page_;
  withdrawFailed_.set(false);
  call<bool>(
      [id = page.id](ServiceClient& service, const std::string& token) -> ServiceResult<bool> {
        auto withdrawn = service.reports().withdrawReport(token, id);
        if (!withdrawn) return std::unexpected(withdrawn.error());
        return true;
      },
      [page, done = std::move(done)](MyReportsModel& model, ServiceResult<bool> answer) mutable {
        // A 404 counts as withdrawn, since the report is gone either way, but the event is
        // recorded only when this call did it.
        if (answer || statusOf(answer.error()) == 404) {
          if (answer && model.setup_.record) model.setup_.record(ReportEvents::reportWithdrawn());
          return model.closeWithdrawn(page, std::move(done));
        }
        model.lockedOut(answer.error(), [&model, page, error = answer.error(), done = std::move(done)](bool locked) {
          if (locked) {
            if (done) done(false);
            return;
          }
          model.setup_.log->error(LogCategories::reports, "report.withdraw_failed",
                                  {{"reason", marlowgate::LogValue::token(ReportsWatch::reasonWord(error))}});
          model.withdrawFailed_.set(true);
          // The page is fetched again so that it shows what the service now holds. For the report
          // still chosen, choose leaves the withdrawFailed_ flag just set in place.
          model.choose(page.id, [done = std::move(done)] {
            if (done) done(false);
          });
        });
      });
}

std::optional<MyReportsModel::FixHere> MyReportsModel::fixHere() const {
  const auto& page = *page_;
  if (!page || page->status != ReportStatus::fixed || !page->fixed) return std::nullopt;
  // The same build counts as having the fix: with a fix in build 118, a running build 118 or 120
  // has it and 117 is older. A running build that is not a number counts as 0.
  if (myReportsBuildNumber(setup_.appInfo.build) >= page->fixed->build) return FixHere{true, "", 0};
  return FixHere{false, page->fixed->version.value_or(""), page->fixed->build};
}

void MyReportsModel::setEmails(bool on, Done done) {
  // An emails_ value not yet known equals neither true nor false, so the first choice gets
  // through.
  if (!isSignedIn() || *emails_ == on) {
    if (done) done();
    return;
  }
  const auto previous = *emails_;
  // The new choice is shown before the service answers. A success replaces it with the value the
  // service returned, and a failure restores the earlier one, which may be unknown.
  emails_.set(on);
  emailsFailed_.set(false);
  call<bool>(
      [on](ServiceClient& service, const std::string& token) { return service.reports().setReportEmails(token, on); },
      [previous, done = std::move(done)](MyReportsModel& model, ServiceResult<bool> answer) {
        if (answer) {
          model.emails_.set(*answer);
          if (model.setup_.record) model.setup_.record(ReportEvents::reportEmailsChanged());
        } else {
          model.emails_.set(previous);
          model.emailsFailed_.set(true);
          model.fetchFailed(answer.error());
        }
        if (done) done();
      });
}

}  // namespace tallowmere
