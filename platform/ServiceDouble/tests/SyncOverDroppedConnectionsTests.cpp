// Two computers of one account syncing through the program's own HTTPS client and libcurl, over
// a network that drops a connection in the middle of a transfer: records and recording files
// come through whole, a cut upload resumes where it stopped, and both sides end as one.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "core/Account/RecordingFileID.hpp"
#include "core/Capture/DiskSpace.hpp"
#include "core/Export/DownloadedRecordings.hpp"
#include "core/Service/HttpsServiceClient.hpp"
#include "core/ServiceRules/RulesObjects.hpp"
#include "core/Store/Sync/StoreSync.hpp"
#include "core/Sync/DownloadParts.hpp"
#include "core/Sync/RecordingFileFetch.hpp"
#include "core/Sync/RecordingSync.hpp"
#include "core/Sync/tests/TwoComputers.hpp"
#include "platform/Network/CurlServiceTransport.hpp"
#include "platform/ServiceDouble/DoubleFront.hpp"
#include "platform/ServiceDouble/tests/CuttingRelay.hpp"

namespace tallowmere::synctest {
namespace {

using Direction = testing::CuttingRelay::Direction;

class DroppedConnectionsDisk final : public DiskSpace {
 public:
  std::optional<std::int64_t> freeBytes(const base::files::Path&) const override { return std::nullopt; }
};

std::string droppedConnectionsBytes(std::size_t count, std::uint32_t seed) {
  std::string bytes(count, '\0');
  std::uint32_t state = 2'463'534'242u + seed;
  for (auto& byte : bytes) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    byte = char(state & 0xff);
  }
  return bytes;
}

std::string droppedConnectionsText(const std::filesystem::path& path) {
  return base::files::readText(path).value_or("<none>");
}

// The double behind its loopback front, reached through a relay that can drop a connection; its
// storage addresses point at the relay too, so part puts and range reads cross it as well.
class SyncOverDroppedConnectionsTest : public TwoComputersTest {
 protected:
  void SetUp() override {
    TwoComputersTest::SetUp();
    front_ = std::make_unique<platform::DoubleFront>(service);
    relay_ = std::make_unique<testing::CuttingRelay>(front_->port());
    service->serveAt(relay_->address());
    platform::CurlServiceTransport::Settings settings;
    settings.certificateAuthorities = front_->certificateFile();
    settings.partIdle = partIdle;
    wire_ = std::make_shared<HttpsServiceClient>(*ServiceEnvironment::configured(relay_->address()), "1.0", "1",
                                                 std::make_shared<platform::CurlServiceTransport>(settings));
    for (auto* computer : {&a, &b}) computer->engine = std::make_unique<SyncEngine>(wired(*computer));
  }
  void TearDown() override {
    recordingsA_.reset();
    recordingsB_.reset();
    TwoComputersTest::TearDown();
  }

  SyncSetup wired(const SyncComputer& computer) {
    auto setup = setupFor(computer);
    setup.service = wire_;
    setup.downloadedRecordings = downloadsOf(computer);
    return setup;
  }
  static std::filesystem::path downloadsOf(const SyncComputer& computer) {
    return DownloadedRecordings::root(computer.data);
  }
  RecordingSync& recordings(SyncComputer& computer) {
    auto& made = &computer == &a ? recordingsA_ : recordingsB_;
    if (!made) {
      RecordingSyncSetup setup;
      setup.syncSetup = wired(computer);
      setup.allowed = [] { return true; };
      setup.partSize = partSize;
      made = std::make_unique<RecordingSync>(std::move(setup));
    }
    return *made;
  }
  RecordingFetchOutcome fetchOnB(const base::UUID& file) {
    RecordingFileFetch fetch(
        wired(b), DownloadedRecordings(b.store, downloadsOf(b), std::make_shared<DroppedConnectionsDisk>(), clock_,
                                       [](const TallowmereEvent&) {}));
    return fetch.fetch(file, DownloadReason::play, {}, [](double) {});
  }
  std::string copyOnB(const base::UUID& file) {
    auto row = b.store->sync().recordingFile(file);
    auto copy = row ? DownloadedRecordings::place(*row, downloadsOf(b)) : std::nullopt;
    return copy ? droppedConnectionsText(*copy) : "<no copy>";
  }
  std::vector<std::string> partialDownloadsOnB() {
    std::vector<std::string> partial;
    if (!std::filesystem::exists(downloadsOf(b))) return partial;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(downloadsOf(b)))
      if (entry.path().extension() == ".downloading") partial.push_back(entry.path().filename());
    return partial;
  }
  // The service's rows of a record (one per object), counted by kind.
  std::map<SyncObjectKind, int> serviceObjectsOf(int n) {
    std::map<SyncObjectKind, int> kinds;
    for (const auto& row : service->objects().objectRows(email))
      if (row.recordID == syncID(n)) ++kinds[row.kind];
    return kinds;
  }
  // libcurl sends a request again at once on a fresh connection when a reused one dies before
  // any answer, so one cut is often no failure at all. Cuts early in every next connection (two
  // requests at a time included) make the call fail for sure.
  static std::vector<std::int64_t> andTheNext(std::int64_t first) { return {first, 100, 100, 100, 100}; }
  // Runs a step over a network that drops the connection at `cut`, and the next ones early: the
  // step fails; the relay then passes everything again.
  template <typename Step>
  void cutOff(Direction direction, std::int64_t cut, Step step) {
    relay_->cutAfter(direction, andTheNext(cut));
    EXPECT_FALSE(step()) << "the dropped connection fails the step";
    EXPECT_GE(relay_->cuts(), 1);
    relay_->heal();
  }

