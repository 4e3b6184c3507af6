#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>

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
