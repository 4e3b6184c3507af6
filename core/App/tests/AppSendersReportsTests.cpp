// The model's problem-report parts and its diagnostics: the report windows' models, the file made
// in the background with the setup's busy flag, what the file tells of the live parts, and the
// facts every crash report carries.
#include <atomic>
#include <future>
#include <optional>
#include <thread>

#include "core/AccountModel/AccountModel.hpp"
#include "core/AccountModel/AccountRecoveryKey.hpp"
#include "core/App/AppRecording.hpp"
#include "core/App/AppRecords.hpp"
#include "core/App/AppSenders.hpp"
#include "core/App/DiagnosticsMaker.hpp"
#include "core/App/SetupModel.hpp"
#include "core/App/tests/AppModelFixture.hpp"
#include "core/Environment/EventContextHolder.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Reports/MyReportsModel.hpp"
#include "core/Reports/ReportDraft.hpp"
#include "core/Reports/ReportDraftModel.hpp"
#include "core/Reports/ReportDraftStore.hpp"
#include "core/Reports/ReportSender.hpp"
#include "core/Service/ReportRecords.hpp"
#include "core/ServiceDouble/FakeService.hpp"
#include "core/ServiceRules/RulesAccounts.hpp"
#include "core/ServiceRules/RulesReportDesk.hpp"
#include "core/Settings/TranscriptionSettings.hpp"
#include "core/Store/Sync/RecordingFileRow.hpp"
#include "core/TranscriptionQueue/tests/QueueFixture.hpp"
#include "core/Updates/ReleaseNotes.hpp"

namespace appmodeltest {
namespace {

// An events sender whose diagnostics answers are set by the test; it records which thread asked.
class DiagnosedEventsSender final : public EventsSenderLink {
 public:
  void start() override {}
  void kick() override {}
  void turnedOn() override {}
  void turnedOff(bool) override {}
  void endForQuit() override {}
  std::optional<std::chrono::system_clock::time_point> lastStoredAt() override {
    askedOnMain = askedOnMain || mainThread == std::this_thread::get_id();
    return stored;
  }
  std::int64_t rejectedSinceLaunch() override { return rejected; }

  std::thread::id mainThread = std::this_thread::get_id();
  std::atomic<bool> askedOnMain = false;
  std::optional<std::chrono::system_clock::time_point> stored;
  std::int64_t rejected = 0;
};

class AppModelReportsTest : public AppModelTest {
 protected:
  void launchWith(std::shared_ptr<EventsSenderLink> eventsSender) {
    auto env = environment();
    events = env.events;
    events->removeAll();
    model = AppModel::make(env, main, {transcriptions, std::move(eventsSender), nullptr, nullptr});
  }

