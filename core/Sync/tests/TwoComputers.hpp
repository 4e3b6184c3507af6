/*
 * Builds two separate computers signed in to one account, so that a test can change files on one,
 * run a pass there, and run a pass on the other to see what arrives. Records are written to disk
 * first and then applied to that computer's store, which leaves both in step before an engine
 * looks at them. The service, the clock, the account key and the log are shared, while folders,
 * stores and engines are not. Tests either use the ready engine or take a setup, change it and
 * build their own engine from it.
 */
#pragma once

// One account on the service double in memory and two computers of it, each with its own data
// folder, record store, trash and engine: what one makes, the other receives.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "base/FileLocks.hpp"
#include "core/Formats/DetailsFileKinds.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Formats/OwnWrites.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "core/Formats/RecordingDetailsCoding.hpp"
#include "core/Recordings/SystemTrash.hpp"
#include "core/ServiceDouble/tests/DoubleFixture.hpp"
#include "core/ServiceRules/RulesAccounts.hpp"
#include "core/Store/Folders/RecordFileApplier.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Sync/SyncEngine.hpp"
#include "core/Sync/tests/SyncEngineFixture.hpp"
#include "core/Transcript/Transcript.hpp"
#include "core/Transcript/TranscriptStore.hpp"
#include "packages/formats/VersionedFile.hpp"

namespace tallowmere::synctest {

// One computer's parts, empty until the fixture's setUp fills them in; the helpers below need the
// store, transcripts and applier to be in place.
struct SyncComputer {
  std::filesystem::path data;
  std::shared_ptr<base::ManualClock> clock;
  base::UUID device;
  std::string token;
  std::shared_ptr<OwnWrites> ownWrites;
  base::FileLocks locks;
  std::shared_ptr<RecordStore> store;
  std::shared_ptr<TranscriptStore> transcripts;
  std::shared_ptr<RecordFileApplier> applier;
  std::shared_ptr<SystemTrash> trash;
  std::unique_ptr<SyncEngine> engine;

  // The engine gets this same path as its folder for new records, so records made here and records
  // received lie side by side.
  std::filesystem::path recordings() const { return data / "Recordings"; }
  std::filesystem::path trashFiles() const { return data / "Trash" / "files"; }

  // A finished record as this program writes it: its details (with the given images) applied
  // to the store, a completed transcript, and the images' files.
  std::filesystem::path makeRecord(int n, std::int64_t updatedSeconds, const std::vector<int>& images = {},
                                   const std::string& title = "Planning") {
    // Folder and record ID both follow from n, so a second call with the same n writes over the
    // first record instead of adding one.
    const auto folder = recordings() / ("record " + std::to_string(n));
    std::filesystem::create_directories(folder / "images");
    RecordingDetails details;
    details.id = syncID(n);
    details.createdAt = details.startedAt = marlowgate::Timestamp{1'700'000'000'000 + n * 1000LL, 3600};
    details.updatedAt = marlowgate::Timestamp{updatedSeconds * 1000, 3600};
    details.state = RecordingDetails::State::finished;
    details.title = title;
    for (int image : images) {
      RecordingDetails::Image entry;
      // Image 1 gets syncID(1001), which keeps image IDs apart from those of records with small
      // numbers. The number is not tied to the record, so two records need different image numbers
      // to have different images.
      entry.id = syncID(1000 + image);
      entry.fileName = "image-" + std::to_string(image) + ".png";
      entry.createdAt = details.createdAt;
      details.images.push_back(entry);
      EXPECT_TRUE(base::files::writeAtomically(folder / "images" / entry.fileName,
                                               std::string_view("png bytes of " + std::to_string(image))));
    }
    // The details must be on disk before the transcript is written, since writeTranscript reads
    // the record's ID back from them.
    writeDetails(folder, details);
    writeTranscript(folder, updatedSeconds);
    return folder;
  }
  void writeDetails(const std::filesystem::path& folder, const RecordingDetails& details) {
    auto text = marlowgate::VersionedFile::encode(details, FileKinds::recordingDetails(), syncID(99));
    // A failed assertion leaves only this helper, before the store is told of the change; the test
    // is marked failed, but its caller runs on.
    ASSERT_TRUE(text);
    ASSERT_TRUE(base::files::writeAtomically(folder / "details.json", *text));
    applier->applyFileWritten({RecordFileApplier::FileChange::Details{details, folder}}, std::nullopt);
  }
  // A finished transcript without turns, as the transcription writes it, applied to the store.
  void writeTranscript(const std::filesystem::path& folder, std::int64_t updatedSeconds) {
    auto details = DetailsStore::read(folder);
    ASSERT_TRUE(details);
    Transcript transcript;
    // A new ID on each call, so writing again for the same record makes a different transcript,
    // not the same one with a later time.
    transcript.id = base::UUID::random();
    transcript.createdAt = transcript.updatedAt = marlowgate::Timestamp{updatedSeconds * 1000, 3600};
    transcript.recordingID = details->id;
    transcript.resultID = base::UUID::random();
    transcript.run.model = "model";
    // emplace returns the stored time, so the run starts and completes at the same moment, the
    // transcript's creation.
    transcript.run.startedAt = transcript.run.completedAt.emplace(transcript.createdAt);
    ASSERT_TRUE(transcripts->write(transcript, folder, syncID(99)));
    applier->applyFileWritten({RecordFileApplier::FileChange::TranscriptFile{transcript, folder}}, std::nullopt);
  }
  // Finds the folder through the store and reads the details from disk, so it also works for a
  // received record, whatever its folder is called. A missing record or unreadable file fails the
  // test without stopping it and gives empty details.
  RecordingDetails details(int n) {
    auto record = store->record(syncID(n));
    EXPECT_TRUE(record);
    auto read = DetailsStore::read(record ? record->folder() : data);
    EXPECT_TRUE(read);
    return read.value_or(RecordingDetails{});
  }
  // Needs a live engine: after a test has reset it, as the lossy-network helper does for A, this
  // must not be called.
  SyncResult<SyncPassOutcome> pass() { return engine->pass(); }
};

class TwoComputersTest : public testing::DoubleTest {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tallowmere-two-XXXXXX";
    // mkdtemp writes the unique name into its argument, hence the writable array, and gives each
    // test a folder of its own.
    root_ = ::mkdtemp(pattern);
    const auto onA = device();
    const auto session = signUp(email, onA);
    // Read after the sign-up has made the account and before either setUp, which copies it into
    // the engine's setup.
    account_ = service->account().accountID(email).value_or(base::UUID{});
    setUp(a, "a", onA.id, session.accessToken);
    const auto onB = device();
    auto signedIn = signIn(email, onB);
    setUp(b, "b", onB.id, signedIn.session.accessToken);
  }
  void TearDown() override {
    // The engine goes first because its setup shares the applier and the store; the store can
    // close only once its last holder lets go, and the folder is removed after that.
    for (auto* computer : {&a, &b}) {
      computer->engine.reset();
      computer->applier.reset();
      computer->store.reset();
    }
    std::filesystem::remove_all(root_);
  }

