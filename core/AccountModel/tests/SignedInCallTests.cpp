// The signed-in call over a scripted service: which token each run of a body gets, when the one
// shared refresh happens, what is stored and published, and when the session ends. Calls run on
// threads of their own, as on the account's queue or an engine's; this thread is the main thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <future>
#include <thread>

#include "base/SerialQueue.hpp"
#include "base/tests/EnvironmentOverride.hpp"
#include "core/AccountModel/tests/AccountModelFixture.hpp"

namespace {

using namespace tallowmere;
using namespace tallowmere::accounttests;

// The secret store of the model, with a journal of every session written and a switch that makes
// writes fail as a locked keyring does.
class JournalledSecrets final : public SecretStore {
 public:
  explicit JournalledSecrets(std::shared_ptr<MemorySecretStore> inner) : inner_(std::move(inner)) {}

  SecretResult<std::optional<base::Bytes>> read(SecretAccount account) override { return inner_->read(account); }
  SecretResult<void> write(base::ByteView bytes, SecretAccount account) override {
    if (account == SecretAccount::accountSession) {
      std::lock_guard guard(lock_);
      if (beforeSessionWrite) beforeSessionWrite();
      if (failing) return std::unexpected(SecretFailure{SecretFailure::locked});
      ++sessionWrites_;
    }
    return inner_->write(bytes, account);
  }
  SecretResult<void> remove(SecretAccount account) override { return inner_->remove(account); }

  int sessionWrites() {
    std::lock_guard guard(lock_);
    return sessionWrites_;
  }

  bool failing = false;
  std::function<void()> beforeSessionWrite;

 private:
  std::shared_ptr<MemorySecretStore> inner_;
  std::mutex lock_;
  int sessionWrites_ = 0;
};

std::string signedInOutcome(const ServiceResult<std::string>& result) {
  if (result) return "ok " + *result;
  if (auto refusal = std::get_if<ServiceRefused>(&result.error()))
    return std::to_string(refusal->status) + " " + refusal->code +
           (refusal->retryAfterSeconds ? " after " + std::to_string(*refusal->retryAfterSeconds) : "");
  return std::holds_alternative<ServiceUnreachable>(result.error()) ? "unreachable" : "bad answer";
}

ServiceError signedInRefusal(int status, std::string code, std::optional<std::int64_t> after = std::nullopt) {
  return ServiceRefused{status, std::move(code), after};
}

class SignedInCalls : public AccountModelTest {
 protected:
  void SetUp() override {
    AccountModelTest::SetUp();
    journal = std::make_shared<JournalledSecrets>(secrets);
  }

  // A row of a table starts on a computer of its own: another data folder (and so log), secret
  // store and service.
  void freshRow() {
    if (!root) root = folder;
    folder = *root / ("row-" + std::to_string(++rowsStarted));
    std::filesystem::create_directories(folder);
    secrets = std::make_shared<MemorySecretStore>();
    journal = std::make_shared<JournalledSecrets>(secrets);
    service = std::make_shared<ScriptedService>();
    callbacks.clear();
  }
  void TearDown() override {
    if (root) folder = *root;
    AccountModelTest::TearDown();
  }

  // The model over the journalled store, with `held` (if any) kept from before.
  void start(const std::optional<AccountSession>& held) {
    if (held) keep(*held);
    auto env = environment();
    env.secrets = journal;
    model = AccountModel::make(
        env, [] {}, main);
    heard.clear();
    heard.push_back(
        model->signedInChanged.listen([this](bool on) { callbacks.push_back(on ? "signedIn" : "signedOut"); }));
    heard.push_back(model->signedOutByService.listen([this] { callbacks.push_back("signedOutByService"); }));
    main.drain();
  }

  // A session whose access token is within its lifetime on this computer's clock, unless `expiresIn`
  // says otherwise: a refusal of it is the service's word alone (a token revoked, clocks that
  // disagree), which no look at the expiry foresees.
  AccountSession sessionOf(const base::UUID& accountID, std::string access, std::string refresh,
                           std::chrono::minutes expiresIn = std::chrono::minutes(15)) {
    AccountSession session;
    session.accountID = accountID;
    session.email = "zoe@example.org";
    session.deviceID = base::UUID::random();
    session.accessToken = std::move(access);
    session.accessExpiresAt = marlowgate::Timestamp::inLocalZone(clock->now() + expiresIn);
    session.refreshToken = std::move(refresh);
    session.passwordCopyStale = true;  // signed in without a key on this computer: nothing else to set up
    session.keyCopies = {KeyCopyKind::password};
    return session;
  }

