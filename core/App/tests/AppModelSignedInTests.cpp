// The signed-in calls the application model hands out, called as their receivers call them: the
// transcription route's closure, the senders' closures, the setup's allowance read and the
// engines' supplier. Each call runs on a thread of its own; this thread is the main thread.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/AccountModel/AccountModel.hpp"
#include "core/App/SetupModel.hpp"
#include "core/App/SignedInSenders.hpp"
#include "core/App/tests/AppModelFixture.hpp"
#include "core/Transcription/TranscriptionRouteHolder.hpp"

namespace appmodeltest {
namespace {

// The service as far as these calls reach it: a refresh that hands out "access-2", and a count of
// every request.
class SignedInService final : public ServiceClient, public AccountService {
 public:
  AccountService& account() override { return *this; }

  // The default answer works without setup, and a test can replace it to make a refresh fail. Its
  // token differs from the stored "access-1", so a recorded token shows whether a send came before
  // or after the refresh.
  std::function<ServiceResult<ServiceSession>()> onRefresh = [] {
    return ServiceResult<ServiceSession>(ServiceSession{
        "access-2", std::chrono::system_clock::now() + std::chrono::minutes(15), "refresh-2", base::UUID::random()});
  };
  // Empty until a test sets it, and an empty one reads as a service that can't be reached.
  std::function<ServiceResult<TranscriptionAllowanceAnswer>(const std::string&)> onAllowance;
  // Atomic because refreshes are counted off the main thread while the tests read the count on it.
  std::atomic<int> refreshes{0};

  // Counts before answering, so a refresh that fails is counted too. The refresh token passed in
  // is not checked.
  ServiceResult<ServiceSession> refresh(const std::string&) override {
    ++refreshes;
    return onRefresh();
  }
  ServiceResult<ConfigurationAnswer> configuration(const std::optional<std::string>&) override {
    return std::unexpected(ServiceError{ServiceUnreachable{}});
  }
  ServiceResult<TranscriptionAllowanceAnswer> transcriptionAllowance(const std::string& token) override {
    // Calling an empty std::function would throw, so the unset case is answered first.
    if (!onAllowance) return std::unexpected(ServiceError{ServiceUnreachable{}});
    return onAllowance(token);
  }
  std::optional<std::string> transcriptionBaseURL() const override { return std::nullopt; }
};

// Reduces an outcome to a short text the table can compare. Only a reply's status is kept, so a
// reply with status 403 and any body reads "reply 403". The last return covers the one alternative
// left, the time-out after the upload.
std::string signedInOutcomeText(const std::optional<TransportOutcome>& outcome) {
  if (!outcome) return "none";
  if (auto reply = std::get_if<TransportReply>(&*outcome)) return "reply " + std::to_string(reply->status);
  if (std::holds_alternative<TransportNoReply>(*outcome)) return "no reply";
  return "timed out after upload";
}

// A success reads "ok" whatever it holds, so tests that care about the value check it separately.
// A refusal keeps its status and code, as in "401 account.session_expired"; its third field is
// dropped.
template <typename T>
std::string signedInResultText(const ServiceResult<T>& result) {
  if (result) return "ok";
  if (auto refusal = std::get_if<ServiceRefused>(&result.error()))
    return std::to_string(refusal->status) + " " + refusal->code;
  return std::holds_alternative<ServiceUnreachable>(result.error()) ? "unreachable" : "bad answer";
}

// Starts the model from a session already in the secret store, so no test has to go through a
// sign-up first.
class AppModelSignedIn : public AppModelTest {
 protected:
  void launchSignedIn(bool signedIn = true) {
    if (signedIn) {
      AccountSession session;
      session.accountID = base::UUID::random();
      session.email = "zoe@example.org";
      session.deviceID = base::UUID::random();
      session.accessToken = "access-1";
      // Measured on the test's clock. The token has to be current for the first send to carry
      // "access-1", which the token lists below expect.
      session.accessExpiresAt = marlowgate::Timestamp::inLocalZone(clock->now() + std::chrono::hours(1));  // current
      session.refreshToken = "refresh-1";
      session.passwordCopyStale = true;  // held without a key on this computer
      // The session has to be in the store before the model is made below, because the model finds
      // its account there.
      ASSERT_TRUE(AccountLocalItems(secrets, base::UUID{}).store(session));
    }
    auto env = environment();
    env.account.service = service;
    model = AppModel::make(env, main, {transcriptions, sender, nullptr, nullptr});
    main.drain();
  }

  // Runs `work` on a thread of its own while this thread serves the main queue.
  template <typename Work>
  auto offMain(Work work) -> decltype(work()) {
    // An optional lets the result type do without a default constructor. The worker fills it
    // before it sets the flag, and this thread reads it only after the join.
    std::optional<decltype(work())> got;
    std::atomic<bool> done{false};
    std::thread worker([&] {
      got.emplace(work());
      done = true;
    });
    // Joining straight away could block for good: the signed-in call may need work done on the
    // main queue, which only this thread serves. The join comes once the worker has its result.
    drainUntil([&] { return done.load(); });
    worker.join();
    return std::move(*got);
  }

