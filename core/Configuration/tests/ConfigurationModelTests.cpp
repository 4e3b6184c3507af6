/*
 * Drives the configuration model through fetching, applying, waiting and stopping with no network,
 * threads or real time. The fixture hands the model a scripted service, a manual clock and a
 * manual main queue, and records what it asks, logs, stamps and announces. Background work runs
 * inline by default, so a refresh takes its scripted answer at once, but the effect shows only
 * after the main queue is drained. Tests therefore queue answers first, then refresh or wake, then
 * drain, then look at the holder and the recorded lists.
 */
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

#include "base/Files.hpp"
#include "base/MainQueue.hpp"
#include "core/Configuration/ConfigurationModel.hpp"
#include "core/Configuration/tests/ConfigurationModelProbe.hpp"
#include "packages/config/tests/ConfigFixtures.hpp"
#include "packages/logging/Log.hpp"

namespace {

namespace fs = std::filesystem;
using namespace tallowmere;
using marlowgate::ConfigSource;
using marlowgate::JSONObject;
using marlowgate::JSONValue;
using Answer = ConfigurationModel::Answer;

// Swallows what would go to the system's log. The tests read log lines from the sink passed to the
// log instead.
class SilentSystemLog : public marlowgate::SystemLog {
 public:
  bool isEnabled(marlowgate::LogLevel) const override { return false; }
  void write(std::string_view, std::string_view, marlowgate::LogLevel, std::string_view) override {}
};

// A signed answer carrying the good document under the given version, as the service would send
// it.
Answer envelope(const std::string& version) {
  return {Answer::Case::envelope, configfixtures::envelopeBytes(configfixtures::goodDocument(version))};
}

class ConfigurationModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random part gives each test its own folder, so a kept copy from one test is not found by
    // another.
    folder = fs::temp_directory_path() / ("configuration-model-" + base::UUID::random().text());
    fs::create_directories(folder);
  }
  void TearDown() override {
    // The model goes first, while the folder and the recording members it uses still exist.
    model.reset();
    fs::remove_all(folder);
  }

  ConfigurationModel::Dependencies dependencies() {
    ConfigurationModel::Dependencies d;
    d.dataFolder = folder;
    d.log = log;
    d.holder = holder;
    d.clock = clock;
    d.mainQueue = &main;
    // The program's own document serves as the bundled copy, so a test can compare the applied one
    // with builtIn().
    d.bundledRemoteConfig = base::bytesOf(*RemoteConfig::builtIn().encode());
    d.publicKey = configfixtures::publicKey;
    d.environment = "production";
    // Answers are used up in order, one per request. An empty queue gives nullopt, which stands
    // for a service that could not be reached; the tag is recorded either way.
    d.fetch = [this](const std::optional<std::string>& tag) -> std::optional<Answer> {
      asked.push_back(tag);
      if (answers.empty()) return std::nullopt;
      auto answer = answers.front();
      answers.pop_front();
      return answer;
    };
    d.setConfigVersion = [this](const std::string& version) { stampedVersion = version; };
    // Runs the work on the spot. A test that needs an answer to arrive late replaces this with a
    // list.
    d.background = [](ConfigurationModel::Work work) { work(); };
    // Pauses are recorded and not waited for: a test ends one by calling the stored work itself.
    d.after = [this](std::chrono::seconds delay, ConfigurationModel::Work work) {
      pauses.push_back(delay);
      scheduled.push_back(std::move(work));
    };
    return d;
  }

  void make(ConfigurationModel::Dependencies d) {
    // Idleness is read through the fixture at the time of the call, so a test may change `idle`
    // after construction.
    model = std::make_unique<ConfigurationModel>(
        std::move(d), [this] { return idle; }, [this](const RemoteConfig& config) { applied.push_back(config); });
  }
  void make() { make(dependencies()); }

  // The codes of the lines logged, with their "source" token where they have one.
  std::vector<std::string> logged() const {
    std::vector<std::string> out;
    for (const auto& line : lines) {
      std::string text = line.code;
      if (auto source = line.values.find("source"); source != line.values.end()) text += " " + *source->second.string();
      out.push_back(text);
    }
    return out;
  }
  const marlowgate::LogLine& lastLine() const { return lines.back(); }

  fs::path folder;
  // Declared before the log, whose sink appends here.
  std::vector<marlowgate::LogLine> lines;
  std::shared_ptr<marlowgate::Log> log = std::make_shared<marlowgate::Log>(
      marlowgate::FixedText("app.tallowmere"), nullptr, [] { return marlowgate::Timestamp{}; },
      [this](const marlowgate::LogLine& line) { lines.push_back(line); }, std::make_shared<SilentSystemLog>());
  std::shared_ptr<RemoteConfigHolder> holder = std::make_shared<RemoteConfigHolder>();
  std::shared_ptr<base::ManualClock> clock = std::make_shared<base::ManualClock>();
  base::ManualMainQueue main;
  std::deque<Answer> answers;
  std::vector<std::optional<std::string>> asked;
  std::vector<std::chrono::seconds> pauses;
  std::vector<ConfigurationModel::Work> scheduled;
  std::string stampedVersion;
  bool idle = true;
  std::vector<RemoteConfig> applied;
  // Declared last and so destroyed first, before the members its callbacks refer to.
  std::unique_ptr<ConfigurationModel> model;
};

