/*
 * Stands in for the report service and the account in tests. A report call takes the lock, adds a
 * line to `calls` and answers with the front of its own deque, or with a default once that deque
 * is empty; attachment reads look in `stored` instead. A test fills the deques, runs the code
 * under test, then checks the calls, requests and uploads that were kept. The account double
 * decides whether a call is run at all and hands it a fixed token.
 */
#pragma once

#include <memory>

// The report calls of the service, answering from a script per call and keeping what it was sent.
// What a call answers when its script runs out is the plain success a service gives.

#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/Reports/ReportsAccount.hpp"
#include "core/Service/ServiceClient.hpp"

namespace reportstest {

using namespace tallowmere;

class ScriptedReportService final : public ServiceClient, public ReportService {
 public:
  ReportService& reports() override { return *this; }

  std::optional<std::string> transcriptionBaseURL() const override { return std::nullopt; }
  // Answers unreachable, as the allowance call below does, without taking the lock, reading a
  // script or adding to `calls`, so a test finds no trace of either.
  ServiceResult<ConfigurationAnswer> configuration(const std::optional<std::string>&) override {
    return std::unexpected(ServiceError(ServiceUnreachable{}));
  }
  ServiceResult<TranscriptionAllowanceAnswer> transcriptionAllowance(const std::string&) override {
    return std::unexpected(ServiceError(ServiceUnreachable{}));
  }

  ServiceResult<ReportCreated> createReport(const std::string&, const ReportRequest& request) override {
    std::lock_guard guard(lock);
    calls.push_back("create");
    requests.push_back(request);
    // With an empty script this answers a ServiceBadAnswer failure, so a test that needs the
    // creation to succeed has to queue a ReportCreated.
    return next(created, ServiceResult<ReportCreated>(std::unexpected(ServiceError(ServiceBadAnswer{}))));
  }
  ServiceDone putReportAttachment(const base::Bytes& bytes, const ReportCreated::Upload& upload) override {
    std::lock_guard guard(lock);
    calls.push_back("put " + upload.url);
    // Kept before the script is consulted, so the bytes are here even when the scripted answer is
    // a failure. A second put to the same address replaces the first one's bytes, while `calls`
    // shows both.
    uploaded[upload.url] = bytes;
    return next(puts, ServiceDone());
  }
  ServiceDone completeReportAttachment(const std::string&, const base::UUID&, const base::UUID& attachmentID) override {
    std::lock_guard guard(lock);
    calls.push_back("complete " + attachmentID.text());
    return next(completes, ServiceDone());
  }
  ServiceDone putReportTranscript(const std::string&, const base::UUID&,
                                  const std::optional<std::string>& text) override {
    std::lock_guard guard(lock);
    // Empty text is still text: it is noted as "transcript " with nothing after it, and only a
    // missing value gives "transcript unavailable".
    calls.push_back(text ? "transcript " + *text : "transcript unavailable");
    return next(transcripts, ServiceDone());
  }
  ServiceResult<ReportDetail> report(const std::string&, const base::UUID& id) override {
    std::lock_guard guard(lock);
    calls.push_back("report");
    ReportDetail detail;
    // Only the default detail echoes the requested id; a scripted one is answered exactly as it
    // was queued.
    detail.id = id;
    return next(details, ServiceResult<ReportDetail>(detail));
  }
  ServiceResult<ReportList> reports(const std::string&, const std::optional<ReportMoment>& before) override {
    std::lock_guard guard(lock);
    calls.push_back(before ? "reports before" : "reports");
    return next(lists, ServiceResult<ReportList>(ReportList{}));
  }
  ServiceResult<ReportMessagesPage> reportMessages(const std::string&, const base::UUID&, const base::UUID&) override {
    std::lock_guard guard(lock);
    calls.push_back("messages");
    return next(messagePages, ServiceResult<ReportMessagesPage>(ReportMessagesPage{}));
  }
  ServiceResult<ReportMessage> addReportMessage(const std::string&, const base::UUID& id, const base::UUID& clientID,
                                                const std::string& body) override {
    std::lock_guard guard(lock);
    calls.push_back("reply " + body);
    replyClientIDs.push_back(clientID);
    // The default reply carries `id` and the body that was sent. `clientID` does not appear in it
    // and can be checked only through `replyClientIDs`.
    return next(replies, ServiceResult<ReportMessage>(ReportMessage{id, ReportAuthor::you, body, {}}));
  }
  ServiceDone markReportSeen(const std::string&, const base::UUID&) override {
    std::lock_guard guard(lock);
    calls.push_back("seen");
    return next(seens, ServiceDone());
  }
  ServiceDone withdrawReport(const std::string&, const base::UUID&) override {
    std::lock_guard guard(lock);
    calls.push_back("withdraw");
    return next(withdrawals, ServiceDone());
  }
  ServiceResult<std::vector<UnseenReport>> unseenReports(const std::string&) override {
    std::lock_guard guard(lock);
    calls.push_back("unseen");
    return next(unseen, ServiceResult<std::vector<UnseenReport>>(std::vector<UnseenReport>{}));
  }
  ServiceResult<std::optional<base::Bytes>> reportAttachment(const std::string& url, std::int64_t) override {
    std::lock_guard guard(lock);
    calls.push_back("attachment " + url);
    auto found = stored.find(url);
    // An address missing from `stored` is a success holding no bytes, not a failure. This call has
    // no deque, so it cannot be scripted to fail.
    if (found == stored.end()) return std::optional<base::Bytes>();
    return std::optional(found->second);
  }
  ServiceResult<bool> reportEmails(const std::string&) override {
    std::lock_guard guard(lock);
    calls.push_back("emails");
    return next(emails, ServiceResult<bool>(true));
  }
  ServiceResult<bool> setReportEmails(const std::string&, bool on) override {
    std::lock_guard guard(lock);
    calls.push_back(on ? "set emails on" : "set emails off");
    return next(setEmails, ServiceResult<bool>(on));
  }

