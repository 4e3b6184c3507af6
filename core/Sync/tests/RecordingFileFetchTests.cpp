// Fetching a recording file made on another computer: whole or not at all, into the downloaded
// recordings folder, with room made first and the row following every step.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>

#include "core/Account/RecordingCipher.hpp"
#include "core/Capture/DiskSpace.hpp"
#include "core/Export/DownloadedRecordings.hpp"
#include "core/Store/Sync/StoreSync.hpp"
#include "core/Sync/RecordingFileFetch.hpp"
#include "core/Sync/tests/RecordingSyncFixture.hpp"

namespace tallowmere::synctest {
namespace {

using State = RecordingFileState;
using Outcome = RecordingFetchOutcome;

// Serves one sealed object by ranges, as storage does, with faults on request.
class ScriptedRangeService final : public ServiceClient, public ObjectService, public RecordingService {
 public:
  // Both interfaces are served by this one object, so the scripted faults and the counters cover a
  // whole fetch.
  ObjectService& objects() override { return *this; }
  RecordingService& recordings() override { return *this; }

  std::optional<std::string> transcriptionBaseURL() const override { return std::nullopt; }
  ServiceResult<ConfigurationAnswer> configuration(const std::optional<std::string>&) override {
    return std::unexpected(ServiceError(ServiceUnreachable{}));
  }
  ServiceResult<TranscriptionAllowanceAnswer> transcriptionAllowance(const std::string&) override {
    return std::unexpected(ServiceError(ServiceUnreachable{}));
  }
  ServiceResult<SyncObjectRow> object(const std::string&, SyncObjectKind, const base::UUID&) override {
    std::lock_guard guard(mutex_);
    ++objectCalls;
    // The call is counted before the failure is given, so a refused call shows in objectCalls too.
    if (objectFailure) return std::unexpected(*objectFailure);
    auto answer = row;
    // Each answer carries its own address, ending in /1, /2 and so on, which lets a test tell a
    // renewed address from the first.
    answer.downloadURL =
        row.downloadURL ? std::optional(*row.downloadURL + "/" + std::to_string(objectCalls)) : std::nullopt;
    return answer;
  }
  ServiceResult<std::optional<base::Bytes>> getRange(const std::string& url, ByteRange range) override {
    std::lock_guard guard(mutex_);
    // The hook runs before the range is recorded, so ranges.size() inside it is the number of
    // earlier requests. It may set shortAnswers for the very request it sees. It must not call the
    // service itself, since the mutex is already held and is not recursive.
    if (onRange) onRange(range);
    ranges.push_back(range);
    addresses.push_back(url);
    // A short answer is used up by one request, and that request still stands in ranges and
    // addresses.
    if (shortAnswers > 0) {
      --shortAnswers;
      return std::optional<base::Bytes>{};
    }
    // The upper bound is exclusive, so a range may end exactly at the object's size; one byte
    // further is answered as short.
    if (range.upper > std::int64_t(sealed.size())) return std::optional<base::Bytes>{};
    return std::optional(base::Bytes(sealed.begin() + range.lower, sealed.begin() + range.upper));
  }

  SyncObjectRow row;
  base::Bytes sealed;
  std::optional<ServiceError> objectFailure;
  int shortAnswers = 0;
  int objectCalls = 0;
  std::function<void(const ByteRange&)> onRange;  // as each range is asked for
  std::vector<ByteRange> ranges;
  std::vector<std::string> addresses;

