// The running program's transcription over libcurl against a loopback service: audio sent is
// written down in the consent ledger's shares; when the service stops answering in the middle of
// a record, deleting the record, or quitting, ends the request in flight, and nothing more is
// written into the record's folder.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

extern "C" {
#include <libavutil/log.h>
}

#include "base/Files.hpp"
#include "core/App/LiveLibraryApp.hpp"
#include "core/App/SetupModel.hpp"
#include "core/App/tests/AppModelFixture.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryPlayer.hpp"
#include "core/Library/LibraryRecords.hpp"
#include "core/Settings/Settings.hpp"
#include "core/Settings/TranscriptionSettings.hpp"
#include "core/Transcript/ResultStore.hpp"
#include "core/Transcript/TranscriptStore.hpp"
#include "core/Transcription/Engine/tests/EngineFixture.hpp"
#include "core/TranscriptionQueue/TranscriberFactory.hpp"
#include "packages/consent/ConsentLedger.hpp"
#include "platform/Transcription/CurlTranscriptionTransport.hpp"
#include "testsupport/ScriptedHttpsServer.hpp"

namespace appmodeltest {
namespace {

using Server = tallowmere::testing::ScriptedHttpsServer;
using tallowmere::testing::TwoTrackRecording;

Server::Answer diarized() {
  return {200, {{"Content-Type", "application/json"}}, R"({"segments": [
      {"speaker": "A", "start": 0.0, "end": 5.0, "text": "Good morning everyone"},
      {"speaker": "B", "start": 5.0, "end": 9.5, "text": "Morning, can you hear me"}]})"};
}

// Every file below `folder` with its bytes.
std::map<fs::path, std::string> contents(const fs::path& folder) {
  std::map<fs::path, std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    auto bytes = base::files::readFile(entry.path());
    found[fs::relative(entry.path(), folder)] = bytes ? base::textOf(*bytes) : "";
  }
  return found;
}

class TranscriptionStopTest : public AppModelTest {
 protected:
  void SetUp() override {
    AppModelTest::SetUp();
    av_log_set_level(AV_LOG_ERROR);
    Settings settings(settingsStore);
    settings.transcription().setOpenAIKeyState(OpenAIKeyState::valid);
    ASSERT_TRUE(secrets->write(base::bytesOf("sk-test-key-0123456789abcdef"), SecretAccount::openAIKey));
  }

  // The model transcribing through the live engine and transport, to `server`.
  void launchAgainst(const Server& server) {
    auto env = environment();
    platform::CurlSettings trusting;
    trusting.certificateAuthorities = server.certificateFile();
    env.transcription.transcriptionTransport = std::make_shared<platform::CurlTranscriptionTransport>(trusting);
    auto models = env.transcription.openAIModels->models();
    models.baseURL = server.address();
    models.partSeconds = TwoTrackRecording::partSeconds;
    env.transcription.openAIModels->use(models);
    env.transcription.consentToSend = [] { return true; };
    env.transcription.makeTranscriber = TranscriberFactory::make;
    events = env.events;
    model = AppModel::make(env, main, {nullptr, sender, nullptr, nullptr});
    ASSERT_TRUE(model->setup().readiness().isReady());
    acceptTerms();
    model->lifecycle().appDidLaunch(false);
  }