  // Empties the log as it reads it, so a second take shows only what was called since the first.
  // The kept requests, uploads and client ids stay.
  std::vector<std::string> takeCalls() {
    std::lock_guard guard(lock);
    return std::exchange(calls, {});
  }

  // The methods take this themselves. A test touching the fields below while another thread may be
  // calling must hold it, and release it before calling a method, since it is not recursive.
  std::mutex lock;
  std::vector<std::string> calls;
  std::vector<ReportRequest> requests;
  std::map<std::string, base::Bytes> uploaded;
  std::map<std::string, base::Bytes> stored;  // attachment reads by address
  std::vector<base::UUID> replyClientIDs;
  std::deque<ServiceResult<ReportCreated>> created;
  // Each queued answer serves one call, in order: with a single failure in `puts`, the first put
  // fails and the second gets the default success.
  std::deque<ServiceDone> puts, completes, transcripts, seens, withdrawals;
  std::deque<ServiceResult<ReportDetail>> details;
  std::deque<ServiceResult<ReportList>> lists;
  std::deque<ServiceResult<ReportMessagesPage>> messagePages;
  std::deque<ServiceResult<ReportMessage>> replies;
  std::deque<ServiceResult<std::vector<UnseenReport>>> unseen;
  std::deque<ServiceResult<bool>> emails, setEmails;

 private:
  // Must be called with `lock` held, as it changes the deque without locking. `otherwise` is built
  // by the caller even when a scripted answer is used.
  template <typename T>
  static T next(std::deque<T>& script, T otherwise) {
    if (script.empty()) return otherwise;
    // Moved out before the pop, which destroys the front element.
    T answer = std::move(script.front());
    script.pop_front();
    return answer;
  }
};

// An account signed in with a token, or signed out; records locked on request. Counts its calls.
class TestReportsAccount final : public ReportsAccount {
 public:
  std::optional<Session> signedIn;
  bool locked = false;
  int lockReads = 0;
  std::optional<Session> session() const override { return signedIn; }
  // Signing out hides the lock: with `locked` true but no session this is still false.
  bool recordsLocked() const override { return signedIn && locked; }
  ServiceDone authorized(const Call& call) override {
    // Signed out, `call` is never run, so the service double records nothing for it. Signed in, it
    // runs once and its answer is passed back unchanged, with no retry after a refusal.
    if (!signedIn) return std::unexpected(ServiceError(ServiceRefused{401, "account.session_expired", std::nullopt}));
    return call("token");
  }
  void readRecordsLock() override { ++lockReads; }
  // Set by a test that follows the account's changes; `changed` tells its observers.
  std::unique_ptr<base::ChangeNotifier> changes;
  base::Observation observe(std::function<void()> observer) override {
    // Without a notifier the observer is discarded and an empty observation returned; setting
    // `changes` later does not bring it back, so set it before the code under test observes.
    return changes ? changes->observe(std::move(observer)) : base::Observation();
  }
};

// Builds the refusal to queue in a script, for example `refusedWith(404)` for status 404 with the
// code "request.failed".
inline ServiceError refusedWith(int status, std::string code = "request.failed") {
  return ServiceRefused{status, std::move(code), std::nullopt};
}

}  // namespace reportstest
