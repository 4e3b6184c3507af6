#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include <sys/stat.h>
#include <time.h>

#include "base/Clock.hpp"
#include "base/Files.hpp"
#include "core/Formats/OwnWrites.hpp"
#include "core/Recordings/FolderWatch.hpp"
#include "platform/Store/InotifyFolderEvents.hpp"

namespace {

using namespace tallowmere;
using Kind = FolderWatch::Kind;
using Path = std::filesystem::path;
namespace files = base::files;

// Generous: these wait for the kernel and a thread, they do not measure them.
constexpr auto patience = std::chrono::seconds(10);

// Waits until a change made now would be stamped later than `path` was: a file made before then
// is no change of the watch's time.
void waitForTheFileClockToPass(const Path& path) {
  struct stat status {};
  ASSERT_EQ(::lstat(path.c_str(), &status), 0);
  auto passed = [&] {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return now.tv_sec != status.st_ctim.tv_sec ? now.tv_sec > status.st_ctim.tv_sec
                                               : now.tv_nsec > status.st_ctim.tv_nsec;
  };
  while (!passed()) std::this_thread::yield();
}

class WatchOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tallowmere-inotify-XXXXXX";
    root_ = std::filesystem::canonical(::mkdtemp(pattern));
    std::filesystem::create_directories(root_ / "Recordings/2024-03-05 100000/images");
    std::filesystem::create_directories(root_ / "outside");
  }
  void TearDown() override {
    watch_.reset();
    std::filesystem::remove_all(root_);
  }

  Path recordings() const { return root_ / "Recordings"; }

  void watch(double debounce = 0.2) {
    // The fixture's folders were made before the watch, not since: stamped in an earlier tick.
    waitForTheFileClockToPass(root_ / "outside");
    watch_ = std::make_unique<FolderWatch>(
        std::vector<WatchedFolder>{{recordings(), false}}, nullptr, debounce, ownWrites_,
        [this](const FolderWatch::Change& change) {
          std::lock_guard guard(mutex_);
          changes_.push_back(change);
          arrived_.notify_all();
        },
        std::make_unique<platform::InotifyFolderEvents>());
  }
  std::optional<FolderWatch::Change> nextChange(std::chrono::milliseconds within = patience) {
    std::unique_lock guard(mutex_);
    if (!arrived_.wait_for(guard, within, [&] { return !changes_.empty(); })) return std::nullopt;
    auto change = changes_.front();
    changes_.erase(changes_.begin());
    return change;
  }

  Path root_;
  base::SystemClock clock_;
  std::shared_ptr<OwnWrites> ownWrites_ = std::make_shared<OwnWrites>(clock_);
  std::unique_ptr<FolderWatch> watch_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<FolderWatch::Change> changes_;
};

TEST_F(WatchOnDisk, ANewRecordFolderIsReportedAndThenWatchedInside) {
  watch();
  std::filesystem::create_directory(recordings() / "2024-03-05 110000");
  auto change = nextChange();
  ASSERT_TRUE(change);
  EXPECT_EQ(change->count(Kind::other), 1);

  // The program's own way of writing: a hidden temporary file renamed over the document.
  ASSERT_TRUE(files::writeAtomically(recordings() / "2024-03-05 110000/details.json", std::string_view("{}")));
  change = nextChange();
  ASSERT_TRUE(change);
  EXPECT_EQ(change->counts, (std::map<Kind, std::int64_t>{{Kind::recordingDetails, 1}}));
}

TEST_F(WatchOnDisk, ChangesDeepInsideARecordFolderAreCountedWithAWakingOne) {
  watch(1.0);
  ASSERT_TRUE(files::writeAtomically(recordings() / "2024-03-05 100000/transcription.json", std::string_view("{}")));
  ASSERT_TRUE(files::writeAtomically(recordings() / "2024-03-05 100000/images/shot.png", std::string_view("png")));
  auto change = nextChange();
  ASSERT_TRUE(change);
  EXPECT_EQ(change->count(Kind::transcriptionResult), 1);
  EXPECT_EQ(change->count(Kind::other), 1);
}

