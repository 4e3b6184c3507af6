// The signed-in calls of the application from end to end: the account model over the program's
// own HTTPS client and libcurl, against the service double behind its loopback front. The double's
// clock is the test's, so access tokens expire and the sign-in chain runs out on demand.
#include <gtest/gtest.h>

#include <atomic>

#include "base/Base64.hpp"
#include "base/SerialQueue.hpp"
#include "core/Account/AESGCM.hpp"
#include "core/Account/LowerIDText.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/AccountModel/AccountRecoveryKey.hpp"
#include "core/AccountModel/AccountWeb.hpp"
#include "core/AccountModel/ApprovalWatcher.hpp"
#include "core/App/tests/AppModelFixture.hpp"
#include "core/Environment/AppNotification.hpp"
#include "core/Service/HttpsServiceClient.hpp"
#include "core/Service/ServiceEnvironment.hpp"
#include "core/ServiceDouble/FakeService.hpp"
#include "core/ServiceRules/AccountRules.hpp"
#include "core/ServiceRules/RulesAccounts.hpp"
#include "core/ServiceRules/RulesApprovals.hpp"
#include "packages/logging/Log.hpp"
#include "platform/Network/CurlServiceTransport.hpp"
#include "platform/ServiceDouble/DoubleFront.hpp"

namespace appmodeltest {
namespace {

// A test here starts signed in: the fixture builds the double, its front, the HTTPS client and the
// model in that order, then signs this account up over the wire. Trouble is arranged by moving the
// test's clock or by changing the double in process, and a call is then made on the model and
// waited for through its callback. The outcome is read from both ends: the model's session, the
// secret store, the log and the notices on one side, the double's recorded requests and handovers
// on the other.
const std::string roadsEmail = "zoe@example.org";
const std::string roadsPassword = "correct horse battery";

class SignedInRoads : public AppModelTest {
 protected:
  // The base's SetUp has to run first, since the double's clock and the model's environment come
  // from it. The client trusts the front through the front's own certificate file, so the front
  // must exist before the client's settings are filled in.
  void SetUp() override {
    AppModelTest::SetUp();
    double_ = std::make_shared<FakeService>([this] { return clock->now(); });
    front = std::make_unique<platform::DoubleFront>(double_);
    platform::CurlServiceTransport::Settings trusting;
    trusting.certificateAuthorities = front->certificateFile();
    client = std::make_shared<HttpsServiceClient>(*ServiceEnvironment::configured(front->address()), "1.4", "140",
                                                  std::make_shared<platform::CurlServiceTransport>(trusting));
    auto env = environment();
    env.account.service = client;
    model = AppModel::make(env, main, {transcriptions, sender, nullptr, nullptr});
    main.drain();
    signUp();
    // These roads count the account's own calls: the watcher of approval requests, whose calls
    // would join them, is not needed here.
    model->approvalWatcher().stop();
    main.drain();
  }
  // The client is shared with the model's environment, so resetting it here destroys it only if no
  // other holder is left; that is why the base's TearDown comes before it.
  void TearDown() override {
    AppModelTest::TearDown();
    // The client goes first: the front's stop waits for each connection a client still keeps open
    // to end, which takes the server's keep-alive time (five seconds) when nothing closes it.
    client.reset();
    front.reset();
  }

  AccountModel& account() { return model->account(); }

  // Turns a callback into a return value. If the wait ends with no answer, the result is
  // unreachable, so a test expecting another outcome fails on its comparison instead of reading an
  // empty optional.
  AccountOutcome run(const std::function<void(AccountModel::Done)>& start) {
    std::optional<AccountOutcome> got;
    start([&](AccountOutcome outcome) { got = outcome; });
    drainUntil([&] { return got.has_value(); });
    return got.value_or(AccountOutcome::of(AccountOutcome::Case::unreachable));
  }
  void finish(const std::function<void(AccountModel::Finished)>& start) {
    bool done = false;
    start([&] { done = true; });
    drainUntil([&] { return done; });
  }
  // Returns void because the ASSERT macros leave the function they stand in. A failure here leaves
  // only signUp, and SetUp goes on, but googletest skips the test body after a fatal failure in
  // SetUp. The tests may therefore dereference the session without checking it first.
  void signUp() {
    ASSERT_EQ(run([&](auto done) { account().startSignUp(roadsEmail, roadsPassword, roadsPassword, done); }),
              AccountOutcome::done());
    auto code = double_->account().latestCode(roadsEmail);
    ASSERT_TRUE(code);
    ASSERT_EQ(run([&](auto done) { account().completeSignUp(*code, done); }), AccountOutcome::done());
    account().recoveryKey().confirmRecoveryKeyKept();
    main.drain();
    ASSERT_TRUE(account().session());
  }

