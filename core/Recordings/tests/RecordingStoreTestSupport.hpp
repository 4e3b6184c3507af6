/*
 * Runs a real RecordingStore over a temporary folder, with in-memory doubles for its folder list,
 * folder access and log. StoreTest builds these parts once for each test and hands the same ones
 * to every store that makeStore() creates, so a later store sees what an earlier one left. Free
 * functions write records into folders in the form the store reads. The doubles guard their own
 * calls with a mutex, while their public fields are read directly by tests, which should do so
 * once the store's work has ended.
 */
#pragma once

// Doubles and folder builders shared by the recording store's tests.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <mutex>

#include "base/Clock.hpp"
#include "base/Files.hpp"
#include "core/Capture/CAFWriter.hpp"
#include "core/Capture/SessionClock.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Recordings/RecordingStore.hpp"

namespace storetest {

using namespace tallowmere;
using Path = std::filesystem::path;

// Holds the list in memory; reads return a copy, so a caller's list doesn't change when a later
// write replaces this one.
class MemoryFolderList final : public RecordingFolderList {
 public:
  std::vector<RecordingFolderBookmark> read() const override {
    std::lock_guard guard(mutex_);
    return list_;
  }
  void write(const std::vector<RecordingFolderBookmark>& folders) override {
    std::lock_guard guard(mutex_);
    list_ = folders;
    // Only write() counts. A test can arrange the list with set() and then check how often the
    // store itself wrote it.
    ++writes_;
  }
  void set(std::vector<RecordingFolderBookmark> folders) {
    std::lock_guard guard(mutex_);
    list_ = std::move(folders);
  }
  int writes() const {
    std::lock_guard guard(mutex_);
    return writes_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<RecordingFolderBookmark> list_;
  int writes_ = 0;
};

// Bookmarks are path texts; a bookmark resolves while its folder exists and is not in a Trash.
class PathAccess final : public FolderAccess {
 public:
  std::optional<Path> resolve(base::ByteView bookmark) const override {
    Path path(base::textOf(bookmark));
    std::error_code error;
    // The overload with an error code makes a missing folder or an unreadable path come back as
    // false instead of throwing.
    if (!std::filesystem::is_directory(path, error)) return std::nullopt;
    // Whole path parts are compared, so a folder below ".Trash" is refused while one named
    // ".Trash-old" still resolves.
    for (const auto& part : path)
      if (part == ".Trash") return std::nullopt;
    return path;
  }
  std::optional<base::Bytes> renewed(base::ByteView) const override { return std::nullopt; }
  std::optional<base::Bytes> makeBookmark(const Path& folder) const override {
    if (!canBookmark) return std::nullopt;
    return base::bytesOf(folder.string());
  }
  bool startAccess(const Path& folder) override {
    std::lock_guard guard(mutex_);
    // Counted before the answer is given, so refused attempts are in `started` too when `grants`
    // is false.
    ++started[folder.string()];
    return grants;
  }
  void stopAccess(const Path& folder) override {
    std::lock_guard guard(mutex_);
    ++stopped[folder.string()];
  }

  bool grants = true;
  bool canBookmark = true;
  std::map<std::string, int> started;
  std::map<std::string, int> stopped;

 private:
  std::mutex mutex_;
};

// Keeps the facts of each call in one vector per kind, in order of arrival. The order between
// different kinds is not kept.
class RecordedLog final : public RecordingStoreLog {
 public:
  struct Unreadable {
    marlowgate::FormatFailure reason;
    std::optional<marlowgate::LocalDateTime> started;
    bool operator==(const Unreadable&) const = default;
  };
  void foldersUnreachable(std::int64_t folders) override {
    std::lock_guard guard(mutex_);
    unreachable.push_back(folders);
  }
  void userIDMismatch(std::int64_t files) override {
    std::lock_guard guard(mutex_);
    mismatches.push_back(files);
  }
  void scanned(const Scanned& facts) override {
    std::lock_guard guard(mutex_);
    scans.push_back(facts);
  }
  void unreadable(marlowgate::FormatFailure reason, const std::optional<marlowgate::LocalDateTime>& started) override {
    std::lock_guard guard(mutex_);
    unreadables.push_back({reason, started});
  }
  void recovered(double length) override {
    std::lock_guard guard(mutex_);
    recoveries.push_back(length);
  }
  void unstartedRemoved(const std::optional<marlowgate::LocalDateTime>& started, bool removed) override {
    std::lock_guard guard(mutex_);
    unstarted.push_back({started, removed});
  }

