/*
 * Checks how the Wire functions turn JSON answers about stored objects, change pages and uploads
 * into values, and when they refuse the whole answer. Rows are built by rowText as text and by
 * baseRow as the value expected from it, so a case states just its difference from a plain row.
 * The two builders must be changed together. The recurring rule is that a missing or unreadable
 * required member yields no value, while several optional row members are merely left absent when
 * they cannot be read.
 */
#include <gtest/gtest.h>

#include "core/Service/ObjectsWire.hpp"

namespace {

using namespace tallowmere;

// Written in capitals while most of the row text uses small letters, so equality also shows that
// an ID reads the same in either case. The text is dereferenced unchecked and must stay a valid
// UUID.
const base::UUID rowObjectID = *base::UUID::fromText("6B29FC40-CA47-1067-B31D-00DD010662DA");
const base::UUID rowRecordID = *base::UUID::fromText("0F8FAD5B-D9CB-469F-A165-70867728950E");
const base::UUID rowDeviceID = *base::UUID::fromText("7C9E6679-7425-40DE-944B-E07FC1F90AE7");

// A row with every required member; `extra` adds members before the closing brace.
std::string rowText(std::string_view extra = "", std::string_view device = "7c9e6679-7425-40de-944b-e07fc1f90ae7",
                    std::string_view kind = "details") {
  // `extra` has to begin with its own comma. It comes after the standard members, so a member
  // repeated there replaces the earlier one: adding "revision":8 reads as 8, not 7.
  return std::string(R"({"kind":")") + std::string(kind) +
         R"(","objectId":"6b29fc40-ca47-1067-b31d-00dd010662da","recordId":"0F8FAD5B-D9CB-469F-A165-70867728950E",)"
         R"("createdAt":"2026-01-01T00:00:00.000Z","updatedAt":"2026-01-02T00:00:00.000+01:00","deviceId":")" +
         std::string(device) + R"(","size":120,"revision":7)" + std::string(extra) + "}";
}

SyncObjectRow baseRow() {
  // Members not set below stay at their defaults, which is how a case expects an optional member
  // to be absent.
  SyncObjectRow row;
  row.kind = SyncObjectKind::details;
  row.objectID = rowObjectID;
  row.recordID = rowRecordID;
  row.createdAt = "2026-01-01T00:00:00.000Z";
  row.updatedAt = "2026-01-02T00:00:00.000+01:00";  // kept as its writer sent it
  row.deviceID = rowDeviceID;
  row.size = 120;
  row.revision = 7;
  return row;
}

TEST(SyncObjectKind, WordsAreExactAndThreeAreRecordings) {
  EXPECT_EQ(base::fromText<SyncObjectKind>("image"), SyncObjectKind::image);
  // Matching is by exact case and whole word. In a row, by contrast, an unknown kind word is read
  // as `other` and does not fail the row.
  EXPECT_FALSE(base::fromText<SyncObjectKind>("Details"));
  EXPECT_FALSE(base::fromText<SyncObjectKind>("images"));
  for (auto kind : base::allCases<SyncObjectKind>())
    EXPECT_EQ(isRecording(kind),
              kind == SyncObjectKind::audio || kind == SyncObjectKind::screen || kind == SyncObjectKind::camera);
}