  void setUp(SyncComputer& computer, const std::string& name, const base::UUID& deviceID, const std::string& token) {
    computer.data = root_ / name;
    std::filesystem::create_directories(computer.data);
    computer.clock = clock_;
    computer.device = deviceID;
    computer.token = token;
    // The transcript store, the applier and the engine all work with this one object, so each sees
    // the same notes of the computer's writes.
    computer.ownWrites = std::make_shared<OwnWrites>(*clock_);
    auto opening =
        RecordStore::open(computer.data / "store.sqlite", deviceID, std::make_shared<QuietSyncStoreLog>(), clock_);
    // Opening answers one of several outcomes and only Ready carries a store; on another the
    // computer is left without an engine.
    ASSERT_TRUE(std::holds_alternative<RecordStore::Ready>(opening));
    computer.store = std::get<RecordStore::Ready>(opening).store;
    computer.transcripts = std::make_shared<TranscriptStore>(*computer.ownWrites, *clock_, computer.locks);
    computer.applier =
        std::make_shared<RecordFileApplier>(computer.store, *computer.ownWrites, clock_, *computer.transcripts);
    computer.trash = std::make_shared<SystemTrash>(computer.data / "Trash", [this] { return clock_->now(); });
    computer.engine = std::make_unique<SyncEngine>(setupFor(computer));
  }

  // What the computer's engine is given; tests change it and make an engine of their own.
  SyncSetup setupFor(const SyncComputer& computer) {
    // Copied so that the authorize callback owns its token and does not depend on the computer
    // outliving the setup.
    const auto token = computer.token;
    SyncSetup setup;
    setup.store = computer.store;
    setup.newRecordsFolder = computer.recordings();
    setup.service = service;
    setup.accountID = account_;
    // Both computers get the same key, as two devices of one account do.
    setup.accountKey = accountKey_;
    setup.deviceID = computer.device;
    setup.authorize = [token](const SyncSetup::Body& body) { return body(token); };
    setup.allowed = [] { return true; };
    setup.trash = computer.trash;
    setup.log = log_;
    setup.clock = clock_;
    setup.ownWrites = computer.ownWrites;
    setup.transcripts = computer.transcripts;
    setup.applier = computer.applier;
    return setup;
  }

  void later(double seconds) { advance(seconds); }

  static inline const std::string email = "ada@example.com";
  std::filesystem::path root_;
  // The double's own clock, shared without ownership: both computers and the service read one time.
  std::shared_ptr<base::ManualClock> clock_{std::shared_ptr<base::ManualClock>{}, &clock};
  base::UUID account_;
  AccountKey accountKey_ = AccountKey::make();
  // Both computers log to the same place, so counts taken from these codes cover A and B together.
  std::vector<std::string> codes() { return kept_.codes(); }

  // Must stay declared above log_, whose initializer calls it.
  KeptSyncLines kept_;
  std::shared_ptr<marlowgate::Log> log_ = kept_.log();
  // Declared last, so they are destroyed before the log, the key and the clock pointer their parts
  // were given.
  SyncComputer a, b;
};

}  // namespace tallowmere::synctest