  static constexpr std::int64_t partSize = 65'536;
  // How long a part may go without a byte moving before the transport gives it up.
  static constexpr std::chrono::seconds partIdle{20};
  std::unique_ptr<platform::DoubleFront> front_;
  std::unique_ptr<testing::CuttingRelay> relay_;
  std::shared_ptr<HttpsServiceClient> wire_;
  std::unique_ptr<RecordingSync> recordingsA_, recordingsB_;
};

TEST_F(SyncOverDroppedConnectionsTest, ARecordCutOffInTheMiddleOfAnUploadOrADownloadArrivesWhole) {
  struct Case {
    const char* name;
    bool onB;
    Direction direction;
    std::int64_t bytes;
  };
  // The record's image is the bulk of the bytes; the cuts fall inside its transfer, or before
  // any request got through.
  const std::vector<Case> cases{
      {"A's image upload dropped halfway", false, Direction::up, 150'000},
      {"A's first request dropped at its start", false, Direction::up, 100},
      {"B's image download dropped halfway", true, Direction::down, 150'000},
      {"B's first answer dropped", true, Direction::down, 100},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ++n;
    const auto folderA = a.makeRecord(n, 1'700'000'100 + n, {n});
    const auto image = "images/image-" + std::to_string(n) + ".png";
    ASSERT_TRUE(base::files::writeAtomically(folderA / image, droppedConnectionsBytes(300'000, n)));
    if (c.onB) {
      ASSERT_TRUE(a.pass());
    }

    auto& cut = c.onB ? b : a;
    cutOff(c.direction, c.bytes, [&] { return cut.pass().has_value(); });
    ASSERT_TRUE(cut.pass()) << "the next pass finishes what the cut one left";
    if (!c.onB) {
      ASSERT_TRUE(b.pass());
    }

    const auto record = b.store->record(syncID(n));
    ASSERT_TRUE(record);
    for (const auto& name : {std::string("details.json"), std::string("record-transcript.json"), image})
      EXPECT_TRUE(droppedConnectionsText(record->folder() / name) == droppedConnectionsText(folderA / name)) << name;
    EXPECT_EQ(serviceObjectsOf(n),
              (std::map<SyncObjectKind, int>{
                  {SyncObjectKind::details, 1}, {SyncObjectKind::transcript, 1}, {SyncObjectKind::image, 1}}));
    // Both sides are one: nothing is left to send or take.
    for (auto* computer : {&a, &b}) {
      auto quiet = computer->pass();
      ASSERT_TRUE(quiet);
      EXPECT_EQ(*quiet, SyncPassOutcome{}) << computer->data;
    }
  }
}

TEST_F(SyncOverDroppedConnectionsTest, ARecordingFileCutOffMidTransferResumesAndPlaysWholeOnTheOther) {
  struct Case {
    const char* name;
    Direction direction;
    std::int64_t bytes;
  };
  // Parts of 64 KiB, two at a time: halfway through the track some parts are held by the service
  // and others are in flight when the connection goes.
  const std::vector<Case> cases{
      {"A's part puts dropped halfway", Direction::up, 200'000},
      {"B's range reads dropped halfway", Direction::down, 200'000},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ++n;
    const auto track = droppedConnectionsBytes(400'000, 100 + n);
    const auto folderA = a.makeRecord(n, 1'700'000'100 + n);
    ASSERT_TRUE(base::files::writeAtomically(folderA / "microphone.caf", std::string_view(track)));
    ASSERT_TRUE(base::files::writeAtomically(folderA / "system.caf", std::string_view("short")));
    ASSERT_TRUE(a.pass());
    const auto file = RecordingFileID::make(syncID(n), "audio", "microphone.caf");

    if (c.direction == Direction::up) {
      cutOff(c.direction, c.bytes, [&] { return recordings(a).pass().has_value(); });
      const auto before = relay_->passed(Direction::up);
      ASSERT_TRUE(recordings(a).pass());
      // Resumed: the parts the service held were not sent again.
      EXPECT_LT(relay_->passed(Direction::up) - before, std::int64_t(track.size()));
    } else {
      ASSERT_TRUE(recordings(a).pass());
    }
    EXPECT_EQ(service->objects().recordingUploadsInProgress(), 0);
    ASSERT_TRUE(b.pass());

    if (c.direction == Direction::down) relay_->cutAfter(c.direction, c.bytes);
    // A range read dropped once is sent again by libcurl or read once more at a fresh address:
    // the fetch still succeeds.
    EXPECT_EQ(fetchOnB(file), RecordingFetchOutcome::downloaded);
    if (c.direction == Direction::down) {
      EXPECT_EQ(relay_->cuts(), 1);
    }
    EXPECT_EQ(copyOnB(file).size(), track.size());
    EXPECT_TRUE(copyOnB(file) == track);
    EXPECT_TRUE(partialDownloadsOnB().empty());
    EXPECT_EQ(b.store->sync().recordingFile(file)->state, RecordingFileState::downloaded);
  }
}

// A quit stops the recording sync while a part is on its way over a network gone quiet: the stop
// gives the part up at once, never waiting out the transfer's idle limit; the service holds none
// of it, the file is not marked failed, and the next start sends it whole from where it stood.
TEST_F(SyncOverDroppedConnectionsTest, AStopWhileAPartStallsGivesThePartUpAndTheNextStartSendsTheRest) {
  const auto track = droppedConnectionsBytes(400'000, 21);
  const auto folderA = a.makeRecord(1, 1'700'000'101);
  ASSERT_TRUE(base::files::writeAtomically(folderA / "microphone.caf", std::string_view(track)));
  ASSERT_TRUE(base::files::writeAtomically(folderA / "system.caf", std::string_view("short")));
  ASSERT_TRUE(a.pass());
  const auto file = RecordingFileID::make(syncID(1), "audio", "microphone.caf");

  relay_->stallAfter(Direction::up, 150'000);  // within the track's third part
  recordings(a).start();
  ASSERT_TRUE(relay_->waitUntilStalled(120)) << "a part is on its way";
  const auto stopped = std::chrono::steady_clock::now();
  recordingsA_->stop();
  recordingsA_.reset();  // joins the pass
  const auto took = std::chrono::steady_clock::now() - stopped;
  EXPECT_LT(took, partIdle / 2) << "the stop waited "
                                << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                                << " ms for the stalled part";
  // The client closed the held connection: the part was cut, not finished.
  for (int i = 0; i < 3000 && relay_->givenUp() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(relay_->givenUp(), 1);
  EXPECT_EQ(service->objects().recordingUploadsInProgress(), 1) << "the upload is kept to be resumed";
  const auto row = a.store->sync().recordingFile(file);
  ASSERT_TRUE(row);
  EXPECT_NE(row->state, RecordingFileState::failed) << "a stop is no failure of the file";

  relay_->heal();
  ASSERT_TRUE(recordings(a).pass());
  EXPECT_EQ(service->objects().recordingUploadsInProgress(), 0);
  ASSERT_TRUE(b.pass());
  EXPECT_EQ(fetchOnB(file), RecordingFetchOutcome::downloaded);
  EXPECT_TRUE(copyOnB(file) == track);
}

TEST_F(SyncOverDroppedConnectionsTest, AFetchWhoseEveryReadIsDroppedFailsCleanAndTheNextOneSucceeds) {
  const auto track = droppedConnectionsBytes(300'000, 7);
  const auto folderA = a.makeRecord(1, 1'700'000'100);
  ASSERT_TRUE(base::files::writeAtomically(folderA / "microphone.caf", std::string_view(track)));
  ASSERT_TRUE(base::files::writeAtomically(folderA / "system.caf", std::string_view("short")));
  ASSERT_TRUE(a.pass());
  ASSERT_TRUE(recordings(a).pass());
  ASSERT_TRUE(b.pass());
  const auto file = RecordingFileID::make(syncID(1), "audio", "microphone.caf");

  // The range read, libcurl's own second try and the read at a fresh address all lose their
  // connection.
  relay_->cutAfter(Direction::down, andTheNext(150'000));
  const auto outcome = fetchOnB(file);
  EXPECT_GE(relay_->cuts(), 2);
  relay_->heal();
  EXPECT_EQ(outcome, RecordingFetchOutcome::failed);
  // What the failed fetch kept is only a partial file with the record of its checked parts beside
  // it, for the next fetch to resume from; never a copy.
  for (const auto& partial : partialDownloadsOnB()) {
    bool recorded = false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(downloadsOf(b)))
      recorded = recorded || entry.path().filename() == partial + DownloadParts::suffix;
    EXPECT_TRUE(recorded) << partial << " is kept without the record of its checked parts";
  }
  EXPECT_EQ(b.store->sync().recordingFile(file)->state, RecordingFileState::failed);
  EXPECT_EQ(copyOnB(file), "<none>");

  EXPECT_EQ(fetchOnB(file), RecordingFetchOutcome::downloaded);
  EXPECT_TRUE(copyOnB(file) == track);
}

}  // namespace
}  // namespace tallowmere::synctest