  // Runs `authorized` on a thread of its own and serves the main queue until it answered.
  ServiceResult<std::string> call(const SignedInBody<std::string>& body) {
    std::optional<ServiceResult<std::string>> got;
    bool answered = false;  // main thread only
    std::thread worker([&] {
      auto result = model->authorized(body);
      main.post([&, result] {
        got = result;
        answered = true;
      });
    });
    main.runUntil([&] { return answered; });
    worker.join();
    return *got;
  }

  // From a body or the service, on their thread: runs `step` on the main thread and waits for it.
  void meanwhile(const std::function<void()>& step) {
    std::promise<void> ran;
    main.post([&] {
      step();
      ran.set_value();
    });
    ran.get_future().wait();
  }

  std::shared_ptr<JournalledSecrets> journal;
  std::optional<std::filesystem::path> root;
  int rowsStarted = 0;
  base::UUID accountA = base::UUID::random();
  base::UUID accountB = base::UUID::random();
};

// One call, from its first run to its answer. The held session is account A's "access-1" with
// refresh token "refresh-1"; a body answers "<token>" unless its row refuses that run.
TEST_F(SignedInCalls, OneCallRecoversOnceFromARefusedTokenAndEndsOnlyWhatTheServiceRefused) {
  // What the person or another operation does on the main thread while the body or the refresh runs.
  enum class Meanwhile { nothing, signOut, replaceSameAccount, otherAccount };
  struct Row {
    const char* name;
    std::optional<ServiceError> firstRun;                  // none: the first run answers its token
    std::optional<ServiceError> secondRun;                 // none: the second run answers its token
    std::optional<ServiceResult<ServiceSession>> refresh;  // none: no refresh may be asked for
    Meanwhile duringBody = Meanwhile::nothing;
    Meanwhile duringRefresh = Meanwhile::nothing;
    std::string answer;
    std::vector<std::string> tokens;
    std::optional<std::string> heldRefreshToken;  // the model's session afterwards, by refresh token
    std::vector<std::string> callbacks = {};
    std::vector<std::string> accountLines = {};
  };
  auto renewed = [&](std::string refresh) {
    return ServiceResult<ServiceSession>(serviceSession("access-2", std::move(refresh)));
  };
  auto expired = signedInRefusal(401, "auth.token_expired");
  const std::vector<std::string> endedByService = {"signedOut", "signedOutByService"};
  const std::vector<std::string> signedOutLine = {"account.signed_out_by_service"};
  const std::vector<Row> rows = {
      {"a first answer is returned",
       std::nullopt,
       std::nullopt,
       std::nullopt,
       Meanwhile::nothing,
       Meanwhile::nothing,
       "ok access-1",
       {"access-1"},
       "refresh-1"},
      {"a refused token is refreshed and the body runs again with the new one",
       expired,
       std::nullopt,
       renewed("refresh-2"),
       Meanwhile::nothing,
       Meanwhile::nothing,
       "ok access-2",
       {"access-1", "access-2"},
       "refresh-2"},
      {"a 401 with a retry-after is recovered like any other",
       signedInRefusal(401, "anything", 5),
       std::nullopt,
       renewed("refresh-2"),
       Meanwhile::nothing,
       Meanwhile::nothing,
       "ok access-2",
       {"access-1", "access-2"},
       "refresh-2"},
      {"a second refusal after the own refresh ends the session with its own code",
       expired,
       signedInRefusal(401, "auth.other", 7),
       renewed("refresh-2"),
       Meanwhile::nothing,
       Meanwhile::nothing,
       "401 auth.other after 7",
       {"access-1", "access-2"},
       std::nullopt,
       endedByService,
       signedOutLine},
      {"a second run failing otherwise keeps the refreshed session",
       expired,
       ServiceError{ServiceUnreachable{}},
       renewed("refresh-2"),
       Meanwhile::nothing,
       Meanwhile::nothing,
       "unreachable",
       {"access-1", "access-2"},
       "refresh-2"},
      {"a refresh refused with 401 ends the session with the refresh's refusal",
       expired,
       std::nullopt,
       std::unexpected(signedInRefusal(401, "auth.refresh_revoked")),
       Meanwhile::nothing,
       Meanwhile::nothing,
       "401 auth.refresh_revoked",
       {"access-1"},
       std::nullopt,
       endedByService,
       signedOutLine},
      {"a refresh refused as disabled ends the session here",
       expired,
       std::nullopt,
       std::unexpected(signedInRefusal(403, "account.disabled", 30)),
       Meanwhile::nothing,
       Meanwhile::nothing,
       "403 account.disabled after 30",
       {"access-1"},
       std::nullopt,
       {"signedOut"},
       {"account.disabled"}},
      {"a refresh refused with another 403 leaves the session",
       expired,
       std::nullopt,
       std::unexpected(signedInRefusal(403, "account.other")),
       Meanwhile::nothing,
       Meanwhile::nothing,
       "403 account.other",
       {"access-1"},
       "refresh-1"},
      {"an unreachable refresh leaves the session",
       expired,
       std::nullopt,
       std::unexpected(ServiceError{ServiceUnreachable{}}),
       Meanwhile::nothing,
       Meanwhile::nothing,
       "unreachable",
       {"access-1"},
       "refresh-1"},
      {"a body refused as disabled is passed on untouched",
       signedInRefusal(403, "account.disabled"),
       std::nullopt,
       std::nullopt,
       Meanwhile::nothing,
       Meanwhile::nothing,
       "403 account.disabled",
       {"access-1"},
       "refresh-1"},
      {"a wrong password at sign-in is the person's, not the token's",
       signedInRefusal(401, "account.sign_in_refused"),
       std::nullopt,
       std::nullopt,
       Meanwhile::nothing,
       Meanwhile::nothing,
       "401 account.sign_in_refused",
       {"access-1"},
       "refresh-1"},
      {"a wrong recovery key is the person's",
       signedInRefusal(401, "keys.recovery_wrong"),
       std::nullopt,
       std::nullopt,
       Meanwhile::nothing,
       Meanwhile::nothing,
       "401 keys.recovery_wrong",
       {"access-1"},
       "refresh-1"},
      {"a wrong current password is the person's",
       signedInRefusal(401, "keys.current_password_wrong"),
       std::nullopt,
       std::nullopt,
       Meanwhile::nothing,
       Meanwhile::nothing,
       "401 keys.current_password_wrong",
       {"access-1"},
       "refresh-1"},
      {"a sign-out while the body runs passes its refusal on",
       expired,
       std::nullopt,
       std::nullopt,
       Meanwhile::signOut,
       Meanwhile::nothing,
       "401 auth.token_expired",
       {"access-1"},
       std::nullopt,
       {"signedOut"}},
      {"another account signed in while the body runs passes its refusal on",
       expired,
       std::nullopt,
       std::nullopt,
       Meanwhile::otherAccount,
       Meanwhile::nothing,
       "401 auth.token_expired",
       {"access-1"},
       "refresh-b",
       {"signedOut", "signedIn"}},
      {"a session that replaced the held one meanwhile is used without a refresh",
       expired,
       std::nullopt,
       std::nullopt,
       Meanwhile::replaceSameAccount,
       Meanwhile::nothing,
       "ok access-9",
       {"access-1", "access-9"},
       "refresh-9",
       {"signedIn"}},
      {"a refusal of the run with a replacing session ends nothing",
       expired,
       expired,
       std::nullopt,
       Meanwhile::replaceSameAccount,
       Meanwhile::nothing,
       "401 auth.token_expired",
       {"access-1", "access-9"},
       "refresh-9",
       {"signedIn"}},
      {"a sign-out during the refresh drops its tokens",
       expired,
       std::nullopt,
       renewed("refresh-2"),
       Meanwhile::nothing,
       Meanwhile::signOut,
       "401 account.session_expired",
       {"access-1"},
       std::nullopt,
       {"signedOut"}},
      {"another account during the refresh keeps its own tokens",
       expired,
       std::nullopt,
       renewed("refresh-2"),
       Meanwhile::nothing,
       Meanwhile::otherAccount,
       "401 account.session_expired",
       {"access-1"},
       "refresh-b",
       {"signedOut", "signedIn"}},
      {"a session that replaced the held one during the refresh is used, the refresh dropped",
       expired,
       std::nullopt,
       renewed("refresh-2"),
       Meanwhile::nothing,
       Meanwhile::replaceSameAccount,
       "ok access-9",
       {"access-1", "access-9"},
       "refresh-9",
       {"signedIn"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    freshRow();
    start(sessionOf(accountA, "access-1", "refresh-1"));

    auto act = [&](Meanwhile what) {
      switch (what) {
        case Meanwhile::nothing:
          return;
        case Meanwhile::signOut:
          return meanwhile([&] { model->endLocally(); });
        case Meanwhile::replaceSameAccount:
          return meanwhile([&] {
            model->adopt(serviceSession("access-9", "refresh-9"), accountA, "zoe@example.org", true,
                         {KeyCopyKind::password});
          });
        case Meanwhile::otherAccount:
          return meanwhile([&] {
            model->endLocally();
            model->adopt(serviceSession("access-b", "refresh-b"), accountB, "yan@example.org", true, {});
          });
      }
    };
    service->onRefresh = [&](const std::string& token) -> ServiceResult<ServiceSession> {
      EXPECT_EQ(token, "refresh-1");
      act(row.duringRefresh);
      if (!row.refresh) {
        ADD_FAILURE() << "a refresh was asked for";
        return std::unexpected(ServiceError{ServiceUnreachable{}});
      }
      return *row.refresh;
    };
    std::vector<std::string> tokens;  // the body's thread only
    auto answer = call([&](const std::string& token) -> ServiceResult<std::string> {
      tokens.push_back(token);
      const bool first = tokens.size() == 1;
      if (first) act(row.duringBody);
      const auto& refusal = first ? row.firstRun : row.secondRun;
      if (refusal) return std::unexpected(*refusal);
      return token;
    });
    EXPECT_EQ(signedInOutcome(answer), row.answer);
    EXPECT_EQ(tokens, row.tokens);
    EXPECT_EQ(service->count("refresh"), row.refresh ? 1 : 0);
    ASSERT_EQ(model->session().has_value(), row.heldRefreshToken.has_value());
    if (row.heldRefreshToken) {
      EXPECT_EQ(model->session()->refreshToken, *row.heldRefreshToken);
      ASSERT_TRUE(items().session());
      EXPECT_EQ(*items().session(), *model->session()) << "what is held is what is stored";
    } else {
      EXPECT_EQ(items().session(), std::nullopt);
    }
    EXPECT_EQ(callbacks, row.callbacks);
    EXPECT_EQ(logged("account"), row.accountLines);
    model.reset();
  }
}

// A token whose expiry has passed on this computer's clock is not sent to be refused: the call
// waits for the refresh and runs once, with the new token; what the refresh or that one run
// answers ends the session just as after a refusal.
TEST_F(SignedInCalls, ATokenPastItsExpiryIsRenewedBeforeTheBodyRuns) {
  struct Row {
    const char* name;
    std::chrono::minutes expiresIn;
    std::optional<ServiceError> onlyRun;                   // none: the run answers its token
    std::optional<ServiceResult<ServiceSession>> refresh;  // none: no refresh may be asked for
    std::string answer;
    std::vector<std::string> tokens;
    std::optional<std::string> heldRefreshToken;
    std::vector<std::string> callbacks = {};
  };
  auto renewed = ServiceResult<ServiceSession>(serviceSession("access-2", "refresh-2"));
  const Row rows[] = {
      {"a token past its expiry is refreshed first",
       std::chrono::minutes(-1),
       std::nullopt,
       renewed,
       "ok access-2",
       {"access-2"},
       "refresh-2"},
      {"a token expiring this very moment is refreshed first",
       std::chrono::minutes(0),
       std::nullopt,
       renewed,
       "ok access-2",
       {"access-2"},
       "refresh-2"},
      {"a token within its lifetime is sent as it is",
       std::chrono::minutes(1),
       std::nullopt,
       std::nullopt,
       "ok access-1",
       {"access-1"},
       "refresh-1"},
      {"a refresh refused with 401 ends the session and nothing runs",
       std::chrono::minutes(-1),
       std::nullopt,
       ServiceResult<ServiceSession>(std::unexpected(signedInRefusal(401, "auth.refresh_revoked"))),
       "401 auth.refresh_revoked",
       {},
       std::nullopt,
       {"signedOut", "signedOutByService"}},
      {"an unreachable refresh leaves the session and nothing runs",
       std::chrono::minutes(-1),
       std::nullopt,
       ServiceResult<ServiceSession>(std::unexpected(ServiceError{ServiceUnreachable{}})),
       "unreachable",
       {},
       "refresh-1"},
      {"the renewed token refused again ends the session",
       std::chrono::minutes(-1),
       signedInRefusal(401, "auth.token_expired"),
       renewed,
       "401 auth.token_expired",
       {"access-2"},
       std::nullopt,
       {"signedOut", "signedOutByService"}},
      {"another refusal of the renewed token keeps the session",
       std::chrono::minutes(-1),
       signedInRefusal(404, "reports.not_found"),
       renewed,
       "404 reports.not_found",
       {"access-2"},
       "refresh-2"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    freshRow();
    start(sessionOf(accountA, "access-1", "refresh-1", row.expiresIn));
    service->onRefresh = [&](const std::string& token) -> ServiceResult<ServiceSession> {
      EXPECT_EQ(token, "refresh-1");
      if (!row.refresh) {
        ADD_FAILURE() << "a refresh was asked for";
        return std::unexpected(ServiceError{ServiceUnreachable{}});
      }
      return *row.refresh;
    };
    std::vector<std::string> tokens;  // the body's thread only
    auto answer = call([&](const std::string& token) -> ServiceResult<std::string> {
      tokens.push_back(token);
      if (row.onlyRun) return std::unexpected(*row.onlyRun);
      return token;
    });
    EXPECT_EQ(signedInOutcome(answer), row.answer);
    EXPECT_EQ(tokens, row.tokens);
    EXPECT_EQ(service->count("refresh"), row.refresh ? 1 : 0);
    ASSERT_EQ(model->session().has_value(), row.heldRefreshToken.has_value());
    if (row.heldRefreshToken) {
      EXPECT_EQ(model->session()->refreshToken, *row.heldRefreshToken);
    }
    EXPECT_EQ(callbacks, row.callbacks);
    model.reset();
  }
}

TEST_F(SignedInCalls, WithoutASessionTheBodyNeverRuns) {
  start(std::nullopt);
  int runs = 0;
  auto answer = call([&](const std::string& token) -> ServiceResult<std::string> {
    ++runs;
    return token;
  });
  EXPECT_EQ(signedInOutcome(answer), "401 account.session_expired");
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(logged("account"), std::vector<std::string>{});
}

TEST_F(SignedInCalls, ARefreshedSessionIsStoredBeforeItIsPublishedAndChangesOnlyItsTokens) {
  auto before = sessionOf(accountA, "access-1", "refresh-1");
  start(before);
  service->onRefresh = [&](const std::string&) {
    // Another operation changes the session while the refresh is under way: that change stays.
    meanwhile([&] {
      model->adopt(ServiceSession{"access-1", before.accessExpiresAt.date(), "refresh-1", before.deviceID}, accountA,
                   "zoe@new.example.org", true, {KeyCopyKind::password, KeyCopyKind::recovery});
    });
    return ServiceResult<ServiceSession>(
        ServiceSession{"access-2", clock->now() + std::chrono::minutes(15), "refresh-2", base::UUID::random()});
  };
  std::vector<std::string> heldAtWrite;
  journal->beforeSessionWrite = [&] { heldAtWrite.push_back(model->session()->refreshToken); };
  std::vector<std::string> tokens;
  auto answer = call([&](const std::string& token) -> ServiceResult<std::string> {
    tokens.push_back(token);
    if (tokens.size() == 1) return std::unexpected(signedInRefusal(401, "auth.token_expired"));
    return token;
  });
  EXPECT_EQ(signedInOutcome(answer), "ok access-2");
  // The adoption wrote once, then the refresh wrote while the model still held the old tokens.
  EXPECT_EQ(heldAtWrite, (std::vector<std::string>{"refresh-1", "refresh-1"}));
  auto expected = *model->session();
  expected.accessToken = "access-2";
  expected.refreshToken = "refresh-2";
  expected.accessExpiresAt = marlowgate::Timestamp::inLocalZone(clock->now() + std::chrono::minutes(15));
  EXPECT_EQ(*model->session(), expected);
  EXPECT_EQ(model->session()->email, "zoe@new.example.org");
  EXPECT_EQ(model->session()->keyCopies, (std::vector<KeyCopyKind>{KeyCopyKind::password, KeyCopyKind::recovery}));
  EXPECT_EQ(model->session()->deviceID, before.deviceID) << "the refresh's device is not taken";
}

TEST_F(SignedInCalls, ASessionTheStoreFailedToKeepIsStillUsedAndWrittenAgainAtQuit) {
  start(sessionOf(accountA, "access-1", "refresh-1"));
  service->onRefresh = [&](const std::string&) {
    return ServiceResult<ServiceSession>(serviceSession("access-2", "refresh-2"));
  };
  journal->failing = true;
  std::vector<std::string> tokens;
  auto answer = call([&](const std::string& token) -> ServiceResult<std::string> {
    tokens.push_back(token);
    if (tokens.size() == 1) return std::unexpected(signedInRefusal(401, "auth.token_expired"));
    return token;
  });
  EXPECT_EQ(signedInOutcome(answer), "ok access-2");
  EXPECT_EQ(model->session()->refreshToken, "refresh-2");
  EXPECT_EQ(items().session()->refreshToken, "refresh-1") << "the keyring was locked";
  EXPECT_EQ(logged("storage"), std::vector<std::string>{"storage.secrets_unavailable status=-2"});

  journal->failing = false;
  model->keepUnsavedSession();
  EXPECT_EQ(items().session(), model->session());
  const int writes = journal->sessionWrites();
  model->keepUnsavedSession();
  EXPECT_EQ(journal->sessionWrites(), writes) << "a kept session is not written again";

  // Failing again: the model going away (the program ending) writes it.
  journal->failing = true;
  service->onRefresh = [&](const std::string&) {
    return ServiceResult<ServiceSession>(serviceSession("access-3", "refresh-3"));
  };
  tokens.clear();
  (void)call([&](const std::string& token) -> ServiceResult<std::string> {
    tokens.push_back(token);
    if (tokens.size() == 1) return std::unexpected(signedInRefusal(401, "auth.token_expired"));
    return token;
  });
  journal->failing = false;
  model.reset();
  EXPECT_EQ(items().session()->refreshToken, "refresh-3");
}

TEST_F(SignedInCalls, TheRefreshedExpiryCarriesTheOffsetInForceAtThatMoment) {
  // Central European time: summer time begins 2026-03-29 at 01:00 UTC.
  const char* saved = std::getenv("TZ");
  const std::optional<std::string> previous = saved ? std::optional<std::string>(saved) : std::nullopt;
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  tzset();
  clock->setNow(std::chrono::system_clock::time_point(std::chrono::seconds(1'774'745'400)));  // 00:50 UTC
  // The held token expires before the change, at 00:55.
  start(sessionOf(accountA, "access-1", "refresh-1", std::chrono::minutes(5)));
  EXPECT_EQ(model->session()->accessExpiresAt.offsetSeconds, 3600);
  service->onRefresh = [&](const std::string&) {
    return ServiceResult<ServiceSession>(
        ServiceSession{"access-2", clock->now() + std::chrono::minutes(40), "refresh-2", base::UUID::random()});
  };
  std::vector<std::string> tokens;
  (void)call([&](const std::string& token) -> ServiceResult<std::string> {
    tokens.push_back(token);
    if (tokens.size() == 1) return std::unexpected(signedInRefusal(401, "auth.token_expired"));
    return token;
  });
  EXPECT_EQ(model->session()->accessExpiresAt.offsetSeconds, 7200);
  EXPECT_EQ(model->session()->accessExpiresAt.millisecondsSince1970, (1'774'745'400LL + 2400) * 1000);
  if (previous)
    setenv("TZ", previous->c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

// Three calls refused on the same session at once. Each makes three main-thread steps before it
// waits on the refresh (its session read, the read after the refusal, its look at the refreshes
// under way); the refresh answers only after all nine ran, so all three share it. A call that finds
// the token past its expiry makes one (its session read and its look at the refreshes together).
class SharedRefresh : public SignedInCalls {
 protected:
  struct Shared {
    std::vector<std::string> answers;
    std::vector<std::string> secondTokens;
    int refusedRuns = 0;  // runs sent with the first token
    // The main thread's steps from the refresh's answer to the last call's: the maker's settling,
    // the notice of the session it changed, each settling of a call that joined it, and the three
    // answers.
    int stepsAfterRefresh = 0;
  };

  Shared threeAtOnce(ServiceResult<ServiceSession> refreshed, int stepsEach = 3) {
    std::promise<void> release;
    auto released = release.get_future().share();
    service->onRefresh = [&, released](const std::string&) {
      released.wait();
      return refreshed;
    };
    std::mutex lock;
    Shared shared;
    int answered = 0;  // main thread only
    std::vector<std::thread> callers;
    for (int i = 0; i < 3; ++i) {
      callers.emplace_back([&] {
        auto result = model->authorized([&](const std::string& token) -> ServiceResult<std::string> {
          std::lock_guard guard(lock);
          if (token == "access-1") {
            ++shared.refusedRuns;
            return std::unexpected(signedInRefusal(401, "auth.token_expired"));
          }
          shared.secondTokens.push_back(token);
          return token;
        });
        main.post([&, result] {
          shared.answers.push_back(signedInOutcome(result));
          ++answered;
        });
      });
    }
    main.runItems(3 * stepsEach);
    const int ranBefore = main.ran();
    release.set_value();
    main.runUntil([&] { return answered == 3; });
    shared.stepsAfterRefresh = main.ran() - ranBefore;
    for (auto& caller : callers) caller.join();
    std::sort(shared.answers.begin(), shared.answers.end());
    return shared;
  }
};

TEST_F(SharedRefresh, OneRefreshOneWriteAndThreeSecondRunsWithTheNewToken) {
  start(sessionOf(accountA, "access-1", "refresh-1"));
  const int writesBefore = journal->sessionWrites();
  auto shared = threeAtOnce(serviceSession("access-2", "refresh-2"));
  EXPECT_EQ(service->count("refresh"), 1);
  EXPECT_EQ(journal->sessionWrites() - writesBefore, 1);
  EXPECT_EQ(shared.answers, (std::vector<std::string>(3, "ok access-2")));
  EXPECT_EQ(shared.secondTokens, (std::vector<std::string>(3, "access-2")));
  EXPECT_EQ(model->session()->refreshToken, "refresh-2");
  EXPECT_EQ(shared.stepsAfterRefresh, 1 + 1 + 3) << "the calls that joined take the stored token without a step";
}

TEST_F(SharedRefresh, CallsThatFindTheTokenPastItsExpiryShareOneRefreshAndRunOnceEach) {
  start(sessionOf(accountA, "access-1", "refresh-1", std::chrono::minutes(-1)));
  auto shared = threeAtOnce(serviceSession("access-2", "refresh-2"), 1);
  EXPECT_EQ(service->count("refresh"), 1);
  EXPECT_EQ(shared.answers, (std::vector<std::string>(3, "ok access-2")));
  EXPECT_EQ(shared.secondTokens, (std::vector<std::string>(3, "access-2")));
  EXPECT_EQ(shared.refusedRuns, 0) << "no call sent the expired token";
  EXPECT_EQ(shared.stepsAfterRefresh, 1 + 1 + 3) << "the calls that joined take the stored token without a step";
}

TEST_F(SharedRefresh, ARefreshThatKeepsItsRefreshTokenIsWrittenByEveryCall) {
  start(sessionOf(accountA, "access-1", "refresh-1"));
  const int writesBefore = journal->sessionWrites();
  auto shared = threeAtOnce(serviceSession("access-2", "refresh-1"));
  EXPECT_EQ(service->count("refresh"), 1);
  EXPECT_EQ(journal->sessionWrites() - writesBefore, 3);
  EXPECT_EQ(shared.secondTokens, (std::vector<std::string>(3, "access-2")));
  EXPECT_EQ(shared.stepsAfterRefresh, 1 + 1 + 2 + 3) << "each call that joined settles the kept token itself";
}

TEST_F(SharedRefresh, ARefusedRefreshEndsTheSessionOnceForAllItsWaiters) {
  struct Row {
    const char* name;
    ServiceError refusal;
    std::string answer;
    std::vector<std::string> callbacks;
    std::vector<std::string> accountLines;
  };
  const Row rows[] = {
      {"disabled",
       signedInRefusal(403, "account.disabled"),
       "403 account.disabled",
       {"signedOut"},
       {"account.disabled", "account.disabled", "account.disabled"}},
      {"refused",
       signedInRefusal(401, "auth.refresh_revoked"),
       "401 auth.refresh_revoked",
       {"signedOut", "signedOutByService"},
       {"account.signed_out_by_service"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    freshRow();
    start(sessionOf(accountA, "access-1", "refresh-1"));
    auto shared = threeAtOnce(std::unexpected(row.refusal));
    EXPECT_EQ(service->count("refresh"), 1);
    EXPECT_EQ(shared.answers, (std::vector<std::string>(3, row.answer)));
    EXPECT_EQ(shared.secondTokens, std::vector<std::string>{});
    EXPECT_EQ(callbacks, row.callbacks);
    EXPECT_EQ(logged("account"), row.accountLines);
    EXPECT_EQ(model->session(), std::nullopt);
    EXPECT_EQ(shared.stepsAfterRefresh, 1 + 1 + 2 + 3) << "each call that joined settles the refusal itself";
    model.reset();
  }
}

// What the report callers rely on, with stand-in bodies of the report reads: refusals they tell
// apart arrive untouched, and a second run sends the arguments of the first.
TEST_F(SignedInCalls, RefusalsTheReportCallersReadPassUnchangedAndASecondRunRepeatsItsArguments) {
  start(sessionOf(accountA, "access-1", "refresh-1"));
  service->onRefresh = [&](const std::string&) {
    return ServiceResult<ServiceSession>(serviceSession("access-2", "refresh-2"));
  };
  for (const auto& refusal : {signedInRefusal(404, "reports.not_found"), signedInRefusal(403, "keys.records_locked")}) {
    int runs = 0;
    auto answer = call([&](const std::string&) -> ServiceResult<std::string> {
      ++runs;
      return std::unexpected(refusal);
    });
    EXPECT_EQ(answer, ServiceResult<std::string>(std::unexpected(refusal)));
    EXPECT_EQ(runs, 1);
  }
  EXPECT_EQ(service->count("refresh"), 0);

  // A page of older messages: the report and the message before which to read stay the same.
  const auto report = base::UUID::random();
  const auto before = base::UUID::random();
  std::vector<std::string> sent;
  auto answer = call([&, report, before](const std::string& token) -> ServiceResult<std::string> {
    sent.push_back(token + " " + report.text() + " " + before.text());
    if (token == "access-1") return std::unexpected(signedInRefusal(401, "auth.token_expired"));
    return std::string("page");
  });
  EXPECT_EQ(signedInOutcome(answer), "ok page");
  EXPECT_EQ(sent, (std::vector<std::string>{"access-1 " + report.text() + " " + before.text(),
                                            "access-2 " + report.text() + " " + before.text()}));
}

// The engines' supplier, from a serial queue as an engine calls it.
TEST_F(SignedInCalls, TheSupplierRunsAStepSignedInFromAnEnginesQueueAndNeverHoldsTheModel) {
  start(sessionOf(accountA, "access-1", "refresh-1"));
  service->onRefresh = [&](const std::string&) {
    return ServiceResult<ServiceSession>(serviceSession("access-2", "refresh-2"));
  };
  auto supply = AccountModel::tokenSupplier(model);
  base::SerialQueue engine("app.tallowmere.test-engine");
  auto onEngine = [&](const SignedInStep& step) {
    std::optional<ServiceDone> got;
    bool answered = false;
    engine.async([&] {
      auto result = supply(step);
      main.post([&, result] {
        got = result;
        answered = true;
      });
    });
    main.runUntil([&] { return answered; });
    return *got;
  };

  std::vector<std::string> tokens;  // the engine's queue only
  auto done = onEngine([&](const std::string& token) -> ServiceDone {
    tokens.push_back(token);
    if (token == "access-1") return std::unexpected(signedInRefusal(401, "auth.token_expired"));
    return {};
  });
  EXPECT_TRUE(done);
  EXPECT_EQ(tokens, (std::vector<std::string>{"access-1", "access-2"}));
  auto refused = onEngine(
      [](const std::string&) -> ServiceDone { return std::unexpected(signedInRefusal(413, "request.too_large")); });
  EXPECT_EQ(refused, ServiceDone(std::unexpected(signedInRefusal(413, "request.too_large"))));

  model->endLocally();
  int runs = 0;
  auto signedOut = onEngine([&](const std::string&) -> ServiceDone {
    ++runs;
    return {};
  });
  EXPECT_EQ(signedOut, ServiceDone(std::unexpected(signedInRefusal(401, "account.session_expired"))));

  const std::weak_ptr<AccountModel> released = model;
  model.reset();
  EXPECT_TRUE(released.expired()) << "the supplier holds the model weakly";
  auto gone = onEngine([&](const std::string&) -> ServiceDone {
    ++runs;
    return {};
  });
  EXPECT_EQ(gone, ServiceDone(std::unexpected(ServiceError{ServiceUnreachable{}})));
  EXPECT_EQ(runs, 0);
}

TEST_F(SignedInCalls, ASignedInCallOnTheMainThreadStopsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  start(sessionOf(accountA, "access-1", "refresh-1"));
  // The child that dies runs this case again from its start, its own data folder included: made
  // inside this case's folder, it goes when this one does.
  tallowmere::testsupport::EnvironmentOverride childTemporary;
  childTemporary.set("TMPDIR", folder.c_str());
  EXPECT_DEATH((void)model->authorized([](const std::string& token) { return ServiceResult<std::string>(token); }),
               "main thread");
}

}  // namespace