 private:
  std::mutex mutex_;
};

class ScriptedFetchDisk final : public DiskSpace {
 public:
  // Left empty, the free space is unknown, which does not stop a fetch.
  std::optional<std::int64_t> free;
  std::optional<std::int64_t> freeBytes(const base::files::Path&) const override { return free; }
};

// Each test seals content with away(), runs fetch() and then compares three places: the row in the
// store, the files on disk and the requests the service saw.
class RecordingFileFetchTest : public RecordingSyncFixture {
 protected:
  // A track of record 1 made elsewhere, sealed with parts of `partSize`, its row on the service.
  RecordingFileRow away(const std::string& content, std::int64_t partSize = 10,
                        const std::string& name = "microphone.caf") {
    RecordingFileRow row;
    row.id = fileID(1, name);
    row.recordID = syncID(1);
    row.fileName = name;
    row.state = State::onService;
    row.revision = 2;
    row.lastPlayedAt = marlowgate::Timestamp{5'000, 0};
    // EXPECT is used because ASSERT cannot stand in a function that returns a value.
    EXPECT_EQ(store_->sync().putRecordingFile(row, marlowgate::Timestamp{}), RecordStore::Outcome::done);
    RecordingBinding binding{account_, row.recordID, row.id, "audio"};
    auto sealed = RecordingCipher::seal(base::bytesOf(content), binding, accountKey_, partSize, SymmetricKey::make(),
                                        AESGCM::randomNonce());
    EXPECT_TRUE(sealed);
    // If sealing failed, the expectation above reports it and the service holds an empty object.
    range_->sealed = sealed.value_or(base::Bytes{});
    range_->row.size = std::int64_t(range_->sealed.size());
    range_->row.revision = 2;
    // Size, revision and address are set here, but deletedAt is not, so a test that sets it has to
    // clear it before the next call.
    range_->row.downloadURL = "https://storage.test/object";
    return row;
  }
  // A new fetcher is made at each call, so whatever a later fetch or sweep knows of an earlier one
  // comes from the store and the disk.
  RecordingFileFetch fetcher() {
    auto made = setup().syncSetup;
    made.service = range_;
    return RecordingFileFetch(made, DownloadedRecordings(store_, root_ / "Downloaded Recordings", disk_, clock_,
                                                         [](const TallowmereEvent&) {}));
  }
  Outcome fetch(const RecordingFileRow& row, std::set<base::UUID> keeping = {}) {
    return fetcher().fetch(row.id, DownloadReason::play, keeping, [this](double f) { progress_.push_back(f); });
  }
  std::filesystem::path place(RecordingFileRow row) {
    // The row that away() returns has no account yet, and the copy's place is worked out for a row
    // of this account.
    row.accountID = account_;
    return *DownloadedRecordings::place(row, root_ / "Downloaded Recordings");
  }
  std::string copyOf(const RecordingFileRow& row) {
    auto bytes = base::files::readFile(place(row));
    // The marker keeps a missing copy apart from an empty one, which is a valid result for an
    // empty recording.
    return bytes ? base::textOf(*bytes) : "<none>";
  }
  RecordingFileRow stored(const RecordingFileRow& row) { return *store_->sync().recordingFile(row.id); }
  bool partialLeft(const RecordingFileRow& row) {
    return base::files::exists(place(row).string() + RecordingFileFetch::partialSuffix);
  }

  std::shared_ptr<ScriptedRangeService> range_ = std::make_shared<ScriptedRangeService>();
  std::shared_ptr<ScriptedFetchDisk> disk_ = std::make_shared<ScriptedFetchDisk>();
  std::vector<double> progress_;
};

TEST_F(RecordingFileFetchTest, AFileArrivesWholeAndItsRowSaysDownloaded) {
  const auto row = away("0123456789abcdefghijKLMNO");  // three parts, the last of five bytes
  EXPECT_EQ(fetch(row), Outcome::downloaded);
  EXPECT_EQ(copyOf(row), "0123456789abcdefghijKLMNO");
  // Progress is told once before the first part and once after each of the three.
  EXPECT_EQ(progress_, (std::vector<double>{0.0, 1.0 / 3, 2.0 / 3, 1.0}));
  EXPECT_EQ(range_->ranges.front(), (ByteRange{0, 76}));
  // The header is asked for by itself, then one range for each part.
  EXPECT_EQ(range_->ranges.size(), 4u);
  const auto after = stored(row);
  EXPECT_EQ(after.state, State::downloaded);
  EXPECT_EQ(after.source, RecordingFileSource::downloaded);
  EXPECT_EQ(after.size, 25);
  // The header takes 76 bytes and sealing adds 28 to each part, so 25 bytes of content in three
  // parts make an object of 185 bytes.
  EXPECT_EQ(after.objectSize, 25 + 76 + 3 * 28);
  EXPECT_EQ(after.partsDone, 3);
  EXPECT_EQ(after.accountID, account_);
  EXPECT_TRUE(after.downloadedAt);
  EXPECT_EQ(after.lastPlayedAt, row.lastPlayedAt);  // never changed by a fetch
  EXPECT_FALSE(partialLeft(row));
}

TEST_F(RecordingFileFetchTest, TheRowCountsPartsInOrderNeverAheadOfTheFileWhileTheNextPartComes) {
  const auto row = away("0123456789abcdefghijklmnopqrstuvwxyz0123456789");  // five parts of 10 bytes, the last of 6
  const auto partial = place(row).string() + RecordingFileFetch::partialSuffix;
  struct Seen {
    std::int64_t partsDone;
    std::int64_t bytesInFile;
  };
  std::vector<Seen> seen;  // as each range is asked for: the header, then parts 1 to 5
  // The hook is called in the middle of the fetch, before the requested range is answered, which
  // is what makes the states between parts visible.
  range_->onRange = [&](const ByteRange&) {
    // The count first: whatever the file holds a moment later, the count read before is no more.
    const auto partsDone = stored(row).partsDone;
    // Until the partial file exists the size call sets the error code instead of throwing, and the
    // file counts as 0 bytes.
    std::error_code missing;
    const auto size = std::filesystem::file_size(partial, missing);
    seen.push_back({partsDone, missing ? 0 : std::int64_t(size)});
  };
  EXPECT_EQ(fetch(row), Outcome::downloaded);
  ASSERT_EQ(seen.size(), 6u);
  // Nothing can be done yet when the header is asked for.
  EXPECT_EQ(seen[0].partsDone, 0);
  for (std::size_t part = 1; part < seen.size(); ++part) {
    SCOPED_TRACE(part);
    // A part is asked for once the one before it came: that one may still be being written, every
    // part before it is in the file, and the count is at most one behind those.
    const auto surelyInFile = std::max<std::int64_t>(0, std::int64_t(part) - 2);
    // When part 4 is asked for, parts 1 and 2 are surely written and part 3 may be, so the file
    // holds 20 or 30 bytes and the row's count lies between 1 and the parts in the file.
    EXPECT_GE(seen[part].bytesInFile, 10 * surelyInFile);
    EXPECT_LE(seen[part].bytesInFile, 10 * (surelyInFile + 1));
    // The short last part of 6 bytes never appears here, since no range is asked for after it.
    EXPECT_EQ(seen[part].bytesInFile % 10, 0);  // whole parts only
    EXPECT_LE(seen[part].partsDone, seen[part].bytesInFile / 10);
    EXPECT_GE(seen[part].partsDone, surelyInFile - 1);
    EXPECT_GE(seen[part].partsDone, seen[part - 1].partsDone);
  }
  EXPECT_EQ(stored(row).partsDone, 5);
  EXPECT_EQ(copyOf(row), "0123456789abcdefghijklmnopqrstuvwxyz0123456789");
}

TEST_F(RecordingFileFetchTest, EdgesOfTheLayout) {
  struct Case {
    const char* name;
    std::string content;
    std::vector<double> progress;
  };
  // The empty recording still has one sealed part, so its object is 76 + 28 = 104 bytes. Twenty
  // bytes make two full parts, with no empty third one after them.
  const std::vector<Case> cases{
      {"an empty recording is one part of 28 bytes", "", {0.0, 1.0}},
      {"a length of whole parts ends on a full part", "0123456789abcdefghij", {0.0, 0.5, 1.0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    // Both cases make the same file id, so the service double and the progress list are started
    // over along with the rest.
    range_ = std::make_shared<ScriptedRangeService>();
    progress_.clear();
    const auto row = away(c.content);
    EXPECT_EQ(fetch(row), Outcome::downloaded);
    EXPECT_EQ(copyOf(row), c.content);
    EXPECT_EQ(progress_, c.progress);
    EXPECT_EQ(stored(row).size, std::int64_t(c.content.size()));
  }
}

TEST_F(RecordingFileFetchTest, RowsThatAreNotOnTheServiceAskNothing) {
  struct Case {
    const char* name;
    std::function<void(RecordingFileRow&)> change;
  };
  // Each change spoils one property of a row that could otherwise be fetched, so the refusal can
  // only come from that property.
  const std::vector<Case> cases{
      {"this computer's own file", [](RecordingFileRow& row) { row.source = RecordingFileSource::recorded; }},
      {"a deleted row", [](RecordingFileRow& row) { row.isDeleted = true; }},
      {"an empty name", [](RecordingFileRow& row) { row.fileName.clear(); }},
      {"a name outside the kind's names", [](RecordingFileRow& row) { row.fileName = "../../details.json"; }},
      {"a screen name for a track", [](RecordingFileRow& row) { row.fileName = "screen.mp4"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto row = away("abc");
    c.change(row);
    ASSERT_EQ(store_->sync().putRecordingFile(row, marlowgate::Timestamp{}), RecordStore::Outcome::done);
    // The whole row is compared before and after, because a refused fetch must not write a state
    // or a code into it either.
    const auto before = stored(row);
    range_->objectCalls = 0;
    EXPECT_EQ(fetch(row), Outcome::notOnService);
    EXPECT_EQ(range_->objectCalls, 0);
    EXPECT_EQ(stored(row), before);
  }
  // An id with no row in the store gets the same answer.
  EXPECT_EQ(fetcher().fetch(syncID(404), DownloadReason::play, {}, [](double) {}), Outcome::notOnService);

  // Gone from the service, or no address: asked once, nothing written.
  for (bool deleted : {true, false}) {
    // away() gives the row an address again, so the second round can take it away whatever the
    // first one left.
    auto row = away("abc");
    if (deleted)
      range_->row.deletedAt = "2026-01-01T00:00:00.000+00:00";
    else
      range_->row.downloadURL.reset();
    const auto before = stored(row);
    EXPECT_EQ(fetch(row), Outcome::notOnService);
    EXPECT_EQ(stored(row), before);
    // Cleared by hand because away() leaves it alone; otherwise the round without an address would
    // be refused for the deletion.
    range_->row.deletedAt.reset();
  }
}

TEST_F(RecordingFileFetchTest, TheDiskMustHoldTheObjectAndFiftyMillionBytesMore) {
  struct Case {
    const char* name;
    std::optional<std::int64_t> beyondTheObject;  // free bytes minus the object's size
    Outcome outcome;
  };
  const std::vector<Case> cases{
      {"exactly enough", 50'000'000, Outcome::downloaded},
      {"one byte short", 49'999'999, Outcome::noRoom},
      {"free space unknown", std::nullopt, Outcome::downloaded},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto row = away("0123456789");
    // Ten bytes of content make an object of 114 bytes, so 50,000,114 free bytes are enough and
    // 50,000,113 are not.
    disk_->free = c.beyondTheObject ? std::optional(*c.beyondTheObject + range_->row.size) : std::nullopt;
    EXPECT_EQ(fetch(row), c.outcome);
    const auto after = stored(row);
    if (c.outcome == Outcome::noRoom) {
      EXPECT_EQ(after.state, State::noRoom);
      EXPECT_EQ(after.lastCode, "sync.no_space_for_download");
      EXPECT_EQ(after.objectSize, range_->row.size);
      // The room is judged from the size in the service's row, before even the header is asked
      // for.
      EXPECT_EQ(range_->ranges.size(), 0u);
    }
    // Without this the ranges of the download that succeeded would be counted in the next case,
    // which expects none.
    range_->ranges.clear();
  }
}

TEST_F(RecordingFileFetchTest, RoomIsMadeFirstKeepingWhatTheCallerKeeps) {
  // These rows stand for copies fetched earlier; no file is written for them, and the test looks
  // only at their state.
  auto copyRow = [&](int n) {
    RecordingFileRow copy;
    copy.id = syncID(300 + n);
    copy.recordID = syncID(40 + n);
    copy.fileName = "system.caf";
    copy.source = RecordingFileSource::downloaded;
    copy.state = State::downloaded;
    copy.accountID = account_;
    EXPECT_EQ(store_->sync().putRecordingFile(copy, marlowgate::Timestamp{}), RecordStore::Outcome::done);
    return copy;
  };
  const auto kept = copyRow(1), other = copyRow(2);
  const auto row = away("0123456789");
  disk_->free = 1;  // short of the threshold and of the object: room is made, then no room
  // The double's free space does not grow when a copy is let go, so the fetch still ends without
  // room.
  EXPECT_EQ(fetch(row, {kept.id}), Outcome::noRoom);
  EXPECT_EQ(stored(kept).state, State::downloaded);
  // The copy not in the keeping set was given up, and its row can be fetched again later.
  EXPECT_EQ(stored(other).state, State::onService);
}

TEST_F(RecordingFileFetchTest, AShortRangeGetsOneNewAddressAndAStillShortOneFails) {
  const auto row = away("0123456789abcdefghij");
  // The one short answer falls on the header's range, so the address is renewed before any part is
  // asked for.
  range_->shortAnswers = 1;
  EXPECT_EQ(fetch(row), Outcome::downloaded);
  EXPECT_EQ(range_->objectCalls, 2);
  EXPECT_EQ(range_->addresses.back(), "https://storage.test/object/2");  // the new address is kept

  // The first short answer brings a new address and the second comes on that address. A third
  // request would have succeeded, so the failure shows that only one renewal is tried.
  range_->shortAnswers = 2;
  EXPECT_EQ(fetch(row), Outcome::failed);
  EXPECT_EQ(stored(row).state, State::failed);
  EXPECT_EQ(stored(row).lastCode, "sync.recording_download_failed");
}

TEST_F(RecordingFileFetchTest, APartThatDoesNotOpenLeavesNothingBehind) {
  const auto row = away("0123456789abcdefghijklmnopqrstuvwxyz0123456789");  // five parts
  // Sealed parts of ten bytes take 38, so part 3 starts at 76 + 2 * 38 = 152, and the changed byte
  // is the one at 172.
  range_->sealed[76 + 2 * 38 + 20] ^= 1;                                    // inside part 3
  progress_.clear();
  EXPECT_EQ(fetch(row), Outcome::unreadable);
  const auto after = stored(row);
  EXPECT_EQ(after.state, State::unreadable);
  EXPECT_EQ(after.lastCode, "sync.recording_part_unreadable");
  // Parts 1 and 2 had opened, and the row and the progress stay at them.
  EXPECT_EQ(after.partsDone, 2);
  EXPECT_EQ(progress_.back(), 2.0 / 5);
  // Unlike a fetch cut off by the network, which keeps its whole parts, this one removes the
  // partial file.
  EXPECT_FALSE(partialLeft(row));
  EXPECT_FALSE(base::files::exists(place(row)));
}

TEST_F(RecordingFileFetchTest, AHeaderThatDoesNotAddUpIsUnreadableBeforeAnyFile) {
  const auto row = away("0123456789");
  // The header describes an object of 114 bytes while the row now says 115.
  range_->row.size += 1;
  EXPECT_EQ(fetch(row), Outcome::unreadable);
  // Not even the folder for the copy is made.
  EXPECT_FALSE(base::files::exists(place(row).parent_path()));
  // The size is put right again, so the next failure comes from the refusal alone.
  range_->row.size -= 1;
  range_->objectFailure = ServiceRefused{404, "sync.not_found", {}};
  EXPECT_EQ(fetch(row), Outcome::failed);
  EXPECT_EQ(stored(row).lastCode, "sync.recording_download_failed");
}

TEST_F(RecordingFileFetchTest, ANewDownloadReplacesTheCopyInOneStep) {
  const auto row = away("first version");
  ASSERT_EQ(fetch(row), Outcome::downloaded);
  // The content is sealed under the same file id and the row is set back to being on the service,
  // while the first copy still lies in its place.
  away("the second version");
  ASSERT_EQ(fetch(row), Outcome::downloaded);
  EXPECT_EQ(copyOf(row), "the second version");
}

// Five parts of ten bytes: the header's range, then each part's.
TEST_F(RecordingFileFetchTest, AFetchCutShortResumesFromTheWholePartsItKept) {
  const std::string content = "0123456789abcdefghijklmnopqrstuvwxyz0123456789";
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path& partial)> meanwhile;  // between the two fetches
    std::int64_t firstPartAskedAgain;
  };
  // The number at the end of each case is the first part that has to come again. Parts 1 to 3 are
  // kept, so an untouched start resumes at 4. A changed byte 15 lies in part 2, so only part 1 is
  // still good. Without the list of parts none of the kept bytes can be used.
  const Case cases[] = {
      {"kept as left", [](const std::filesystem::path&) {}, 4},
      {"a kept part changed on disk",
       [](const std::filesystem::path& partial) {
         auto bytes = *base::files::readFile(partial);
         bytes[15] ^= 1;  // inside part 2
         ASSERT_TRUE(base::files::writeAtomically(partial, bytes));
       },
       2},
      {"the record of parts lost",
       [](const std::filesystem::path& partial) { ASSERT_TRUE(base::files::removeItem(partial.string() + ".parts")); },
       1},
      {"a start swept in between", [this](const std::filesystem::path&) { fetcher().sweep(); }, 4},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    const auto row = away(content);
    const auto partial = place(row).string() + RecordingFileFetch::partialSuffix;
    range_->ranges.clear();
    // The network goes after three parts, as a kill or a lost connection would end it.
    range_->onRange = [this](const ByteRange&) {
      // Four earlier requests are the header and parts 1 to 3, so this one is for part 4. Two
      // short answers fail both the request and its one retry.
      if (range_->ranges.size() == 4) range_->shortAnswers = 2;
    };
    ASSERT_EQ(fetch(row), Outcome::failed);
    // The partial file holds opened bytes, three parts of 10; sealed they would be 114.
    ASSERT_EQ(std::filesystem::file_size(partial), 30u);
    // The sweep case leaves the partial file of a failed row in place, whereas the sweep test
    // further down removes one whose row still says downloading.
    each.meanwhile(partial);

    range_->onRange = nullptr;
    range_->ranges.clear();
    // Cleared so that the first value is where the resumed fetch begins.
    progress_.clear();
    ASSERT_EQ(fetch(row), Outcome::downloaded);
    EXPECT_EQ(copyOf(row), content);
    // The header is asked for again on every resume. Part 4 is then the range from 190 to 228, and
    // part 5, with its 6 bytes, runs from 228 to 262.
    std::vector<ByteRange> asked{{0, RecordingCipher::headerCount}};
    for (std::int64_t part = each.firstPartAskedAgain; part <= 5; ++part)
      asked.push_back(*RecordingCipher::range(part, 46, 10));
    EXPECT_EQ(range_->ranges, asked);
    // A resumed fetch starts its progress at what it kept, 3/5 when part 4 is next, and not at
    // zero.
    EXPECT_EQ(progress_.front(), double(each.firstPartAskedAgain - 1) / 5);
    EXPECT_FALSE(partialLeft(row));
    // The list of parts must go with the partial file once the copy is in place.
    EXPECT_FALSE(base::files::exists(partial + ".parts"));
  }
}

TEST_F(RecordingFileFetchTest, PartsKeptForAnOlderVersionOfTheFileAreNotUsed) {
  const auto row = away("0123456789abcdefghijklmnopqrstuvwxyz0123456789");
  range_->onRange = [this](const ByteRange&) {
    if (range_->ranges.size() == 4) range_->shortAnswers = 2;
  };
  ASSERT_EQ(fetch(row), Outcome::failed);
  range_->onRange = nullptr;
  // Both texts are 46 bytes long and away() gives both the same revision, so neither the size nor
  // the revision tells the versions apart. Using the kept parts would join the old beginning to
  // the new end.
  away("ABCDEFGHIJabcdefghijklmnopqrstuvwxyz0123456789");  // sealed anew under a new key
  range_->ranges.clear();
  ASSERT_EQ(fetch(row), Outcome::downloaded);
  EXPECT_EQ(copyOf(row), "ABCDEFGHIJabcdefghijklmnopqrstuvwxyz0123456789");
  EXPECT_EQ(range_->ranges.size(), 6u);  // the header and all five parts
}

TEST_F(RecordingFileFetchTest, AStartSweepsPartialDownloadsAndPutsTheirRowsBackOnTheService) {
  auto row = away("0123456789");
  // This is the state a row is left in when the program ends during a fetch.
  row.state = State::downloading;
  row.partsDone = 1;
  ASSERT_EQ(store_->sync().putRecordingFile(row, marlowgate::Timestamp{}), RecordStore::Outcome::done);
  const auto partial = place(row).string() + RecordingFileFetch::partialSuffix;
  // No fetch has run in this test, so the folder has to be made by hand.
  ASSERT_TRUE(base::files::makeFolders(place(row).parent_path()));
  ASSERT_TRUE(base::files::writeAtomically(partial, std::string_view("half")));
  fetcher().sweep();
  EXPECT_FALSE(base::files::exists(partial));
  EXPECT_EQ(stored(row).state, State::onService);
  // The count goes back to 0 because the file it counted is gone.
  EXPECT_EQ(stored(row).partsDone, 0);
}

}  // namespace
}  // namespace tallowmere::synctest