  // A finished two-track record of the person's own in the program's recordings folder, under
  // `name`, started `minutesIn` minutes into the morning (the queue takes the oldest first).
  fs::path addRecord(const std::string& name, int minutesIn) {
    TwoTrackRecording made(/*systemStartsSilent=*/true);
    auto details = made.details;
    details.id = base::UUID::random();
    details.startedAt = Timestamp::fromSeconds(1'797'500'000.0 + minutesIn * 60.0, 3600).value();
    auto folder = environment().recordingsFolder() / name;
    fs::create_directories(folder.parent_path());
    fs::copy(made.folder, folder, fs::copy_options::recursive);
    EXPECT_TRUE(DetailsStore::write(details, folder, environment().identifiers.userID));
    ids[folder] = details.id;
    return folder;
  }

  std::optional<TranscriptionResult> resultIn(const fs::path& folder) const { return ResultStore::read(folder); }

  bool transcribed(const fs::path& folder) {
    main.drain();
    auto transcript = model->transcriptStore().read(folder);
    return transcript && !model->transcriptions().isTranscribing();
  }

  std::size_t logged(std::string_view code) { return loggedIn(*model->environment().log, code); }
  static std::size_t loggedIn(marlowgate::Log& log, std::string_view code) {
    log.flush();
    auto lines = log.recentLines(2000);
    return static_cast<std::size_t>(std::ranges::count_if(lines, [&](const auto& line) { return line.code == code; }));
  }

  std::map<fs::path, base::UUID> ids;
};

// A record sent whole leaves one share in the ledger: its audio, in minutes rounded up, sent to the
// outside service with the person's own key, written once however many parts it took.
TEST_F(TranscriptionStopTest, ATranscribedRecordLeavesOneShareOfItsAudioInTheLedger) {
  auto folder = addRecord("2026-12-17 090000", 0);
  Server server;
  for (int i = 0; i < 5; ++i) server.answer(diarized());
  launchAgainst(server);
  EXPECT_TRUE(model->environment().consentLedger->sharesNewestFirst().empty());

  drainUntil([&] { return transcribed(folder); });

  ASSERT_EQ(server.requests().size(), 5u);
  auto shares = model->environment().consentLedger->sharesNewestFirst();
  ASSERT_EQ(shares.size(), 1u);
  EXPECT_EQ(shares[0].purpose.rawValue, "openai_transcription");
  EXPECT_EQ(shares[0].recipient, "openai");
  EXPECT_EQ(shares[0].sent, (std::vector<marlowgate::SentItem>{{"audio", 1}})) << "25 s of audio count as a minute";
  EXPECT_FALSE(shares[0].reference);
}

// The record's first parts are answered, then the service holds both parts of the second phase.
// Deleting the record cuts those requests short and waits for the engine before the folder moves:
// the folder in the Trash is as it was at the deletion, and the queue goes on with the next record.
TEST_F(TranscriptionStopTest, DeletingARecordDuringAPartStopsItsTranscriptionAndTheQueueGoesOn) {
  auto first = addRecord("2026-12-17 090000", 0);
  auto second = addRecord("2026-12-17 100000", 60);
  Server server;
  server.answer(diarized());
  server.answer(diarized());
  server.fault(Server::Fault::stallAfterRequest);
  server.fault(Server::Fault::stallAfterRequest);
  for (int i = 0; i < 5; ++i) server.answer(diarized());

  launchAgainst(server);
  auto library = LibraryModel::make(std::make_shared<LiveLibraryApp>(model, main, std::make_shared<NoLibraryPlayer>()));
  // The first record's second phase is in flight.
  drainUntil([&] {
    return server.requests().size() == 4 && model->transcriptions().active() == ids[first] &&
           library->records().listedRecord(ids[first]);
  });
  const auto atDeletion = contents(first);
  ASSERT_EQ(resultIn(first)->doneParts(), 2);

  library->records().deleteRecords({ids[first]});

  const auto inTrash = root / "Trash" / first.filename();
  ASSERT_TRUE(fs::exists(inTrash)) << "moved to the Trash";
  EXPECT_FALSE(fs::exists(first));
  EXPECT_EQ(contents(inTrash), atDeletion) << "nothing was written after the deletion began";

  drainUntil([&] { return transcribed(second); });
  EXPECT_EQ(resultIn(second)->state, TranscriptionResult::State::complete);
  EXPECT_EQ(server.requests().size(), 9u) << "the cut parts were not sent again";
  EXPECT_EQ(contents(inTrash), atDeletion) << "nor while the queue went on";
  EXPECT_FALSE(fs::exists(first)) << "the folder was not made again";
  for (const auto& shown : notifier->shown())
    EXPECT_FALSE(std::holds_alternative<AppNotification::TranscriptionFailed>(shown.value)) << "a stop is no failure";
}

// A quit while the service holds a part of each of two records (the second record waits behind the
// first): the requests in flight are cut as the model ends, without waiting for the transport's
// next look at the stop (libcurl's progress call comes once a second while nothing moves; the quit
// comes a moment after the requests were read, past the transport's early timers, so a wait for
// that call would take most of a second).
TEST_F(TranscriptionStopTest, AQuitWhileTheServiceHoldsPartsCutsTheRequestsWithoutWaitingForTheNextTick) {
  auto first = addRecord("2026-12-17 090000", 0);
  addRecord("2026-12-17 100000", 60);
  Server server;
  server.answer(diarized());
  server.answer(diarized());
  server.fault(Server::Fault::stallAfterRequest);
  server.fault(Server::Fault::stallAfterRequest);
  launchAgainst(server);
  drainUntil([&] { return server.requests().size() == 4 && model->transcriptions().isTranscribing(); });
  ASSERT_TRUE(server.waitForRequests(4));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  auto log = model->environment().log;
  const auto sentBeforeQuit = loggedIn(*log, "engine.part_sent");
  const auto quit = std::chrono::steady_clock::now();
  model->lifecycle().appWillTerminate();
  model.reset();
  main.drain();
  const auto ended = std::chrono::steady_clock::now() - quit;

  EXPECT_TRUE(server.waitForServed(4)) << "both held requests were closed by the program";
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(ended).count(), 500)
      << "the model's end waited for the held requests";
  auto atQuit = resultIn(first).value();
  EXPECT_EQ(atQuit.doneParts(), 2) << "the answered parts were kept";
  std::int64_t sent = 0;
  for (const auto& [source, part] : atQuit.allParts()) sent += part.state == TranscriptionResult::PartState::sent;
  EXPECT_EQ(sent, 2) << "the cut parts stay sent, to be sent again at the next launch";
  // A request the quit cut is no failed attempt: it is not tried again.
  EXPECT_EQ(loggedIn(*log, "engine.retrying"), 0u);
  EXPECT_EQ(loggedIn(*log, "engine.part_sent"), sentBeforeQuit);
}