TEST_F(WatchOnDisk, OwnWritesAndLinkedFoldersWakeNothing) {
  watch();
  auto details = recordings() / "2024-03-05 100000/details.json";
  ownWrites_->note(details);
  ASSERT_TRUE(files::writeAtomically(details, std::string_view("{}")));
  // A record folder that is a link to a folder elsewhere: what happens there is not ours.
  std::filesystem::create_directory_symlink(root_ / "outside", recordings() / "linked");
  // Neither the own write nor the link (a file directly in the recordings folder) wakes the watch.
  EXPECT_FALSE(nextChange(std::chrono::milliseconds(1500)));
  ASSERT_TRUE(files::writeAtomically(root_ / "outside/details.json", std::string_view("{}")));
  std::filesystem::create_directory(recordings() / "2024-03-05 120000");  // something that wakes
  auto change = nextChange();
  ASSERT_TRUE(change);
  EXPECT_EQ(change->counts, (std::map<Kind, std::int64_t>{{Kind::other, 1}}));
}

TEST_F(WatchOnDisk, AFolderThatCannotBeWatchedGivesAnInertWatch) {
  platform::InotifyFolderEvents events;
  EXPECT_FALSE(events.start({root_ / "missing"}, [](FolderEventStream::Batch) {}));
  events.stop();
}

TEST_F(WatchOnDisk, AFolderMovedAwayIsNoLongerReportedUnderItsOldName) {
  std::vector<FolderEventStream::Event> seen;
  std::mutex mutex;
  std::condition_variable arrived;
  platform::InotifyFolderEvents events;
  ASSERT_TRUE(events.start({recordings()}, [&](FolderEventStream::Batch batch) {
    std::lock_guard guard(mutex);
    seen.insert(seen.end(), batch.begin(), batch.end());
    arrived.notify_all();
  }));
  auto waitFor = [&](const Path& path) {
    std::unique_lock guard(mutex);
    return arrived.wait_for(guard, patience, [&] {
      return std::any_of(seen.begin(), seen.end(), [&](const auto& e) { return e.path == path.string(); });
    });
  };
  std::filesystem::rename(recordings() / "2024-03-05 100000", root_ / "outside/moved");
  ASSERT_TRUE(waitFor(recordings() / "2024-03-05 100000"));
  ASSERT_TRUE(files::writeAtomically(root_ / "outside/moved/details.json", std::string_view("{}")));
  std::filesystem::create_directory(recordings() / "marker");
  ASSERT_TRUE(waitFor(recordings() / "marker"));
  events.stop();
  for (const auto& e : seen) EXPECT_EQ(e.path.find("details.json"), std::string::npos) << e.path;
}

