/*
 * Builds whole environments over a folder of the test's own, an in-memory settings store, a fixed
 * machine and a fixed clock, then reads back what they stored, logged and recorded. The fixture's
 * `make` supplies the environment and `logged` reduces its log to short texts that compare as a
 * list. Several tests change the store, the folder or the ledger and watch the environment follow.
 * The last test drives an `EventSink` alone, without an environment.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "core/Configuration/RemoteConfigHolder.hpp"
#include "core/Environment/AppEnvironment.hpp"
#include "core/Environment/EventContextHolder.hpp"
#include "core/Environment/LoginCheck.hpp"
#include "core/Environment/MachineFacts.hpp"
#include "core/Events/ProgramEvents.hpp"
#include "core/Secrets/MemorySecretStore.hpp"
#include "core/Settings/MemoryStore.hpp"
#include "core/Store/EventSink.hpp"
#include "packages/consent/ConsentLedger.hpp"
#include "packages/logging/Log.hpp"
#include "testsupport/QuietRemoval.hpp"

namespace {

using namespace tallowmere;

// The folder and the store belong to one test, but calls to `make` within that test share both. A
// second environment therefore finds the settings and files the first one left, unless the test
// clears them.
class Environment : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process ID and the test's name keep tests running side by side apart, as in
    // `tallowmere-env-4711-ExportEventsNameTheirFormat/data`. The data folder sits one level down
    // so that its parent can be removed as a whole.
    folder_ = std::filesystem::temp_directory_path() /
              ("tallowmere-env-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name()) /
              "data";
    // Clears what a stopped run with the same process ID may have left. Nothing is created here:
    // the environment has to make the folder itself, which the first test checks.
    std::filesystem::remove_all(folder_.parent_path());
  }
  // An environment's log and event writers finish on threads of their own, so a folder may still
  // gain a file for a moment after the environment was let go.
  void TearDown() override { EXPECT_TRUE(testsupport::removeOnceQuiet(folder_.parent_path())); }

  // Secrets are kept in memory unless a test passes a store of its own, and single events are
  // logged only on request. The version, the machine and the language are constants that the
  // context checks compare with.
  AppEnvironment make(std::shared_ptr<SecretStore> secrets = std::make_shared<MemorySecretStore>(),
                      bool logsEachEvent = false) {
    FixedMachine::Facts facts;
    facts.machineClass = MachineClass::arm64;
    facts.osVersion = "12.0.0";
    facts.localeIdentifier = "de_DE";
    auto machine = std::make_shared<FixedMachine>(facts);
    // The clock stands still at 1,700,000,000 seconds after the epoch, so the time of an event can
    // be compared for equality.
    return AppEnvironment::make(folder_, store_, std::move(secrets), machine, AppInfo{"1.4", "140", "abc", false},
                                logsEachEvent, [] { return std::chrono::system_clock::from_time_t(1'700'000'000); });
  }

  // The codes (with their "kind" word, if any) of the lines logged in one category.
  static std::vector<std::string> logged(const AppEnvironment& env, std::string_view category) {
    // Lines are written on another thread; without the flush, one logged just before might be
    // missing from the list.
    env.log->flush();
    std::vector<std::string> codes;
    for (const auto& line : env.log->recentLines(100)) {
      if (line.category != category) continue;
      auto code = line.code;
      // Each value that is text is appended, whatever its key, so an event line reads
      // `events.recorded name=export_completed`. Values of other types are left out.
      for (const auto& [key, value] : line.values)
        if (value.string()) code += " " + key + "=" + *value.string();
      codes.push_back(code);
    }
    return codes;
  }

  std::filesystem::path folder_;
  std::shared_ptr<MemoryStore> store_ = std::make_shared<MemoryStore>();
};

TEST_F(Environment, AFreshEnvironmentMakesItsFolderIdentifiersAndContext) {
  auto env = make();
  EXPECT_TRUE(std::filesystem::is_directory(folder_));
  EXPECT_EQ(env.recordingsFolder(), folder_ / "Recordings");
  EXPECT_TRUE(env.identifiers.werePersisted);
  EXPECT_TRUE(env.identifiers.userIDWasCreated);
  // An empty store is stamped with the settings version of this build, 19; the test of a newer
  // build's settings uses 20 for that reason.
  EXPECT_EQ(store_->integer("settingsVersion"), 19);
  EXPECT_EQ(env.transcription.engineMachineClass, MachineClass::arm64);
  EXPECT_TRUE(logged(env, "storage").empty());
  EXPECT_EQ(env.configuration.remoteConfig->source(), marlowgate::ConfigSource::bundled);
  EXPECT_FALSE(env.configuration.remoteConfig->pending());
  auto copy = env;
  EXPECT_EQ(copy.configuration.remoteConfig, env.configuration.remoteConfig) << "copies share one holder";

  auto context = env.eventContext->context();
  EXPECT_EQ(context.appID, "tallowmere");
  EXPECT_EQ(context.platform, "linux");
  EXPECT_EQ(context.machineClass, "arm64");
  EXPECT_EQ(context.appVersion, "1.4");
  EXPECT_EQ(context.build, "140");
  EXPECT_EQ(context.osVersion, "12.0.0");
  EXPECT_EQ(context.locale, "de_DE");
  EXPECT_EQ(context.installID, env.identifiers.installID);
  EXPECT_FALSE(context.accountID);
  EXPECT_EQ(context.configVersion, "");
}

// Transcripts and recordings live below the data folder: other people on this computer never read
// them, whatever the umask or the mode an earlier build left the folder with.
TEST_F(Environment, TheDataFolderIsTheOwnersAlone) {
  namespace fs = std::filesystem;
  // `before` is the mode the folder has when the environment is built, and `name` tells in a
  // failure message which row it was.
  struct Case {
    const char* name;
    std::optional<fs::perms> before;  // none: no folder yet
  };
  for (const auto& c : {Case{"made here", std::nullopt}, Case{"open to everyone", fs::perms::all},
                        Case{"readable by the group and others", fs::perms(0755)}}) {
    fs::remove_all(folder_);
    if (c.before) {
      fs::create_directories(folder_);
      // The mode is set in a step of its own because `create_directories` filters it through the
      // process's umask, so the row could start from a narrower mode than it names.
      fs::permissions(folder_, *c.before);
    }
    // Under a umask of 022 a folder made without further care gets 0777 less 022, which is 0755.
    // The expected 0700 therefore shows that the mode is set on purpose. The umask belongs to the
    // whole process, so the old one is put back right after the build.
    const auto oldMask = ::umask(022);
    auto env = make();
    ::umask(oldMask);
    EXPECT_EQ(fs::status(folder_).permissions(), fs::perms::owner_all) << c.name;
  }
}

TEST_F(Environment, TheOwnerCheckRefusesUntilTheLiveOneIsSet) {
  // A shell that forgets to put in the real check must not show or replace the recovery key.
  auto env = make();
  EXPECT_EQ(env.loginCheck->confirm(LoginReason::showRecoveryKey), LoginAnswer::refused);
  EXPECT_EQ(env.loginCheck->confirm(LoginReason::makeNewRecoveryKey), LoginAnswer::refused);
}

TEST_F(Environment, ConsentToSendFollowsTheLedgerInTheDataFolder) {
  auto env = make();
  EXPECT_EQ(env.consentLedger->folder(), folder_);
  EXPECT_FALSE(env.transcription.consentToSend()) << "no record allows nothing";
  marlowgate::ConsentRecord granted;
  granted.purpose = marlowgate::PurposeID{"openai_transcription"};
  granted.state = marlowgate::ConsentState::granted;
  granted.policyVersion = 4;
  // Asserted, since the answers that follow mean nothing if the record was not stored. The same
  // environment is asked again after each record: consent is looked up at the call, not remembered
  // from the build.
  ASSERT_TRUE(env.consentLedger->record(granted));
  EXPECT_TRUE(env.transcription.consentToSend());
  granted.state = marlowgate::ConsentState::withdrawn;
  ASSERT_TRUE(env.consentLedger->record(granted));
  EXPECT_FALSE(env.transcription.consentToSend());
}

TEST_F(Environment, IsBuiltEvenWhenSecretsCannotBeKept) {
  // Reading succeeds and finds nothing, while writing fails. The environment thus has to make new
  // identifiers and learns only when storing them that they cannot be kept.
  struct Refusing final : SecretStore {
    SecretResult<std::optional<base::Bytes>> read(SecretAccount) override { return std::optional<base::Bytes>{}; }
    SecretResult<void> write(base::ByteView, SecretAccount) override {
      return std::unexpected(SecretFailure{SecretFailure::serviceUnavailable});
    }
    SecretResult<void> remove(SecretAccount) override { return {}; }
  };
  auto env = make(std::make_shared<Refusing>());
  EXPECT_FALSE(env.identifiers.werePersisted);
  // Exactly one line is expected for the whole build, however many writes were refused.
  EXPECT_EQ(logged(env, "storage"), std::vector<std::string>{"storage.secrets_unavailable"});
  EXPECT_NE(env.identifiers.userID, env.identifiers.installID);
}

TEST_F(Environment, EventsCarryTheContextInForceWhenRecorded) {
  auto env = make();
  auto copy = env;  // copies share the queue, the sink and the holders
  // Recorded before an account is set, so this event must stay without one even after the context
  // changes.
  env.record(events::usageReportingTurnedOff());
  auto account = base::UUID::random();
  copy.eventContext->setAccountID(account);
  copy.eventContext->setConfigVersion("2024.3");
  // The account and the version were set through the copy, yet this event is recorded through the
  // first environment: it carries them only because both share one context holder.
  env.recordWholeExportCompleted(false);

  auto kept = env.eventSink->kept();
  // Asserted because the lines below index into the list and would read past its end if an event
  // were missing.
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].name, "usage_reporting_turned_off");
  EXPECT_FALSE(kept[0].accountID);
  EXPECT_EQ(kept[1].accountID, account);
  EXPECT_EQ(kept[1].configVersion, "2024.3");
  EXPECT_EQ(kept[1].platform, "linux");
  EXPECT_EQ(kept[1].vocabularyVersion, 8);
  EXPECT_EQ(kept[1].at.date(), std::chrono::system_clock::from_time_t(1'700'000'000));
  EXPECT_NE(kept[0].eventID, kept[1].eventID);
  // The queue file keeps them too, in the data folder.
  EXPECT_EQ(env.events->queued(), kept);
}

TEST_F(Environment, SettingsOfANewerBuildAreLogged) {
  // Has to come before `make`, which reads the version while building. 20 is one above what this
  // build writes.
  store_->setInteger(20, "settingsVersion");
  auto env = make();
  EXPECT_EQ(logged(env, "storage"), std::vector<std::string>{"storage.newer_version kind=settings"});
  // The higher number stays: it is not lowered to 19, so the newer build still recognises its
  // settings.
  EXPECT_EQ(store_->integer("settingsVersion"), 20);
}

TEST_F(Environment, EventsAreLoggedOnlyWhenAskedTo) {
  auto quiet = make();
  quiet.record(events::usageReportingTurnedOff());
  EXPECT_TRUE(logged(quiet, "events").empty());

  // The second environment uses the same path, so the first one's files go first. The removal
  // waits for quiet because writers on other threads may still add a file.
  ASSERT_TRUE(testsupport::removeOnceQuiet(folder_));
  auto chatty = make(std::make_shared<MemorySecretStore>(), true);
  chatty.record(events::usageReportingTurnedOff());
  chatty.recordWholeExportCompleted(true);
  EXPECT_EQ(logged(chatty, "events"), (std::vector<std::string>{"events.recorded name=usage_reporting_turned_off",
                                                                "events.recorded name=export_completed"}));
}

TEST_F(Environment, ExportEventsNameTheirFormat) {
  auto env = make();
  env.recordExportCompleted(ExportFormat::pdf, false);
  env.recordExportCompleted(ExportFormat::markdown, true);
  env.recordWholeExportCompleted(true);
  env.recordWholeExportCompleted(false);
  env.recordAccountCreated();
  auto kept = env.eventSink->kept();
  ASSERT_EQ(kept.size(), 5u);
  using P = marlowgate::JSONObject;
  EXPECT_EQ(kept[0].name, "export_completed");
  // A single export tells its recording as a property of its own. A whole export has no such
  // property: its flag picks the format word, `everything` with recordings and
  // `everything_transcripts_only` without.
  EXPECT_EQ(kept[0].properties, (P{{"format", "pdf"}, {"with_recording", false}}));
  EXPECT_EQ(kept[1].properties, (P{{"format", "markdown"}, {"with_recording", true}}));
  EXPECT_EQ(kept[2].properties, (P{{"format", "everything"}}));
  EXPECT_EQ(kept[3].properties, (P{{"format", "everything_transcripts_only"}}));
  EXPECT_EQ(kept[4].name, "account_created");
  EXPECT_EQ(kept[4].properties, (P{{"method", "email"}}));
}

TEST_F(Environment, ScreenQualitiesTakeTheBitRateOverride) {
  auto env = make();
  auto sharpest = env.screenQualitySet(ScreenQuality::sharpest);
  EXPECT_FALSE(sharpest.width);
  EXPECT_EQ(sharpest.imagesPerSecond, 30);
  // Set on an environment already built: the override is read when a quality is asked for, so the
  // next call takes it.
  env.recording.screenBitRateOverride = RecordingEnvironment::BitRates{500'000, 700'000};
  for (auto quality : {ScreenQuality::smallest, ScreenQuality::balanced, ScreenQuality::sharpest}) {
    auto set = env.screenQualitySet(quality);
    auto table = ScreenQualitySet::of(quality);
    EXPECT_EQ(set.averageBitRate, 500'000);
    EXPECT_EQ(set.peakBitRate, 700'000);
    // The same two rates are written into the plain table row, so that comparing the whole sets
    // shows that only the rates differ.
    table.averageBitRate = 500'000;
    table.peakBitRate = 700'000;
    EXPECT_EQ(set, table) << "the other columns keep their values";
  }
}

// The vocabulary version serves as a running number here, which lets the sink test tell which
// events were kept and in what order.
QueuedEvent numbered(std::int64_t number) {
  QueuedEvent event;
  event.vocabularyVersion = number;
  return event;
}

TEST(EventSink, KeepsTheNewestThousandUntilAWriterIsAttached) {
  EventSink sink;
  // Events 0 to 1004 are five more than the sink keeps, so 0 to 4 are dropped and the waiting ones
  // run from 5 to 1004.
  for (int i = 0; i < 1005; ++i) sink.take(numbered(i));
  auto waiting = sink.attach([](const QueuedEvent&) {});
  ASSERT_EQ(waiting.size(), 1000u);
  EXPECT_EQ(waiting.front().vocabularyVersion, 5);
  EXPECT_EQ(waiting.back().vocabularyVersion, 1004);
  std::vector<std::int64_t> written;
  // Attaching again replaces the first writer. The list ends up with 7 alone, so the thousand
  // handed out by the first `attach` are not delivered a second time.
  sink.attach([&](const QueuedEvent& e) { written.push_back(e.vocabularyVersion); });
  sink.take(numbered(7));
  EXPECT_EQ(written, std::vector<std::int64_t>{7});
  // With a writer attached, events go straight through and none is kept.
  EXPECT_TRUE(sink.kept().empty());
}

}  // namespace
