// The sharing pass's half in the application model: made only for a signed-in account whose key
// is here, dropped at sign-out with what it had handed over, refused the account's token from then
// on, and never holding up the model as it goes.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "core/Account/AccountKey.hpp"
#include "core/Account/AccountKeyStore.hpp"
#include "core/Account/AccountLocalItems.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/App/AppRecords.hpp"
#include "core/App/AppSync.hpp"
#include "core/App/tests/AppModelFixture.hpp"
#include "core/Library/LibrarySharingApp.hpp"
#include "core/Shares/SharesPass.hpp"
#include "testsupport/Eventually.hpp"

namespace appmodeltest {
namespace {

using namespace tallowmere;

// A service that answers nothing: a build without a service shows no account at all, and these
// computers have one whose service is out of reach.
class SharingOfflineService final : public ServiceClient {
 public:
  std::optional<std::string> transcriptionBaseURL() const override { return std::nullopt; }
  ServiceResult<ConfigurationAnswer> configuration(const std::optional<std::string>&) override {
    return std::unexpected(ServiceError(ServiceUnreachable{}));
  }
  ServiceResult<TranscriptionAllowanceAnswer> transcriptionAllowance(const std::string&) override {
    return std::unexpected(ServiceError(ServiceUnreachable{}));
  }
};

class AppModelSharing : public AppModelTest {
 protected:
  // A session kept from an earlier run; its account key is on this computer or not.
  void launchSignedIn(bool withKey, bool loopRuns = false) {
    AccountSession session;
    session.accountID = base::UUID::random();
    session.email = "zoe@example.org";
    session.deviceID = base::UUID::random();
    session.accessToken = "access-1";
    session.accessExpiresAt = marlowgate::Timestamp::inLocalZone(clock->now() + std::chrono::hours(1));
    session.refreshToken = "refresh-1";
    session.passwordCopyStale = !withKey;
    ASSERT_TRUE(AccountLocalItems(secrets, base::UUID{}).store(session));
    auto env = environment();
    env.account.service = std::make_shared<SharingOfflineService>();
    env.account.syncRunsOnItsOwn = loopRuns;
    events = env.events;
    const auto key = AccountKey::make();
    if (withKey) {
      ASSERT_TRUE(env.account.accountKeys->write(session.accountID, key.key.view()));
    }
    model = AppModel::make(env, main, {transcriptions, sender, nullptr, nullptr});
    main.drain();
  }

  static const ServiceError& sessionExpired() {
    static const ServiceError expired = ServiceRefused{401, "account.session_expired", std::nullopt};
    return expired;
  }
};

TEST_F(AppModelSharing, NoPassWithoutASignedInAccountWhoseKeyIsHere) {
  launch();
  main.drain();
  EXPECT_EQ(model->sync().sharesPass(), nullptr) << "signed out";
  model->sync().stopSharesPass();  // nothing to stop: no harm
  EXPECT_TRUE(model->sync().sharingAgreements().empty());
  EXPECT_EQ(model->sync().librarySharing()->sharesPass(), nullptr);
  model.reset();
  main.drain();

  launchSignedIn(false);
  EXPECT_EQ(model->sync().sharesPass(), nullptr) << "the key is not on this computer";
}

TEST_F(AppModelSharing, ASignedInAccountGetsAPassAndTheLibraryALinkToIt) {
  launchSignedIn(true);
  ASSERT_NE(model->sync().sharesPass(), nullptr);
  auto library = model->sync().librarySharing();
  EXPECT_NE(library->sharesPass(), nullptr);
  EXPECT_EQ(library->recordStore(), model->records().recordStore());
  // Without the person's consent to sharing no link share is made.
  auto refused = model->sync().sharesPass()->makeLinkShare(base::UUID::random(), std::nullopt, false, false,
                                                           "https://tallowmere.example");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), SharesFailure(ShareRefusal::notAllowed));
}

