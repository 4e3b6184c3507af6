/*
 * Feeds hand-made file events to a FolderWatch and checks how it sorts them, when it reports and
 * what it lets go of at the end. The fixture's make() builds the watch around a FakeStream; send()
 * passes a batch to the callback the watch gave that stream, and a resulting report lands in
 * changes_, where nextChange() picks it up. Reports and scheduled work may arrive on another
 * thread, so the fixture guards both with mutex_. Time comes from a manual clock for own writes
 * and, on request, from quiet periods that the test ends itself.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <thread>

#include "base/Clock.hpp"
#include "core/Formats/OwnWrites.hpp"
#include "core/Recordings/FolderWatch.hpp"

namespace {

using namespace tallowmere;
using Kind = FolderWatch::Kind;
using Classified = FolderWatch::Classified;
using Path = std::filesystem::path;

// Events are handed in by the test.
class FakeStream final : public FolderEventStream {
 public:
  // Held jointly by the test and the stream, because the watch owns the stream and may destroy it
  // while the test still wants to look at what happened. The mutex is needed since start() runs on
  // the watch's queue and the test reads from its own thread.
  struct Shared {
    std::mutex mutex;
    std::function<void(Batch)> post;
    std::vector<Path> roots;
    bool stopped = false;
    int starts = 0;
    std::vector<std::thread::id> startedOn;
  };
  explicit FakeStream(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
  bool start(const std::vector<Path>& roots, std::function<void(Batch)> post) override {
    std::lock_guard guard(shared_->mutex);
    ++shared_->starts;
    shared_->startedOn.push_back(std::this_thread::get_id());
    shared_->roots = roots;
    shared_->post = std::move(post);
    return true;
  }
  void stop() override {
    std::lock_guard guard(shared_->mutex);
    shared_->stopped = true;
    // Once the callback is dropped, a later send() fails its assertion instead of calling into a
    // stopped watch.
    shared_->post = nullptr;
  }

 private:
  std::shared_ptr<Shared> shared_;
};

// Grants every request for access and records the folders in call order, so a test can compare
// starts with stops. Bookmarks play no part here: each bookmark call answers with nothing.
class CountingAccess final : public FolderAccess {
 public:
  std::optional<Path> resolve(base::ByteView) const override { return std::nullopt; }
  std::optional<base::Bytes> renewed(base::ByteView) const override { return std::nullopt; }
  std::optional<base::Bytes> makeBookmark(const Path&) const override { return std::nullopt; }
  bool startAccess(const Path& folder) override {
    started.push_back(folder);
    return true;
  }
  void stopAccess(const Path& folder) override { stopped.push_back(folder); }
  std::vector<Path> started, stopped;
};

class FolderWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/tallowmere-watch-XXXXXX";
    root_ = ::mkdtemp(pattern);
    std::filesystem::create_directories(root_ / "rec");
    std::filesystem::create_directories(root_ / "chosen");
  }
  void TearDown() override {
    // The watch goes first: its callbacks capture this fixture and use mutex_, changes_ and
    // scheduled_, which are declared after watch_ and would otherwise be destroyed before it.
    watch_.reset();
    std::filesystem::remove_all(root_);
  }

  // With `quietPeriods`, a quiet period ends only when the test ends it (`endQuietPeriods`).
  void make(std::vector<WatchedFolder> folders, double debounce = 0.05, bool quietPeriods = false) {
    // Left empty, the schedule leaves the watch to its own timing, and the debounce passes in real
    // time.
    FolderWatch::Schedule schedule;
    if (quietPeriods)
      schedule = [this](double seconds, std::function<void()> work) {
        std::lock_guard guard(mutex_);
        scheduled_.emplace_back(seconds, std::move(work));
      };
    watch_ = std::make_unique<FolderWatch>(
        std::move(folders), access_, debounce, ownWrites_,
        [this](const FolderWatch::Change& change) {
          std::lock_guard guard(mutex_);
          changes_.push_back(change);
          arrived_.notify_all();
        },
        std::make_unique<FakeStream>(stream_), std::move(schedule));
    watch_->waitUntilIdle();  // the stream has started
  }
  // Ends every quiet period begun so far, in order, and waits for what they started on the watch.
  void endQuietPeriods() {
    std::vector<std::pair<double, std::function<void()>>> due;
    {
      std::lock_guard guard(mutex_);
      // The work is taken out under the lock but run without it. It may report or schedule again,
      // and both callbacks lock mutex_, which is not recursive; running it under the lock would
      // deadlock. Anything scheduled meanwhile lands in the emptied list and waits for the next
      // call.
      due.swap(scheduled_);
    }
    // Work from quiet periods that a later batch has replaced runs as well, so it is up to the
    // watch to recognise it as outdated.
    for (auto& [seconds, work] : due) work();
    watch_->waitUntilIdle();
  }
  // Lengths in seconds, in the order the periods began, without those that endQuietPeriods() has
  // already taken out.
  std::vector<double> quietPeriodsBegun() {
    std::lock_guard guard(mutex_);
    std::vector<double> seconds;
    for (const auto& [length, work] : scheduled_) seconds.push_back(length);
    return seconds;
  }
  void send(FolderEventStream::Batch batch) {
    std::function<void(FolderEventStream::Batch)> post;
    {
      std::lock_guard guard(stream_->mutex);
      // Copied so that the stream's lock is free again before control passes into the watch.
      post = stream_->post;
    }
    ASSERT_TRUE(post);
    post(std::move(batch));
  }
  // The two flags after the path say whether it is a directory and whether the platform lost
  // events. The path need not exist on disk.
  FolderEventStream::Event file(const std::string& rest) { return {(root_ / rest).string(), false, false}; }
  FolderEventStream::Event folder(const std::string& rest) { return {(root_ / rest).string(), true, false}; }
  // Waits for the next report; fails after a generous while (this is no timing test).
  std::optional<FolderWatch::Change> nextChange() {
    std::unique_lock guard(mutex_);
    // The predicate is checked before waiting, so a report that came in earlier is found at once,
    // and a spurious wake-up does not count as one.
    if (!arrived_.wait_for(guard, std::chrono::seconds(10), [&] { return !changes_.empty(); })) return std::nullopt;
    auto change = changes_.front();
    // Taking the oldest report off the list lets repeated calls walk through them in order.
    changes_.erase(changes_.begin());
    return change;
  }
  // Does not wait, so the number means something only after waitUntilIdle() or endQuietPeriods().
  // Reports already taken by nextChange() are not included.
  std::size_t reportsSoFar() {
    std::lock_guard guard(mutex_);
    return changes_.size();
  }

  Path root_;
  std::shared_ptr<base::ManualClock> clock_ = std::make_shared<base::ManualClock>();
  // Built from *clock_, so clock_ has to stay declared above it.
  std::shared_ptr<OwnWrites> ownWrites_ = std::make_shared<OwnWrites>(*clock_);
  std::shared_ptr<CountingAccess> access_ = std::make_shared<CountingAccess>();
  std::shared_ptr<FakeStream::Shared> stream_ = std::make_shared<FakeStream::Shared>();
  std::unique_ptr<FolderWatch> watch_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<FolderWatch::Change> changes_;
  std::vector<std::pair<double, std::function<void()>>> scheduled_;
};

TEST_F(FolderWatchTest, EveryPathIsSortedIntoItsKindAndOnlyThreeThingsWake) {
  make({{root_, false}});
  struct Case {
    std::string rest;
    bool isDirectory;
    std::optional<Classified> expected;
  };
  // The flag in Classified says whether the event wakes the watch; nullopt means it is ignored and
  // not even counted. Depth below the root matters as much as the name: details.json counts one
  // folder down but not directly in the root, and a new directory wakes as "meeting" but not as
  // "meeting/images".
  const std::vector<Case> cases = {
      {"meeting", true, Classified{Kind::other, true}},
      {"details.json", false, std::nullopt},  // a file directly in the recordings folder
      {"meeting/details.json", false, Classified{Kind::recordingDetails, true}},
      {"meeting/transcription.json", false, Classified{Kind::transcriptionResult, true}},
      {"meeting/record-transcript.json", false, Classified{Kind::transcript, true}},
      {"meeting/kept-log.jsonl", false, Classified{Kind::keptLog, false}},
      {"meeting/microphone.caf", false, Classified{Kind::audio, false}},
      {"meeting/screen.mp4", false, Classified{Kind::audio, false}},
      {"meeting/import.m4a", false, Classified{Kind::audio, false}},
      {"meeting/notes.txt", false, Classified{Kind::other, false}},
      {"meeting/images", true, Classified{Kind::other, false}},
      {"meeting/engine/part-3.json", false, Classified{Kind::enginePart, false}},
      {"meeting/voices/anna.caf", false, Classified{Kind::voiceClip, false}},
      {"meeting/images/shot.png", false, Classified{Kind::other, false}},
      {"meeting/details.v8.json", false, std::nullopt},
      {"meeting/details.json.sb-1a2b-3c4d", false, std::nullopt},
      {"meeting/microphone.caf.tmp", false, std::nullopt},
      {"meeting/.details.json.tmp-Ab12Cd", false, std::nullopt},  // the program's own atomic write
      {"meeting/.hidden", false, std::nullopt},
      {".hidden-folder/details.json", false, std::nullopt},
      {"", true, std::nullopt},  // the recordings folder itself
  };
  for (const auto& c : cases) {
    // Joining an empty path would add a trailing separator, so the root is passed as it stands.
    auto path = c.rest.empty() ? root_.string() : (root_ / c.rest).string();
    EXPECT_EQ(watch_->classify(path, c.isDirectory), c.expected) << c.rest;
  }
  EXPECT_EQ(watch_->classify((root_.parent_path() / "elsewhere/meeting/details.json").string(), false), std::nullopt);
}

TEST_F(FolderWatchTest, KeptCopiesAreTheVersionedNamesOfJSONDocuments) {
  struct Case {
    const char* name;
    bool kept;
  };
  // A kept copy needs a stem, then ".v", at least one digit and ".json". "details.v.json" lacks
  // the digit and "v2.json" the stem. The digit may be a non-ASCII one, here two bytes long in
  // UTF-8.
  for (Case c : {Case{"details.v8.json", true}, Case{"record-transcript.v12.json", true},
                 Case{"details.v\xd9\xa3.json", true},  // an Arabic-Indic three
                 Case{"details.v.json", false}, Case{"details.json", false}, Case{"notes.v2.txt", false},
                 Case{"details.vx2.json", false}, Case{"v2.json", false}}) {
    EXPECT_EQ(FolderWatch::isKeptCopy(c.name), c.kept) << c.name;
  }
}

TEST_F(FolderWatchTest, OwnWritesKeepADocumentFromWakingForFiveSeconds) {
  make({{root_, false}});
  auto details = root_ / "meeting/details.json";
  ownWrites_->note(details);
  // Two seconds after the note the write still counts as the program's own; the next step makes it
  // six, past the five-second limit. The kind is the same both times, and only the waking flag
  // changes.
  clock_->advance(std::chrono::seconds(2));
  EXPECT_EQ(watch_->classify(details.string(), false), (Classified{Kind::recordingDetails, false}));
  clock_->advance(std::chrono::seconds(4));
  EXPECT_EQ(watch_->classify(details.string(), false), (Classified{Kind::recordingDetails, true}));
}

TEST_F(FolderWatchTest, BusyRecordFoldersAreIgnoredUntilTheyLeaveTheSet) {
  make({{root_, false}});
  // setBusy replaces the whole set, so the empty set further down releases the folder. Waiting for
  // idle after each call makes sure the new set is in force before classify() is asked.
  watch_->setBusy({root_ / "rec"});
  watch_->waitUntilIdle();
  EXPECT_EQ(watch_->classify((root_ / "rec/details.json").string(), false), std::nullopt);
  EXPECT_EQ(watch_->classify((root_ / "other/details.json").string(), false),
            (Classified{Kind::recordingDetails, true}));
  watch_->setBusy({});
  watch_->waitUntilIdle();
  EXPECT_EQ(watch_->classify((root_ / "rec/details.json").string(), false), (Classified{Kind::recordingDetails, true}));
}

TEST_F(FolderWatchTest, RootsMatchThroughSymbolicLinks) {
  std::filesystem::create_directory_symlink(root_ / "chosen", root_ / "link");
  make({{root_ / "link", true}});
  // The stream must get the real folder and not the link, and events named by the real path must
  // still match the root. canonical() on the expected side also covers a temporary folder that is
  // itself reached through a link.
  EXPECT_EQ(stream_->roots, std::vector<Path>{std::filesystem::canonical(root_ / "chosen")});
  EXPECT_EQ(watch_->classify((std::filesystem::canonical(root_ / "chosen") / "m/details.json").string(), false),
            (Classified{Kind::recordingDetails, true}));
}

TEST_F(FolderWatchTest, OnlyAWakingBatchIsReportedWithWhatCameWithIt) {
  make({{root_, false}});
  send({file("rec/microphone.caf"), file("rec/microphone.caf")});  // counted, then dropped
  send({file("rec/system.caf"), folder("new meeting")});
  auto change = nextChange();
  ASSERT_TRUE(change);
  // One audio event, not three: the first batch held nothing that wakes, so its two events are not
  // carried over. The audio file of the second batch is counted because the new folder beside it
  // wakes.
  EXPECT_EQ(change->counts, (std::map<Kind, std::int64_t>{{Kind::audio, 1}, {Kind::other, 1}}));
  EXPECT_EQ(change->count(Kind::recordingDetails), 0);

  // An event marked as lost wakes even though its path is empty, and is counted as other.
  send({{"", false, true}});  // the platform lost events
  change = nextChange();
  ASSERT_TRUE(change);
  EXPECT_EQ(change->count(Kind::other), 1);
}

TEST_F(FolderWatchTest, BatchesInTheQuietPeriodJoinOneReport) {
  make({{root_, false}}, 1.0, true);
  send({file("a/details.json")});
  // An audio file would not wake the watch by itself, but a report is already pending, so it is
  // counted and begins the quiet period again.
  send({file("a/microphone.caf")});
  send({file("b/transcription.json")});
  watch_->waitUntilIdle();
  EXPECT_EQ(quietPeriodsBegun(), (std::vector<double>{1.0, 1.0, 1.0})) << "each batch begins the quiet period anew";
  EXPECT_EQ(reportsSoFar(), 0u);
  endQuietPeriods();
  ASSERT_EQ(reportsSoFar(), 1u) << "only the last quiet period reports";
  auto change = nextChange();
  ASSERT_TRUE(change);
  EXPECT_EQ(change->counts, (std::map<Kind, std::int64_t>{
                                {Kind::recordingDetails, 1}, {Kind::transcriptionResult, 1}, {Kind::audio, 1}}));
}

TEST_F(FolderWatchTest, StoppingCancelsAPendingReportAndEndsAccess) {
  // Only the folder flagged true needs access started, so root_ must not turn up in either list.
  make({{root_, false}, {root_ / "chosen", true}}, 0.2, true);
  EXPECT_EQ(access_->started, std::vector<Path>{root_ / "chosen"});
  send({folder("new meeting")});
  watch_->waitUntilIdle();
  ASSERT_EQ(quietPeriodsBegun(), std::vector<double>{0.2});
  watch_->stop();
  EXPECT_TRUE(stream_->stopped);
  EXPECT_EQ(access_->stopped, std::vector<Path>{root_ / "chosen"});
  // Runs the held work after the stop, as a timer firing late would; no report may come of it.
  endQuietPeriods();
  EXPECT_EQ(reportsSoFar(), 0u);
}

// Setting up a stream over a large library walks every folder in it: the thread that asks for the
// watch (the main thread) is not held up by that.
TEST_F(FolderWatchTest, TheStreamStartsOnTheWatchQueueNeverOnTheThreadThatMakesTheWatch) {
  make({{root_, false}});
  // The stream's fields were written on the watch's thread, hence the lock.
  std::lock_guard guard(stream_->mutex);
  ASSERT_EQ(stream_->startedOn.size(), 1u);
  EXPECT_NE(stream_->startedOn.front(), std::this_thread::get_id());
  EXPECT_EQ(stream_->roots, std::vector<Path>{FolderWatch::normalised(root_)});
}

TEST_F(FolderWatchTest, NoFoldersNoStream) {
  make({});
  // With no roots the stream is not even started, and no path can lie below a root, so classify()
  // ignores everything.
  EXPECT_EQ(stream_->starts, 0);
  EXPECT_EQ(watch_->classify((root_ / "m/details.json").string(), false), std::nullopt);
}

}  // namespace
