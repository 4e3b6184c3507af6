/*
 * Checks what DiagnosticsBuilder::make draws out of a State: settings and secrets of the
 * environment, the scan of recordings, and facts about sync, account, reports and the store. A
 * test gets its State from the fixture, adds the facts it is about, calls make and compares
 * sections of the DiagnosticsFile; the last test searches the written text instead. The
 * environment shares the fixture's in-memory stores, so a setting written there is what the
 * builder reads. Several tests are tables whose rows sit on both sides of a limit, and they build
 * a new State for each row.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "base/Files.hpp"
#include "core/Configuration/RemoteConfigHolder.hpp"
#include "core/Diagnostics/SigningFacts.hpp"
#include "core/DiagnosticsFile/DiagnosticsBuilder.hpp"
#include "core/DiagnosticsFile/tests/DiagnosticsFixture.hpp"
#include "core/Formats/OwnWrites.hpp"
#include "core/Secrets/MemorySecretStore.hpp"
#include "core/Settings/MemoryStore.hpp"
#include "core/Settings/SettingsKey.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Transcript/TranscriptStore.hpp"
#include "core/Transcript/tests/ResultFixtures.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {
namespace {

using diagnostics_test::finishedDetails;
using diagnostics_test::readable;
using diagnostics_test::testEnvironment;
using fixtures::moment;
using marlowgate::DiagnosticToken;
using State = DiagnosticsBuilder::State;

// googletest makes a new fixture object for each test, so stores, clock and folder start empty
// every time.
class DiagnosticsBuilderTest : public ::testing::Test {
 protected:
  // Reads settings_ and secrets_ at the moment of the call. A test that swaps in new stores must
  // do so before calling this, or the State keeps the old ones.
  State state() { return state(testEnvironment(folder_.path(), settings_, secrets_)); }
  // For tests that change the environment first, such as its build number or data folder. Apart
  // from the environment and the transcripts, the State keeps its defaults: an empty scan, no
  // account, no sync facts.
  State state(AppEnvironment environment) {
    State made{.environment = std::move(environment)};
    made.transcripts = transcripts_;
    return made;
  }

  fixtures::TemporaryFolder folder_;
  std::shared_ptr<MemoryStore> settings_ = std::make_shared<MemoryStore>();
  std::shared_ptr<MemorySecretStore> secrets_ = std::make_shared<MemorySecretStore>();
  base::ManualClock clock_;
  // Members are initialised in the order they are declared. This one takes clock_, and
  // transcripts_ takes ownWrites_, clock_ and locks_, so those must stay above their users.
  OwnWrites ownWrites_{clock_};
  base::FileLocks locks_;
  std::shared_ptr<TranscriptStore> transcripts_ = std::make_shared<TranscriptStore>(ownWrites_, clock_, locks_);
};

TEST_F(DiagnosticsBuilderTest, SettingsNeverWrittenGiveTheirDefaults) {
  // Nothing has been written to the settings, the secrets or the scan, so the values below come
  // from defaults alone.
  const DiagnosticsFile file = DiagnosticsBuilder::make(state());
  EXPECT_TRUE(file.setup.microphoneOn);
  EXPECT_TRUE(file.setup.systemAudioOn);
  EXPECT_TRUE(file.setup.meetingWindowShown);
  EXPECT_TRUE(file.setup.meetingAttendeesOpen);
  EXPECT_TRUE(file.setup.meetingScreenshotsOpen);
  EXPECT_FALSE(file.setup.markdownCopy);
  EXPECT_FALSE(file.setup.hasReceivedSystemAudio);
  EXPECT_FALSE(file.setup.screenOn);
  EXPECT_FALSE(file.setup.cameraOn);
  EXPECT_FALSE(file.setup.nameEntered);
  EXPECT_EQ(file.setup.maximumRecordingHours, 4);
  EXPECT_EQ(file.setup.transcriptionTransport, DiagnosticToken("own_key"));
  EXPECT_EQ(file.setup.recordingsFolder, DiagnosticToken("own_storage"));
  EXPECT_EQ(file.setup.transcriptsFolder, DiagnosticToken("not_chosen"));
  EXPECT_TRUE(file.updates.on);
  EXPECT_EQ(file.updates.channel, DiagnosticToken("release"));
  EXPECT_EQ(file.updates.updatedFromBuild, std::nullopt);
  // Pins the version number: a change of the vocabulary's version has to be made here too.
  EXPECT_EQ(file.usageEvents.vocabularyVersion, 8);
  // What is not running here says so: no account, sync off, nothing counted, no moments.
  EXPECT_EQ(file.account, DiagnosticsFile::Account{});
  // Comparing with a default-made section catches a stray value in whichever field it turns up,
  // without a line per field.
  EXPECT_EQ(file.keys, DiagnosticsFile::Keys{});
  EXPECT_EQ(file.syncState, DiagnosticsFile::Sync{});
  // The answer is camel case text, unlike the snake_case tokens around it.
  EXPECT_EQ(file.recordingSync.answer, "notAsked");
  // Zero downloaded bytes still give a size class, the lowest one.
  EXPECT_EQ(file.recordingSync.downloadedBytesBucket, DiagnosticToken("under_100mb"));
  EXPECT_EQ(file.shares, DiagnosticsFile::SharesSection{});
  EXPECT_EQ(file.crashReports, DiagnosticsFile::CrashReportsSection{});
  EXPECT_EQ(file.reports, DiagnosticsFile::ReportsSection{});
  EXPECT_EQ(file.configuration.source, DiagnosticToken("bundled"));
  EXPECT_EQ(file.userID, file.userID);
  EXPECT_TRUE(file.recordings.empty());
}

TEST_F(DiagnosticsBuilderTest, TheOwnKeyCountsAsSavedOnlyWithAKeyStateAndTheKeyItself) {
  struct Case {
    const char* keyState;  // nullptr: never written
    bool keyKept;
    bool saved;
  };
  // Both halves are needed. "rejected" still counts as saved because a key is there, while "valid"
  // without the key does not. "none", a missing state and an unknown word give false even though
  // the secret exists.
  const Case cases[] = {
      {"valid", true, true}, {"unchecked", true, true}, {"rejected", true, true},   {"valid", false, false},
      {"none", true, false}, {nullptr, true, false},    {"gibberish", true, false},
  };
  for (const auto& c : cases) {
    // New stores for each row. Otherwise the "none" of the fifth row would still be set in the
    // sixth, which needs a state that was never written.
    settings_ = std::make_shared<MemoryStore>();
    secrets_ = std::make_shared<MemorySecretStore>();
    if (c.keyState) settings_->setString(c.keyState, base::toText(SettingsKey::openAIKeyState));
    if (c.keyKept) {
      // An ASSERT, so that a failed write stops the test here and is not mistaken for a wrong
      // answer from the builder.
      ASSERT_TRUE(secrets_->write(base::Bytes{'s', 'k'}, SecretAccount::openAIKey));
    }
    EXPECT_EQ(DiagnosticsBuilder::make(state()).setup.openAIKeySaved, c.saved)
        << (c.keyState ? c.keyState : "never written") << " kept " << c.keyKept;
  }
}

TEST_F(DiagnosticsBuilderTest, TwentyRecordingsGetSectionsWhileTheCountsCoverTheWholeScan) {
  State s = state();
  // Start times step back one hour per recording, so the scan runs from newest to oldest; the last
  // one starts 24 * 3600 = 86,400 seconds before the first. No transcription states are added.
  for (int i = 0; i < 25; ++i) s.scan.recordings.push_back(readable(finishedDetails(1'700'000'000 - i * 3600)));
  const DiagnosticsFile file = DiagnosticsBuilder::make(s);
  // Must hold before the loop below indexes twenty sections.
  ASSERT_EQ(file.recordings.size(), 20u);
  // Sections are the first twenty of the scan in the scan's order; the five oldest get none.
  for (std::size_t i = 0; i < 20; ++i) EXPECT_EQ(file.recordings[i].id, s.scan.recordings[i].readable()->details.id);
  EXPECT_EQ(file.counts.recordingsFinished, 25);
  // A finished recording without an entry in the states counts as waiting, so the 25 include the
  // five that have no section.
  EXPECT_EQ(file.counts.transcriptionsWaiting, 25);
}

TEST_F(DiagnosticsBuilderTest, FinishedRecordingsAreCountedByTheirTranscriptionState) {
  using namespace fixtures;
  State s = state();
  // The state is stored under details.id before details is moved into the scan; after the move the
  // id could no longer be relied on.
  auto add = [&s](RecordingDetails details, std::optional<TranscriptionState> transcription) {
    if (transcription) s.scan.states[details.id] = *transcription;
    s.scan.recordings.push_back(readable(std::move(details)));
  };
  // Waiting without any state, stopped at the maximum without asking for a transcription.
  auto stopped = finishedDetails();
  // This one lands in two counts: transcriptionsStoppedAtMaximum and also transcriptionsWaiting,
  // where it is the single recording counted.
  stopped.endReason = RecordingDetails::EndReason::maximum;
  add(stopped, std::nullopt);
  // Complete without a transcript: complete and named, not partial.
  auto spoken = result({track(RecordingSource::microphone, {part(0, 0, 600)})}, {});
  spoken.state = Result::State::complete;
  // The result has a track but no voices, so nobody is left to name. That is why it counts as
  // named although there is no transcript.
  add(finishedDetails(), TranscriptionState{TranscriptionState::Complete{spoken, std::nullopt}});
  // Received, held, with two voices still to name.
  auto two =
      result({track(RecordingSource::system,
                    {part(0, 0, 600, Result::PartState::done, {segment(1, 2, "x", "A"), segment(3, 4, "y", "B")})})},
             {voice(RecordingSource::system, {{0, "A"}}, 1), voice(RecordingSource::system, {{0, "B"}}, 2)});
  two.state = Result::State::complete;
  auto held = TranscriptStore::make(two, std::nullopt, moment(1'700'000'100));
  held.heldAt = moment(1'700'000'200);
  // Guards the set-up: were no names missing, this transcript could count as named and the
  // expected single named one would no longer point to the recording above.
  ASSERT_EQ(held.voicesNeedingNames().size(), 2u);
  // A received transcript has its own count and does not add to transcriptionsComplete, which
  // stays at 1.
  add(finishedDetails(), TranscriptionState{TranscriptionState::Received{held}});
  // In progress, and an import still under way, and one still recording.
  add(finishedDetails(), TranscriptionState{TranscriptionState::InProgress{result()}});
  auto importing = finishedDetails();
  importing.state = RecordingDetails::State::importing;
  // State and origin are counted separately, so this one recording gives both recordsImporting and
  // recordsImported.
  importing.source = RecordingDetails::Origin::file;
  add(importing, std::nullopt);
  auto recording = finishedDetails();
  recording.state = RecordingDetails::State::recording;
  add(recording, std::nullopt);
  // These two folders have no details to read a state from. Each goes to a count of its own and
  // leaves the others alone.
  s.scan.recordings.push_back(FoundRecording{FoundRecording::Unreadable{marlowgate::FormatFailure::notJSON, {}, "/x"}});
  s.scan.recordings.push_back(FoundRecording{FoundRecording::NewerVersion{base::UUID::random(), {}, "/y"}});

  const auto counts = DiagnosticsBuilder::make(s).counts;
  // Four of the eight folders: stopped at the maximum, complete, received and in progress. The
  // importing and the recording one are not finished, whatever end reason their details still
  // carry.
  EXPECT_EQ(counts.recordingsFinished, 4);
  EXPECT_EQ(counts.transcriptionsWaiting, 1);
  EXPECT_EQ(counts.transcriptionsStoppedAtMaximum, 1);
  EXPECT_EQ(counts.transcriptionsComplete, 1);
  EXPECT_EQ(counts.transcriptsNamed, 1);
  EXPECT_EQ(counts.transcriptsPartial, 0);
  EXPECT_EQ(counts.transcriptsReceived, 1);
  EXPECT_EQ(counts.transcriptsHeld, 1);
  EXPECT_EQ(counts.transcriptionsInProgress, 1);
  EXPECT_EQ(counts.recordsImporting, 1);
  EXPECT_EQ(counts.recordsImported, 1);
  EXPECT_EQ(counts.recordingsRecording, 1);
  EXPECT_EQ(counts.recordingsUnreadable, 1);
  EXPECT_EQ(counts.recordingsFromANewerVersion, 1);
}

TEST_F(DiagnosticsBuilderTest, DownloadedBytesFallInDecimalSizeClassesWithTheLowerEdgeInside) {
  struct Case {
    std::int64_t bytes;
    const char* bucket;
  };
  // Classes are counted in powers of ten, so 100 MB is 100,000,000 bytes. One byte less stays
  // below, the exact value belongs to the higher class, and a negative number falls into the
  // lowest.
  const Case cases[] = {{-1, "under_100mb"},           {99'999'999, "under_100mb"},   {100'000'000, "100mb_to_1gb"},
                        {999'999'999, "100mb_to_1gb"}, {1'000'000'000, "1gb_to_5gb"}, {4'999'999'999, "1gb_to_5gb"},
                        {5'000'000'000, "over_5gb"}};
  for (const auto& c : cases) {
    State s = state();
    // "screen" is left out of the kinds on purpose: a missing kind has to read as 0 sent, not as
    // an error.
    s.recordingSync = DiagnosticsBuilder::RecordingSyncFacts{
        .counts = {.sentByKind = {{"audio", 3}, {"camera", 1}}, .downloads = 2, .downloadedBytes = c.bytes},
        .answer = RecordingsSyncAnswer::yes};
    const auto section = DiagnosticsBuilder::make(s).recordingSync;
    EXPECT_EQ(section.downloadedBytesBucket.text(), c.bucket) << c.bytes;
    EXPECT_EQ(section.sentAudio, 3);
    EXPECT_EQ(section.sentScreen, 0);
    EXPECT_EQ(section.sentCamera, 1);
    EXPECT_EQ(section.answer, "yes");
  }
}

TEST_F(DiagnosticsBuilderTest, AnUpdateIsRequiredOnlyWhenTheBuildReadsAsASmallerNumber) {
  struct Case {
    const char* build;
    std::int64_t minimum;
    bool required;
  };
  // The comparison is strict, so 1234 against 1234 needs no update. The text must be a number as a
  // whole: reading just the front of "12a" would give 12 and wrongly demand one. A leading plus is
  // accepted, and twenty nines, too large for 64 bits, demand nothing.
  const Case cases[] = {{"812", 900, true},
                        {"1234", 1235, true},
                        {"1234", 1234, false},
                        {"12a", 900, false},
                        {"", 900, false},
                        {"+812", 900, true},
                        {"99999999999999999999", 900, false}};
  for (const auto& c : cases) {
    // A new environment per row, so the configuration applied for one row is not carried into the
    // next.
    AppEnvironment environment = testEnvironment(folder_.path(), settings_, secrets_);
    environment.appInfo.build = c.build;
    // Starts from the built-in configuration and changes the minimum alone, so the other values
    // cannot sway the result.
    auto config = RemoteConfig{RemoteConfig::builtIn()};
    config.document.minimumBuild = c.minimum;
    // Has to come before make, which reads the minimum and its source from this holder.
    environment.configuration.remoteConfig->apply(config, marlowgate::ConfigSource::fetched);
    const auto section = DiagnosticsBuilder::make(state(environment)).configuration;
    EXPECT_EQ(section.updateRequired, c.required) << c.build << " / " << c.minimum;
    EXPECT_EQ(section.minimumBuild, c.minimum);
    EXPECT_EQ(section.source, DiagnosticToken("fetched"));
  }
}

TEST_F(DiagnosticsBuilderTest, AccountFactsAreWrittenOnlyWithAnAccountAndAWebWordOnlyWhenItIsAToken) {
  // Written although the first State has no account. The empty Account expected below therefore
  // shows that the setting is held back, not that it was missing.
  settings_->setInteger(4, base::toText(SettingsKey::approvalsGiven));
  State without = state();
  without.lastWebOpen = DiagnosticsBuilder::WebOpen{"opened", std::chrono::system_clock::from_time_t(1'700'000'000)};
  const auto none = DiagnosticsBuilder::make(without);
  EXPECT_EQ(none.account, DiagnosticsFile::Account{});
  EXPECT_TRUE(none.keys.copies.empty());

  for (const auto& [word, kept] : std::vector<std::pair<std::string, bool>>{
           {"handover.refused", true}, {"Handover.refused", false}, {"opened now", false}}) {
    State s = state();
    // The copies are listed with the recovery key first, and the file is expected to keep that
    // order.
    s.account = DiagnosticsBuilder::AccountFacts{
        .signedIn = true, .keysPresent = true, .copies = {KeyCopyKind::recoveryKey, KeyCopyKind::password}};
    s.lastWebOpen = DiagnosticsBuilder::WebOpen{word, std::chrono::system_clock::from_time_t(1'700'000'000)};
    const auto file = DiagnosticsBuilder::make(s);
    EXPECT_TRUE(file.account.signedIn);
    EXPECT_EQ(file.account.approvalsGiven, 4);
    EXPECT_EQ(file.account.lastWebOpen.has_value(), kept) << word;
    // The moment survives even where the word was dropped: "opened now" leaves a time without a
    // word.
    EXPECT_TRUE(file.account.lastWebOpenAt.has_value()) << word;
    EXPECT_EQ(file.keys.copies, (std::vector{DiagnosticToken("recovery_key"), DiagnosticToken("password")}));
  }
}

TEST_F(DiagnosticsBuilderTest, WithoutAStoreOnlyItsStateAndTheFilesSetAsideAreTold) {
  // Two kinds of name count as set aside, one with "unreadable" and one with a version. Both lie
  // directly in the data folder, so they can be counted without opening a store.
  ASSERT_TRUE(base::files::writeAtomically(folder_.path() / "record-store.unreadable-1.sqlite", std::string_view("x")));
  ASSERT_TRUE(base::files::writeAtomically(folder_.path() / "record-store.v12.sqlite", std::string_view("x")));
  State s = state();
  s.storeState = AppModelStoreState::newerVersion;
  const auto store = DiagnosticsBuilder::make(s).store;
  EXPECT_EQ(store.state, DiagnosticToken("newer_version"));
  // With no store to ask, the numbers stay at zero and the moment stays absent.
  EXPECT_EQ(store.schemaVersion, 0);
  EXPECT_EQ(store.lastReconciledAt, std::nullopt);
  EXPECT_EQ(store.records, 0);
  EXPECT_EQ(store.filesSetAside, 2);
}

// Nothing personal leaves: names, titles, words, paths, the host and the camera's name are in the
// state in every place they could be, and none of them is in the text.
TEST_F(DiagnosticsBuilderTest, AStateFullOfPersonalTextsGivesAFileWithoutAnyOfThem) {
  using namespace fixtures;
  // Each personal text planted from here on contains a word from the list searched for at the end.
  // A new text needs its word added there, or its leak goes unnoticed.
  settings_->setString("Quillon Marchbanks", base::toText(SettingsKey::userName));
  AppEnvironment environment =
      testEnvironment(folder_.path() / "home" / "quillon" / "lanthorn-host", settings_, secrets_);
  State s = state(environment);

  RecordingDetails details = finishedDetails();
  details.title = "Zephyrine acquisition board";
  details.attendees.push_back({base::UUID::random(), moment(1), moment(1), std::nullopt, "Ottoline Verges"});
  details.marks.push_back(
      {base::UUID::random(), moment(1), moment(1), std::nullopt, std::nullopt, details.attendees[0].id, Seconds(5)});
  // Shaped like an error code, but the capital letter keeps it from being a token, so it has to be
  // dropped.
  details.errors.push_back({Seconds(3), "Quillon.failed"});
  details.camera = RecordingDetails::Camera{};
  details.camera->device.name = "Quillon FaceCam";
  details.camera->codec = "Ottoline";
  details.file = RecordingDetails::ImportedFile{"zephyrine-call.m4a", "m4a", 48000, 10, moment(1)};
  details.received = RecordingDetails::Received{"Ottoline Verges", moment(1), RecordingDetails::Received::How::link,
                                                base::UUID::random(), std::nullopt};
  auto heard =
      result({track(RecordingSource::microphone,
                    {part(0, 0, 600, Result::PartState::done, {segment(1, 2, "the Zephyrine numbers", "Quillon")})})},
             {voice(RecordingSource::microphone, {{0, "Quillon"}}, 1)});
  heard.state = Result::State::failed;
  heard.failure = Result::Failure{"Quillon broke", 2};
  s.scan.states[details.id] = TranscriptionState{TranscriptionState::Failed{heard}};
  s.scan.recordings.push_back(readable(details, folder_.path() / "home" / "quillon" / "Zephyrine"));
  s.scan.recordings.push_back(
      FoundRecording{FoundRecording::Unreadable{marlowgate::FormatFailure::notJSON, {}, "/home/quillon/Ottoline"}});
  s.reports = DiagnosticsBuilder::ReportFacts{.lastFailureCode = "Quillon"};
  s.lastWebOpen = DiagnosticsBuilder::WebOpen{"Quillon opened", {}};
  // Needed for the web word above to be tested at all: without an account the whole account
  // section is left empty.
  s.account = DiagnosticsBuilder::AccountFacts{};

  // The text is put in lower case because the search words are, so a name is found however it was
  // written. The lambda takes unsigned char since std::tolower is undefined for negative values.
  std::string text = DiagnosticsBuilder::make(s).text();
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const char* personal :
       {"quillon", "marchbanks", "zephyrine", "ottoline", "verges", "lanthorn", "facecam", "/home", "m4a"})
    EXPECT_EQ(text.find(personal), std::string::npos) << personal << " in\n" << text;
}

}  // namespace
}  // namespace tallowmere
