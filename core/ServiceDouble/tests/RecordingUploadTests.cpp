// Recording files uploaded in parts of a sealed layout, committed into the object store, and read
// back by byte ranges.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "core/ServiceDouble/tests/DataFixture.hpp"
#include "core/ServiceRules/RulesObjects.hpp"

namespace tallowmere::testing {
namespace {

// Takes recordings through the double's upload sequence: startRecordingUpload checks the
// declaration and answers an upload id, partAddresses gives out an address per part, putPart
// leaves the bytes, and commitUpload joins them into an object that getRange reads back. The
// helper upload() runs the whole sequence, while other tests stop in the middle of it. The sizes
// rest on one sum: n plain bytes in p parts take 76 + n + 28 * p bytes. A recording belongs to a
// record, so SetUp stores the record's details first; without them a start is refused.
class RecordingUploadTest : public DataTest {
 protected:
  Person ada = person("ada@example.com");
  const base::UUID record = base::UUID::random(), file = base::UUID::random();

  void SetUp() override { storeDetails(ada, record); }

  // base is the revision that the upload replaces, 0 while the file has none. File and record ids
  // stay the same within a test, so repeated uploads are versions of one file.
  RecordingUpload recording(std::int64_t size, std::int64_t partSize, SyncObjectKind kind = SyncObjectKind::audio,
                            std::int64_t base = 0) const {
    return RecordingUpload{kind, file, record, nowText(), nowText(), "m4a", 1, size, base, partSize};
  }
  // The upload is left open after the start, which does not hinder further starts for the same
  // file.
  std::string startOutcome(const RecordingUpload& upload) {
    return outcomeText(service->recordings().startRecordingUpload(ada.token, upload));
  }
  // Starts, puts every part at its length from `bytes`, and commits.
  ServiceResult<std::int64_t> upload(const base::Bytes& bytes, std::int64_t partSize, std::int64_t base = 0) {
    auto id = service->recordings().startRecordingUpload(
        ada.token, recording(std::ssize(bytes), partSize, SyncObjectKind::audio, base));
    if (!id) return std::unexpected(id.error());
    std::int64_t at = 0;
    // For 361 bytes at a part size of 100 the loop cuts 204 (100 + 104), then 128 (100 + 28), then
    // the 29 that are left.
    for (std::int64_t part = 1; at < std::ssize(bytes); ++part) {
      // One address is asked for at a time, so the limit on a batch of addresses does not bound
      // how many parts this helper can send.
      auto addresses = service->recordings().partAddresses(ada.token, *id, part, part);
      if (!addresses) return std::unexpected(addresses.error());
      // Part 1 carries the header; every part its plain share and 28 bytes.
      const std::int64_t length = std::min<std::int64_t>(std::ssize(bytes) - at, partSize + (part == 1 ? 104 : 28));
      const base::Bytes body(bytes.begin() + at, bytes.begin() + at + length);
      if (auto put = service->recordings().putPart(body, addresses->front().url); !put)
        return std::unexpected(put.error());
      at += length;
    }
    // The answer is the file's new revision, which the next version has to give as its base.
    return service->objects().commitUpload(ada.token, *id);
  }
  static base::Bytes pattern(std::size_t size) {
    base::Bytes bytes(size);
    // 7 is odd, so the values repeat after 256 bytes and no sooner. Pieces joined in the wrong
    // order or read from a nearby offset therefore differ from what is expected.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return bytes;
  }
};

TEST_F(RecordingUploadTest, OnlySealedSizesOfThePartSizePass) {
  // Part size 100: 104 (an empty file) to 204 are one part, 205 to 232 no layout, 233 two parts.
  for (std::int64_t size = 100; size <= 370; ++size) {
    // Two parts need at least one plain byte in the second, 76 + 101 + 56 = 233, and hold at most
    // 76 + 200 + 56 = 332. Three parts begin at 76 + 201 + 84 = 361, and the loop ends well inside
    // their range. The sizes between are reached by no number of parts.
    const bool sealed = (size >= 104 && size <= 204) || (size >= 233 && size <= 332) || size >= 361;
    EXPECT_EQ(startOutcome(recording(size, 100)), sealed ? "ok" : "400 request.invalid") << size;
  }
  // 8'388'712 is one full part, 8'388'608 + 104, and 8'388'741 adds one plain byte and the 28 of a
  // second part. With the part size near the largest number, adding 104 or 28 would overflow 64
  // bits; it is refused as a part size.
  struct Case {
    const char* name;
    std::int64_t size, partSize;
    const char* outcome;
  } cases[] = {
      {"one part of 8 MiB", 8'388'712, 8'388'608, "ok"},
      {"two parts of 8 MiB", 8'388'741, 8'388'608, "ok"},
      {"a part size of 0", 104, 0, "400 sync.part_size_invalid"},
      {"a negative part size", 104, -100, "400 sync.part_size_invalid"},
      {"a part size near the largest number", 104, std::numeric_limits<std::int64_t>::max() - 10,
       "400 sync.part_size_invalid"},
      {"a negative size", -1, 100, "400 sync.size_invalid"},
      {"the smallest size", std::numeric_limits<std::int64_t>::min(), 100, "400 sync.size_invalid"},
  };
  for (const auto& c : cases) EXPECT_EQ(startOutcome(recording(c.size, c.partSize)), c.outcome) << c.name;
}

TEST_F(RecordingUploadTest, SizeLimitsKindsAndTheRecordAreChecked) {
  // At 12 GiB the header and three parts take 160 bytes, which leaves 12'884'901'728 plain bytes,
  // one less than three parts of 4'294'967'243 hold. One byte more would thus still be a sealed
  // layout, so the 413 comes from the limit alone. The stale base is 4 while the file has no
  // revision yet.
  struct Case {
    const char* name;
    RecordingUpload upload;
    const char* outcome;
  } cases[] = {
      // Sizes at the limits in a sealed layout (two and three parts); one byte over is refused
      // before the layout is looked at.
      {"audio at 5 GiB", recording(5'368'709'120, 2'684'354'508), "ok"},
      {"audio over 5 GiB", recording(5'368'709'121, 2'684'354'508), "413 sync.too_large"},
      {"screen at 12 GiB", recording(12'884'901'888, 4'294'967'243, SyncObjectKind::screen), "ok"},
      {"camera over 12 GiB", recording(12'884'901'889, 4'294'967'243, SyncObjectKind::camera), "413 sync.too_large"},
      {"a details object", recording(104, 100, SyncObjectKind::details), "400 sync.unknown_kind"},
      {"a file with a stale base", recording(104, 100, SyncObjectKind::audio, 4), "409 sync.conflict"},
  };
  for (const auto& c : cases) EXPECT_EQ(startOutcome(c.upload), c.outcome) << c.name;

  RecordingUpload unknown = recording(104, 100);
  unknown.recordID = base::UUID::random();
  EXPECT_EQ(startOutcome(unknown), "409 sync.record_unknown");
  // With the knob set, a request that otherwise passes gets the same answer as a kind that is not
  // a recording.
  service->changeKnobs([](DoubleKnobs& knobs) { knobs.refusesRecordings = true; });
  EXPECT_EQ(startOutcome(recording(104, 100)), "400 sync.unknown_kind");
}

TEST_F(RecordingUploadTest, PartsArriveInAnyOrderAndCommitIntoOneObject) {
  const base::Bytes whole = pattern(361);  // 76 + 201 + 28 * 3: parts of 204, 128 and 29 bytes
  auto upload = service->recordings().startRecordingUpload(ada.token, recording(361, 100));
  ASSERT_TRUE(upload);
  EXPECT_EQ(service->recordings().uploadedParts(ada.token, *upload), std::vector<UploadedPart>{});
  auto parts = service->recordings().partAddresses(ada.token, *upload, 1, 3);
  ASSERT_TRUE(parts);
  ASSERT_EQ(parts->size(), 3u);
  // The offsets are half open. body() counts the parts from 0, while addresses and answers number
  // them from 1, so body(2) is part 3.
  const std::vector<std::pair<std::size_t, std::size_t>> cuts{{0, 204}, {204, 332}, {332, 361}};
  auto body = [&](int part) {
    return base::Bytes(whole.begin() + cuts[part].first, whole.begin() + cuts[part].second);
  };
  EXPECT_EQ(outcomeText(service->recordings().putPart(body(2), (*parts)[2].url)), "ok");
  EXPECT_EQ(outcomeText(service->recordings().putPart(body(0), (*parts)[0].url)), "ok");
  // The parts are listed by number and not by arrival: part 3 was put first and still comes
  // second.
  EXPECT_EQ(service->recordings().uploadedParts(ada.token, *upload), (std::vector<UploadedPart>{{1, 204}, {3, 29}}));
  // A commit with a part missing leaves the upload open, so the part can be put afterwards and the
  // commit tried again, as happens below.
  EXPECT_EQ(outcomeText(service->objects().commitUpload(ada.token, *upload)), "400 sync.part_missing");
  // One byte more or less, or a download address, is refused.
  auto shorter = body(1);
  // 127 bytes where part 2 is due 128: the PUT itself checks the length and does not leave that to
  // the commit.
  shorter.pop_back();
  EXPECT_EQ(outcomeText(service->recordings().putPart(shorter, (*parts)[1].url)), "403 storage.refused");
  const std::string download = *service->objects().object(ada.token, SyncObjectKind::details, record)->downloadURL;
  EXPECT_EQ(outcomeText(service->recordings().putPart(body(1), download)), "403 storage.refused");
  EXPECT_EQ(outcomeText(service->recordings().putPart(body(1), (*parts)[1].url)), "ok");
  EXPECT_EQ(service->objects().recordingUploadsInProgress(), 1);
  EXPECT_EQ(service->objects().commitUpload(ada.token, *upload), 2);
  EXPECT_EQ(service->objects().recordingUploadsInProgress(), 0);
  // partPuts keeps the order of arrival, 3, 1, 2, and leaves out the two refused puts.
  EXPECT_EQ(service->partPuts(), (std::vector<RulesPartPut>{{*upload, 3}, {*upload, 1}, {*upload, 2}}));

  const auto row = service->objects().object(ada.token, SyncObjectKind::audio, file);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->size, 361);
  EXPECT_EQ(row->deviceID, ada.device);
  // The parts were joined by number, so the object equals the file although its last part came
  // first.
  EXPECT_EQ(service->objects().snapshot(ada.email, SyncObjectKind::audio, file)->bytes, whole);
  // A ranged read through a part address answers nothing.
  EXPECT_EQ(service->recordings().getRange((*parts)[0].url, {0, 4}).value_or(base::Bytes{1}), std::nullopt);
}

TEST_F(RecordingUploadTest, PartAddressesComeInBatchesOfFifty) {
  // 51 parts of 1 plain byte each at part size 1: 76 + 51 + 28 * 51.
  auto upload = service->recordings().startRecordingUpload(ada.token, recording(76 + 51 + 28 * 51, 1));
  ASSERT_TRUE(upload);
  // The range takes in both ends and may span fifty parts: 1 to 50 passes and 1 to 51 is one too
  // many. 51 to 52 is short enough but runs past the last part.
  struct Case {
    std::int64_t from, to;
    const char* outcome;
  } cases[] = {
      {1, 50, "ok"},  {1, 51, "400 request.invalid"}, {0, 1, "400 request.invalid"}, {2, 1, "400 request.invalid"},
      {51, 51, "ok"}, {51, 52, "400 request.invalid"}};
  for (const auto& c : cases)
    EXPECT_EQ(outcomeText(service->recordings().partAddresses(ada.token, *upload, c.from, c.to)), c.outcome)
        << c.from << "-" << c.to;
  const Person bob = person("bob@example.com");
  // To another account the upload does not exist. abortUpload says so with a 404, the other three
  // calls with a 400.
  EXPECT_EQ(outcomeText(service->recordings().partAddresses(bob.token, *upload, 1, 1)), "400 sync.upload_missing");
  EXPECT_EQ(outcomeText(service->recordings().uploadedParts(bob.token, *upload)), "400 sync.upload_missing");
  EXPECT_EQ(outcomeText(service->recordings().abortUpload(bob.token, *upload)), "404 request.not_found");
  EXPECT_EQ(outcomeText(service->objects().commitUpload(bob.token, *upload)), "400 sync.upload_missing");
}

TEST_F(RecordingUploadTest, AnAbortedUploadTakesNoMoreParts) {
  auto upload = service->recordings().startRecordingUpload(ada.token, recording(104, 100));
  ASSERT_TRUE(upload);
  auto parts = service->recordings().partAddresses(ada.token, *upload, 1, 1);
  ASSERT_TRUE(parts);
  ASSERT_TRUE(service->recordings().abortUpload(ada.token, *upload));
  // 104 bytes is the right length for the single part, so it is the abort that makes this address
  // refuse.
  EXPECT_EQ(outcomeText(service->recordings().putPart(base::Bytes(104), (*parts)[0].url)), "403 storage.refused");
  EXPECT_EQ(outcomeText(service->recordings().abortUpload(ada.token, *upload)), "404 request.not_found");
}

TEST_F(RecordingUploadTest, APartOfTheWrongLengthAtTheCommitDiscardsTheUpload) {
  auto upload = service->recordings().startRecordingUpload(ada.token, recording(104, 100));
  ASSERT_TRUE(upload);
  // Stored straight into the table: a part that could not have passed the PUT.
  service->seed([&](RulesTables&, RulesDataTables& data) {
    // Parts are keyed by number, counted from 1. 104 bytes are due here and 100 are stored.
    data.pendingRecordings.at(*upload).parts[1] = SharedBytes(base::Bytes(100));
  });
  // The commit measures the parts again instead of relying on the PUT. Unlike a missing part, a
  // wrong length ends the upload, so the client has to start over.
  EXPECT_EQ(outcomeText(service->objects().commitUpload(ada.token, *upload)), "400 sync.parts_size_mismatch");
  EXPECT_EQ(service->objects().recordingUploadsInProgress(), 0);
}

TEST_F(RecordingUploadTest, ADeletedRecordGainsNoFile) {
  auto upload = service->recordings().startRecordingUpload(ada.token, recording(104, 100));
  ASSERT_TRUE(upload);
  auto parts = service->recordings().partAddresses(ada.token, *upload, 1, 1);
  ASSERT_TRUE(service->recordings().putPart(base::Bytes(104, 1), (*parts)[0].url));
  // The record goes by a path that leaves the upload in place (a scripted tombstone).
  service->objects().scriptTombstone(ada.email, SyncObjectKind::details, record, record, ada.device);
  // The record is looked up again at the commit, although it was there at the start. The refusal
  // also drops the upload, and the file gains no object.
  EXPECT_EQ(outcomeText(service->objects().commitUpload(ada.token, *upload)), "409 sync.record_unknown");
  EXPECT_EQ(service->objects().snapshot(ada.email, SyncObjectKind::audio, file), std::nullopt);
  EXPECT_EQ(service->objects().recordingUploadsInProgress(), 0);
}

TEST_F(RecordingUploadTest, AnOutageOfPartPutsCountsDownAndStays) {
  // Three plain bytes at a part size of 1 make 76 + 3 + 84 = 163 bytes, cut into parts of 105 (76
  // + 1 + 28), 29 and 29.
  auto upload = service->recordings().startRecordingUpload(ada.token, recording(76 + 3 + 28 * 3, 1));
  ASSERT_TRUE(upload);
  auto parts = service->recordings().partAddresses(ada.token, *upload, 1, 3);
  ASSERT_TRUE(parts);
  // Two more puts get through. After that the count stays used up, and further puts fail until the
  // knob is reset.
  service->changeKnobs([](DoubleKnobs& knobs) { knobs.partsLeftBeforeOutage = 2; });
  const std::size_t logged = service->requests().size();
  EXPECT_EQ(outcomeText(service->recordings().putPart(base::Bytes(105), (*parts)[0].url)), "ok");
  EXPECT_EQ(outcomeText(service->recordings().putPart(base::Bytes(29), (*parts)[1].url)), "ok");
  EXPECT_EQ(outcomeText(service->recordings().putPart(base::Bytes(29), (*parts)[2].url)), "unreachable");
  EXPECT_EQ(outcomeText(service->recordings().putPart(base::Bytes(29), (*parts)[2].url)), "unreachable");
  // partPuts holds the two puts that were taken, while the request log grows by four, as it has
  // the failed ones too.
  EXPECT_EQ(service->partPuts().size(), 2u);
  EXPECT_EQ(service->requests().size(), logged + 4);
  service->changeKnobs([](DoubleKnobs& knobs) { knobs.partsLeftBeforeOutage.reset(); });
  // The address outlives the outage, so the failed part is put again without asking for a new one.
  EXPECT_EQ(outcomeText(service->recordings().putPart(base::Bytes(29), (*parts)[2].url)), "ok");
}

TEST_F(RecordingUploadTest, RangesReadExactlyTheirBytesOfOneRevision) {
  const base::Bytes whole = pattern(361);
  ASSERT_EQ(upload(whole, 100), 2);
  const std::string address = *service->objects().object(ada.token, SyncObjectKind::audio, file)->downloadURL;
  // Ranges are half open, and one that leaves the file gives nothing rather than a shortened
  // piece: 350 to 362 fails on 361 bytes. The range 361 to 361 lies within the file and gives
  // empty bytes, which is not the same as nullopt. The first part ends at 204, so 200 to 210 needs
  // bytes of two parts.
  struct Case {
    std::int64_t lower, upper;
    std::optional<base::Bytes> bytes;
  } cases[] = {
      {0, 4, base::Bytes(whole.begin(), whole.begin() + 4)},
      {200, 210, base::Bytes(whole.begin() + 200, whole.begin() + 210)},  // across two parts
      {350, 361, base::Bytes(whole.begin() + 350, whole.end())},
      {350, 362, std::nullopt},
      {-1, 4, std::nullopt},
      {361, 361, base::Bytes{}},
  };
  for (const auto& c : cases) {
    auto read = service->recordings().getRange(address, {c.lower, c.upper});
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, c.bytes) << c.lower << "-" << c.upper;
  }
  // A newer revision of the file, or expired addresses, read nothing through the old address.
  service->objects().expireDownloads();
  // The fallback is a one-byte value and not nullopt, so a failed call cannot pass for the
  // expected absence.
  EXPECT_EQ(service->recordings().getRange(address, {0, 4}).value_or(base::Bytes{1}), std::nullopt);
  const std::string renewed = *service->objects().object(ada.token, SyncObjectKind::audio, file)->downloadURL;
  // The new version replaces revision 2 and has 104 bytes, so 0 to 4 lies within it. Nothing is
  // read because the address belongs to the older revision, not because the range is too long.
  ASSERT_EQ(upload(pattern(104), 100, 2), 3);
  EXPECT_EQ(service->recordings().getRange(renewed, {0, 4}).value_or(base::Bytes{1}), std::nullopt);
}

