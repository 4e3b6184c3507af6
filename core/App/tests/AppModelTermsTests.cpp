#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "base/Files.hpp"
#include "core/App/AppRecording.hpp"
#include "core/App/AppUpdates.hpp"
#include "core/App/SetupModel.hpp"
#include "core/App/tests/AppModelFixture.hpp"
#include "core/Configuration/ConfigurationModel.hpp"
#include "core/Configuration/RemoteConfigHolder.hpp"
#include "core/Consent/ConsentModel.hpp"
#include "core/Environment/UpdatesLink.hpp"
#include "core/TranscriptionQueue/TranscriptionQueueLink.hpp"
#include "packages/config/tests/ConfigFixtures.hpp"
#include "packages/consent/ConsentLedger.hpp"
#include "packages/logging/Log.hpp"

namespace appmodeltest {
namespace {

// Updates as an update feed would answer them: the running build, and the newest build the feed
// offers once it was read.
class FeedUpdates final : public UpdatesLink {
 public:
  void appDidLaunch() override { ++launches; }
  std::int64_t build() const override { return 100; }
  std::optional<RequiredUpdate> required(std::int64_t minimum, const std::string& reason) const override {
    if (minimum <= 0 || build() >= minimum) return std::nullopt;
    return RequiredUpdate{minimum, reason, !feedRead || newestOffered.value_or(0) >= minimum};
  }
  void becameIdle() override {}