// A quit while the service holds two parts: the model goes at once, the parts stay "sent", and
// the next launch on the same data folder sends only what was not answered and finishes.
TEST_F(TranscriptionStopTest, ARelaunchInTheMiddleOfATranscriptionResumesIt) {
  auto folder = addRecord("2026-12-17 090000", 0);
  Server before;
  before.answer(diarized());
  before.answer(diarized());
  before.fault(Server::Fault::stallAfterRequest);
  before.fault(Server::Fault::stallAfterRequest);
  launchAgainst(before);
  drainUntil([&] { return before.requests().size() == 4 && model->transcriptions().isTranscribing(); });

  model.reset();
  main.drain();
  auto atQuit = resultIn(folder).value();
  EXPECT_EQ(atQuit.state, TranscriptionResult::State::inProgress);
  EXPECT_EQ(atQuit.doneParts(), 2);
  std::int64_t sent = 0;
  for (const auto& [source, part] : atQuit.allParts()) sent += part.state == TranscriptionResult::PartState::sent;
  EXPECT_EQ(sent, 2) << "the parts in flight stay sent";

  Server after;
  for (int i = 0; i < 3; ++i) after.answer(diarized());
  launchAgainst(after);
  drainUntil([&] { return transcribed(folder); });

  auto finished = resultIn(folder).value();
  EXPECT_EQ(finished.state, TranscriptionResult::State::complete);
  EXPECT_EQ(finished.id, atQuit.id);
  EXPECT_EQ(finished.doneParts(), 5);
  ASSERT_EQ(after.requests().size(), 3u) << "answered parts are not sent again";
  for (const auto& request : after.requests())
    EXPECT_NE(request.body.find("known_speaker_names[]"), std::string::npos) << "the references survived the quit";
  EXPECT_EQ(logged("engine.resent_after_relaunch"), 2u);
  EXPECT_FALSE(fs::exists(folder / "engine"));
}

}  // namespace
}  // namespace appmodeltest