TEST(WireRow, OptionalMembersThatDoNotReadAreAbsentButTheRowNeedsItsIDs) {
  // 28 bytes are nine groups of three and one byte over, so their base64 text has 38 characters
  // and would be padded with two equals signs. The padded case appends exactly those two and must
  // read as the same bytes.
  const base::Bytes seal(28, 0x3C);
  const std::string sealText(Wire::base64url(seal));
  // Builds an expected row by applying a change to a fresh baseRow, so cases cannot affect one
  // another.
  auto with = [](auto change) {
    SyncObjectRow row = baseRow();
    change(row);
    return std::optional(row);
  };
  struct Case {
    std::string name, text;
    // Empty means the whole row is refused. Compare the cases: an unusable download address leaves
    // a readable row without one, but a format version given as text refuses the row, although a
    // null version is fine.
    std::optional<SyncObjectRow> row;
  };
  for (
      const auto& c : std::vector<Case>{
          {"required members only", rowText(), baseRow()},
          {"a kind word of no kind", rowText("", "7c9e6679-7425-40de-944b-e07fc1f90ae7", "images"),
           with([](auto& r) { r.kind = SyncObjectKind::other; })},
          {"a tombstone with its facts",
           rowText(
               R"(,"deletedAt":"x","formatKind":"details","formatVersion":3,"downloadUrl":"https://storage.example/o?sig=a%2Fb",)"
               R"("deletionSeal":")" +
               sealText +
               R"(","deletionSealedAt":"s","deletionKind":"record",)"
               R"("deletionShareId":"6B29FC40-CA47-1067-B31D-00DD010662DA","deletionAgreementId":"0f8fad5b-d9cb-469f-a165-70867728950e",)"
               R"("deletionBy":"7c9e6679-7425-40de-944b-e07fc1f90ae7","deletionSenderRecordId":"0f8fad5b-d9cb-469f-a165-70867728950e")"),
           with([&](auto& r) {
             // Neither this nor the sealing time below is a real date; both are carried as plain
             // text without being parsed.
             r.deletedAt = "x";
             r.formatKind = "details";
             r.formatVersion = 3;
             r.downloadURL = "https://storage.example/o?sig=a%2Fb";
             r.deletionSeal = seal;
             r.deletionSealedAt = "s";
             r.deletionKind = "record";
             r.deletionShareID = rowObjectID;
             r.deletionAgreementID = rowRecordID;
             r.deletionBy = rowDeviceID;
             r.deletionSenderRecordID = rowRecordID;
           })},
          {"a padded seal", rowText(R"(,"deletionSeal":")" + sealText + R"(==")"),
           with([&](auto& r) { r.deletionSeal = seal; })},
          {"unreadable optional members",
           rowText(
               R"(,"downloadUrl":"not an address","deletionSeal":"***","deletionShareId":"share-1","deletionBy":"")"),
           baseRow()},
          {"storage addresses that are not https", rowText(R"(,"downloadUrl":"file:///etc/passwd")"), baseRow()},
          {"a plain http storage address", rowText(R"(,"downloadUrl":"http://storage.example/o")"), baseRow()},
          {"nulls", rowText(R"(,"deletedAt":null,"formatVersion":null,"downloadUrl":null)"), baseRow()},
          {"device id not an id", rowText("", "device-1"), std::nullopt},
          {"no revision", R"({"kind":"details","objectId":"6b29fc40-ca47-1067-b31d-00dd010662da"})", std::nullopt},
          {"size a text", rowText(R"(,"size":"120")"), std::nullopt},
          {"format version a text", rowText(R"(,"formatVersion":"3")"), std::nullopt},
      }) {
    auto read = Wire::rowAnswer(base::bytesOf(c.text));
    EXPECT_EQ(read, c.row) << c.name;
    if (read) {
      // A row is a tombstone by its deletion time alone, so a row carrying just a seal is not one.
      EXPECT_EQ(read->isTombstone(), read->deletedAt.has_value()) << c.name;
    }
  }
}

TEST(WireChanges, OneUnreadableRowFailsThePage) {
  // The second row repeats `revision` through `extra`, giving two rows that differ only in 7 and
  // 8.
  auto page = Wire::changesAnswer(base::bytesOf(R"({"changes":[)" + rowText() + "," + rowText(R"(,"revision":8)") +
                                                R"(],"nextAfter":8,"hasMore":true})"));
  ASSERT_TRUE(page);
  auto second = baseRow();
  second.revision = 8;
  EXPECT_EQ(*page, (SyncChangesPage{{baseRow(), second}, 8, true}));
  // An empty page is a valid answer equal to a default page, and must be told apart from a failed
  // read.
  EXPECT_EQ(Wire::changesAnswer(base::bytesOf(R"({"changes":[],"nextAfter":0,"hasMore":false})")), SyncChangesPage{});
  // Only the second row's device ID is bad. Returning the first row alone would still carry
  // nextAfter 8, with no sign that a row had been lost.
  EXPECT_FALSE(Wire::changesAnswer(
      base::bytesOf(R"({"changes":[)" + rowText() + "," + rowText("", "bad") + R"(],"nextAfter":8,"hasMore":false})")));
  EXPECT_FALSE(Wire::changesAnswer(base::bytesOf(R"({"changes":[],"nextAfter":0})")));
}

TEST(WireUploads, AnswersNeedEveryMemberAndHttpsStorageAddresses) {
  // `expiresAt` must be present although the expected value holds just the ID and the address.
  // "soon" passes, so it is not read as a time.
  struct Case {
    std::string name, text;
    std::optional<StartedUpload> started;
  };
  for (
      const auto& c : std::vector<Case>{
          {"complete",
           R"({"uploadId":"6B29FC40-CA47-1067-B31D-00DD010662DA","url":"https://s.example/u/1?X-Sig=a+b","expiresAt":"soon"})",
           StartedUpload{rowObjectID, "https://s.example/u/1?X-Sig=a+b"}},
          {"no expiry", R"({"uploadId":"6b29fc40-ca47-1067-b31d-00dd010662da","url":"https://s.example/u/1"})",
           std::nullopt},
          {"a file address",
           R"({"uploadId":"6b29fc40-ca47-1067-b31d-00dd010662da","url":"file:///tmp/x","expiresAt":"e"})",
           std::nullopt},
          {"no host", R"({"uploadId":"6b29fc40-ca47-1067-b31d-00dd010662da","url":"https:///x","expiresAt":"e"})",
           std::nullopt},
          {"upload id not an id", R"({"uploadId":"u1","url":"https://s.example/u/1","expiresAt":"e"})", std::nullopt},
      }) {
    EXPECT_EQ(Wire::uploadAnswer(base::bytesOf(c.text)), c.started) << c.name;
  }
  // This answer needs no address, but the expiry is still required, as the next check shows.
  EXPECT_EQ(Wire::recordingUploadAnswer(
                base::bytesOf(R"({"uploadId":"6b29fc40-ca47-1067-b31d-00dd010662da","expiresAt":"e"})")),
            rowObjectID);
  EXPECT_FALSE(Wire::recordingUploadAnswer(base::bytesOf(R"({"uploadId":"6b29fc40-ca47-1067-b31d-00dd010662da"})")));
  // Only a whole JSON number will do: the same digits as text are refused, and 12.5 is refused,
  // not rounded.
  EXPECT_EQ(Wire::revisionAnswer(base::bytesOf(R"({"revision":12})")), 12);
  EXPECT_FALSE(Wire::revisionAnswer(base::bytesOf(R"({"revision":"12"})")));
  EXPECT_FALSE(Wire::revisionAnswer(base::bytesOf(R"({"revision":12.5})")));

  EXPECT_EQ(Wire::partAddressesAnswer(base::bytesOf(
                R"({"parts":[{"part":1,"url":"https://s.example/1"},{"part":2,"url":"https://s.example/2"}]})")),
            (std::vector<UploadPartAddress>{{1, "https://s.example/1"}, {2, "https://s.example/2"}}));
  // One bad address refuses the whole list, unlike a row, which merely loses its download address.
  EXPECT_FALSE(Wire::partAddressesAnswer(
      base::bytesOf(R"({"parts":[{"part":1,"url":"https://s.example/1"},{"part":2,"url":"no address"}]})")));
  EXPECT_FALSE(Wire::partAddressesAnswer(base::bytesOf(R"({"parts":[{"part":1}]})")));
  // No parts yet is a successful, empty list, not a failure.
  EXPECT_EQ(Wire::uploadedPartsAnswer(base::bytesOf(R"({"parts":[]})")), std::vector<UploadedPart>{});
  // Parts come back in the order of the answer, 2 before 1, so a caller that needs them by number
  // must sort them.
  EXPECT_EQ(
      Wire::uploadedPartsAnswer(base::bytesOf(R"({"parts":[{"part":2,"size":8388636},{"part":1,"size":8388712}]})")),
      (std::vector<UploadedPart>{{2, 8388636}, {1, 8388712}}));
  EXPECT_FALSE(Wire::uploadedPartsAnswer(base::bytesOf(R"({"parts":[{"part":1}]})")));
}

}  // namespace
