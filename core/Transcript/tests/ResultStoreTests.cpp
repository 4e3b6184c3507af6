/*
 * Tests the store that keeps one transcription result in a record folder, in memory and as
 * transcription.json. Changes go through write or update, and each successful one is passed to a
 * handler together with the folder. Stores of the same folder share a FileLocks object, and an
 * update has to start from what is on disk, not from the copy the store remembers. The tests cover
 * this with two threads, two stores and different paths to one folder, then turn to refused,
 * unreadable and discarded files and to voice clips.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include "core/Transcript/ResultStore.hpp"
#include "core/Transcript/tests/ResultFixtures.hpp"
#include "packages/formats/VersionedFile.hpp"

namespace tallowmere {
namespace {

using namespace fixtures;
using marlowgate::FormatFailure;

// Records what a store reports. The handler holds a pointer to this object, so it must outlive the
// store; the tests declare it first, and locals are destroyed in reverse order.
struct Writes {
  std::mutex mutex;
  std::vector<std::pair<Result, std::filesystem::path>> seen;
  ResultStore::OnWrite handler() {
    return [this](const Result& r, const std::filesystem::path& folder) {
      // The lock keeps the vector intact when two threads report. It does not put the reports in
      // order, so the order that a test finds in seen comes from the store.
      std::lock_guard lock(mutex);
      seen.emplace_back(r, folder);
    };
  }
};

// Reads the file without going through a store, so a test sees what was saved and not a remembered
// copy. If reading fails, the test is marked as failed and goes on with an empty Result.
Result onDisk(const TemporaryFolder& folder) {
  auto loaded = marlowgate::VersionedFile::read(folder.path() / "transcription.json", FileKinds::transcriptionResult());
  EXPECT_TRUE(loaded.has_value());
  return loaded ? loaded->record : Result{};
}

// One part on each of two tracks lets two writers change different places of the same file, so a
// lost change can be traced to its writer.
Result twoTrackResult() {
  return result({track(RecordingSource::microphone, {part(0, 0, 600, Result::PartState::pending)}),
                 track(RecordingSource::system, {part(0, 0, 600, Result::PartState::pending)})});
}

TEST(ResultStore, UpdateWithoutAResultChangesNothing) {
  TemporaryFolder folder;
  base::FileLocks locks;
  Writes writes;
  ResultStore store(locks, folder.path(), base::UUID::random(), writes.handler());
  bool called = false;
  // With nothing to change, update succeeds without calling the change, creating a file or
  // reporting a write.
  EXPECT_TRUE(store.update(moment(1), [&](Result&) { called = true; }));
  EXPECT_FALSE(called);
  EXPECT_FALSE(store.result());
  EXPECT_FALSE(base::files::exists(store.url()));
  EXPECT_TRUE(writes.seen.empty());
}

TEST(ResultStore, AnUpdateIsStampedWithTheGivenMomentAfterTheChange) {
  TemporaryFolder folder;
  base::FileLocks locks;
  Writes writes;
  ResultStore store(locks, folder.path(), base::UUID::random(), writes.handler());
  ASSERT_TRUE(store.write(twoTrackResult()));
  ASSERT_TRUE(store.update(moment(2000), [](Result& r) {
    r.model = "changed";
    r.updatedAt = moment(5);  // a change cannot choose its own moment
  }));
  EXPECT_EQ(store.result()->updatedAt, moment(2000));
  EXPECT_EQ(store.result()->model, "changed");
  EXPECT_EQ(onDisk(folder), *store.result());
  // The first write is reported too, so the update is the second entry, at index 1.
  ASSERT_EQ(writes.seen.size(), 2u);
  EXPECT_EQ(writes.seen[1].second, folder.path());  // the folder, not the file
  EXPECT_EQ(writes.seen[1].first, *store.result());
}

TEST(ResultStore, TwoThreadsUpdatingOneStoreKeepEveryChange) {
  TemporaryFolder folder;
  base::FileLocks locks;
  Writes writes;
  ResultStore store(locks, folder.path(), base::UUID::random(), writes.handler());
  ASSERT_TRUE(store.write(twoTrackResult()));
  constexpr int rounds = 25;
  // Each worker raises the counter of its own track only. If both read the same state and then
  // wrote in turn, one increment would be lost and that counter would end below 25.
  auto worker = [&](std::size_t trackIndex, std::int64_t base) {
    for (int i = 0; i < rounds; ++i) {
      ASSERT_TRUE(store.update(moment(base + i), [&](Result& r) { ++r.tracks[trackIndex].parts[0].attempts; }));
    }
  };
  // The two bases keep the moments of the threads apart: 10000 to 10024 and 20000 to 20024.
  std::thread a(worker, 0, 10'000), b(worker, 1, 20'000);
  a.join();
  b.join();
  const auto final = onDisk(folder);
  EXPECT_EQ(final.tracks[0].parts[0].attempts, rounds);
  EXPECT_EQ(final.tracks[1].parts[0].attempts, rounds);
  // One report for the first write and one for each update: 1 + 2 * 25 = 51.
  ASSERT_EQ(writes.seen.size(), 1u + 2 * rounds);
  // Reports come in the order of the writes: each one holds one more attempt than the one before.
  for (std::size_t i = 1; i < writes.seen.size(); ++i) {
    const auto& r = writes.seen[i].first;
    EXPECT_EQ(r.tracks[0].parts[0].attempts + r.tracks[1].parts[0].attempts, static_cast<std::int64_t>(i));
  }
  EXPECT_EQ(writes.seen.back().first, final);
}

// The engine and the queue (or a merge) each hold a store of the same folder, each reached by its
// own path: the second store's path is the same, goes through a symbolic link, or through "..".
TEST(ResultStore, TwoStoresOfOneFolderNeverLoseEachOthersChange) {
  struct Case {
    const char* name;
    std::function<std::filesystem::path(const TemporaryFolder&, const TemporaryFolder&)> secondPath;
  };
  const Case cases[] = {
      {"the same path", [](const TemporaryFolder& folder, const TemporaryFolder&) { return folder.path(); }},
      {"a link to the folder",
       [](const TemporaryFolder& folder, const TemporaryFolder& elsewhere) {
         // The link lies in a second temporary folder, outside the one it points to. Removing that
         // second folder deletes the link itself and does not follow it.
         auto link = elsewhere.path() / "linked";
         std::filesystem::create_directory_symlink(folder.path(), link);
         return link;
       }},
      {"a path through ..",
       [](const TemporaryFolder& folder, const TemporaryFolder&) {
         // The subfolder has to exist, because the system resolves "voices/.." by going through
         // it.
         std::filesystem::create_directory(folder.path() / "voices");
         return folder.path() / "voices" / "..";
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder folder, elsewhere;
    base::FileLocks locks;
    // Both stores get an empty handler, so writing must also work when nobody listens.
    ResultStore first(locks, folder.path(), base::UUID::random(), {});
    ASSERT_TRUE(first.write(twoTrackResult()));
    // The second store is opened before the updates that follow, so its remembered copy soon goes
    // stale. If it wrote that copy back with only its own change, track 0 would return to pending
    // and the check below would fail.
    ResultStore second(locks, c.secondPath(folder, elsewhere), base::UUID::random(), {});

    ASSERT_TRUE(first.update(moment(10), [](Result& r) { r.tracks[0].parts[0].state = Result::PartState::done; }));
    ASSERT_TRUE(second.update(moment(11), [](Result& r) { r.tracks[1].parts[0].state = Result::PartState::sent; }));
    auto final = onDisk(folder);
    EXPECT_EQ(final.tracks[0].parts[0].state, Result::PartState::done);
    EXPECT_EQ(final.tracks[1].parts[0].state, Result::PartState::sent);

    constexpr int rounds = 20;
    std::thread a([&] {
      for (int i = 0; i < rounds; ++i)
        ASSERT_TRUE(first.update(moment(100 + i), [](Result& r) { ++r.tracks[0].parts[0].resent; }));
    });
    std::thread b([&] {
      for (int i = 0; i < rounds; ++i)
        ASSERT_TRUE(second.update(moment(200 + i), [](Result& r) { ++r.tracks[1].parts[0].resent; }));
    });
    a.join();
    b.join();
    final = onDisk(folder);
    EXPECT_EQ(final.tracks[0].parts[0].resent, rounds);
    EXPECT_EQ(final.tracks[1].parts[0].resent, rounds);
  }
}

// Whichever path a store was given, while it writes no writer of the folder's real path can take
// the file's lock.
TEST(ResultStore, AStoreReachedThroughALinkWritesUnderTheRealFilesLock) {
  TemporaryFolder folder, elsewhere;
  base::FileLocks locks;
  const auto link = elsewhere.path() / "linked";
  std::filesystem::create_directory_symlink(folder.path(), link);
  // An optional tells three outcomes apart: unset if the handler never ran, true if the lock was
  // free, false if it was held. Only false passes the check at the end.
  std::optional<bool> otherWriterGotTheLock;
  ResultStore store(locks, link, base::UUID::random(), [&](const Result&, const std::filesystem::path&) {
    auto lock = locks.of(folder.path() / ResultStore::fileName);
    // The attempt has to come from another thread. A thread that already owns a lock learns
    // nothing by trying it again: for a plain mutex that is undefined, and a recursive one would
    // let it in.
    std::thread other([&] {
      otherWriterGotTheLock = lock->try_lock();
      if (*otherWriterGotTheLock) lock->unlock();
    });
    // The handler waits for the thread, so the attempt is over before the store can go on and
    // release its lock.
    other.join();
  });
  ASSERT_TRUE(store.write(twoTrackResult()));
  EXPECT_EQ(otherWriterGotTheLock, false);
}

TEST(ResultStore, AResultDiscardedByAnotherStoreIsNotBroughtBackByAnUpdate) {
  TemporaryFolder folder;
  base::FileLocks locks;
  ResultStore first(locks, folder.path(), base::UUID::random(), {});
  ASSERT_TRUE(first.write(twoTrackResult()));
  ResultStore second(locks, folder.path(), base::UUID::random(), {});
  second.discard();
  // The first store still remembers the result, but the file is gone. The update counts as a
  // success, writes nothing and makes the store forget its copy too.
  EXPECT_TRUE(first.update(moment(10), [](Result& r) { r.model = "late"; }));
  EXPECT_FALSE(base::files::exists(first.url()));
  EXPECT_FALSE(first.result());
}

TEST(ResultStore, ANewerFileOnDiskRefusesWritesAndKeepsTheCopy) {
  TemporaryFolder folder;
  base::FileLocks locks;
  Writes writes;
  ResultStore store(locks, folder.path(), base::UUID::random(), writes.handler());
  const auto earlier = twoTrackResult();
  ASSERT_TRUE(store.write(earlier));
  // The document has a header and none of the required members. The refusal must still be
  // newerVersion, so the version has to be judged before the members are.
  const std::string newer =
      R"({"formatVersion": 6, "kind": "transcription-result", "userID": ")" + base::UUID::random().text() + "\"}\n";
  folder.write("transcription.json", newer);

  auto refused = store.write(twoTrackResult());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), FormatFailure::newerVersion);
  auto refusedUpdate = store.update(moment(3), [](Result& r) { r.model = "x"; });
  ASSERT_FALSE(refusedUpdate);
  EXPECT_EQ(refusedUpdate.error(), FormatFailure::newerVersion);
  // A refused write or update leaves three things as they were: the copy in memory, the list of
  // reports and the bytes on disk.
  EXPECT_EQ(store.result(), earlier);
  EXPECT_EQ(writes.seen.size(), 1u);
  EXPECT_EQ(folder.read("transcription.json"), newer);
}

TEST(ResultStore, OpeningReadsTheFileOnceAndTreatsAnUnreadableOneAsNoResult) {
  struct Case {
    const char* name;
    std::optional<std::string> file;
  };
  // The cases fail at different steps: no file, text that does not parse, a valid header of
  // another kind, and the right kind without its members. All of them open as a store without a
  // result, with no error to handle.
  const Case cases[] = {
      {"no file", std::nullopt},
      {"not JSON", "{"},
      {"another kind",
       R"({"formatVersion": 1, "kind": "transcript", "userID": "6F0D7C4B-3B7E-4C1A-9F1E-2C3D4E5F6A7B"})"},
      {"a required key missing",
       R"({"formatVersion": 5, "kind": "transcription-result", "userID": "6F0D7C4B-3B7E-4C1A-9F1E-2C3D4E5F6A7B"})"},
  };
  for (const auto& c : cases) {
    TemporaryFolder folder;
    base::FileLocks locks;
    if (c.file) folder.write("transcription.json", *c.file);
    ResultStore store(locks, folder.path(), base::UUID::random(), {});
    EXPECT_FALSE(store.result()) << c.name;
  }
}

TEST(ResultStore, DiscardRemovesTheResultAndTheEnginesFoldersButNotKeptCopies) {
  TemporaryFolder folder;
  base::FileLocks locks;
  ResultStore store(locks, folder.path(), base::UUID::random(), {});
  ASSERT_TRUE(store.write(twoTrackResult()));
  // The folders are created first because the files below are written into them.
  ASSERT_TRUE(base::files::makeFolders(store.voices()));
  ASSERT_TRUE(base::files::makeFolders(store.parts()));
  folder.write("voices/voice-1.m4a", "clip");
  folder.write("engine/part-0.m4a", "audio");
  folder.write("transcription.v4.json", "{}");

  // Removing the parts takes away only their folder. The result and the voice clips must survive,
  // since this can happen while the result is still in use.
  store.removeParts();
  EXPECT_FALSE(base::files::exists(store.parts()));
  EXPECT_TRUE(base::files::exists(store.voices() / "voice-1.m4a"));
  EXPECT_TRUE(store.result());

  store.discard();
  EXPECT_FALSE(base::files::exists(store.url()));
  EXPECT_FALSE(base::files::exists(store.voices()));
  EXPECT_FALSE(store.result());
  EXPECT_TRUE(base::files::exists(folder.path() / "transcription.v4.json"));
  store.discard();  // nothing left to remove: still fine
  // The store stays usable after a discard: an update then finds no result, succeeds and does not
  // create the file again.
  EXPECT_TRUE(store.update(moment(1), [](Result& r) { r.model = "y"; }));
  EXPECT_FALSE(base::files::exists(store.url()));
}

TEST(ResultStore, AClipIsFoundOnlyInsideTheVoicesFolder) {
  TemporaryFolder folder;
  base::FileLocks locks;
  ResultStore store(locks, folder.path(), base::UUID::random(), {});
  auto v = voice(RecordingSource::microphone, {});
  // A voice without a clip name has no clip path.
  EXPECT_EQ(store.clip(v), std::nullopt);
  v.clip = "voice-1.m4a";
  // The path comes from the name alone. No such file exists in this folder, so a returned path
  // does not prove that the clip is there.
  EXPECT_EQ(store.clip(v), folder.path() / "voices" / "voice-1.m4a");
  v.clip = "../details.json";  // set in memory, not read: still refused
  EXPECT_EQ(store.clip(v), std::nullopt);
}

}  // namespace
}  // namespace tallowmere