  // Counts over all the requests the double reports, not from a mark taken when the test began, so
  // an expected 1 also says that signing up needed no refresh.
  int refreshRequests() {
    int count = 0;
    for (const auto& request : double_->requests())
      if (request.path == "/v1/sessions/refresh") ++count;
    return count;
  }
  // Reads through a new AccountLocalItems over the same secrets, not through the model, so
  // comparing it with the model's session shows that what is in memory was also written down.
  std::optional<AccountSession> stored() { return AccountLocalItems(secrets, base::UUID{}).session(); }
  std::vector<std::string> accountLines() {
    auto& log = *model->environment().log;
    // Flushed first, so that lines logged just before are among the recent ones. Repeated codes
    // are kept, as the tests count them.
    log.flush();
    std::vector<std::string> codes;
    for (const auto& line : log.recentLines(200))
      if (line.category == "account") codes.push_back(line.code);
    return codes;
  }
  bool noticeShown() {
    for (const auto& shown : notifier->shown())
      if (std::holds_alternative<AppNotification::SignedOutByService>(shown.value)) return true;
    return false;
  }
  // A minute beyond the lifetime, so that no test rests on how the exact moment of expiry is
  // judged.
  void pastTheAccessLifetime() { clock->advance(std::chrono::seconds(AccountRules::accessSeconds + 60)); }

  std::shared_ptr<FakeService> double_;
  std::unique_ptr<platform::DoubleFront> front;
  std::shared_ptr<HttpsServiceClient> client;
};

TEST_F(SignedInRoads, AnExpiredAccessTokenIsRefreshedOnceAndTheRotatedTokensAreKept) {
  // A copy, because the refresh replaces the session's tokens and the old ones are needed for the
  // comparison.
  const auto before = *account().session();
  pastTheAccessLifetime();
  finish([&](auto done) { account().recoveryKey().refreshRecoveryKeyFacts(done); });
  EXPECT_EQ(refreshRequests(), 1);
  ASSERT_TRUE(account().session());
  EXPECT_NE(account().session()->refreshToken, before.refreshToken);
  EXPECT_NE(account().session()->accessToken, before.accessToken);
  EXPECT_EQ(stored(), account().session()) << "the rotated tokens are in the secret store";
  EXPECT_EQ(account().recoveryKey().hasRecoveryKeyCopy(), true) << "the read went through with the new token";
}

// The sign-in's own reads (account settings, terms, unseen reports) may still be on their way and
// share the one refresh: each of its callers logs the refusal, so the line comes at least once.
TEST_F(SignedInRoads, ADisabledAccountEndsHereAfterOneRefreshWithItsLogLine) {
  // The clock stays put, so the access token has not run out: it is the account's state that makes
  // the service refuse it.
  double_->account().setDisabled(roadsEmail, true);
  finish([&](auto done) { account().recoveryKey().refreshRecoveryKeyFacts(done); });
  EXPECT_EQ(account().session(), std::nullopt);
  EXPECT_EQ(stored(), std::nullopt);
  EXPECT_EQ(refreshRequests(), 1);
  auto lines = accountLines();
  EXPECT_GE(std::count(lines.begin(), lines.end(), "account.disabled"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "account.signed_out_by_service"), 0);
  EXPECT_FALSE(noticeShown()) << "ended here, not by the service";
}

TEST_F(SignedInRoads, TheEndOfTheSignInChainEndsTheSessionWithTheNotice) {
  // Past the whole chain the refresh token is of no use either: the one refresh is still asked
  // for, and its refusal ends the session.
  clock->advance(std::chrono::seconds(AccountRules::sessionChainSeconds + 60));
  finish([&](auto done) { account().recoveryKey().refreshRecoveryKeyFacts(done); });
  EXPECT_EQ(refreshRequests(), 1);
  EXPECT_EQ(account().session(), std::nullopt);
  EXPECT_EQ(stored(), std::nullopt);
  EXPECT_TRUE(noticeShown());
  auto lines = accountLines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "account.signed_out_by_service"), 1);
}

TEST_F(SignedInRoads, SessionsTheServiceEndedEndHereWithTheNotice) {
  double_->account().expireSessions(roadsEmail);
  finish([&](auto done) { account().recoveryKey().refreshRecoveryKeyFacts(done); });
  EXPECT_EQ(refreshRequests(), 1);
  EXPECT_EQ(account().session(), std::nullopt);
  EXPECT_TRUE(noticeShown());
}

TEST_F(SignedInRoads, AWrongCurrentPasswordInAPasswordChangeKeepsThePersonSignedIn) {
  // With the token expired as well, the call meets two kinds of refusal. The wrong password must
  // come back as its own outcome and must not be taken for the end of the session.
  pastTheAccessLifetime();
  EXPECT_EQ(run([&](auto done) {
              account().changePassword("not the password at all", "a new long password", "a new long password", done);
            }),
            AccountOutcome::of(AccountOutcome::Case::currentPasswordWrong));
  EXPECT_TRUE(account().session());
  EXPECT_FALSE(noticeShown());
  EXPECT_EQ(run([&](auto done) {
              account().changePassword(roadsPassword, "a new long password", "a new long password", done);
            }),
            AccountOutcome::done());
  EXPECT_EQ(stored(), account().session());
}