// The constructor alone puts the bundled copy in force, announces it and stamps its version; no
// start() or drain is needed.
TEST_F(ConfigurationModelTest, ConstructionAppliesTheBuiltInDocumentWithoutAFetch) {
  make();
  EXPECT_EQ(logged(), (std::vector<std::string>{"config.applied bundled"}));
  EXPECT_EQ(model->source(), ConfigSource::bundled);
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_EQ(applied[0].document, RemoteConfig::builtIn());
  EXPECT_EQ(stampedVersion, "2026-11-12.0");
  EXPECT_TRUE(model->appliedAt());
  EXPECT_TRUE(asked.empty());
}

// A kept copy is checked against the public key before use. One that fails is deleted, and
// construction goes on with the bundled copy, so the order of the two log lines matters.
TEST_F(ConfigurationModelTest, AKeptCopySignedWithAnotherKeyIsLoggedAndRemoved) {
  auto kept = folder / "remote-config.json";
  auto foreign = configfixtures::envelopeBytes(configfixtures::goodDocument(), configfixtures::otherSigningKey);
  ASSERT_TRUE(base::files::writeAtomically(kept, base::ByteView(foreign)));
  make();
  EXPECT_EQ(logged(), (std::vector<std::string>{"config.signature_invalid kept", "config.applied bundled"}));
  EXPECT_EQ(lines[0].values.at("deleted"), JSONValue(true));
  EXPECT_FALSE(fs::exists(kept));
}

// A bundled copy that does not read leaves the model without a loader. Starting and waking then do
// nothing, while the holder still offers the built-in document to its readers.
TEST_F(ConfigurationModelTest, AnUnusableBuiltInCopyStopsTheMachinery) {
  auto d = dependencies();
  d.bundledRemoteConfig = base::bytesOf("{}");
  make(std::move(d));
  EXPECT_EQ(logged(), (std::vector<std::string>{"config.unreadable bundled"}));
  EXPECT_FALSE(probeOf(*model).hasLoader());
  EXPECT_TRUE(applied.empty());
  // A good answer is ready, so a fetch that did happen would show in the holder as well as in
  // `asked`.
  answers.push_back(envelope("2026-12-01.1"));
  model->start();
  model->wake();
  main.drain();
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(holder->applied().document, RemoteConfig::builtIn());
}

// Without a key no fetched envelope could be verified, so neither start() nor wake() sends a
// request, and the bundled copy stays in force.
TEST_F(ConfigurationModelTest, WithoutAPublicKeyTheServiceIsNeverAsked) {
  auto d = dependencies();
  d.publicKey = std::nullopt;
  make(std::move(d));
  model->start();
  model->wake();
  main.drain();
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(model->source(), ConfigSource::bundled);
}

TEST_F(ConfigurationModelTest, ANewConfigurationIsAppliedAtOnceWhileIdle) {
  make();
  answers.push_back(envelope("2026-12-01.1"));
  model->refresh();
  main.drain();
  EXPECT_EQ(model->source(), ConfigSource::fetched);
  EXPECT_EQ(holder->applied().document.version, "2026-12-01.1");
  EXPECT_EQ(logged().back(), "config.applied fetched");
  EXPECT_EQ(lastLine().values.at("switchesOn"), JSONValue(1));
  EXPECT_EQ(stampedVersion, "2026-12-01.1");
  // One announcement came from construction and one from the fetch.
  EXPECT_EQ(applied.size(), 2u);

  // The same configuration again is neither logged nor announced; the kept version is the tag.
  answers.push_back(envelope("2026-12-01.1"));
  // Counted before the second refresh, so that a further log line would show.
  auto count = lines.size();
  model->refresh();
  main.drain();
  EXPECT_EQ(lines.size(), count);
  EXPECT_EQ(applied.size(), 2u);
  EXPECT_EQ(asked, (std::vector<std::optional<std::string>>{std::nullopt, "2026-12-01.1"}));
}

// Both answers are fetched while the app is busy. The second replaces the first in the waiting
// place, so going idle applies 2026-12-01.2 and 2026-12-01.1 is never announced.
TEST_F(ConfigurationModelTest, WhileBusyOnlyTheLatestConfigurationWaitsForIdle) {
  make();
  idle = false;
  answers.push_back(envelope("2026-12-01.1"));
  answers.push_back(envelope("2026-12-01.2"));
  model->refresh();
  model->refresh();
  main.drain();
  EXPECT_EQ(model->source(), ConfigSource::bundled);
  EXPECT_EQ(holder->applied().document, RemoteConfig::builtIn());
  EXPECT_EQ(applied.size(), 1u);

  // A fetch equal to what is in force leaves the waiting one alone.
  answers.push_back({Answer::Case::notModified, {}});
  // The kept file is deleted before this fetch, yet the configuration still waits, because the
  // holder has it in memory.
  fs::remove(folder / "remote-config.json");
  model->refresh();
  main.drain();
  ASSERT_TRUE(holder->pending());

  model->appBecameIdle();
  EXPECT_EQ(holder->applied().document.version, "2026-12-01.2");
  EXPECT_EQ(model->source(), ConfigSource::fetched);
  EXPECT_EQ(logged().back(), "config.applied fetched");
  EXPECT_EQ(applied.size(), 2u);
  EXPECT_EQ(stampedVersion, "2026-12-01.2");
  // Nothing waits any more, so becoming idle again announces nothing.
  model->appBecameIdle();
  EXPECT_EQ(applied.size(), 2u);
}