  // Makes the file in the background and waits for it on the main queue.
  std::pair<DiagnosticsFile, std::string> madeInBackground() {
    std::optional<std::pair<DiagnosticsFile, std::string>> made;
    model->senders().makeDiagnosticsInBackground(
        [&](const DiagnosticsFile& file, const std::string& text) { made.emplace(file, text); });
    drainUntil([&] { return made.has_value(); });
    return *made;
  }
};

TEST_F(AppModelReportsTest, TheFileIsMadeOffTheMainThreadWhileTheBusyFlagIsUp) {
  launch();
  std::atomic<bool> madeOnMain = true;
  model->senders().diagnosticsSources.whereMade = [&](DiagnosticsBuilder::State&) { madeOnMain = main.isMainThread(); };
  int announced = 0;
  auto seen = model->setup().changeNotifier().observe([&] { ++announced; });

  std::vector<std::string> texts;
  auto keep = [&](const DiagnosticsFile&, const std::string& text) { texts.push_back(text); };
  model->senders().makeDiagnosticsInBackground(keep);
  EXPECT_TRUE(model->setup().makingDiagnostics);
  // A second making while the first runs: the flag stays up until the last one ends.
  model->senders().makeDiagnosticsInBackground(keep);
  drainUntil([&] { return texts.size() >= 1; });
  if (texts.size() == 1) {
    EXPECT_TRUE(model->setup().makingDiagnostics);
  }
  drainUntil([&] { return texts.size() == 2; });
  EXPECT_FALSE(model->setup().makingDiagnostics);
  EXPECT_FALSE(madeOnMain);
  EXPECT_TRUE(texts[0].starts_with("{\n  \"formatVersion\" : ")) << texts[0].substr(0, 80);
  main.drain();
  EXPECT_GE(announced, 2) << "the flag's rise and fall are announced";
}

TEST_F(AppModelReportsTest, AMakingThatEndsAfterTheModelWentAnswersNothing) {
  launch();
  bool answered = false;
  model->senders().makeDiagnosticsInBackground([&](const DiagnosticsFile&, const std::string&) { answered = true; });
  std::weak_ptr<AppModel> released = model;
  model.reset();
  drainUntil([&] { return released.expired(); });
  EXPECT_FALSE(answered);
}

// What the file tells of the parts that talk to the service, from the live components: the account
// signed out, sync off, no reports sent, the usage events' last batch and refusals as the sender
// says (asked off the main thread: it answers on its own queue), the recordings-sync answer from
// the settings, and the updates as the main-thread source gives them.
TEST_F(AppModelReportsTest, TheFileTellsOfTheAccountSyncReportsEventsAndUpdatesAsTheyAreNow) {
  auto sender = std::make_shared<DiagnosedEventsSender>();
  sender->stored = std::chrono::system_clock::time_point(std::chrono::seconds(1'760'000'000));
  sender->rejected = 3;
  settingsStore->setString("no", "recordingsSyncAnswer");
  launchWith(sender);
  model->senders().diagnosticsSources.onMainThread = [&](DiagnosticsBuilder::State& state) {
    EXPECT_TRUE(main.isMainThread());
    state.updates = DiagnosticsBuilder::UpdateFacts{
        .lastCheckAt = std::nullopt, .waitingBuild = 151, .lastFailure = ErrorCode::updateCheckNotStarted};
  };

  const auto [file, text] = madeInBackground();
  EXPECT_FALSE(file.account.signedIn);
  EXPECT_FALSE(file.syncState.on);
  EXPECT_EQ(file.reports.sent, 0);
  EXPECT_EQ(file.reports.waiting, 0);
  ASSERT_TRUE(file.usageEvents.lastBatchStoredAt);
  EXPECT_EQ(file.usageEvents.lastBatchStoredAt->millisecondsSince1970, 1'760'000'000'000);
  EXPECT_EQ(file.usageEvents.rejectedSinceLaunch, 3);
  EXPECT_FALSE(sender->askedOnMain);
  EXPECT_EQ(file.recordingSync.answer, "no");
  EXPECT_EQ(file.updates.waitingBuild, 151);
  EXPECT_NE(text.find("\"lastBatchStoredAt\""), std::string::npos);
  EXPECT_NE(text.find("\"rejectedSinceLaunch\": 3"), std::string::npos) << text;
}

// A report with a spoken description, from a signed-in account whose recordings are transcribed
// with the person's own key: once the report is whole on the service, the description is
// transcribed the way the recordings are and the text goes onto the report.
class AppModelReportTranscriptTest : public AppModelReportsTest {
 protected:
  void SetUp() override {
    AppModelReportsTest::SetUp();
    Settings settings(settingsStore);
    settings.transcription().setOpenAIKeyState(OpenAIKeyState::valid);
    ASSERT_TRUE(secrets->write(base::bytesOf("sk-test-key-0123456789abcdef"), SecretAccount::openAIKey));
  }
  void launchSignedIn() {
    auto env = environment();
    env.account.service = fake;
    env.account.syncRunsOnItsOwn = false;
    env.senders.eventsSendOnItsOwn = false;
    env.senders.reportsWatchOnItsOwn = false;
    env.transcription.consentToSend = [this] { return consentToSend; };
    env.transcription.makeTranscriber =
        [this](TranscriptionEngine, const AppEnvironment&) -> std::shared_ptr<Transcriber> { return transcriber; };
    events = env.events;
    events->removeAll();
    model = AppModel::make(env, main, {transcriptions, sender, nullptr, nullptr});
    auto& account = model->account();
    signUpOnTheDouble(account, *fake, email, password);
    // A report leaves only after the terms.
    ASSERT_TRUE(model->consent().acceptTerms());
    main.drain();
  }

  // A submitted draft of this account with a recorded description, as the report window leaves it.
  base::UUID submittedWithDescription() {
    const auto clientID = base::UUID::random();
    ReportDraftStore store(dataFolder(), model->environment().identifiers.userID, model->environment().log);
    ReportDraft draft(clientID, marlowgate::Timestamp::inLocalZone(clock->now()));
    draft.state = ReportDraft::State::submitted;
    draft.accountID = model->account().session()->accountID;
    draft.text = "The export button does nothing";
    draft.recording = ReportDraft::Recording{8.0};
    draft.transcript = ReportDraft::TranscriptState::pending;
    const std::string audio = "m4a-bytes";
    EXPECT_TRUE(base::files::makeFolders(store.descriptionFile(clientID).parent_path()));
    EXPECT_TRUE(base::files::writeAtomically(store.descriptionFile(clientID), audio));
    draft.attachments.push_back({"recording", ReportAttachmentKind::audio, std::nullopt, std::ssize(audio),
                                 ReportChecksum::md5(base::bytesOf(audio)), false});
    RecordingDetails details;
    details.id = clientID;
    details.createdAt = details.startedAt = details.updatedAt = draft.createdAt;
    details.state = RecordingDetails::State::finished;
    EXPECT_TRUE(base::files::makeFolders(store.audioFolder(clientID)));
    EXPECT_TRUE(DetailsStore::write(details, store.audioFolder(clientID), model->environment().identifiers.userID));
    EXPECT_TRUE(store.write(draft));
    return clientID;
  }

  std::shared_ptr<FakeService> fake = std::make_shared<FakeService>([time = clock] { return time->now(); });
  std::shared_ptr<tallowmere::testing::ScriptedTranscriber> transcriber =
      std::make_shared<tallowmere::testing::ScriptedTranscriber>();
  bool consentToSend = true;
  const std::string email = "zoe@example.org";
  const std::string password = "correct horse battery";
};

TEST_F(AppModelReportTranscriptTest, TheSpokenDescriptionReachesTheReportAsText) {
  transcriber->steps.push_back(tallowmere::testing::ScriptedTranscriber::completes());
  launchSignedIn();
  ASSERT_TRUE(model->setup().readiness().isReady()) << "the own key transcribes";
  const auto clientID = submittedWithDescription();
  auto reports = model->senders().reportSender();
  auto sent = std::async(std::launch::async, [reports, clientID] { reports->send(clientID); });
  drainUntil([&] { return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
  sent.get();

  const auto held = fake->reports().heldReports();
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(held.front().transcriptState, "attached");
  EXPECT_EQ(held.front().transcriptText, "shall we look at the budget the numbers came in this morning");
  EXPECT_EQ(transcriber->jobs, std::vector<base::UUID>{clientID}) << "one job, for the description";
}

// The outside engine without the consent to send audio to it: the description is not handed to
// the engine, and the report says it has no text after its second attempt.
TEST_F(AppModelReportTranscriptTest, WithoutTheConsentToSendTheReportEndsWithoutAText) {
  consentToSend = false;
  launchSignedIn();
  const auto clientID = submittedWithDescription();
  auto reports = model->senders().reportSender();
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto sent = std::async(std::launch::async, [reports, clientID] { reports->send(clientID); });
    drainUntil([&] { return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    sent.get();
  }
  const auto held = fake->reports().heldReports();
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(held.front().transcriptState, "unavailable");
  EXPECT_TRUE(transcriber->jobs.empty());
}

TEST(RecordingSyncCounts, RowsCountByStateAndKindAndDeletedOnesNever) {
  auto row = [](SyncObjectKind kind, RecordingFileState state, std::optional<RecordingFileSource> source,
                std::int64_t size = 0, bool deleted = false) {
    RecordingFileRow made;
    made.kind = kind;
    made.state = state;
    made.source = source;
    made.size = size;
    made.isDeleted = deleted;
    return made;
  };
  using K = SyncObjectKind;
  using S = RecordingFileState;
  using From = RecordingFileSource;
  const auto counts = recordingSyncCounts({
      row(K::audio, S::waiting, From::recorded),
      row(K::audio, S::sending, From::recorded),
      row(K::screen, S::waiting, From::imported),
      row(K::audio, S::sent, From::recorded),
      row(K::camera, S::sent, From::recorded),
      row(K::audio, S::downloaded, From::downloaded, 1'000),
      row(K::screen, S::downloaded, From::downloaded, 2'500),
      row(K::audio, S::failed, From::recorded),
      row(K::screen, S::failed, From::imported),
      // Not counted: a failed downloaded copy, a failed row of no source, the states in between,
      // and every deleted row.
      row(K::audio, S::failed, From::downloaded),
      row(K::audio, S::failed, std::nullopt),
      row(K::audio, S::onService, From::recorded),
      row(K::audio, S::stillOnMaker, From::recorded),
      row(K::audio, S::downloading, From::downloaded),
      row(K::audio, S::noRoom, From::downloaded),
      row(K::audio, S::unreadable, From::recorded),
      row(K::audio, S::sent, From::recorded, 0, true),
      row(K::audio, S::downloaded, From::downloaded, 9'000, true),
  });
  EXPECT_EQ(counts.waitingByKind, (std::map<std::string, std::int64_t>{{"audio", 2}, {"screen", 1}}));
  EXPECT_EQ(counts.sentByKind, (std::map<std::string, std::int64_t>{{"audio", 1}, {"camera", 1}}));
  EXPECT_EQ(counts.failedByKind, (std::map<std::string, std::int64_t>{{"audio", 1}, {"screen", 1}}));
  EXPECT_EQ(counts.downloads, 2);
  EXPECT_EQ(counts.downloadedBytes, 3'500);
}

TEST(CrashSystemText, IsLinuxWithTheDistributionAndTheKernelInBrackets) {
  struct Case {
    const char* distribution;
    const char* version;
    const char* kernel;
    const char* text;
  };
  for (const auto& c : {
           Case{"Debian GNU/Linux", "12.0.0", "6.1.0-18-amd64", "Linux Debian GNU/Linux 12.0.0 (6.1.0-18-amd64)"},
           Case{"Arch Linux", "", "6.7.4-arch1-1", "Linux Arch Linux (6.7.4-arch1-1)"},
           Case{"", "", "6.1.0", "Linux (6.1.0)"},
           Case{"", "", "", "Linux"},
       })
    EXPECT_EQ(AppSenders::crashSystemText(c.distribution, c.version, c.kernel), c.text) << c.text;
}

// The facts fixed when the context is made (channel from the release notes, system, images), and
// the account read at each report.
TEST_F(AppModelReportsTest, TheCrashContextIsFixedButForTheAccountOfEachReport) {
  struct Case {
    const char* build;
    std::int64_t betaBuild;
    const char* channel;
  };
  for (const auto& c : {
           Case{"140", 140, "beta"},
           Case{"140", 139, "release"},
           Case{"+140", 140, "beta"},
           // A build that is no number is build 0 to the check.
           Case{"140a", 140, "release"},
           Case{"x", 0, "beta"},
       }) {
    auto env = AppEnvironment::make(dataFolder(), std::make_shared<MemoryStore>(), secrets,
                                    std::make_shared<FixedMachine>(FixedMachine::Facts{.osVersion = "12.0.0",
                                                                                       .osBuild = "6.1.0-18-amd64",
                                                                                       .modelIdentifier = "",
                                                                                       .localeIdentifier = "",
                                                                                       .osName = "Debian GNU/Linux"}),
                                    AppInfo{"1.4", c.build, "abc", false}, false);
    ReleaseNotes notes;
    notes.builds = {{.build = c.betaBuild, .version = "1.4", .date = "", .channel = "beta", .notes = ""}};
    notes.write(env.dataFolder, env.identifiers.userID);

    auto context = AppSenders::crashContext(env, "tallowmere");
    const auto at = marlowgate::Timestamp{1'760'000'000'000, 3600};
    const auto first = context(at);
    EXPECT_EQ(first.channel, c.channel) << c.build << " " << c.betaBuild;
    EXPECT_EQ(first.osVersion, "Linux Debian GNU/Linux 12.0.0 (6.1.0-18-amd64)");
    EXPECT_EQ(first.installID, env.identifiers.installID);
    EXPECT_EQ(first.build, c.build);
    EXPECT_EQ(first.occurredAt, at);
    EXPECT_TRUE(first.ownBinaryNames.contains("tallowmere"));
    EXPECT_EQ(first.accountID, std::nullopt);

    const auto account = base::UUID::random();
    env.eventContext->setAccountID(account);
    EXPECT_EQ(context(at).accountID, account);
    EXPECT_EQ(context(at).channel, c.channel);
  }
}

TEST_F(AppModelReportsTest, TheReportWindowsModelsComeFromTheModelAndTheDraftKnowsOfTheRecording) {
  launch();
  acceptTerms();
  ASSERT_NE(model->senders().makeMyReportsModel(), nullptr);
  ASSERT_NE(model->senders().reportSender(), nullptr);
  // A window opened while a meeting records cannot record a spoken description.
  start();
  auto during = model->senders().makeReportDraftModel();
  ASSERT_NE(during, nullptr);
  EXPECT_TRUE(std::holds_alternative<ReportDraftModel::MeetingRecording>(during->recorder()));
  model->recording().finishRecording();
  model->records().waitForStore();
  auto draft = model->senders().makeReportDraftModel();
  EXPECT_FALSE(std::holds_alternative<ReportDraftModel::MeetingRecording>(draft->recorder()));

  // Opening the window makes the diagnostics text it offers to attach, the program's own file.
  draft->opened();
  drainUntil([&] { return draft->diagnosticsText().has_value(); });
  EXPECT_TRUE(draft->diagnosticsText()->starts_with("{\n  \"formatVersion\" : "));
}

}  // namespace
}  // namespace appmodeltest