TEST_F(AppModelSharing, SigningOutDropsThePassAndItGetsNoTokenOfTheAccountAnyMore) {
  launchSignedIn(true);
  auto pass = model->sync().sharesPass();
  ASSERT_NE(pass, nullptr);
  auto library = model->sync().librarySharing();
  int told = 0;
  auto observation = library->observeSharing([&] { ++told; });
  const auto revision = library->sharingAgreementsRevision();

  model->account().endLocally();
  main.drain();
  EXPECT_EQ(model->sync().sharesPass(), nullptr);
  EXPECT_EQ(library->sharesPass(), nullptr);
  EXPECT_GT(library->sharingAgreementsRevision(), revision);
  EXPECT_GE(told, 1) << "the library hears that the pass went";
  EXPECT_EQ(model->sync().peopleSharingCount(), 0);

  bool ran = false;
  const auto answer = pass->call<int>([&](const std::string&) -> ServiceResult<int> {
    ran = true;
    return 1;
  });
  EXPECT_FALSE(ran);
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), sessionExpired());
}

// The fault this guards against: a pass inside a signed-in call waits for the main thread, and
// the model going on the main thread waits for the pass.
TEST_F(AppModelSharing, TheModelGoesWhileAPassCallWaitsForTheMainThread) {
  launchSignedIn(true, true);
  auto pass = model->sync().sharesPass();
  ASSERT_NE(pass, nullptr);
  bool ran = false;
  auto answer = std::async(std::launch::async, [pass, &ran] {
    return pass->call<int>([&](const std::string&) -> ServiceResult<int> {
      ran = true;
      return 1;
    });
  });
  // The call (or the loop's own first pass) is waiting for the main thread, which does not run.
  ASSERT_TRUE(testsupport::eventually([&] { return main.pendingCount() > 0; }));
  const std::weak_ptr<AppModel> released = model;
  model.reset();
  EXPECT_TRUE(released.expired());
  const auto result = answer.get();
  EXPECT_FALSE(ran);
  ASSERT_FALSE(result);
  EXPECT_TRUE(std::holds_alternative<ServiceUnreachable>(result.error()) || result.error() == sessionExpired());
  pass.reset();
  main.drain();
}

// The quit ends the pass: no signed-in call from then on, the loop stopped and the pass let go,
// and no new pass after it; none of it waits on the main thread, where a pass call may wait.
TEST_F(AppModelSharing, TheQuitEndsThePassWithoutWaitingOnAPassCallThatWaitsForTheMainThread) {
  launchSignedIn(true, true);
  auto pass = model->sync().sharesPass();
  ASSERT_NE(pass, nullptr);
  SharesPass* const running = pass.get();
  auto answer = std::async(std::launch::async, [running] {
    return running->call<int>([](const std::string&) -> ServiceResult<int> { return 1; });
  });
  ASSERT_TRUE(testsupport::eventually([&] { return main.pendingCount() > 0; }));

  model->lifecycle().appWillTerminate();
  EXPECT_EQ(model->sync().sharesPass(), nullptr);
  EXPECT_EQ(model->sync().librarySharing()->sharesPass(), nullptr);
  // The call that waited was answered as the main thread came back; the loop's end and the
  // pass's release happen on the pass's work queue.
  drainUntil([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
  (void)answer.get();
  drainUntil([&] { return pass.use_count() == 1; });

  bool ran = false;
  const auto after = pass->call<int>([&](const std::string&) -> ServiceResult<int> {
    ran = true;
    return 1;
  });
  EXPECT_FALSE(ran) << "no token after the quit";
  ASSERT_FALSE(after);
  EXPECT_EQ(after.error(), sessionExpired());

  model->sync().startSharesPass();
  EXPECT_EQ(model->sync().sharesPass(), nullptr) << "no new pass once the quit began";
  pass.reset();
}

}  // namespace
}  // namespace appmodeltest