TEST_F(SignedInRoads, TheEnginesSupplierWorksFromASerialQueue) {
  pastTheAccessLifetime();
  auto supply = model->serviceTokenSupplier();
  base::SerialQueue engine("app.tallowmere.test-engine");
  std::optional<ServiceKeys> keys;
  std::optional<ServiceDone> done;
  std::atomic<bool> answered{false};
  engine.async([&] {
    // Returning the service's error, not swallowing it, is what tells the supplier that the token
    // was refused; keys is filled only by a run that succeeds.
    done = supply([&](const std::string& token) -> ServiceDone {
      auto read = client->account().keys(token);
      if (!read) return std::unexpected(read.error());
      keys = *read;
      return {};
    });
    // Stored last: once the test's thread loads true, the engine's writes to done and keys are
    // complete and visible to it.
    answered = true;
  });
  drainUntil([&] { return answered.load(); });
  ASSERT_TRUE(done);
  EXPECT_TRUE(*done);
  ASSERT_TRUE(keys);
  EXPECT_TRUE(keys->recoveryKeyCopy);
  EXPECT_EQ(refreshRequests(), 1);
  EXPECT_EQ(stored(), account().session());
}

// The web application opens with a key the double never sees: it keeps the account key sealed
// under the one-time key whose half travels only in the address's fragment.
TEST_F(SignedInRoads, TheWebOpensThroughTheServicesHandover) {
  std::vector<std::string> opened;
  account().web().webBaseURL = "https://web.example.org/";
  // Keeps the address instead of opening a browser, so the test can take its fragment apart.
  account().openURL = [&](const std::string& address) { opened.push_back(address); };
  ASSERT_TRUE(account().web().canOpenWeb());
  std::optional<WebOpenOutcome> outcome;
  const base::UUID record = base::UUID::random();
  account().web().openWeb(record, WebOpenSource::settings, [&](WebOpenOutcome got) { outcome = got; });
  drainUntil([&] { return outcome.has_value(); });
  ASSERT_EQ(outcome->what, WebOpenOutcome::Case::opened);
  ASSERT_EQ(opened.size(), 1u);

  const auto handovers = double_->approvals().handovers();
  ASSERT_EQ(handovers.size(), 1u);
  // The double files a handover under the digest of its code, so the code itself has to come from
  // the opened address.
  const auto& [digest, left] = *handovers.begin();
  const std::string start = "https://web.example.org/from-linux#";
  ASSERT_TRUE(opened[0].starts_with(start));
  // The address is start, code, a dot, then the key. The search begins after start because the
  // host name has dots of its own: with start 35 characters long and a fragment "abc.XYZ", the dot
  // is found at 38 and the code is the 3 characters from 35.
  const std::string code = opened[0].substr(start.size(), opened[0].find('.', start.size()) - start.size());
  EXPECT_EQ(tokenDigest(code), digest) << "the code the service made";
  const std::string prefix = start + code + ".";
  EXPECT_EQ(left.recordID, record);
  auto key = base::base64::decode(opened[0].substr(prefix.size()), base::base64::Alphabet::urlSafe);
  ASSERT_TRUE(key);
  base::Bytes plain;
  const auto accountID = account().session()->accountID;
  // The sealed value is taken as 32 bytes of ciphertext followed by the 16-byte tag, with the
  // nonce kept beside it. The text with the account's ID is authenticated along with it, so
  // another account's ID or another spelling of it would make the opening fail.
  ASSERT_TRUE(AESGCM::openAppending(*key, left.nonce, base::bytesOf("tallowmere/handover/v1|" + lowerIDText(accountID)),
                                    base::ByteView(left.sealedAccountKey).first(32),
                                    base::ByteView(left.sealedAccountKey).last(16), plain));
  EXPECT_TRUE(std::ranges::equal(plain, account().accountKey()->bytes()));

  double_->changeKnobs([](DoubleKnobs& knobs) { knobs.refusesHandovers = true; });
  // Without this the wait below would end at once on the first call's outcome.
  outcome.reset();
  account().web().openWeb(std::nullopt, WebOpenSource::menu, [&](WebOpenOutcome got) { outcome = got; });
  drainUntil([&] { return outcome.has_value(); });
  EXPECT_EQ(outcome->what, WebOpenOutcome::Case::refused);
  EXPECT_EQ(outcome->code, "request.not_found");
  // Still the one address from the first call: a refused handover opens nothing.
  EXPECT_EQ(opened.size(), 1u);
}

}  // namespace
}  // namespace appmodeltest