// Gathers what a stream posts, for a test to wait for.
class Gathered {
 public:
  std::function<void(FolderEventStream::Batch)> post() {
    return [this](FolderEventStream::Batch batch) {
      std::lock_guard guard(mutex_);
      seen_.insert(seen_.end(), batch.begin(), batch.end());
      arrived_.notify_all();
    };
  }
  // Waits (generously) for an event that `matches`.
  bool waitFor(const std::function<bool(const FolderEventStream::Event&)>& matches) {
    std::unique_lock guard(mutex_);
    return arrived_.wait_for(guard, patience, [&] { return std::ranges::any_of(seen_, matches); });
  }
  bool waitFor(const Path& path) {
    return waitFor([&](const auto& event) { return event.path == path.string(); });
  }
  std::vector<FolderEventStream::Event> seen() {
    std::lock_guard guard(mutex_);
    return seen_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<FolderEventStream::Event> seen_;
};

// The watch is asked for (the stream made) before its folders are walked; what changes in between,
// in a folder that has no watch yet, is reported all the same, and nothing older is.
TEST_F(WatchOnDisk, WhatChangesBeforeAFolderIsWatchedIsReportedAsTheWalkFindsIt) {
  const auto record = recordings() / "2024-03-05 100000";
  const auto untouched = record / "details.json";
  struct Case {
    std::string what;
    std::function<void()> change;
    FolderEventStream::Event expected;
  };
  const std::vector<Case> cases = {
      {"a document written",
       [&] { (void)files::writeAtomically(record / "transcription.json", std::string_view("{}")); },
       {(record / "transcription.json").string(), false, false}},
      {"a file deep inside",
       [&] { std::ofstream(record / "images/shot.png") << "png"; },
       {(record / "images/shot.png").string(), false, false}},
      {"a file removed",
       [&] { std::filesystem::remove(record / "images/old.png"); },
       {(record / "images").string(), true, false}},
      {"a record folder made",
       [&] { std::filesystem::create_directory(recordings() / "2024-03-05 110000"); },
       {(recordings() / "2024-03-05 110000").string(), true, false}},
      {"a record folder removed",
       [&] { std::filesystem::remove_all(recordings() / "2024-03-05 090000"); },
       {"", false, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(recordings());
    std::filesystem::create_directories(record / "images");
    std::filesystem::create_directories(recordings() / "2024-03-05 090000");
    std::ofstream(record / "images/old.png") << "png";
    ASSERT_TRUE(files::writeAtomically(untouched, std::string_view("{}")));
    waitForTheFileClockToPass(untouched);

    platform::InotifyFolderEvents events;
    c.change();
    // A removal shows only in its folder's stamp, which must be older than the folder's watch.
    for (const auto& folder : {recordings(), record, record / "images"}) waitForTheFileClockToPass(folder);
    Gathered gathered;
    ASSERT_TRUE(events.start({recordings()}, gathered.post()));
    EXPECT_TRUE(gathered.waitFor([&](const auto& event) { return event == c.expected; }));
    events.stop();
    for (const auto& event : gathered.seen()) EXPECT_NE(event.path, untouched.string()) << "made before the watch";
  }
}

// Many record folders, each with a folder inside: the walk takes a while, on the reading thread.
void makeRecords(const Path& recordings, int count) {
  for (int i = 0; i < count; ++i) std::filesystem::create_directories(recordings / std::to_string(i) / "images");
}

// Whether the walk has reached the folder or not, a change in it made just after `start` is seen.
TEST_F(WatchOnDisk, AChangeDeepInTheLastRecordMadeRightAfterTheStartIsReported) {
  makeRecords(recordings(), 2000);
  const auto deep = recordings() / "1999/images/shot.png";
  platform::InotifyFolderEvents events;
  Gathered gathered;
  ASSERT_TRUE(events.start({recordings()}, gathered.post()));
  std::ofstream(deep) << "png";
  EXPECT_TRUE(gathered.waitFor(deep));
  events.stop();
}

// A stop while the folders are still being walked ends the walk and returns (a stream made and
// stopped at once, over a library that takes a while to walk).
TEST_F(WatchOnDisk, AStopDuringTheWalkReturns) {
  makeRecords(recordings(), 2000);
  for (int run = 0; run < 5; ++run) {
    platform::InotifyFolderEvents events;
    ASSERT_TRUE(events.start({recordings()}, [](FolderEventStream::Batch) {}));
    events.stop();
  }
}

// After the kernel's event queue overflowed, folders made while events were being dropped must still
// be watched: the rescan that the lost events cause reads them once, later changes in them must wake.
TEST_F(WatchOnDisk, AFolderMadeWhileEventsWereLostIsWatchedAfterwards) {
  int limit = 0;
  if (auto text = files::readText("/proc/sys/fs/inotify/max_queued_events")) limit = std::atoi(text->c_str());
  if (limit <= 0 || limit > 100000) GTEST_SKIP() << "the kernel's event queue is too long to fill here";

  std::mutex mutex;
  std::condition_variable changed;
  bool readerHeld = false, released = false, overflowed = false;
  std::vector<std::string> paths;
  platform::InotifyFolderEvents events;
  ASSERT_TRUE(events.start({recordings()}, [&](FolderEventStream::Batch batch) {
    std::unique_lock guard(mutex);
    for (const auto& event : batch) {
      overflowed = overflowed || event.overflowed;
      paths.push_back(event.path);
    }
    readerHeld = true;
    changed.notify_all();
    // The first batch keeps the reading thread here, so that the kernel's queue fills up.
    changed.wait(guard, [&] { return released; });
  }));
  // Lets the reading thread go whatever happens below, so that `stop` can end it.
  auto release = [&] {
    std::lock_guard guard(mutex);
    released = true;
    changed.notify_all();
  };
  struct Release {
    std::function<void()> run;
    ~Release() { run(); }
  } releaseAtEnd{release};
  std::filesystem::create_directory(recordings() / "first");
  {
    std::unique_lock guard(mutex);
    ASSERT_TRUE(changed.wait_for(guard, patience, [&] { return readerHeld; }));
  }
  auto flood = recordings() / "2024-03-05 100000/images";
  // Made and closed: two events each, twice what the queue holds, so it overflows however the
  // kernel counts its last places.
  for (int i = 0; i <= limit; ++i) std::ofstream(flood / std::to_string(i)) << "x";
  std::filesystem::create_directory(recordings() / "late");
  {
    release();
    std::unique_lock guard(mutex);
    ASSERT_TRUE(changed.wait_for(guard, patience, [&] { return overflowed; }));
  }
  auto details = recordings() / "late/details.json";
  ASSERT_TRUE(files::writeAtomically(details, std::string_view("{}")));
  std::unique_lock guard(mutex);
  EXPECT_TRUE(changed.wait_for(guard, patience, [&] { return std::ranges::count(paths, details.string()) > 0; }));
  guard.unlock();
  events.stop();
}

}  // namespace