  bool feedRead = false;
  std::optional<std::int64_t> newestOffered;
  int launches = 0;
};

// A queue that is in the middle of a record.
class TranscribingQueue final : public TranscriptionQueueLink {
 public:
  void kick() override {}
  void setupChanged() override {}
  void retry() override {}
  void retry(const base::UUID&) override {}
  void stopWorkOn(const base::UUID&) override {}
  void holdOff(const std::vector<base::UUID>&) override {}
  void releaseHoldOff(const std::vector<base::UUID>&) override {}
  bool isTranscribing() const override { return true; }
  std::optional<base::UUID> active() const override { return std::nullopt; }
  std::optional<TranscriptionProgress> progress() const override { return std::nullopt; }
  std::set<base::UUID> saveFailures() const override { return {}; }
};

class AppModelTermsTest : public AppModelTest {
 protected:
  void launchWith(std::shared_ptr<UpdatesLink> updates) {
    auto env = environment();
    events = env.events;
    events->removeAll();  // the queue file outlives a launch; each case looks at its own events
    model = AppModel::make(env, main, {transcriptions, sender, nullptr, nullptr, std::move(updates)});
  }
  // The "update_required" events recorded so far, by their "available" value.
  std::vector<bool> updateEvents() const {
    std::vector<bool> found;
    for (const auto& queued : events->queued())
      if (queued.name == "update_required") {
        EXPECT_EQ(queued.properties.at("minimumBuild"), marlowgate::JSONValue(std::int64_t(120)));
        found.push_back(*queued.properties.at("available").boolean());
      }
    return found;
  }
  int unavailableLogged() const {
    model->environment().log->flush();
    const auto lines = model->environment().log->recentLines(100);
    return int(std::ranges::count_if(lines, [](const auto& line) {
      return line.category == "config" && line.code == "config.minimum_build_unavailable";
    }));
  }
};

// Only the newest terms record with terms 1 and policy 4 counts; accepting clears a start's ask.
TEST_F(AppModelTermsTest, TermsCountAsAcceptedOnlyForTheCurrentVersions) {
  launch();
  ASSERT_TRUE(model->environment().consentLedger->record(marlowgate::TermsRecord{
      1, 3, "1", marlowgate::Timestamp::fromSeconds(1.7e9, 0).value(), marlowgate::Surface::linuxDesktop}));
  EXPECT_FALSE(model->termsAccepted()) << "an older policy";
  start();
  EXPECT_TRUE(model->state().termsAskedByStart);
  EXPECT_EQ(model->recording().session(), nullptr);

  model->acceptTerms();
  EXPECT_TRUE(model->termsAccepted());
  EXPECT_FALSE(model->state().termsAskedByStart);
  start();
  EXPECT_NE(model->recording().session(), nullptr) << "accepted terms let a start through";
  model->recording().finishRecording();
}

TEST_F(AppModelTermsTest, WithoutAnAccountTheUsageSwitchTurnsThisComputersReportingAtOnce) {
  launch();
  for (const bool on : {false, true, false}) {
    model->setUsageReporting(on);
    EXPECT_EQ(model->consent().usageOn(), on);
  }
  // Each change reaches the events sender; the person's own "off" sends its event.
  EXPECT_EQ(sender->turnedOffs, (std::vector<bool>{true, true}));
  EXPECT_EQ(sender->turnedOns, 1);
}

// What a minimum build does to starts and to what is reported, as the update feed answers.
TEST_F(AppModelTermsTest, ARequiredUpdateBlocksStartsOnlyWhileItCanBeInstalledAndIsReportedOnceOrEveryTime) {
  struct Case {
    const char* name;
    std::int64_t minimum;
    bool feedRead;
    std::optional<std::int64_t> newest;
    std::optional<bool> available;  // none: no update is required
    std::vector<bool> reported;     // after noting it twice
    int errors;
  };
  const Case cases[] = {
      {"no minimum", 0, false, std::nullopt, std::nullopt, {}, 0},
      {"a minimum this build reaches", 100, false, std::nullopt, std::nullopt, {}, 0},
      {"above this build, the feed not read yet", 120, false, std::nullopt, true, {true}, 0},
      {"above this build, offered by the feed", 120, true, 125, true, {true}, 0},
      {"above this build, nothing new enough offered", 120, true, 110, false, {false, false}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto updates = std::make_shared<FeedUpdates>();
    updates->feedRead = c.feedRead;
    updates->newestOffered = c.newest;
    launchWith(updates);
    acceptTerms();
    model->lifecycle().appDidLaunch(false);
    EXPECT_EQ(updates->launches, 1);
    model->updates().setMinimumBuild({c.minimum, "security"});
    const auto required = model->updates().requiredUpdate();
    ASSERT_EQ(required.has_value(), c.available.has_value());
    if (required) {
      EXPECT_EQ(*required, (RequiredUpdate{c.minimum, "security", *c.available}));
    }
    const bool blocks = c.available.value_or(false);
    EXPECT_EQ(model->recording().canStartRecording(), !blocks);
    start();
    EXPECT_EQ(model->recording().session() != nullptr, !blocks);
    if (model->recording().session()) model->recording().finishRecording();

    model->updates().noteRequiredUpdate();
    model->updates().noteRequiredUpdate();
    EXPECT_EQ(updateEvents(), c.reported);
    EXPECT_EQ(unavailableLogged(), c.errors);
    model.reset();
    main.drain();
  }
}

// The model takes the minimum build of the configuration in force when it is made (the kept or
// built-in copy: no configuration model fetches yet), and the setup model takes the configuration.
TEST_F(AppModelTermsTest, TheConfigurationInForceWhenTheModelIsMadeSetsTheMinimumBuild) {
  struct Case {
    const char* name;
    std::optional<std::int64_t> kept;  // none: the built-in copy
    AppModelState::MinimumBuild expected;
    bool blocks;
  };
  const Case cases[] = {
      {"the built-in copy", std::nullopt, {0, ""}, false},
      {"a kept copy below this build", 90, {90, "security"}, false},
      {"a kept copy above this build", 120, {120, "security"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto env = environment();
    std::string version = RemoteConfig::builtIn().version;
    // A kept copy is the signed envelope an earlier run fetched, beside the data.
    std::filesystem::remove(dataFolder() / ConfigurationModel::keptFileName);
    if (c.kept) {
      version = "2026-12-01." + std::to_string(*c.kept);
      auto kept = configfixtures::goodDocument(version);
      kept["minimumBuild"] = *c.kept;
      kept["requiredReason"] = "security";
      ASSERT_TRUE(base::files::writeAtomically(dataFolder() / ConfigurationModel::keptFileName,
                                               configfixtures::envelopeBytes(kept)));
      env.configuration.remoteConfigPublicKey = configfixtures::publicKey;
      env.configuration.remoteConfigEnvironment = "production";
    }
    model = AppModel::make(env, main, {transcriptions, sender, nullptr, nullptr, std::make_shared<FeedUpdates>()});
    acceptTerms();
    EXPECT_EQ(model->state().minimumBuild, c.expected);
    EXPECT_EQ(model->setup().remoteConfig().document.version, version);
    EXPECT_EQ(model->updates().requiredUpdate().has_value(), c.blocks);
    EXPECT_EQ(model->recording().canStartRecording(), !c.blocks);
    model.reset();
    main.drain();
  }
}

TEST_F(AppModelTermsTest, AnUpdateWaitsWhileARecordingRunsOrARecordIsTranscribed) {
  launch();
  acceptTerms();
  EXPECT_TRUE(model->updates().isIdleForUpdate());
  start();
  EXPECT_FALSE(model->updates().isIdleForUpdate()) << "recording";
  model->recording().pauseRecording();
  EXPECT_FALSE(model->updates().isIdleForUpdate()) << "paused";
  model->recording().finishRecording();
  EXPECT_TRUE(model->updates().isIdleForUpdate());

  model.reset();
  main.drain();
  auto env = environment();
  model = AppModel::make(env, main, {std::make_shared<TranscribingQueue>(), sender, nullptr, nullptr});
  EXPECT_FALSE(model->updates().isIdleForUpdate()) << "transcribing";
}

}  // namespace
}  // namespace appmodeltest