  bool signedIn() const { return model->account().session().has_value(); }

  std::shared_ptr<SignedInService> service = std::make_shared<SignedInService>();
};

TEST_F(AppModelSignedIn, TheTranscriptionClosureTurnsA401IntoOneRefreshAndOneResend) {
  const TransportOutcome ok = TransportReply{200, base::bytesOf("{}"), {}, std::nullopt};
  auto reply = [](int status) { return TransportOutcome(TransportReply{status, {}, {}, std::nullopt}); };
  struct Row {
    const char* name;
    // The length is also the expected number of sends, checked after the call. One send too many
    // makes at() throw instead of answering.
    std::vector<std::optional<TransportOutcome>> sends;  // what each send answers, in turn
    std::string outcome;
    int refreshes;
    bool stillSignedIn;
  };
  const std::vector<Row> rows = {
      {"401 then success: the second outcome only", {reply(401), ok}, "reply 200", 1, true},
      {"401 twice: none, and the service ended the session", {reply(401), reply(401)}, "none", 1, false},
      {"403 passes back untouched", {reply(403)}, "reply 403", 0, true},
      {"429 passes back untouched", {reply(429)}, "reply 429", 0, true},
      {"500 passes back untouched", {reply(500)}, "reply 500", 0, true},
      {"no reply passes back untouched", {TransportNoReply{true, std::nullopt}}, "no reply", 0, true},
      {"a time-out after the upload passes back untouched",
       {TransportTimedOutAfterUpload{std::nullopt}},
       "timed out after upload",
       0,
       true},
      {"a send the client declined gives none", {std::nullopt}, "none", 0, true},
  };
  // In the row with two 401s, "access-1" is refused, one refresh gives "access-2", and that is
  // refused too. The closure then gives no outcome, asks for no second refresh, and the session is
  // gone.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row needs a fresh session, since a row may end the one it had. The old model goes first
    // and its queued work is drained before the secrets and the service are replaced.
    model.reset();
    main.drain();
    secrets = std::make_shared<MemorySecretStore>();
    service = std::make_shared<SignedInService>();
    launchSignedIn();
    auto authorized = model->environment().transcription.transcriptionRoute->authorized();
    ASSERT_TRUE(authorized);
    std::vector<std::string> tokens;  // the sending thread only
    auto outcome = offMain([&] {
      return (*authorized)([&](const std::string& token) {
        tokens.push_back(token);
        // The token is recorded first, so the first send reads index 0 and the resend index 1.
        return row.sends.at(tokens.size() - 1);
      });
    });
    EXPECT_EQ(signedInOutcomeText(outcome), row.outcome);
    EXPECT_EQ(tokens.size(), row.sends.size());
    // Two sends occur only in the rows that begin with a 401, and the resend has to carry the
    // refreshed token.
    if (row.sends.size() == 2) {
      EXPECT_EQ(tokens, (std::vector<std::string>{"access-1", "access-2"}));
    }
    EXPECT_EQ(service->refreshes.load(), row.refreshes);
    EXPECT_EQ(signedIn(), row.stillSignedIn);
  }
}

TEST_F(AppModelSignedIn, WithoutASessionOrAnAccountModelNothingIsSent) {
  launchSignedIn(false);
  auto authorized = model->environment().transcription.transcriptionRoute->authorized();
  ASSERT_TRUE(authorized);
  // One counter serves every call in this test, so the zero at the end covers them all. A plain
  // int is enough because offMain joins its worker before returning.
  int sends = 0;
  auto send = [&](const std::string&) -> std::optional<TransportOutcome> {
    ++sends;
    return TransportReply{200, {}, {}, std::nullopt};
  };
  EXPECT_EQ(offMain([&] { return (*authorized)(send); }), std::nullopt);

  auto senders = model->signedInSenders();
  EXPECT_FALSE(senders.signedIn());
  auto events = offMain([&] {
    return senders.events([&](const std::string&) -> ServiceResult<EventsAnswer> {
      ++sends;
      return EventsAnswer{};
    });
  });
  // The refusal is formed without a send, in the same shape as one from the service, so a sender
  // handles both alike.
  EXPECT_EQ(signedInResultText(events), "401 account.session_expired");

  // The model gone: the closures it handed out still answer, and send nothing.
  model.reset();
  main.drain();
  EXPECT_EQ(offMain([&] { return (*authorized)(send); }), std::nullopt);
  EXPECT_FALSE(senders.signedIn());
  auto report = offMain([&] {
    return senders.crashReports([&](const std::string&) -> ServiceResult<DiagnosticsAnswer> {
      ++sends;
      return DiagnosticsAnswer{};
    });
  });
  // With the model gone the answer is "unreachable" and not the expired session seen above: nobody
  // is left to say whether an account is signed in.
  EXPECT_EQ(signedInResultText(report), "unreachable");
  EXPECT_EQ(sends, 0);
}

TEST_F(AppModelSignedIn, TheSendersCallsGoSignedInAndTheirRefusalsComeBackUnchanged) {
  launchSignedIn();
  auto senders = model->signedInSenders();
  EXPECT_TRUE(senders.signedIn());

  std::vector<std::string> tokens;  // the sending thread only
  auto events = offMain([&] {
    return senders.events([&](const std::string& token) -> ServiceResult<EventsAnswer> {
      tokens.push_back(token);
      if (token == "access-1") return std::unexpected(ServiceError{ServiceRefused{401, "auth.token_expired", {}}});
      EventsAnswer answer;
      answer.usageReporting = false;
      return answer;
    });
  });
  ASSERT_TRUE(events);
  EXPECT_EQ(events->usageReporting, false) << "the answer comes back as the service gave it";
  EXPECT_EQ(tokens, (std::vector<std::string>{"access-1", "access-2"}));

  // Clearing the list shows that the next call starts with "access-2": the refreshed token is kept
  // for later calls, not just for the resend.
  tokens.clear();
  auto report = offMain([&] {
    return senders.crashReports([&](const std::string& token) -> ServiceResult<DiagnosticsAnswer> {
      tokens.push_back(token);
      return std::unexpected(ServiceError{ServiceRefused{413, "request.too_large", 60}});
    });
  });
  // Compares the whole result, so the 60 has to survive along with the status and the code.
  EXPECT_EQ(report, ServiceResult<DiagnosticsAnswer>(
                        std::unexpected(ServiceError{ServiceRefused{413, "request.too_large", 60}})));
  EXPECT_EQ(tokens, std::vector<std::string>{"access-2"});
  // The single refresh belongs to the 401 above; the 413 caused none.
  EXPECT_EQ(service->refreshes.load(), 1);

  model->account().endLocally();
  // The senders object is the one obtained while signed in, so its answer follows the session as
  // it changes and isn't fixed when it is handed out.
  EXPECT_FALSE(senders.signedIn());
}

TEST_F(AppModelSignedIn, TheSetupReadsTheAllowanceSignedInAndHearsOfItOnTheMainThread) {
  launchSignedIn();
  ASSERT_TRUE(model->setup().fetchAllowance);
  std::vector<std::string> tokens;  // the account's queue only
  service->onAllowance = [&](const std::string& token) -> ServiceResult<TranscriptionAllowanceAnswer> {
    tokens.push_back(token);
    if (token == "access-1") return std::unexpected(ServiceError{ServiceRefused{401, "auth.token_expired", {}}});
    TranscriptionAllowanceAnswer answer;
    answer.usedSeconds = 600;
    answer.capSeconds = 3600;
    return answer;
  };
  // The outer optional tells whether the callback has run, the inner one whether it brought an
  // answer. A failed read would still end the wait below and then fail the assertion after it.
  std::optional<std::optional<TranscriptionAllowanceAnswer>> heard;
  (*model->setup().fetchAllowance)([&](std::optional<TranscriptionAllowanceAnswer> answer) {
    EXPECT_TRUE(main.isMainThread());
    heard = std::move(answer);
  });
  drainUntil([&] { return heard.has_value(); });
  ASSERT_TRUE(*heard);
  EXPECT_EQ((*heard)->usedSeconds, 600);
  EXPECT_EQ(tokens, (std::vector<std::string>{"access-1", "access-2"}));

  // The transcription client's allowance header reaches the setup, on the main thread.
  auto seen = model->environment().transcription.transcriptionRoute->allowanceSeen();
  // This thread is blocked in the join while the closure runs, so the closure must not wait for
  // the main thread. The header shows up in the setup once the queue is served; 1200 differs from
  // the 600 read earlier, so the old value can't end the wait.
  std::thread client([&] { seen(AllowanceHeader{1200, 3600}); });
  client.join();
  drainUntil([&] { return model->setup().allowance() && model->setup().allowance()->usedSeconds == 1200; });
}

TEST_F(AppModelSignedIn, TheEnginesSupplierRunsItsStepWithTheAccountsToken) {
  launchSignedIn();
  auto supply = model->serviceTokenSupplier();
  std::vector<std::string> tokens;
  auto done = offMain([&] {
    return supply([&](const std::string& token) -> ServiceDone {
      tokens.push_back(token);
      return {};
    });
  });
  EXPECT_TRUE(done);
  // One token means the step ran once, with the current token and no refresh.
  EXPECT_EQ(tokens, std::vector<std::string>{"access-1"});
}

}  // namespace
}  // namespace appmodeltest