// A new version of a recording is put into the buffers of the version it replaces, where nothing
// else still holds them: the new version reads back as sent, and bodies the request log still
// holds keep their bytes.
TEST_F(RecordingUploadTest, AReplacedVersionsBuffersCarryTheNextAndNothingStillHeldChanges) {
  struct Case {
    const char* name;
    // Bounds the bytes of bodies that the log keeps. The three versions come to 3 * 361 = 1,083
    // bytes, far below 1'000'000; at 0 the newest body is held all the same.
    std::size_t keptBodyBytes;
    std::size_t logged;  // of the three versions' nine bodies, those the log still holds
  };
  const Case cases[] = {
      {"the log holds every body", 1'000'000, 9},
      {"the log holds only the newest", 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    service->changeKnobs([&](DoubleKnobs& knobs) { knobs.keptBodyBytes = c.keptBodyBytes; });
    const std::size_t loggedBefore = service->objectBodies().size();
    std::vector<base::Bytes> versions, bodies;
    // Both cases work on the same file, so the second starts from the revision the first left
    // behind. A base of 0 would then be a conflict.
    const auto current = service->objects().object(ada.token, SyncObjectKind::audio, file);
    std::int64_t revision = current ? current->revision : 0;
    for (std::uint8_t seed = 1; seed <= 3; ++seed) {
      base::Bytes version = pattern(361);
      // The seeds give the masks 0x55, 0xAA and 0xFF, so two versions differ at every offset and a
      // byte left over from an earlier one shows.
      for (auto& byte : version) byte = static_cast<std::uint8_t>(byte ^ (seed * 0x55));
      // Parts of 204, 128 and 29 bytes: the sealed layout of 361 bytes at a part size of 100.
      for (const auto& [from, to] : {std::pair{0, 204}, std::pair{204, 332}, std::pair{332, 361}})
        bodies.emplace_back(version.begin() + from, version.begin() + to);
      auto committed = upload(version, 100, revision);
      ASSERT_TRUE(committed);
      revision = *committed;
      const auto address = service->objects().object(ada.token, SyncObjectKind::audio, file)->downloadURL;
      ASSERT_TRUE(address);
      EXPECT_EQ(service->recordings().getRange(*address, {0, 361}).value_or(std::nullopt), version) << int(seed);
      versions.push_back(std::move(version));
    }
    const auto logged = service->objectBodies();
    // With the large bound, bodies logged before the loop are still there and are counted by
    // loggedBefore. With 0 they have gone, along with all but the last of the nine.
    ASSERT_EQ(logged.size(), c.keptBodyBytes == 0 ? 1 : loggedBefore + 9);
    const auto held = static_cast<std::ptrdiff_t>(c.logged);
    // The ends of both lists are compared, since the log can begin with bodies of earlier puts.
    // Were a buffer reused while the log still held it, an older body here would show the bytes of
    // a later version.
    EXPECT_TRUE(std::equal(bodies.end() - held, bodies.end(), logged.end() - held));
  }
}

}  // namespace
}  // namespace tallowmere::testing