  std::vector<std::int64_t> unreachable;
  std::vector<std::int64_t> mismatches;
  std::vector<Scanned> scans;
  std::vector<Unreadable> unreadables;
  std::vector<double> recoveries;
  std::vector<std::pair<std::optional<marlowgate::LocalDateTime>, bool>> unstarted;

 private:
  std::mutex mutex_;
};

// makeStore() gives this ID to the store and recordFolder() writes with it by default; a test
// passes another UUID to get a record with a different writer.
inline const base::UUID me = base::UUID::fromText("11111111-2222-4333-8444-555555555555").value();

inline Timestamp at(const char* text) { return Timestamp::fromText(text).value(); }

// A recording with its details, as the capture leaves it.
inline RecordingDetails details(const char* startedAt,
                                RecordingDetails::State state = RecordingDetails::State::finished) {
  RecordingDetails d;
  // A fresh ID each time, so two records with the same start time are still distinct.
  d.id = base::UUID::random();
  d.createdAt = d.updatedAt = d.startedAt = at(startedAt);
  d.state = state;
  // Only a finished recording gets an end reason; in other states the field stays as constructed.
  if (state == RecordingDetails::State::finished) d.endReason = RecordingDetails::EndReason::finished;
  d.title = "Meeting";
  d.sourcesAtStart = {RecordingDetails::Source::microphone, RecordingDetails::Source::system};
  for (auto source : {RecordingDetails::Source::microphone, RecordingDetails::Source::system}) {
    RecordingDetails::Track track;
    track.source = source;
    track.sampleRate = 48'000;
    d.tracks.push_back(track);
  }
  return d;
}

// A track as a crash leaves it: data size open, `frames` frames.
inline void track(const Path& file, double rate, std::int64_t frames) {
  auto writer = CAFWriter::create(file, rate).value();
  // ASSERT_TRUE returns from the enclosing function, so this helper must return void. A failure
  // ends the helper, not the calling test.
  ASSERT_TRUE(writer->appendSilence(frames));
}

inline Path recordFolder(const Path& in, const std::string& name, const RecordingDetails& d,
                         const base::UUID& writer = me) {
  Path folder = in / name;
  std::filesystem::create_directories(folder);
  // EXPECT rather than ASSERT, because the function returns a value; the path comes back even if
  // the write failed.
  EXPECT_TRUE(DetailsStore::write(d, folder, writer));
  return folder;
}

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/tallowmere-store-XXXXXX";
    root_ = ::mkdtemp(pattern);
    own_ = root_ / "Recordings";
    std::filesystem::create_directories(own_);
    store_ = makeStore();
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  // Needs own_, so it can't run before SetUp() has made the folder. A test that is about low space
  // passes its own freeSpace.
  std::unique_ptr<RecordingStore> makeStore(CAFWriter::FreeSpace freeSpace = plenty()) {
    return std::make_unique<RecordingStore>(own_, list_, access_, log_, me,
                                            std::make_shared<tallowmere::SystemClock>(clock_), locks_,
                                            RecordingStore::TranscriptReaders{}, std::move(freeSpace));
  }
  static CAFWriter::FreeSpace plenty() {
    // The cast comes before the shift because 1 << 40 would overflow an int.
    return [](const Path&) { return std::optional<std::int64_t>(std::int64_t{1} << 40); };
  }
  Path chosen(const std::string& name) {
    Path folder = root_ / name;
    std::filesystem::create_directories(folder);
    return folder;
  }
  // Encodes the path just as PathAccess::makeBookmark() does, so resolve() can turn it back into
  // the folder.
  static RecordingFolderBookmark entry(RecordingFolderBookmark::Role role, const Path& folder) {
    return {role, base::bytesOf(folder.string())};
  }

  Path root_;
  Path own_;
  std::shared_ptr<base::ManualClock> clock_ = std::make_shared<base::ManualClock>();
  std::shared_ptr<MemoryFolderList> list_ = std::make_shared<MemoryFolderList>();
  std::shared_ptr<PathAccess> access_ = std::make_shared<PathAccess>();
  std::shared_ptr<RecordedLog> log_ = std::make_shared<RecordedLog>();
  std::shared_ptr<base::FileLocks> locks_ = std::make_shared<base::FileLocks>();
  std::unique_ptr<RecordingStore> store_;
};

}  // namespace storetest