// The fetch time marks the last answer of the service, not the last success. "Nothing published"
// is an answer and moves it, though it is logged as a failure; an unreachable service does not, so
// the next wake may try again at once.
TEST_F(ConfigurationModelTest, FetchFailuresAndTheirEffectOnTheFetchTime) {
  make();
  struct Case {
    const char* name;
    std::optional<Answer> answer;
    bool movesFetchedAt;
    std::optional<bool> notPublished;  // the flag of "config.fetch_failed", when one is logged
  };
  const Case cases[] = {
      {"service unreachable", std::nullopt, false, false},
      {"nothing published", Answer{Answer::Case::notPublished, {}}, true, true},
      {"not modified", Answer{Answer::Case::notModified, {}}, true, std::nullopt},
  };
  // The cases share one model and run in order, so the answers and log lines left by the one
  // before are cleared first.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answers.clear();
    if (c.answer) answers.push_back(*c.answer);
    auto before = model->fetchedAt();
    // The manual clock stands still by itself; without this step a renewed fetch time could equal
    // the old one.
    clock->advance(std::chrono::seconds(10));
    lines.clear();
    model->refresh();
    main.drain();
    EXPECT_EQ(model->fetchedAt() != before, c.movesFetchedAt);
    if (c.notPublished) {
      ASSERT_EQ(logged(), (std::vector<std::string>{"config.fetch_failed"}));
      EXPECT_EQ(lines[0].values.at("notPublished"), JSONValue(*c.notPublished));
    } else {
      EXPECT_TRUE(lines.empty());
    }
    EXPECT_EQ(applied.size(), 1u);
  }
}

// The limit is 21600 seconds counted from the last answer. At 21599 a wake asks nothing; one
// second later it asks.
TEST_F(ConfigurationModelTest, AWakeFetchesOnlyWhenTheLastAnswerIsSixHoursOld) {
  make();
  model->wake();  // never fetched: fetches
  main.drain();
  EXPECT_EQ(asked.size(), 1u);
  // The first wake got no answer, so the fetch time is still unset and this wake asks again
  // without any delay.
  answers.push_back({Answer::Case::notModified, {}});
  model->wake();
  main.drain();
  EXPECT_EQ(asked.size(), 2u);
  clock->advance(std::chrono::seconds(21599));
  model->wake();
  main.drain();
  EXPECT_EQ(asked.size(), 2u);
  clock->advance(std::chrono::seconds(1));
  model->wake();
  main.drain();
  EXPECT_EQ(asked.size(), 3u);
}

// Each round fetches and then schedules the next, so one pause is outstanding at a time. A second
// start() while running adds neither a fetch nor a second chain of pauses.
TEST_F(ConfigurationModelTest, StartingFetchesAtOnceThenEverySixHours) {
  make();
  model->start();
  model->start();
  main.drain();
  EXPECT_EQ(asked.size(), 1u);
  ASSERT_EQ(scheduled.size(), 1u);
  EXPECT_EQ(pauses[0], std::chrono::seconds(21600));

  // Ending the pause by hand stands for six hours passing: it brings the second fetch and
  // schedules the following pause.
  scheduled[0]();
  main.drain();
  EXPECT_EQ(asked.size(), 2u);
  ASSERT_EQ(scheduled.size(), 2u);

  model->stop();
  scheduled[1]();  // a pause that ends after stop fetches nothing
  main.drain();
  EXPECT_EQ(asked.size(), 2u);
  // Stopping is not final: a new start() fetches at once again.
  model->start();
  main.drain();
  EXPECT_EQ(asked.size(), 3u);
}

// The background work may outlive the model, so it must not reach the model through a plain
// pointer. The holder is shared with the fixture and can still be examined afterwards.
TEST_F(ConfigurationModelTest, AnAnswerArrivingAfterTheModelIsGoneIsDropped) {
  auto d = dependencies();
  std::vector<ConfigurationModel::Work> background;
  // Keeps the work back, so that the model can be destroyed between the request and its answer.
  d.background = [&](ConfigurationModel::Work work) { background.push_back(std::move(work)); };
  make(std::move(d));
  answers.push_back(envelope("2026-12-01.1"));
  model->refresh();
  model.reset();
  ASSERT_EQ(background.size(), 1u);
  background[0]();
  main.drain();
  EXPECT_EQ(holder->applied().document, RemoteConfig::builtIn());
}

}  // namespace
