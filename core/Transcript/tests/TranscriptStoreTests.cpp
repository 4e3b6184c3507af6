/*
 * Drives the transcript store against real files in temporary folders: reading, upgrading an older
 * format version, writing over what is there, and resetting. The shared fixture builds a result
 * and a transcript made from it, and can put both on disk, the transcript under a chosen version
 * number. Tests then compare the value the store returns with the version, bytes and kept copies
 * left in the folder. The transcript and result stores share one set of locks, and time comes from
 * a manual clock. A test that expects turns to be rebuilt has to write the result before it reads
 * the transcript.
 */
#include <gtest/gtest.h>

#include <barrier>
#include <thread>

#include "base/Clock.hpp"
#include "core/Formats/OwnWrites.hpp"
#include "core/Transcript/ResultAssembly.hpp"
#include "core/Transcript/ResultStore.hpp"
#include "core/Transcript/TranscriptStore.hpp"
#include "core/Transcript/tests/ResultFixtures.hpp"
#include "packages/formats/JSONValue.hpp"
#include "packages/formats/VersionedFile.hpp"

namespace tallowmere {
namespace {

using namespace fixtures;
using State = Result::PartState;
using marlowgate::FormatFailure;
using Path = std::filesystem::path;

// Fixed, so that a test can find the same user ID in the file after an upgrade.
const base::UUID writer = *base::UUID::fromText("6F0D7C4B-3B7E-4C1A-9F1E-2C3D4E5F6A7B");

// A record folder whose transcript was written by an older program, beside its result.
class TranscriptFolder : public ::testing::Test {
 protected:
  TemporaryFolder folder;
  // Stands still unless a test advances it, which lets updatedAt be compared for exact equality.
  base::ManualClock clock{Timestamp::Date{std::chrono::seconds(1'900'000'000)}};
  OwnWrites ownWrites{clock};
  base::FileLocks locks;
  // Members are initialised in the order they are declared, so the store has to stay below the
  // three it is built from.
  TranscriptStore store{ownWrites, clock, locks};
  base::UUID known = base::UUID::random();
  base::UUID foreign = base::UUID::random();
  Result r;
  Transcript t;

  void SetUp() override {
    auto a = voice(RecordingSource::system, {{0, "A"}}, 1);
    a.id = known;
    auto b = voice(RecordingSource::system, {{0, "B"}}, 2);
    b.id = foreign;
    r = result(
        {track(RecordingSource::system, {part(0, 0, 600, State::done,
                                              {segment(1, 2, "", "A"), segment(5, 3, "backwards", "A"),
                                               segment(6, 7, "other voice", "B"), segment(8, 9, "fine", "A")})})},
        {a, b});
    r.state = Result::State::complete;
    // The moment lies before the clock's 1'900'000'000, so a time stamped from the clock during an
    // upgrade can be told from the one given here.
    t = TranscriptStore::make(r, std::nullopt, moment(1'800'000'000));
    t.voices.erase(t.voices.begin() + 1);  // the transcript does not have voice B
    // No segment of the result has this text. Finding it after a read means the turns were kept;
    // its absence means they were rebuilt.
    t.turns = {{known, Seconds(0), Seconds(1), "made by older rules"}};
  }

  // A failed ASSERT returns from this helper only, and the calling test runs on with the failure
  // recorded. The helpers return void because ASSERT needs that.
  void writeResult(const Result& result) {
    ResultStore results(locks, folder.path(), base::UUID::random(), {});
    ASSERT_TRUE(results.write(result));
  }
  // The transcript as an older program wrote it: the same JSON with another version number.
  void writeTranscript(const Transcript& transcript, int version) {
    // The body has today's layout and only the number is altered, so these tests cover what the
    // store does for a version number, not the parsing of an older layout.
    auto bytes = marlowgate::VersionedFile::encode(transcript, FileKinds::transcript(), writer);
    ASSERT_TRUE(bytes);
    auto json = marlowgate::JSONValue::parse(*bytes);
    (*json->object())["formatVersion"] = marlowgate::JSONValue(version);
    folder.write("record-transcript.json", *json->print(marlowgate::JSONStyle::pretty));
  }
  std::int64_t versionOnDisk(const std::string& name = "record-transcript.json") {
    auto envelope = marlowgate::FormatEnvelope::read(folder.read(name));
    // 0 stands for an envelope that could not be read; the versions expected here are 3 and 4, so
    // it fails their comparisons.
    return envelope ? envelope->formatVersion : 0;
  }
  Path file() const { return folder.path() / "record-transcript.json"; }
  Timestamp now() const { return Timestamp::inLocalZone(clock.now()); }
};

TEST_F(TranscriptFolder, ReadsNothingWithoutAReadableTranscriptAndTouchesNothing) {
  struct Case {
    const char* name;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {"no file", std::nullopt},
      {"another kind", R"({"formatVersion": 1, "kind": "transcription-result", "userID": ")" + writer.text() + "\"}"},
      {"newer version", R"({"formatVersion": 5, "kind": "transcript", "userID": ")" + writer.text() + "\"}"},
      {"not JSON", "{{"},
  };
  for (const auto& c : cases) {
    TemporaryFolder here;
    if (c.text) here.write("record-transcript.json", *c.text);
    EXPECT_FALSE(store.read(here.path())) << c.name;
    // A missing file reads as an empty string, which is why the case without text compares with
    // "".
    EXPECT_EQ(here.read("record-transcript.json"), c.text.value_or("")) << c.name;
    // The count catches a kept copy or temporary file left beside the transcript, which comparing
    // the contents alone would miss.
    EXPECT_EQ(base::files::listFolder(here.path())->size(), c.text ? 1u : 0u) << c.name;
  }
}

TEST_F(TranscriptFolder, AVersion3FileIsReadAsItIsAndLeftAtItsVersion) {
  writeTranscript(t, 3);
  // Equality with t includes the turn "made by older rules" and the old updatedAt, so a version 3
  // file is neither rebuilt nor stamped.
  EXPECT_EQ(store.read(folder.path()), t);
  EXPECT_EQ(versionOnDisk(), 3);
  EXPECT_FALSE(base::files::exists(folder.path() / "record-transcript.v3.json"));
}

TEST_F(TranscriptFolder, AVersion1FileGetsItsTurnsRebuiltFromItsResultAndIsWrittenAtOnce) {
  writeResult(r);
  writeTranscript(t, 1);
  // Taken before the read, because the upgrade replaces this file and the kept copy must match the
  // old bytes exactly.
  const auto original = folder.read("record-transcript.json");
  // Moves the clock to 1'900'000'030, the moment the upgraded transcript must carry.
  clock.advance(std::chrono::seconds(30));

  const auto read = store.read(folder.path());
  ASSERT_TRUE(read);
  // The empty text gives no turn, the backwards one ends at its start, voice B's words are left out.
  const std::vector<Transcript::Turn> turns = {{known, Seconds(5), Seconds(5), "backwards"},
                                               {known, Seconds(8), Seconds(9), "fine"}};
  EXPECT_EQ(read->turns, turns);
  EXPECT_EQ(read->updatedAt, now());
  auto expected = t;
  expected.turns = turns;
  expected.updatedAt = now();
  EXPECT_EQ(*read, expected);

  EXPECT_EQ(versionOnDisk(), 4);
  // Has to be checked before the second read below, which removes the copy.
  EXPECT_EQ(folder.read("record-transcript.v1.json"), original);
  // The read is given no user ID, so the upgrade has to carry over the one in the old file.
  EXPECT_EQ(marlowgate::FormatEnvelope::read(folder.read("record-transcript.json"))->userID, writer);
  EXPECT_TRUE(ownWrites.contains(file().string()));
  EXPECT_EQ(store.read(folder.path()), expected);
  EXPECT_FALSE(base::files::exists(folder.path() / "record-transcript.v1.json"));  // removed by the next read
}

TEST_F(TranscriptFolder, AVersion1FileWithoutItsResultOnlyGetsANewMoment) {
  struct Case {
    const char* name;
    bool writeOtherResult;
  };
  // In both cases there is nothing to rebuild from: either no result at all, or one whose ID is
  // not the transcript's resultID.
  for (const Case& c : {Case{"no result", false}, Case{"the result of another transcript", true}}) {
    TemporaryFolder here;
    if (c.writeOtherResult) {
      ResultStore results(locks, here.path(), base::UUID::random(), {});
      ASSERT_TRUE(results.write(result()));
    }
    auto bytes = marlowgate::VersionedFile::encode(t, FileKinds::transcript(), writer);
    auto json = marlowgate::JSONValue::parse(*bytes);
    (*json->object())["formatVersion"] = marlowgate::JSONValue(1);
    here.write("record-transcript.json", *json->print(marlowgate::JSONStyle::pretty));

    const auto read = store.read(here.path());
    // The old turn stays in the expected value; only updatedAt differs from t. The file still
    // rises to version 4.
    auto expected = t;
    expected.updatedAt = now();
    EXPECT_EQ(read, expected) << c.name;
    auto envelope = marlowgate::FormatEnvelope::read(here.read("record-transcript.json"));
    EXPECT_EQ(envelope->formatVersion, 4) << c.name;
  }
}

TEST_F(TranscriptFolder, TwoReadersOfOneVersion1FileUpgradeItOnce) {
  writeResult(r);
  writeTranscript(t, 1);
  // Releases both threads together, to make it likely that both meet the file while it is still
  // version 1.
  std::barrier start(2);
  std::optional<Transcript> first, second;
  std::thread a([&] {
    start.arrive_and_wait();
    first = store.read(folder.path());
  });
  std::thread b([&] {
    start.arrive_and_wait();
    clock.advance(std::chrono::seconds(1));  // the later upgrade, if there were one, would differ
    second = store.read(folder.path());
  });
  // Both joins must come before first and second are looked at, since the threads fill them
  // without a lock.
  a.join();
  b.join();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(*first, *second);
  // Two turns are the rebuilt ones, "backwards" and "fine"; the old transcript had one.
  EXPECT_EQ(first->turns.size(), 2u);
  EXPECT_EQ(versionOnDisk(), 4);
}

// A writer that does not take the transcript's lock (sync, say) replaces the file while it is upgraded.
TEST_F(TranscriptFolder, TheUpgradeNeverOverwritesATranscriptWrittenMeanwhile) {
  writeResult(r);
  writeTranscript(t, 1);
  auto newer = t;
  newer.choose(Transcript::Choice::name("Written meanwhile"), known, std::nullopt, moment(1'850'000'000));
  // The callback runs in the middle of the upgrade with the transcript's path. Writing there puts
  // a newer file in place after the old one was read and before the upgraded one could be stored.
  TranscriptStore racing(ownWrites, clock, locks, [&](const Path& path) {
    ASSERT_TRUE(marlowgate::VersionedFile::write(newer, path, FileKinds::transcript(), writer));
  });
  // The read must return the file it found in its way, not its own upgrade: newer has the chosen
  // name and still the old turn.
  EXPECT_EQ(racing.read(folder.path()), newer);
  EXPECT_EQ(store.read(folder.path()), newer);
  EXPECT_EQ(versionOnDisk(), 4);
}

// The upgrade of a file reached through a symbolic link holds the lock that writers of the
// file's real path take.
TEST_F(TranscriptFolder, AnUpgradeThroughALinkHoldsTheRealFilesLock) {
  writeResult(r);
  writeTranscript(t, 1);
  TemporaryFolder elsewhere;
  const auto link = elsewhere.path() / "linked";
  std::filesystem::create_directory_symlink(folder.path(), link);
  std::optional<bool> otherWriterGotTheLock;
  TranscriptStore upgrading(ownWrites, clock, locks, [&](const Path&) {
    // Asks for the lock by the real path although the read below goes through the link, so the
    // test passes only if both lead to one lock.
    auto lock = locks.of(file());
    // The attempt needs a thread of its own: the upgrading thread already holds the lock, and
    // trying a standard mutex again from its owner is undefined. Joining inside the callback keeps
    // the attempt within the upgrade.
    std::thread other([&] {
      otherWriterGotTheLock = lock->try_lock();
      if (*otherWriterGotTheLock) lock->unlock();
    });
    other.join();
  });
  ASSERT_TRUE(upgrading.read(link));
  // Comparing with false also fails if the callback was never run, since the optional would then
  // be empty.
  EXPECT_EQ(otherWriterGotTheLock, false);
  EXPECT_EQ(versionOnDisk(), 4);
}

TEST_F(TranscriptFolder, WritingRefusesANewerFileAndKeepsAnOlderOne) {
  struct Case {
    const char* name;
    int versionOnDisk;
    std::optional<FormatFailure> failure;
    bool keptCopy;
  };
  const Case cases[] = {
      {"over a version-5 file", 5, FormatFailure::newerVersion, false},
      {"over a version-2 file", 2, std::nullopt, true},
      {"over a version-4 file", 4, std::nullopt, false},
  };
  for (const auto& c : cases) {
    TemporaryFolder here;
    auto bytes = marlowgate::VersionedFile::encode(t, FileKinds::transcript(), writer);
    auto json = marlowgate::JSONValue::parse(*bytes);
    (*json->object())["formatVersion"] = marlowgate::JSONValue(c.versionOnDisk);
    const auto old = *json->print(marlowgate::JSONStyle::pretty);
    here.write("record-transcript.json", old);
    auto changed = t;
    // Makes the new transcript differ from the one on disk, so reading it back proves that the
    // file was replaced.
    changed.heldAt = moment(5);
    auto written = store.write(changed, here.path(), base::UUID::random());
    EXPECT_EQ(written ? std::nullopt : std::optional(written.error()), c.failure) << c.name;
    // The copy is named after the version it holds, for example record-transcript.v2.json. It is
    // looked for before the read below, as a read may remove such a copy.
    const auto kept = here.path() / ("record-transcript.v" + std::to_string(c.versionOnDisk) + ".json");
    EXPECT_EQ(base::files::exists(kept), c.keptCopy) << c.name;
    if (c.failure) {
      EXPECT_EQ(here.read("record-transcript.json"), old) << c.name;
    } else {
      EXPECT_EQ(store.read(here.path()), changed) << c.name;
    }
  }
}

TEST_F(TranscriptFolder, ResetDropsEveryChoiceOfATranscriptOfTheFoldersResult) {
  writeResult(r);
  auto named = t;
  named.choose(Transcript::Choice::name("Ann"), known, std::nullopt, moment(1'850'000'000));
  const auto reset = store.reset(named, folder.path(), moment(1'860'000'000));
  ASSERT_TRUE(reset);
  EXPECT_EQ(reset->choice(known), Transcript::Choice::none());
  // The moment passed in is used, not the clock's 1'900'000'000.
  EXPECT_EQ(reset->heldAt, moment(1'860'000'000));
  // Without a transcript to reset the answer is empty, even though the folder has a result.
  EXPECT_FALSE(store.reset(std::nullopt, folder.path(), moment(1'860'000'000)));
}

// A result the store reads, once finished and made into a transcript, gives documents that read
// back: nothing derived from accepted times may lie beyond what the readers accept.
TEST_F(TranscriptFolder, AReadableResultGivesAFinishedResultAndATranscriptThatReadBack) {
  struct Case {
    const char* name;
    std::vector<Result::Part> microphone;
  };
  // In the first case the segments last 9e8 - (-9e8) = 1.8e9 and 9e8 seconds, 2.7e9 together,
  // although each time on its own is accepted.
  const Case cases[] = {
      {"segments that together last longer than any time a document holds",
       {part(0, 0, 600, State::done, {segment(-9e8, 9e8, "a very long remark"), segment(0, 9e8, "and another")})}},
      {"a pending part ending at the latest time a document holds",
       {part(0, 0, 600, State::done, {segment(1, 2, "hello")}), part(1, 5e8, 5e8, State::pending)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder here;
    ResultStore results(locks, here.path(), writer, {});
    ASSERT_TRUE(results.write(
        result({track(RecordingSource::microphone, c.microphone)}, {voice(RecordingSource::microphone, {{0, "A"}})})));
    // A new store object is used so that the answer comes from the file and not from anything the
    // writing object may hold.
    ASSERT_TRUE(ResultStore(locks, here.path(), writer, {}).result().has_value());

    const auto at = moment(1'900'000'000);
    ASSERT_TRUE(results.update(at, [&](Result& finished) { ResultAssembly::finish(finished, at); }));
    const auto finished = ResultStore(locks, here.path(), writer, {}).result();
    ASSERT_TRUE(finished.has_value());
    // Holds for the second case too: a part still pending does not keep finish from completing the
    // result.
    EXPECT_EQ(finished->state, Result::State::complete);

    ASSERT_TRUE(store.write(TranscriptStore::make(*finished, std::nullopt, at), here.path(), writer));
    const auto transcript = store.read(here.path());
    ASSERT_TRUE(transcript.has_value());
    EXPECT_EQ(transcript->resultID, finished->id);
  }
}

}  // namespace
}  // namespace tallowmere
