/*
 * Checks, with real folders and CAF files on disk, how a RecordingStore scan lists recordings,
 * repairs interrupted ones and decides which transcript documents to read. A test builds record
 * folders first, runs a scan, then compares three things: the returned Scan, the files as they now
 * are, and what the shared log_ took down. A repair changes the tree, so a later scan in the same
 * test starts from what the earlier one left behind. Tests that concern transcripts hand the store
 * their own readers, which also record what was asked of them. Locks, clock and log come from the
 * fixture and are shared with the extra stores some tests build.
 */
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <functional>
#include <future>
#include <map>
#include <set>
#include <thread>

#include "core/Formats/OwnWrites.hpp"
#include "core/Recordings/tests/RecordingStoreTestSupport.hpp"
#include "core/Transcript/TranscriptStore.hpp"
#include "packages/formats/VersionedFile.hpp"

namespace storetest {
namespace {

using State = RecordingDetails::State;
using marlowgate::FormatFailure;

// The eight bytes from offset 56 are the size field of the CAF data chunk, joined here with the
// most significant byte first. A closed track of 480,000 frames gives 960,004: two bytes per frame
// plus the four bytes of the edit count that CAF puts before the samples. Eight bytes of 0xFF
// become -1, which in CAF means that the size is still open. A file too short to hold the field
// throws from at() and fails the test.
std::int64_t dataSizeOf(const Path& file) {
  auto b = base::files::readFile(file).value();
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = (v << 8) | b.at(56 + i);
  return static_cast<std::int64_t>(v);
}

// Keeps the order of the scan, so comparing the result checks the sorting as well as which folders
// were found. The name comes from the found entry, not from its details, so unreadable and newer
// folders appear too.
std::vector<std::string> folderNames(const RecordingStore::Scan& scan) {
  std::vector<std::string> names;
  for (const auto& found : scan.recordings) names.push_back(found.folder().filename().string());
  return names;
}

// Throws both for a folder that is not listed and for one that is listed but not readable, so a
// test stops with the folder's name. The result is a reference, so callers keep the scan in a
// variable for as long as they use it.
const RecordingDetails& readableAt(const RecordingStore::Scan& scan, const std::string& name) {
  for (const auto& found : scan.recordings)
    if (found.folder().filename() == name && found.readable()) return found.readable()->details;
  throw std::runtime_error("no readable recording " + name);
}

// The own storage folder as a crash, a newer program and the person may leave it.
class FixtureTree : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    finished_ = details("2024-03-05T09:30:00.000+01:00");
    Path done = recordFolder(own_, "2024-03-05 093000", finished_);
    track(done / "microphone.caf", 48'000, 100);
    track(done / "system.caf", 48'000, 100);

    // The tracks differ on purpose: 480,000 frames at 48,000 Hz are 10 s, 432,000 are 9 s.
    // Recovery therefore has one second of system audio to fill in.
    interrupted_ = details("2024-03-05T10:00:00.000+01:00", State::recording);
    interruptedFolder_ = recordFolder(own_, "2024-03-05 100000", interrupted_);
    track(interruptedFolder_ / "microphone.caf", 48'000, 480'000);
    track(interruptedFolder_ / "system.caf", 48'000, 432'000);

    // This folder has a time in its name but details that are not JSON, so the name is the one
    // source for its place in the list.
    std::filesystem::create_directories(own_ / "2024-03-04 080000");
    ASSERT_TRUE(base::files::writeAtomically(own_ / "2024-03-04 080000/details.json", std::string_view("{ not json")));

    newer_ = details("2024-03-06T08:00:00.000+01:00");
    auto newerFolder = recordFolder(own_, "from the future", newer_);
    auto text = base::files::readText(newerFolder / "details.json").value();
    // The text being replaced is exactly 18 characters long, from the opening quote to the 5. If
    // the details were written with another version number or spacing, find would give npos and
    // replace would throw, so the fixture fails at once instead of testing a folder of the current
    // version.
    auto versionAt = text.find("\"formatVersion\": 5");
    text.replace(versionAt, 18, "\"formatVersion\": 12");
    ASSERT_TRUE(base::files::writeAtomically(newerFolder / "details.json", std::string_view(text)));

    // What follows must not be listed: a folder without details.json, a plain file, and a symbolic
    // link to a valid record folder. The link's start in 2030 would put it first in every list, so
    // following it by mistake shows up immediately.
    std::filesystem::create_directories(own_ / "export of last week/audio");
    ASSERT_TRUE(base::files::writeAtomically(own_ / "readme.txt", std::string_view("hello")));
    auto outside = recordFolder(root_, "outside", details("2030-01-01T00:00:00.000+00:00"));
    std::filesystem::create_directory_symlink(outside, own_ / "2030-01-01 000000");
  }

  RecordingDetails finished_;
  RecordingDetails interrupted_;
  Path interruptedFolder_;
  // Written as normal details before the version number is raised, so its id is what a scan should
  // still report for a folder it cannot read in full.
  RecordingDetails newer_;
};

TEST_F(FixtureTree, AScanFindsEveryRecordFolderAndFinishesTheInterruptedOne) {
  auto scan = store_->scan(std::nullopt, false, ScanTrigger::launch);

  // Newest first; an unreadable folder sorts by its name's time; "from the future" has no time.
  EXPECT_EQ(folderNames(scan), (std::vector<std::string>{"2024-03-05 100000", "2024-03-05 093000", "2024-03-04 080000",
                                                         "from the future"}));
  EXPECT_EQ(scan.foldersLookedIn, 1);
  EXPECT_EQ(scan.foldersUnreachable, 0);
  EXPECT_EQ(scan.recovered, 1);
  EXPECT_EQ(scan.lookedIn, (std::vector<WatchedFolder>{{own_, false}}));
  EXPECT_EQ(scan.holdCount, std::nullopt);

  // Index 2 follows from the sort order checked above; std::get throws if the entry is of another
  // kind.
  const auto& unreadable = std::get<FoundRecording::Unreadable>(scan.recordings[2].value);
  EXPECT_EQ(unreadable.reason, FormatFailure::notJSON);
  EXPECT_EQ(unreadable.started, marlowgate::LocalDateTime::fromText("2024-03-04T08:00:00"));
  // The id can still be read from a newer document, but its start is not used. That start,
  // 2024-03-06 08:00, would have made this folder the newest; with no time in the folder's name
  // either, it sorts last.
  const auto& newer = std::get<FoundRecording::NewerVersion>(scan.recordings[3].value);
  EXPECT_EQ(newer.id, newer_.id);
  EXPECT_EQ(newer.started, std::nullopt);

  // Both tracks end with 480,000 frames; the shorter one's missing second is a silence.
  for (const char* file : {"microphone.caf", "system.caf"}) {
    EXPECT_EQ(CAFWriter::inspect(interruptedFolder_ / file), (CAFWriter::Facts{48'000, 480'000})) << file;
    EXPECT_EQ(dataSizeOf(interruptedFolder_ / file), 960'004) << file;
  }
  // The recovered length is that of the longer track, 10 s. The system track held 9 s, so its one
  // silence begins at 9 s and lasts 1 s, while the microphone needed no filling and lists none.
  const auto& recovered = readableAt(scan, "2024-03-05 100000");
  EXPECT_EQ(recovered.state, State::finished);
  EXPECT_EQ(recovered.endReason, RecordingDetails::EndReason::recovered);
  EXPECT_EQ(recovered.length, Seconds(10));
  EXPECT_EQ(recovered.tracks[0].length, Seconds(10));
  EXPECT_TRUE(recovered.tracks[0].silences.empty());
  EXPECT_EQ(recovered.tracks[1].length, Seconds(10));
  EXPECT_EQ(recovered.tracks[1].silences,
            (std::vector<RecordingDetails::Silence>{
                {Seconds(9), Seconds(1), RecordingDetails::Silence::Cause::nothingReceived}}));
  // The scan returns the repaired details, not the ones it first read, and these are the same as
  // those now on disk.
  EXPECT_EQ(DetailsStore::read(interruptedFolder_), recovered);
  EXPECT_EQ(log_->recoveries, std::vector<double>{10});

  // The unreadable folder and the newer one have no entry here at all, which is why there are two
  // entries for four listed recordings.
  EXPECT_EQ(scan.audioPresent.size(), 2u);
  EXPECT_TRUE(scan.audioPresent.at(finished_.id));
  EXPECT_TRUE(scan.audioPresent.at(interrupted_.id));

  ASSERT_EQ(log_->scans.size(), 1u);
  EXPECT_EQ(log_->scans[0].recordings, 4);
  EXPECT_EQ(log_->scans[0].folders, 1);
  EXPECT_EQ(log_->scans[0].recovered, 1);
  EXPECT_EQ(log_->scans[0].trigger, ScanTrigger::launch);
  // A newer version is not logged as unreadable; the folder with broken JSON is the single entry,
  // along with the time taken from its name.
  EXPECT_EQ(log_->unreadables, (std::vector<RecordedLog::Unreadable>{{FormatFailure::notJSON, unreadable.started}}));
}

// The first scan does the repair and writes details with state finished, so the nine that follow
// find nothing to recover. The broken folder is still listed each time, but its log entry is made
// once per store; scans themselves are logged every time, 1 + 9 = 10.
TEST_F(FixtureTree, LaterScansRecoverNothingAgainAndLogAnUnreadableFolderOnce) {
  store_->scan(std::nullopt, false, ScanTrigger::launch);
  auto recovered = DetailsStore::read(interruptedFolder_);
  for (int i = 0; i < 9; ++i) {
    auto again = store_->scan(std::nullopt, false, ScanTrigger::watch);
    EXPECT_EQ(again.recovered, 0);
    EXPECT_EQ(again.recordings.size(), 4u);
  }
  EXPECT_EQ(DetailsStore::read(interruptedFolder_), recovered);
  EXPECT_EQ(log_->recoveries.size(), 1u);
  EXPECT_EQ(log_->unreadables.size(), 1u);
  EXPECT_EQ(log_->scans.size(), 10u);
}

// Both cases run on the same tree, which works because neither may change it: the details must
// still say recording and the system track must still be 432,000 frames. The second argument
// decides whether the active recording is listed and has no say in whether it is repaired.
TEST_F(FixtureTree, TheActiveRecordingIsNeitherListedNorRecoveredButItsAudioIsReported) {
  struct Case {
    bool includingActive;
    bool listed;
  };
  for (Case c : {Case{false, false}, Case{true, true}}) {
    auto scan = store_->scan(interrupted_.id, c.includingActive, ScanTrigger::request);
    auto names = folderNames(scan);
    EXPECT_EQ(std::count(names.begin(), names.end(), "2024-03-05 100000"), c.listed ? 1 : 0);
    EXPECT_EQ(scan.recovered, 0);
    EXPECT_TRUE(scan.audioPresent.contains(interrupted_.id));
    EXPECT_EQ(DetailsStore::read(interruptedFolder_)->state, State::recording);
    EXPECT_EQ(CAFWriter::inspect(interruptedFolder_ / "system.caf")->frames, 432'000);
  }
  // The store's own active recording counts the same when none is given.
  store_->setActiveRecording(interrupted_.id);
  EXPECT_EQ(store_->scan(std::nullopt, false, ScanTrigger::request).recovered, 0);
}

// The list of chosen folders, read by a scan right after it looked up the running recording; a
// recording that starts at that moment starts there.
class StartingOnRead final : public RecordingFolderList {
 public:
  // read() is const in the interface, so onRead is mutable. std::exchange empties it before the
  // call, which makes the start happen on the first read and not again, even if the callback led
  // to another read.
  std::vector<RecordingFolderBookmark> read() const override {
    if (auto start = std::exchange(onRead, nullptr)) start();
    return {};
  }
  void write(const std::vector<RecordingFolderBookmark>&) override {}
  mutable std::function<void()> onRead;
};

TEST_F(StoreTest, ARecordingThatStartsWhileAScanIsUnderWayIsLeftAlone) {
  auto list = std::make_shared<StartingOnRead>();
  RecordingStore store(own_, list, access_, log_, me, std::make_shared<tallowmere::SystemClock>(clock_), locks_,
                       RecordingStore::TranscriptReaders{}, plenty());
  // As a start does: the running recording's id first, then its folder, tracks and first details.
  const auto running = details("2024-03-05T10:00:00.000+01:00", State::recording);
  const auto folder = own_ / "2024-03-05 100000";
  // Runs inside store.scan, on the scanning thread, after the scan has begun with no running
  // recording. The id is set before the folder exists, so there is no moment at which a scan can
  // see the folder without being able to learn that it is running.
  list->onRead = [&] {
    store.setActiveRecording(running.id);
    std::filesystem::create_directories(folder);
    track(folder / "microphone.caf", 48'000, 48'000);
    track(folder / "system.caf", 48'000, 24'000);
    ASSERT_TRUE(DetailsStore::write(running, folder, me));
  };

  // The new folder looks just like an interrupted one: state recording, with 1 s of microphone and
  // 0.5 s of system audio. An id looked up once at the beginning of the scan would not be enough
  // to leave it alone.
  auto scan = store.scan(std::nullopt, false, ScanTrigger::watch);
  EXPECT_EQ(scan.recovered, 0);
  EXPECT_TRUE(folderNames(scan).empty()) << "the running recording is not listed";
  EXPECT_EQ(DetailsStore::read(folder)->state, State::recording);
  EXPECT_EQ(CAFWriter::inspect(folder / "system.caf")->frames, 24'000) << "its tracks are not touched";
}

// Either scan may be the one that repairs, so the sum is checked and not each count. A second
// repair on top of the first would show up as another log entry or as a wrong number of silences.
TEST_F(FixtureTree, TwoScansAtOnceRecoverAFolderOnce) {
  auto other = makeStore();
  RecordingStore::Scan first, second;
  std::thread a([&] { first = store_->scan(std::nullopt, false, ScanTrigger::watch); });
  std::thread b([&] { second = other->scan(std::nullopt, false, ScanTrigger::launch); });
  a.join();
  b.join();
  EXPECT_EQ(first.recovered + second.recovered, 1);
  EXPECT_EQ(log_->recoveries.size(), 1u);
  auto d = DetailsStore::read(interruptedFolder_).value();
  EXPECT_EQ(d.tracks[1].silences.size(), 1u);
  // Both scans must list the finished details, whichever of them did the repair. The other one may
  // therefore not return details it read before the repair was done.
  EXPECT_EQ(readableAt(first, "2024-03-05 100000"), d);
  EXPECT_EQ(readableAt(second, "2024-03-05 100000"), d);
}

// The data folder may lie below a symbolic link (a home folder on another disk): a store given the
// linked path repairs the folder under the lock a store of the real path takes.
TEST_F(FixtureTree, ARecoveryThroughALinkHoldsTheLockOfTheRealDetails) {
  const Path linkedRoot = root_.string() + "-linked";
  std::filesystem::create_directory_symlink(root_, linkedRoot);
  std::optional<bool> otherScanGotTheLock;
  // The store asks for free space in the middle of a repair, which makes this callback a way to
  // look at the lock at that moment. The attempt is made on another thread because calling
  // try_lock on a mutex the calling thread already owns is undefined. The answer of 2^40 bytes
  // leaves plenty of room, so the repair goes ahead.
  auto freeSpaceAsked = [&](const Path&) {
    auto lock = locks_->of(interruptedFolder_ / "details.json");
    std::thread other([&] {
      otherScanGotTheLock = lock->try_lock();
      if (*otherScanGotTheLock) lock->unlock();
    });
    other.join();
    return std::optional<std::int64_t>(std::int64_t{1} << 40);
  };
  RecordingStore linked(linkedRoot / "Recordings", list_, access_, log_, me,
                        std::make_shared<tallowmere::SystemClock>(clock_), locks_, RecordingStore::TranscriptReaders{},
                        freeSpaceAsked);
  const auto scan = linked.scan(std::nullopt, false, ScanTrigger::launch);
  // Removes the link itself and not the tree it points to. It lies beside root_, not inside it, so
  // it is removed here by hand.
  std::filesystem::remove(linkedRoot);
  EXPECT_EQ(scan.recovered, 1);
  // An optional that was never set would not equal false either, so this also proves that the
  // callback ran.
  EXPECT_EQ(otherScanGotTheLock, false);
}

TEST_F(FixtureTree, ARecoveryWhoseDetailsCannotBeWrittenIsNotReportedAsDone) {
  // No file may grow past a few bytes: the repaired tracks and the new details cannot be written.
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  // Writing past the limit raises SIGXFSZ, which ends the process by default. Once ignored, the
  // write fails with an error that the store can handle.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  // Lowers the soft limit and keeps the hard one, since a process without privileges can raise the
  // soft limit again but not the hard one. The limit holds for the whole process, so it is put
  // back right after the scan, before any expectation writes output.
  small.rlim_cur = 64;
  ::setrlimit(RLIMIT_FSIZE, &small);
  auto failed = store_->scan(std::nullopt, false, ScanTrigger::launch);
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);

  // A repair counts once its details are on disk. Until then the scan lists the folder as it still
  // stands, with state recording, and logs no recovery, so the next scan tries again and succeeds.
  EXPECT_EQ(failed.recovered, 0);
  EXPECT_EQ(readableAt(failed, "2024-03-05 100000").state, State::recording);
  EXPECT_TRUE(log_->recoveries.empty());

  auto next = store_->scan(std::nullopt, false, ScanTrigger::watch);
  EXPECT_EQ(next.recovered, 1);
  EXPECT_EQ(readableAt(next, "2024-03-05 100000").state, State::finished);
}

class Recovery : public StoreTest {};

// Each case writes one interrupted folder, scans it and compares the track files and the details.
// A frame count of -1 stands for a file that is no readable track, both before and after the scan.
TEST_F(Recovery, TracksAreBroughtToTheLongerOnesLength) {
  struct Track {
    const char* file;
    double rate;
    std::int64_t frames;
  };
  struct Case {
    const char* what;
    std::vector<Track> tracks;
    std::vector<std::int64_t> framesAfter;  // per entry of `tracks`
    double length;
    std::vector<std::size_t> silences;  // per details track: microphone, system
  };
  // At 44,100 Hz, 352,800 frames are 8 s, so the system track must reach 441,000 frames to match
  // 10 s: the length is matched in time, not in frames. 477,600 frames at 48,000 Hz are 9.95 s,
  // and the 0.05 s added is listed as a silence; 478,080 are 9.96 s, and the 0.04 s is added to
  // the file but not listed. With system audio alone, its own 2 s is the length. With no readable
  // track the length is 0, yet the recording is still finished.
  const std::vector<Case> cases = {
      {"system one second short",
       {{"microphone.caf", 48'000, 480'000}, {"system.caf", 48'000, 432'000}},
       {480'000, 480'000},
       10,
       {0, 1}},
      {"system at another rate",
       {{"microphone.caf", 48'000, 480'000}, {"system.caf", 44'100, 352'800}},
       {480'000, 441'000},
       10,
       {0, 1}},
      // Zeros recovery adds are listed from the shortest stretch a recording lists, a beat.
      {"short by a beat, 0.05 s",
       {{"microphone.caf", 48'000, 480'000}, {"system.caf", 48'000, 477'600}},
       {480'000, 480'000},
       10,
       {0, 1}},
      {"short by less than a beat, 0.04 s",
       {{"microphone.caf", 48'000, 480'000}, {"system.caf", 48'000, 478'080}},
       {480'000, 480'000},
       10,
       {0, 0}},
      {"only system audio", {{"system.caf", 48'000, 96'000}}, {96'000}, 2, {0, 0}},
      {"a microphone file too short to be a track", {{"microphone.caf", 48'000, -1}}, {-1}, 0, {0, 0}},
  };
  for (const auto& c : cases) {
    // Starts each case with an empty storage folder; a folder left from the case before would be
    // scanned as well.
    std::filesystem::remove_all(own_);
    auto d = details("2024-03-05T10:00:00.000+01:00", State::recording);
    // A length no case arrives at by measuring. If it is still 3 s after the scan, the
    // microphone's entry was left as it was.
    d.tracks[0].length = Seconds(3);
    Path folder = recordFolder(own_, "2024-03-05 100000", d);
    for (const auto& t : c.tracks) {
      if (t.frames >= 0) {
        track(folder / t.file, t.rate, t.frames);
      } else {
        ASSERT_TRUE(
            base::files::writeAtomically(folder / t.file, std::string_view("caff but only forty bytes long.........")));
      }
    }
    auto scan = store_->scan(std::nullopt, false, ScanTrigger::launch);
    EXPECT_EQ(scan.recovered, 1) << c.what;
    for (std::size_t i = 0; i < c.tracks.size(); ++i) {
      auto facts = CAFWriter::inspect(folder / c.tracks[i].file);
      EXPECT_EQ(facts ? facts->frames : -1, c.framesAfter[i]) << c.what << " " << c.tracks[i].file;
    }
    auto after = DetailsStore::read(folder).value();
    EXPECT_EQ(after.length, Seconds(c.length)) << c.what;
    EXPECT_EQ(after.state, State::finished) << c.what;
    EXPECT_EQ(after.tracks[0].silences.size(), c.silences[0]) << c.what;
    EXPECT_EQ(after.tracks[1].silences.size(), c.silences[1]) << c.what;
    bool microphoneMeasured = std::any_of(c.tracks.begin(), c.tracks.end(), [](const Track& t) {
      return std::string(t.file) == "microphone.caf" && t.frames >= 0;
    });
    // A microphone that was measured gets the common length. One that is missing or too short
    // keeps the 3 s its details had, even where the length of the whole recording is 0.
    EXPECT_EQ(after.tracks[0].length, microphoneMeasured ? Seconds(c.length) : Seconds(3)) << c.what;
  }
}

TEST_F(Recovery, TheEndReasonAndTheFirstOfTwinTracksFollowTheRules) {
  auto d = details("2024-03-05T10:00:00.000+01:00", State::recording);
  // Details that already noted reaching the maximum end with the reason maximum; without that
  // note, recovery gives the reason recovered.
  d.maximumReachedAt = at("2024-03-05T11:00:00.000+01:00");
  d.tracks.push_back(d.tracks[1]);  // system listed twice
  Path folder = recordFolder(own_, "2024-03-05 100000", d);
  track(folder / "microphone.caf", 48'000, 480'000);
  track(folder / "system.caf", 48'000, 240'000);
  // Moves the clock away from the time the details were written, so updatedAt can be told to come
  // from the repair.
  clock_->advance(std::chrono::seconds(90));
  store_->scan(std::nullopt, false, ScanTrigger::launch);
  auto after = DetailsStore::read(folder).value();
  EXPECT_EQ(after.endReason, RecordingDetails::EndReason::maximum);
  // The system file, 5 s long, is extended to 10 s, and the silence goes to the first entry that
  // names system. The twin keeps its length of 0 and no silences, so the same file is not counted
  // twice.
  EXPECT_EQ(after.tracks[1].silences.size(), 1u);
  EXPECT_TRUE(after.tracks[2].silences.empty());
  EXPECT_EQ(after.tracks[2].length, Seconds(0));
  // The clock is cut to milliseconds before comparing, because the details keep no finer time.
  EXPECT_EQ(after.updatedAt.date(), std::chrono::time_point_cast<std::chrono::milliseconds>(clock_->now()));
  EXPECT_EQ(after.startedAt, d.startedAt);
}

TEST_F(Recovery, ACraftedHeaderCannotGrowATrackWithoutBound) {
  auto d = details("2024-03-05T10:00:00.000+01:00", State::recording);
  Path folder = recordFolder(own_, "2024-03-05 100000", d);
  track(folder / "system.caf", 48'000, 96'000);
  // A sparse "microphone" claiming 1.3 GB at 1,000 Hz: over a week of audio, which would make the
  // system track grow by about 60 GB.
  track(folder / "microphone.caf", 1'000, 0);
  // Grows the file without writing samples. At two bytes per frame this is about 650,000,000
  // frames, or 650,000 s at 1,000 Hz; the system track would need 96,000 bytes for each of those
  // seconds.
  std::filesystem::resize_file(folder / "microphone.caf", 1'300'000'000);

  // A track through a symbolic link is neither measured nor repaired.
  auto elsewhere = chosen("elsewhere");
  track(elsewhere / "real.caf", 48'000, 10);
  auto otherDetails = details("2024-03-05T12:00:00.000+01:00", State::recording);
  Path linked = recordFolder(own_, "2024-03-05 120000", otherDetails);
  std::filesystem::create_symlink(elsewhere / "real.caf", linked / "microphone.caf");
  track(linked / "system.caf", 48'000, 48'000);

  auto scan = store_->scan(std::nullopt, false, ScanTrigger::launch);
  // Both folders are still recovered. What may not be used as a track is left out, and the length
  // comes from the system track alone: 96,000 frames give 2 s in the first folder, 48,000 give 1 s
  // in the second.
  EXPECT_EQ(scan.recovered, 2);
  EXPECT_EQ(std::filesystem::file_size(folder / "microphone.caf"), 1'300'000'000u);
  EXPECT_EQ(CAFWriter::inspect(folder / "system.caf")->frames, 96'000);
  EXPECT_EQ(DetailsStore::read(folder)->length, Seconds(2));
  // Following the link would have extended this file outside the record folder from 10 frames to
  // 48,000.
  EXPECT_EQ(CAFWriter::inspect(elsewhere / "real.caf")->frames, 10);
  EXPECT_EQ(DetailsStore::read(linked)->length, Seconds(1));
  EXPECT_FALSE(scan.audioPresent.at(otherDetails.id)) << "a linked track is no track";
}

TEST_F(Recovery, ATrackThatIsAPipeDoesNotStopTheScan) {
  auto d = details("2024-03-05T10:00:00.000+01:00", State::recording);
  Path folder = recordFolder(own_, "2024-03-05 100000", d);
  track(folder / "system.caf", 48'000, 96'000);
  ASSERT_EQ(::mkfifo((folder / "microphone.caf").c_str(), 0644), 0);

  // Opening a pipe for reading blocks until someone opens it for writing. The scan runs on a
  // thread of its own so that the test can notice a hang; the future of std::async also waits in
  // its destructor, so a blocked scan has to be released before the test can end.
  auto scanned = std::async(std::launch::async, [&] { return store_->scan(std::nullopt, false, ScanTrigger::launch); });
  if (scanned.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    // Opening the pipe for writing releases a reader waiting in its open, so the test can end.
    int writer = ::open((folder / "microphone.caf").c_str(), O_WRONLY);
    if (writer >= 0) ::close(writer);
    ADD_FAILURE() << "the scan waited for someone to write into the pipe";
  }
  auto scan = scanned.get();
  EXPECT_EQ(scan.recovered, 1);
  EXPECT_EQ(DetailsStore::read(folder)->length, Seconds(2)) << "the pipe is no track";
  EXPECT_EQ(std::filesystem::status(folder / "microphone.caf").type(), std::filesystem::file_type::fifo);
}

TEST_F(Recovery, GrowingIsRefusedWhenTheDiskIsNearlyFull) {
  // Reports exactly the reserve as free, which leaves nothing above it for the 96,000 bytes that
  // the missing second of system audio needs.
  store_ = makeStore([](const Path&) { return std::optional<std::int64_t>(CAFWriter::repairReserveBytes); });
  auto d = details("2024-03-05T10:00:00.000+01:00", State::recording);
  Path folder = recordFolder(own_, "2024-03-05 100000", d);
  track(folder / "microphone.caf", 48'000, 480'000);
  track(folder / "system.caf", 48'000, 432'000);
  store_->scan(std::nullopt, false, ScanTrigger::launch);
  EXPECT_EQ(CAFWriter::inspect(folder / "system.caf")->frames, 432'000);
  // The refused track is left entirely alone: its frames stay and its size field stays open at -1.
  // The microphone is already the longer one and needs no room, so its size is still closed.
  EXPECT_EQ(dataSizeOf(folder / "system.caf"), -1);
  EXPECT_EQ(dataSizeOf(folder / "microphone.caf"), 960'004);
}

// State alone does not lead to a repair. Neither folder holds an audio file, so there is nothing
// to measure and both are listed with the state they had.
TEST_F(StoreTest, AStateOfRecordingWithoutCaptureTracksStaysAsItIs) {
  auto importing = details("2024-03-05T10:00:00.000+01:00", State::importing);
  auto stillRecording = details("2024-03-05T11:00:00.000+01:00", State::recording);
  recordFolder(own_, "2024-03-05 100000", importing);
  recordFolder(own_, "2024-03-05 110000", stillRecording);
  auto scan = store_->scan(std::nullopt, false, ScanTrigger::request);
  EXPECT_EQ(scan.recovered, 0);
  EXPECT_EQ(readableAt(scan, "2024-03-05 110000").state, State::recording);
  EXPECT_EQ(readableAt(scan, "2024-03-05 100000").state, State::importing);
  EXPECT_TRUE(scan.states.empty());
}

TEST_F(StoreTest, AudioIsPresentOnlyWhenEveryFileOfTheSourcesExists) {
  struct Case {
    const char* what;
    RecordingDetails::Origin origin;
    std::vector<RecordingDetails::Source> trackSources;
    std::vector<const char*> files;
    bool present;
    // Has a default so that the cases without links can leave it out.
    std::vector<const char*> linkedToTracksElsewhere = {};
  };
  using S = RecordingDetails::Source;
  using O = RecordingDetails::Origin;
  // The files needed follow from the origin and the tracks in the details, not from what happens
  // to lie in the folder: an imported recording without tracks has no audio even with file.caf
  // beside it, and microphone.caf does not stand in for a missing file.caf.
  const std::vector<Case> cases = {
      {"recorded with both files", O::recorded, {S::microphone}, {"microphone.caf", "system.caf"}, true},
      {"recorded, system file missing", O::recorded, {S::microphone, S::system}, {"microphone.caf"}, false},
      {"imported with its file", O::file, {S::file}, {"file.caf"}, true},
      {"imported without its file", O::file, {S::file}, {"microphone.caf"}, false},
      {"imported without tracks", O::file, {}, {"file.caf"}, false},
      {"recorded, the system file a link to a track elsewhere",
       O::recorded,
       {S::microphone, S::system},
       {"microphone.caf"},
       false,
       {"system.caf"}},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(own_);
    auto d = details("2024-03-05T10:00:00.000+01:00");
    d.source = c.origin;
    d.tracks.clear();
    for (auto s : c.trackSources) {
      RecordingDetails::Track t;
      t.source = s;
      d.tracks.push_back(t);
    }
    Path folder = recordFolder(own_, "2024-03-05 100000", d);
    for (const char* file : c.files) track(folder / file, 48'000, 10);
    for (const char* file : c.linkedToTracksElsewhere) {
      // The target is a proper track, so the link is the one reason for the audio to count as
      // missing.
      track(root_ / file, 48'000, 10);
      std::filesystem::create_symlink(root_ / file, folder / file);
    }
    EXPECT_EQ(store_->scan(std::nullopt, false, ScanTrigger::request).audioPresent.at(d.id), c.present) << c.what;
  }
}

// Both recordings start at the same instant, so their order must come from the folder names; the
// order in which a directory is walked is not defined. The folder leftover gives no time by its
// details or its name and goes to the end.
TEST_F(StoreTest, EqualStartsKeepTheOrderOfTheirNamesAndUnnamedUnreadablesComeLast) {
  auto first = details("2024-03-05T10:00:00.000+01:00");
  auto second = details("2024-03-05T10:00:00.000+01:00");
  recordFolder(own_, "2024-03-05 100000", first);
  recordFolder(own_, "2024-03-05 100000 2", second);
  std::filesystem::create_directories(own_ / "leftover");
  ASSERT_TRUE(base::files::writeAtomically(own_ / "leftover/details.json", std::string_view("[]")));
  // Read as UTC, this name's 09:30 lies after the readable ones' 10:00 at +01:00 (09:00 UTC).
  std::filesystem::create_directories(own_ / "2024-03-05 093000");
  ASSERT_TRUE(base::files::writeAtomically(own_ / "2024-03-05 093000/details.json", std::string_view("{}")));
  auto scan = store_->scan(std::nullopt, false, ScanTrigger::request);
  EXPECT_EQ(folderNames(scan),
            (std::vector<std::string>{"2024-03-05 093000", "2024-03-05 100000", "2024-03-05 100000 2", "leftover"}));
  // The details here are valid JSON, an empty object, so the reason differs from notJSON.
  EXPECT_EQ(std::get<FoundRecording::Unreadable>(scan.recordings[0].value).reason, FormatFailure::noEnvelope);
}

// Documents of another owner are listed like the rest, three in all. The log gets one entry with
// the count, 2, and the second scan of the same store adds none.
TEST_F(StoreTest, AnotherOwnersDocumentsAreCountedAndLoggedOnceInTheStoresLife) {
  recordFolder(own_, "2024-03-05 100000", details("2024-03-05T10:00:00.000+01:00"), base::UUID::random());
  recordFolder(own_, "2024-03-05 110000", details("2024-03-05T11:00:00.000+01:00"), base::UUID::random());
  recordFolder(own_, "2024-03-05 120000", details("2024-03-05T12:00:00.000+01:00"));
  EXPECT_EQ(store_->scan(std::nullopt, false, ScanTrigger::request).recordings.size(), 3u);
  store_->scan(std::nullopt, false, ScanTrigger::request);
  EXPECT_EQ(log_->mismatches, std::vector<std::int64_t>{2});
}

// The folder names hold no time, so the order comes from the starts: b, then c, then a. The
// spelling of the newest recording wins, trimmed to "Anna Lind"; "ANNA LIND" and "anna  lind"
// count as the same name. Ben was removed and the blank name is nothing to show, so Cleo from the
// oldest recording comes second.
TEST_F(StoreTest, AttendeeNamesAreListedOnceNewestFirstWhateverTheirCaseAndSpacing) {
  auto older = details("2024-03-04T10:00:00.000+01:00");
  older.addAttendee("anna  lind", base::UUID::random(), older.startedAt);
  older.addAttendee("Cleo", base::UUID::random(), older.startedAt);
  auto newer = details("2024-03-05T10:00:00.000+01:00");
  newer.addAttendee(" Anna Lind ", base::UUID::random(), newer.startedAt);
  auto removed = newer.addAttendee("Ben", base::UUID::random(), newer.startedAt);
  newer.removeAttendee(removed, newer.startedAt);
  auto middle = details("2024-03-04T12:00:00.000+01:00");
  middle.addAttendee("ANNA LIND", base::UUID::random(), middle.startedAt);
  middle.addAttendee("   ", base::UUID::random(), middle.startedAt);
  recordFolder(own_, "a", older);
  recordFolder(own_, "b", newer);
  recordFolder(own_, "c", middle);
  auto scan = store_->scan(std::nullopt, false, ScanTrigger::request);
  EXPECT_EQ(scan.attendeeNames(), (std::vector<std::string>{"Anna Lind", "Cleo"}));
}

// A missing folder gives the same scan as an empty one and still counts as looked in. The hold
// count comes from the function the store was given and does not depend on any recording.
TEST_F(StoreTest, AnEmptyOrMissingOwnFolderGivesAnEmptyScan) {
  for (bool exists : {true, false}) {
    if (!exists) std::filesystem::remove_all(own_);
    store_->setHoldCount([] { return std::int64_t{3}; });
    auto scan = store_->scan(std::nullopt, false, ScanTrigger::captureFinished);
    EXPECT_TRUE(scan.recordings.empty());
    EXPECT_EQ(scan.foldersLookedIn, 1);
    EXPECT_EQ(scan.lookedIn, (std::vector<WatchedFolder>{{own_, false}}));
    EXPECT_EQ(scan.holdCount, 3);
    EXPECT_EQ(log_->scans.back().trigger, ScanTrigger::captureFinished);
  }
}

TEST_F(StoreTest, ADocumentThatIsAPipeDoesNotStopTheScan) {
  // The scan reads these beside the details of a finished recording; in a folder others can write
  // into, one of them may be a pipe that nobody ever writes into.
  for (const char* name : {"transcription.json", "record-transcript.json", "transcript.json"}) {
    std::filesystem::remove_all(own_);
    auto d = details("2024-03-05T10:00:00.000+01:00");
    Path folder = recordFolder(own_, "2024-03-05 100000", d);
    ASSERT_EQ(::mkfifo((folder / name).c_str(), 0644), 0) << name;
    // A new store for each name, with the real readers, so that each document is opened the way a
    // running program opens it.
    OwnWrites ownWrites(*clock_);
    auto transcripts = std::make_shared<TranscriptStore>(ownWrites, *clock_, *locks_);
    RecordingStore store(own_, list_, access_, log_, me, std::make_shared<tallowmere::SystemClock>(clock_), locks_,
                         RecordingStore::TranscriptReaders::over(transcripts));
    auto scanned = std::async(std::launch::async, [&] { return store.scan(std::nullopt, false, ScanTrigger::watch); });
    if (scanned.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      int writer = ::open((folder / name).c_str(), O_WRONLY);  // releases the waiting reader
      if (writer >= 0) ::close(writer);
      ADD_FAILURE() << name << ": the scan waited for someone to write into the pipe";
    }
    auto scan = scanned.get();
    EXPECT_EQ(scan.recordings.size(), 1u) << name;
    // A document that cannot be read still leaves the recording with a state, so it does not drop
    // out of the scan.
    EXPECT_TRUE(scan.states.contains(d.id)) << name;
  }
}

}  // namespace
}  // namespace storetest

namespace storetest {
namespace {

TEST_F(StoreTest, TranscriptFactsAreReadForFinishedRecordingsOnly) {
  auto held = details("2024-03-05T10:00:00.000+01:00");
  auto named = details("2024-03-05T11:00:00.000+01:00");
  auto recording = details("2024-03-05T12:00:00.000+01:00", RecordingDetails::State::recording);
  recordFolder(own_, "held", held);
  recordFolder(own_, "named", named);
  // This folder has no audio, so the scan does not recover it. With tracks it would become
  // finished, and the readers would be asked about it as well.
  recordFolder(own_, "recording", recording);
  std::vector<Path> asked;
  // Two readers: the first gives the state of a transcription, the second an older saved
  // transcript if there is one. Every finished recording gets a received transcript here, but
  // heldAt is set for one of them, which is what heldTranscripts() counts.
  RecordingStore::TranscriptReaders readers{
      [&](const Path& folder, const RecordingDetails& d) {
        asked.push_back(folder.filename());
        Transcript transcript;
        auto voice = base::UUID::random();
        transcript.voices = {{voice, 1, false, TranscriptionResult::Place::inTheRoom, Seconds(5)}};
        transcript.turns = {{voice, Seconds(0), Seconds(5), "Hello"}};
        if (d.id == held.id) transcript.heldAt = d.startedAt;
        return TranscriptionState{TranscriptionState::Received{transcript}};
      },
      [&](const Path& folder) -> std::optional<SavedTranscript> {
        if (folder.filename() != "named") return std::nullopt;
        return SavedTranscript{};
      }};
  RecordingStore store(own_, list_, access_, log_, me, std::make_shared<tallowmere::SystemClock>(clock_), locks_,
                       readers);
  auto scan = store.scan(std::nullopt, false, ScanTrigger::request);
  // The readers are asked for held first although named starts later, so this is not the
  // newest-first order of the list.
  EXPECT_EQ(asked, (std::vector<Path>{"held", "named"}));
  EXPECT_EQ(scan.states.size(), 2u);
  EXPECT_EQ(scan.heldTranscripts(), 1);
  EXPECT_EQ(scan.oldRecords.size(), 1u);
  EXPECT_TRUE(scan.oldRecords.contains(named.id));
}

TEST_F(StoreTest, TheRealReadersFindAFinishedRecordingWithoutResultWaiting) {
  auto d = details("2024-03-05T10:00:00.000+01:00");
  recordFolder(own_, "2024-03-05 100000", d);
  OwnWrites ownWrites(*clock_);
  auto transcripts = std::make_shared<TranscriptStore>(ownWrites, *clock_, *locks_);
  RecordingStore store(own_, list_, access_, log_, me, std::make_shared<tallowmere::SystemClock>(clock_), locks_,
                       RecordingStore::TranscriptReaders::over(transcripts));
  auto scan = store.scan(std::nullopt, false, ScanTrigger::request);
  ASSERT_TRUE(scan.states.contains(d.id));
  EXPECT_TRUE(scan.states.at(d.id).isWaitingToBeTranscribed());
  EXPECT_TRUE(scan.oldRecords.empty());
  // The two scans have different triggers and are still equal, so a caller can compare scans to
  // see whether anything changed.
  EXPECT_EQ(scan, store.scan(std::nullopt, false, ScanTrigger::watch)) << "the same folders give equal scans";
}

}  // namespace
}  // namespace storetest

namespace storetest {
namespace {

TEST_F(StoreTest, TheDetailsTheStoreWritesAreNotedAsItsOwnWrites) {
  auto ownWrites = std::make_shared<OwnWrites>(*clock_);
  store_->setOwnWrites(ownWrites);
  auto interrupted = details("2024-03-05T10:00:00.000+01:00", RecordingDetails::State::recording);
  // A single track of 0.1 s is enough for the scan to recover this folder and write its details.
  Path recovered = recordFolder(own_, "2024-03-05 100000", interrupted);
  track(recovered / "microphone.caf", 48'000, 4'800);
  auto stopped = details("2024-03-05T11:00:00.000+01:00");
  Path requested = recordFolder(own_, "2024-03-05 110000", stopped);
  Path untouched = recordFolder(own_, "2024-03-05 120000", details("2024-03-05T12:00:00.000+01:00"));

  ASSERT_TRUE(store_->markTranscribeRequested(stopped.id));  // its scan recovers the first one
  // Two different writes are noted: the one made by the recovery and the one made by the request.
  // A folder that was merely read is not noted, so a later change to it is not mistaken for the
  // store's own.
  EXPECT_TRUE(ownWrites->contains((recovered / "details.json").string()));
  EXPECT_TRUE(ownWrites->contains((requested / "details.json").string()));
  EXPECT_FALSE(ownWrites->contains((untouched / "details.json").string()));
}

}  // namespace
}  // namespace storetest

namespace storetest {
namespace {

// A launch on an unchanged library must not read every transcript again: a folder whose stamp is
// the one its caller knows is listed with its details only.
TEST_F(StoreTest, AFolderWrittenSinceItsKnownStampIsReadAgainAndNoOtherIs) {
  struct Case {
    const char* name;
    std::function<void(const Path& folder, const RecordingDetails& d)> change;
    bool knownToTheCaller;
    bool readAgain;
  };
  // Makes the change for a case that writes one file. The content does not matter, since the write
  // itself is what must alter the folder's stamp.
  auto writeDocument = [](const char* file) {
    return [file](const Path& folder, const RecordingDetails&) {
      ASSERT_TRUE(base::files::writeAtomically(folder / file, std::string_view("{}")));
    };
  };
  // The second case shows that an unwritten folder is read if its caller has no stamp for it.
  // Rewriting the same details counts as a change, and so does a file that is not one of the
  // record's documents.
  const std::vector<Case> cases{
      {"nothing written", [](const Path&, const RecordingDetails&) {}, true, false},
      {"nothing written, not known", [](const Path&, const RecordingDetails&) {}, false, true},
      {"details rewritten",
       [](const Path& folder, const RecordingDetails& d) { recordFolder(folder.parent_path(), folder.filename(), d); },
       true, true},
      {"the engine's result written", writeDocument("transcription.json"), true, true},
      {"the transcript written", writeDocument("record-transcript.json"), true, true},
      {"the saved transcript written", writeDocument("transcript.json"), true, true},
      {"a file of its own left in the folder", writeDocument("notes.txt"), true, true},
  };
  std::map<Path, const Case*> byFolder;
  std::map<Path, RecordingDetails> detailsOf;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    auto d = details("2024-03-05T10:00:00.000+01:00");
    const auto name = "record-" + std::to_string(i);
    recordFolder(own_, name, d);
    // Points into cases, which is const and outlives the map, so the pointers stay valid.
    byFolder[name] = &cases[i];
    detailsOf[name] = d;
  }
  std::set<Path> read;
  RecordingStore::TranscriptReaders readers{[&](const Path& folder, const RecordingDetails&) {
                                              read.insert(folder.filename());
                                              return TranscriptionState{};
                                            },
                                            [&](const Path& folder) -> std::optional<SavedTranscript> {
                                              read.insert(folder.filename());
                                              return std::nullopt;
                                            }};
  RecordingStore store(own_, list_, access_, log_, me, std::make_shared<tallowmere::SystemClock>(clock_), locks_,
                       readers);

  // No stamps are known yet, so every folder is read and none is reported as unchanged. The stamps
  // of this scan serve as the caller's knowledge below.
  const auto first = store.scan(std::nullopt, false, ScanTrigger::launch);
  EXPECT_EQ(read.size(), cases.size());
  EXPECT_TRUE(first.unchanged.empty());
  std::map<base::UUID, FolderStamp::Known> known;
  for (const auto& [name, c] : byFolder) {
    const auto& id = detailsOf[name].id;
    ASSERT_TRUE(first.stamps.contains(id)) << c->name;
    if (c->knownToTheCaller) known[id] = {first.stamps.at(id), {}};
  }
  // The stamps must be taken before the changes are made; stamps taken afterwards would already
  // cover the new files, and every known folder would look unchanged.
  store.setKnownFolders([&] { return known; });
  for (const auto& [name, c] : byFolder) c->change(own_ / name, detailsOf[name]);

  read.clear();
  const auto second = store.scan(std::nullopt, false, ScanTrigger::launch);
  EXPECT_EQ(second.recordings.size(), cases.size());
  for (const auto& [name, c] : byFolder) {
    const auto& id = detailsOf[name].id;
    // Reading, having a state and being unchanged go together: a folder is either read and given a
    // state, or listed as unchanged without one.
    EXPECT_EQ(read.contains(name), c->readAgain) << c->name;
    EXPECT_EQ(second.states.contains(id), c->readAgain) << c->name;
    EXPECT_EQ(second.unchanged.contains(id), !c->readAgain) << c->name;
    // Only the folders nothing was written to keep their stamp.
    EXPECT_EQ(second.stamps.at(id) == first.stamps.at(id), !c->readAgain || !c->knownToTheCaller) << c->name;
  }

  // A scan that leaves the documents to its reader lists the same folders to read and reads none.
  read.clear();
  // known still holds the stamps of the first scan, as a scan does not update it. The folders
  // written to since then therefore look changed again, and now appear in unread instead of being
  // read.
  const auto third = store.scan(std::nullopt, false, ScanTrigger::launch, RecordingStore::Documents::leftUnread);
  EXPECT_TRUE(read.empty());
  EXPECT_TRUE(third.states.empty());
  EXPECT_TRUE(third.oldRecords.empty());
  for (const auto& [name, c] : byFolder) {
    const auto& id = detailsOf[name].id;
    EXPECT_EQ(third.unread.contains(id), c->readAgain) << c->name;
    EXPECT_EQ(third.unchanged.contains(id), !c->readAgain) << c->name;
    EXPECT_EQ(third.stamps.at(id), second.stamps.at(id)) << c->name;
  }
  EXPECT_TRUE(second.unread.empty());
}

// However many folders look changed, a scan that reads documents holds those of a few records:
// the rest it leaves for its taker to read one at a time.
TEST_F(StoreTest, AScanReadsTheDocumentsOfAFewRecordsAtMostAndLeavesTheRestUnread) {
  // Five more than the limit, and no known stamps, so every folder asks to be read and the limit
  // alone decides.
  const std::size_t folders = RecordingStore::documentsReadAtMost + 5;
  std::set<base::UUID> ids;
  for (std::size_t i = 0; i < folders; ++i) {
    auto d = details("2024-03-05T10:00:00.000+01:00");
    recordFolder(own_, "record-" + std::to_string(i), d);
    ids.insert(d.id);
  }
  std::size_t read = 0;
  RecordingStore::TranscriptReaders readers{[&](const Path&, const RecordingDetails&) {
                                              ++read;
                                              return TranscriptionState{};
                                            },
                                            [](const Path&) -> std::optional<SavedTranscript> { return std::nullopt; }};
  RecordingStore store(own_, list_, access_, log_, me, std::make_shared<tallowmere::SystemClock>(clock_), locks_,
                       readers);
  const auto scan = store.scan(std::nullopt, false, ScanTrigger::launch, RecordingStore::Documents::readAFew);
  EXPECT_EQ(read, RecordingStore::documentsReadAtMost);
  EXPECT_EQ(scan.states.size(), RecordingStore::documentsReadAtMost);
  EXPECT_EQ(scan.unread.size(), folders - RecordingStore::documentsReadAtMost);
  // Each recording is in exactly one of the two, so none is lost and none is both read and left
  // over.
  for (const auto& id : ids) EXPECT_NE(scan.states.contains(id), scan.unread.contains(id));
  EXPECT_EQ(log_->scans.back().documentsRead, std::int64_t(RecordingStore::documentsReadAtMost)) << "its log says so";
  EXPECT_EQ(log_->scans.back().documentsUnread, std::int64_t(folders - RecordingStore::documentsReadAtMost));
  // Each has what its documents held, taken before any was read, for its taker to keep.
  EXPECT_EQ(scan.contents.size(), folders);
  // A scan asked to read them all still does: one without a store beside it is all there is.
  read = 0;
  const auto all = store.scan(std::nullopt, false, ScanTrigger::launch, RecordingStore::Documents::read);
  EXPECT_EQ(read, folders);
  EXPECT_TRUE(all.unread.empty());
  EXPECT_EQ(log_->scans.back().documentsRead, std::int64_t(folders));
}

}  // namespace
}  // namespace storetest
