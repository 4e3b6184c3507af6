// The remote configuration while the program runs, over the in-process service double: a newer
// signed configuration the service publishes is put in force without a relaunch, at once while the
// program is idle and only once a recording has ended otherwise; the update it requires is the
// model's own updates model's to judge.
#include <string>

#include "core/App/AppRecording.hpp"
#include "core/App/AppUpdates.hpp"
#include "core/App/SetupModel.hpp"
#include "core/App/tests/AppModelDoubleFixture.hpp"
#include "core/Configuration/ConfigurationModel.hpp"
#include "core/Updates/UpdatesModel.hpp"
#include "packages/config/tests/ConfigFixtures.hpp"

namespace appmodeltest {
namespace {

class AppModelConfigurationTest : public AppModelOnTheDoubleTest {
 protected:
  void launchTrustingTheTestKey() {
    auto env = doubleEnvironment();
    env.configuration.remoteConfigPublicKey = configfixtures::publicKey;
    env.configuration.remoteConfigEnvironment = "production";
    launchOnTheDouble(env, nullptr);
    acceptTerms();
  }
  // The service publishes this version, signed with the key the build trusts.
  void publish(const std::string& version, std::int64_t minimumBuild) {
    auto document = configfixtures::goodDocument(version);
    document["minimumBuild"] = minimumBuild;
    document["requiredReason"] = minimumBuild > 0 ? "A fix you need." : "";
    auto envelope = configfixtures::envelopeBytes(document);
    fake->changeKnobs([&](DoubleKnobs& knobs) { knobs.servedConfiguration = ServedConfiguration{envelope, version}; });
  }
  void refreshAndWait() {
    bool done = false;
    model->updates().configuration()->refresh([&] { done = true; });
    drainUntil([&] { return done; });
  }
  std::string versionInForce() const { return model->setup().remoteConfig().document.version; }
};

TEST_F(AppModelConfigurationTest, ANewerSignedConfigurationAppliesWithoutARelaunchAndWaitsForTheRecordingToEnd) {
  publish("2026-12-01.5", 150);
  launchTrustingTheTestKey();
  ASSERT_NE(model->updates().updatesModel(), nullptr) << "without updates given, the model has its own";
  EXPECT_EQ(model->updates().requiredUpdate(), std::nullopt);

  // The launch fetches; idle, the new one is in force at once and its minimum build is the model's.
  model->lifecycle().appDidLaunch(false);
  drainUntil([&] { return versionInForce() == "2026-12-01.5"; });
  EXPECT_EQ(model->state().minimumBuild.build, 150);
  const auto required = model->updates().requiredUpdate();
  ASSERT_TRUE(required.has_value()) << "build 140 runs below 150";
  EXPECT_TRUE(required->available) << "the update feed has not been read yet";
  EXPECT_TRUE(model->updates().configuration()->fetchedAt().has_value());
  EXPECT_TRUE(model->updates().configuration()->appliedAt().has_value());

  // The next one arrives during a recording: it waits until the recording ends.
  model->updates().setMinimumBuild({0, ""});  // lets the recording start
  start();
  ASSERT_TRUE(model->isRecordingOrPaused());
  publish("2026-12-01.6", 0);
  refreshAndWait();
  EXPECT_EQ(versionInForce(), "2026-12-01.5");
  record(0.3);
  model->recording().discardRecording();
  drainUntil([&] { return !model->isRecordingOrPaused(); });
  EXPECT_EQ(versionInForce(), "2026-12-01.6");
  EXPECT_EQ(model->state().minimumBuild.build, 0);
  EXPECT_EQ(model->updates().requiredUpdate(), std::nullopt);
}

TEST_F(AppModelConfigurationTest, AnEnvelopeSignedWithAnotherKeyChangesNothing) {
  launchTrustingTheTestKey();
  const auto before = versionInForce();
  const auto appliedBefore = model->updates().configuration()->appliedAt();
  clock->advance(std::chrono::seconds(5));
  auto document = configfixtures::goodDocument("2026-12-01.7");
  auto foreign = configfixtures::envelopeBytes(document, configfixtures::otherSigningKey);
  fake->changeKnobs([&](DoubleKnobs& knobs) {
    knobs.servedConfiguration = ServedConfiguration{foreign, "2026-12-01.7"};
  });
  refreshAndWait();
  EXPECT_TRUE(model->updates().configuration()->fetchedAt().has_value()) << "the service answered";
  EXPECT_EQ(versionInForce(), before);
  EXPECT_EQ(model->updates().configuration()->appliedAt(), appliedBefore) << "nothing new was put in force";
}

}  // namespace
}  // namespace appmodeltest
