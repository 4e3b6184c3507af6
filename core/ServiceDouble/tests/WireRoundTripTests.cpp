// What the service writes of each document its client reads (and what the client writes of each
// request the service reads) reads back to the very value it was written from, with every optional
// member present and with each absent; and the text between them is pinned, since peers and
// stored answers rely on its keys.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "base/Bytes.hpp"
#include "core/Service/AccountWire.hpp"
#include "core/Service/ApprovalsWire.hpp"
#include "core/Service/DevicesWire.hpp"
#include "core/Service/ObjectsWire.hpp"
#include "core/Service/ProblemReportWire.hpp"
#include "core/Service/ReportsWire.hpp"
#include "core/Service/SharesWire.hpp"
#include "core/Service/SharingWire.hpp"
#include "core/Service/Wire.hpp"
#include "core/ServiceRules/RulesObjectsWire.hpp"
#include "core/ServiceRules/RulesReportsWire.hpp"
#include "core/ServiceRules/RulesSharesWire.hpp"
#include "core/ServiceRules/RulesWire.hpp"

namespace tallowmere::testing {
namespace {

using namespace std::chrono;

// Three different IDs, so that two members changed for each other show in the text. Each is taken
// out of its optional unchecked, which is right only while the text is a valid UUID. In the
// expected texts they begin with 6b29, 7c9e and 16fd.
const base::UUID roundTripFirst = *base::UUID::fromText("6b29fc40-ca47-1067-b31d-00dd010662da");
const base::UUID roundTripSecond = *base::UUID::fromText("7c9e6679-7425-40de-944b-e07fc1f90ae7");
const base::UUID roundTripThird = *base::UUID::fromText("16fd2706-8baf-433b-82eb-8c7fada847da");
// The quarter of a second shows that milliseconds survive: this moment is written as
// "2026-03-01T09:30:00.250Z", and the later ones are made by adding minutes or hours to it.
const Wire::Moment roundTripAt = sys_days{2026y / March / 1} + 9h + 30min + 250ms;

// One case: a value and the exact text it must be written as. Value needs an == that compares
// every member, as a member left out of it could be lost without any test failing.
template <typename Value>
struct RoundTrip {
  std::string name;
  Value value;
  // Compared byte for byte, so it holds no spaces and has its keys in alphabetical order, whatever
  // the order of the members in the C++ type.
  std::string text;
};

// `write` gives the JSON one side sends, `read` the other side's value of its bytes.
template <typename Value, typename Write, typename Read>
void expectRoundTrips(const std::vector<RoundTrip<Value>>& cases, Write write, Read read) {
  // Callers name Value themselves, since it cannot be deduced from a braced list of cases. The
  // ASSERT returns from this function alone: a value that cannot be encoded ends the remaining
  // cases of its call, but not the test that made the call.
  for (const auto& c : cases) {
    auto body = Wire::encode(write(c.value));
    ASSERT_TRUE(body) << c.name;
    // The text is checked apart from the reading. Without it, a key renamed on both sides at once
    // would still read back and go unnoticed.
    EXPECT_EQ(base::textOf(*body), c.text) << c.name;
    // A reader that refuses the body gives an empty optional, which differs from the filled one
    // and so fails here.
    EXPECT_EQ(read(*body), std::optional(c.value)) << c.name;
  }
}

// Sets just what is present in every agreement. The counts 3 and 2 differ, so that sent and
// received cannot change places unseen.
SharingAgreement roundTripAgreement() {
  SharingAgreement agreement;
  agreement.id = roundTripFirst;
  agreement.state = SharingState::paused;
  agreement.sent = 3;
  agreement.received = 2;
  return agreement;
}

// Adds the optional members to the plain agreement, so both cases share their id, state and
// counts.
SharingAgreement roundTripFullAgreement() {
  SharingAgreement agreement = roundTripAgreement();
  agreement.accountID = roundTripSecond;
  // Each of the three members gets a different actor, which pins three words: "me", "them" and
  // "account_deletion".
  agreement.askedBy = SharingAgreement::Actor::me;
  agreement.pausedBy = SharingAgreement::Actor::them;
  agreement.stoppedBy = SharingAgreement::Actor::accountDeletion;
  agreement.sharedDeleted = true;
  agreement.askedAt = roundTripAt;
  // Each moment lies a minute after the one before, so a value written under the wrong key is
  // seen.
  agreement.agreedAt = roundTripAt + 1min;
  agreement.pausedAt = roundTripAt + 2min;
  agreement.stoppedAt = roundTripAt + 3min;
  // The members go by position: askProof, askedAt, agreeProof, agreeAskID, ackProof,
  // ackAgreeProof. The bytes 1 to 4 come out as "AQ", "Ag", "Aw" and "BA". The time is kept as
  // text, so ".1Z" must not come back as ".100Z".
  agreement.mine = {base::Bytes{1}, "2026-03-01T09:30:00.1Z", base::Bytes{2},
                    roundTripThird, base::Bytes{3},           base::Bytes{4}};
  // One member alone, so a side that is only partly filled is covered beside the full one and the
  // empty one.
  agreement.theirs.agreeAskID = roundTripFirst;
  // These two bytes give "-_8", the two characters in which the URL form of base64 differs from
  // the plain one, and no padding at the end. The seal and its time are written as two members of
  // the agreement, stopSeal and stopSealedAt.
  agreement.stopSeal = MomentSeal{{0xFB, 0xFF}, "2026-03-01T09:33:00.250Z"};
  return agreement;
}

TEST(WireRoundTrip, AgreementsReadBackAsTheServiceWroteThem) {
  // An absent optional leaves its key out, but "mine" and "theirs" are written as {} even when
  // empty, and sharedDeleted is written when false. The service's writer comes first and the
  // client's reader second.
  expectRoundTrips<SharingAgreement>(
      {
          {"only what every agreement has", roundTripAgreement(),
           R"({"id":"6b29fc40-ca47-1067-b31d-00dd010662da","mine":{},"received":2,"sent":3,"sharedDeleted":false,)"
           R"("state":"paused","theirs":{}})"},
          {"every member", roundTripFullAgreement(),
           R"({"accountId":"7c9e6679-7425-40de-944b-e07fc1f90ae7","agreedAt":"2026-03-01T09:31:00.250Z",)"
           R"("askedAt":"2026-03-01T09:30:00.250Z","askedBy":"me","id":"6b29fc40-ca47-1067-b31d-00dd010662da",)"
           R"("mine":{"ackAgreeProof":"BA","ackProof":"Aw","agreeAskId":"16fd2706-8baf-433b-82eb-8c7fada847da",)"
           R"("agreeProof":"Ag","askProof":"AQ","askedAt":"2026-03-01T09:30:00.1Z"},)"
           R"("pausedAt":"2026-03-01T09:32:00.250Z","pausedBy":"them","received":2,"sent":3,"sharedDeleted":true,)"
           R"("state":"paused","stopSeal":"-_8","stopSealedAt":"2026-03-01T09:33:00.250Z",)"
           R"("stoppedAt":"2026-03-01T09:33:00.250Z","stoppedBy":"account_deletion",)"
           R"("theirs":{"agreeAskId":"6b29fc40-ca47-1067-b31d-00dd010662da"}})"},
      },
      RulesWire::agreementAnswer, Wire::agreementAnswer);
}

// A live row, with no optional member set. Its times are text and not moments, so the short
// fraction in ".1Z" has to come back unchanged.
SyncObjectRow roundTripRow() {
  SyncObjectRow row;
  row.kind = SyncObjectKind::transcript;
  row.objectID = roundTripFirst;
  row.recordID = roundTripSecond;
  row.createdAt = "2026-03-01T09:30:00.1Z";
  row.updatedAt = "2026-03-01T09:31:00Z";
  row.deviceID = roundTripThird;
  row.size = 4096;
  row.revision = 7;
  return row;
}

SyncObjectRow roundTripTombstone() {
  SyncObjectRow row = roundTripRow();
  // The kind differs from formatKind here, so neither side can get away with filling one from the
  // other.
  row.kind = SyncObjectKind::other;
  row.deletedAt = "2026-03-02T10:00:00Z";
  row.formatKind = "transcript";
  row.formatVersion = 2;
  // Slashes must stay plain in the JSON; a writer that escaped them as "\/" would break the pinned
  // text.
  row.downloadURL = "https://storage.example.com/o/1?sig=a/b";
  // Again the bytes that come out as "-_8", so the deletion seal is held to the URL form of base64
  // as well.
  row.deletionSeal = base::Bytes{0xFB, 0xFF};
  row.deletionSealedAt = "2026-03-02T10:00:00.5Z";
  row.deletionKind = "agreement";
  row.deletionShareID = roundTripFirst;
  row.deletionAgreementID = roundTripSecond;
  row.deletionBy = roundTripThird;
  row.deletionSenderRecordID = roundTripFirst;
  return row;
}

TEST(WireRoundTrip, ObjectRowsReadBackAsTheServiceWroteThem) {
  // The deletion facts lie side by side in the row, each under its own key, and the live row has
  // none of those keys at all.
  expectRoundTrips<SyncObjectRow>(
      {
          {"a live row", roundTripRow(),
           R"({"createdAt":"2026-03-01T09:30:00.1Z","deviceId":"16fd2706-8baf-433b-82eb-8c7fada847da","kind":"transcript",)"
           R"("objectId":"6b29fc40-ca47-1067-b31d-00dd010662da","recordId":"7c9e6679-7425-40de-944b-e07fc1f90ae7",)"
           R"("revision":7,"size":4096,"updatedAt":"2026-03-01T09:31:00Z"})"},
          {"a tombstone with every deletion fact", roundTripTombstone(),
           R"({"createdAt":"2026-03-01T09:30:00.1Z","deletedAt":"2026-03-02T10:00:00Z",)"
           R"("deletionAgreementId":"7c9e6679-7425-40de-944b-e07fc1f90ae7",)"
           R"("deletionBy":"16fd2706-8baf-433b-82eb-8c7fada847da","deletionKind":"agreement","deletionSeal":"-_8",)"
           R"("deletionSealedAt":"2026-03-02T10:00:00.5Z",)"
           R"("deletionSenderRecordId":"6b29fc40-ca47-1067-b31d-00dd010662da",)"
           R"("deletionShareId":"6b29fc40-ca47-1067-b31d-00dd010662da","deviceId":"16fd2706-8baf-433b-82eb-8c7fada847da",)"
           R"("downloadUrl":"https://storage.example.com/o/1?sig=a/b","formatKind":"transcript","formatVersion":2,)"
           R"("kind":"other","objectId":"6b29fc40-ca47-1067-b31d-00dd010662da",)"
           R"("recordId":"7c9e6679-7425-40de-944b-e07fc1f90ae7","revision":7,"size":4096,"updatedAt":"2026-03-01T09:31:00Z"})"},
      },
      RulesWire::rowAnswer, Wire::rowAnswer);
}

TEST(WireRoundTrip, UploadStartsReadBackAsTheClientWroteThem) {
  // By position: kind, object, record, created, updated, format kind, format version, size and
  // base revision. The last three are 1, 2048 and 5, so no two of the numbers can be confused.
  const SyncUpload upload{SyncObjectKind::image,
                          roundTripFirst,
                          roundTripSecond,
                          "2026-03-01T09:30:00Z",
                          "2026-03-01T09:31:00Z",
                          "image",
                          1,
                          2048,
                          5};
  // The body says neither the kind nor the object's ID. The reader is told both as arguments, and
  // they must be the ones in the value above or the comparison fails.
  expectRoundTrips<SyncUpload>(
      {{"an object's upload", upload,
        R"({"baseRevision":5,"createdAt":"2026-03-01T09:30:00Z","formatKind":"image","formatVersion":1,)"
        R"("recordId":"7c9e6679-7425-40de-944b-e07fc1f90ae7","size":2048,"updatedAt":"2026-03-01T09:31:00Z"})"}},
      Wire::uploadStart, [](base::ByteView body) -> std::optional<SyncUpload> {
        const auto object = Wire::objectOf(body);
        // A body that is not a JSON object gives no value, which the comparison reports as a
        // mismatch.
        if (!object) return std::nullopt;
        return RulesWire::uploadStartOf(*object, SyncObjectKind::image, roundTripFirst);
      });

  // As the upload above, with a part size at the end: 1 << 20 is 1048576 bytes, or 16 parts of
  // 65536. The base revision of 0 is written out and not left away.
  const RecordingUpload recording{SyncObjectKind::screen,
                                  roundTripThird,
                                  roundTripSecond,
                                  "2026-03-01T09:30:00Z",
                                  "2026-03-01T09:31:00Z",
                                  "screen",
                                  3,
                                  1 << 20,
                                  0,
                                  65536};
  expectRoundTrips<RecordingUpload>(
      {{"a recording file's upload in parts", recording,
        R"({"baseRevision":0,"createdAt":"2026-03-01T09:30:00Z","formatKind":"screen","formatVersion":3,)"
        R"("partSize":65536,"recordId":"7c9e6679-7425-40de-944b-e07fc1f90ae7","size":1048576,)"
        R"("updatedAt":"2026-03-01T09:31:00Z"})"}},
      Wire::recordingUploadStart, [](base::ByteView body) -> std::optional<RecordingUpload> {
        const auto object = Wire::objectOf(body);
        if (!object) return std::nullopt;
        // Kind and object ID are again passed in, as the body of a recording's upload does not
        // hold them either.
        return RulesWire::recordingUploadStartOf(*object, SyncObjectKind::screen, roundTripThird);
      });
}

TEST(WireRoundTrip, PartListsReadBackAsTheServiceWroteThem) {
  using Addresses = std::vector<UploadPartAddress>;
  // An empty list is still written as "parts":[], so the reader can tell no parts from a body
  // without the member.
  expectRoundTrips<Addresses>(
      {{"no parts", {}, R"({"parts":[]})"},
       {"two parts",
        {{1, "https://storage.example.com/p/1"}, {2, "https://storage.example.com/p/2"}},
        R"({"parts":[{"part":1,"url":"https://storage.example.com/p/1"},{"part":2,"url":"https://storage.example.com/p/2"}]})"}},
      RulesWire::partAddressesAnswer, Wire::partAddressesAnswer);
  using Parts = std::vector<UploadedPart>;
  // Parts 1 and 3 are held and 2 is not, so the part's number has to be read from the text and
  // cannot be counted from its place in the list.
  expectRoundTrips<Parts>(
      {{"two held parts", {{1, 65536}, {3, 12}}, R"({"parts":[{"part":1,"size":65536},{"part":3,"size":12}]})"}},
      RulesWire::uploadedPartsAnswer, Wire::uploadedPartsAnswer);
}

// A share nobody has opened or claimed: no recipient, no receipt and no moment but its creation.
// Its two flags keep their defaults, which are written as false.
SentShare roundTripSentShare() {
  SentShare share;
  share.id = roundTripFirst;
  share.kind = ShareKind::link;
  share.recordID = roundTripSecond;
  share.state = ShareServiceState::waiting;
  share.createdAt = roundTripAt;
  return share;
}

// Starts from the waiting share and fills in the rest, with the moments a minute apart so that
// none can stand in for another.
SentShare roundTripClaimedSentShare() {
  SentShare share = roundTripSentShare();
  share.kind = ShareKind::standing;
  share.recipientAccountID = roundTripThird;
  share.state = ShareServiceState::claimed;
  share.committed = true;
  share.asksOngoing = true;
  share.firstOpenedAt = roundTripAt + 1min;
  share.claimedAt = roundTripAt + 2min;
  share.claimedByAccountID = roundTripThird;
  share.claimedRecordID = roundTripFirst;
  share.receipt = base::Bytes{9};
  share.withdrawnAt = roundTripAt + 3min;
  share.otherDeletedAt = roundTripAt + 4min;
  share.otherDeletedBy = "recipient";
  // By position: the seal, its kind, its time as text and who made it. In the JSON they become
  // four members of the share itself, each beginning with otherDeletion.
  share.otherDeletion = OtherDeletion{{0xFB, 0xFF}, "record", "2026-03-01T09:34:00.1Z", roundTripThird};
  return share;
}

TEST(WireRoundTrip, ShareListsReadBackAsTheServiceWroteThem) {
  // By position: id, kind, sender's account, sender's record, claimed record and the moment of the
  // claim. The last three are about the other side's deletion and are empty here.
  const ClaimedShare claimed{roundTripSecond, ShareKind::link, roundTripThird, roundTripFirst, roundTripSecond,
                             roundTripAt,     std::nullopt,    std::nullopt,   std::nullopt};
  ClaimedShare deleted = claimed;
  deleted.otherDeletedAt = roundTripAt + 5min;
  deleted.otherDeletedBy = "sender";
  // Only the seal is set. The text then has otherDeletionSeal without a kind, time or maker, and
  // reading it must still give a deletion with those three empty.
  deleted.otherDeletion = OtherDeletion{{1}, std::nullopt, std::nullopt, std::nullopt};
  // The value lists the sent shares first, while the text has "claimed" first because its keys are
  // sorted. Both lists are written even when empty.
  expectRoundTrips<AccountShares>(
      {
          {"none", {}, R"({"claimed":[],"sent":[]})"},
          {"a waiting share",
           {{roundTripSentShare()}, {}},
           R"({"claimed":[],"sent":[{"asksOngoing":false,"committed":false,"createdAt":"2026-03-01T09:30:00.250Z",)"
           R"("id":"6b29fc40-ca47-1067-b31d-00dd010662da","kind":"link",)"
           R"("recordId":"7c9e6679-7425-40de-944b-e07fc1f90ae7","state":"waiting"}]})"},
          {"a share with every member, and claimed ones with and without the other's deletion",
           {{roundTripClaimedSentShare()}, {claimed, deleted}},
           R"({"claimed":[{"claimedAt":"2026-03-01T09:30:00.250Z","claimedRecordId":"7c9e6679-7425-40de-944b-e07fc1f90ae7",)"
           R"("id":"7c9e6679-7425-40de-944b-e07fc1f90ae7","kind":"link",)"
           R"("senderAccountId":"16fd2706-8baf-433b-82eb-8c7fada847da","senderRecordId":"6b29fc40-ca47-1067-b31d-00dd010662da"},)"
           R"({"claimedAt":"2026-03-01T09:30:00.250Z","claimedRecordId":"7c9e6679-7425-40de-944b-e07fc1f90ae7",)"
           R"("id":"7c9e6679-7425-40de-944b-e07fc1f90ae7","kind":"link","otherDeletedAt":"2026-03-01T09:35:00.250Z",)"
           R"("otherDeletedBy":"sender","otherDeletionSeal":"AQ",)"
           R"("senderAccountId":"16fd2706-8baf-433b-82eb-8c7fada847da","senderRecordId":"6b29fc40-ca47-1067-b31d-00dd010662da"}],)"
           R"("sent":[{"asksOngoing":true,"claimedAt":"2026-03-01T09:32:00.250Z",)"
           R"("claimedByAccountId":"16fd2706-8baf-433b-82eb-8c7fada847da",)"
           R"("claimedRecordId":"6b29fc40-ca47-1067-b31d-00dd010662da","committed":true,)"
           R"("createdAt":"2026-03-01T09:30:00.250Z","firstOpenedAt":"2026-03-01T09:31:00.250Z",)"
           R"("id":"6b29fc40-ca47-1067-b31d-00dd010662da","kind":"standing","otherDeletedAt":"2026-03-01T09:34:00.250Z",)"
           R"("otherDeletedBy":"recipient","otherDeletionBy":"16fd2706-8baf-433b-82eb-8c7fada847da",)"
           R"("otherDeletionKind":"record","otherDeletionSeal":"-_8","otherDeletionSealedAt":"2026-03-01T09:34:00.1Z",)"
           R"("receipt":"CQ","recipientAccountId":"16fd2706-8baf-433b-82eb-8c7fada847da",)"
           R"("recordId":"7c9e6679-7425-40de-944b-e07fc1f90ae7","state":"claimed","withdrawnAt":"2026-03-01T09:33:00.250Z"}]})"},
      },
      RulesWire::sharesListAnswer, Wire::sharesListAnswer);
}

TEST(WireRoundTrip, IncomingAndOpenedSharesReadBackAsTheServiceWroteThem) {
  // Used by both answers below, since an incoming share and an opened one write their parts in the
  // same form.
  const std::vector<SharePartAddress> parts{{"details", 120, "https://storage.example.com/s/1"},
                                            {"audio-1", 4096, "https://storage.example.com/s/2"}};
  using Incoming = std::vector<IncomingShare>;
  // Each share goes by position: id, sender's account, sender's record, key wrap, creation and
  // parts. The wrap {7, 8} is written as "Bwg". The second share shows that a share without parts
  // keeps an empty list.
  expectRoundTrips<Incoming>(
      {{"a share of two parts and one of none",
        {{roundTripFirst, roundTripSecond, roundTripThird, {7, 8}, roundTripAt, parts},
         {roundTripSecond, roundTripThird, roundTripFirst, {9}, roundTripAt, {}}},
        R"({"shares":[{"createdAt":"2026-03-01T09:30:00.250Z","id":"6b29fc40-ca47-1067-b31d-00dd010662da","keyWrap":"Bwg",)"
        R"("parts":[{"name":"details","size":120,"url":"https://storage.example.com/s/1"},)"
        R"({"name":"audio-1","size":4096,"url":"https://storage.example.com/s/2"}],)"
        R"("senderAccountId":"7c9e6679-7425-40de-944b-e07fc1f90ae7","senderRecordId":"16fd2706-8baf-433b-82eb-8c7fada847da"},)"
        R"({"createdAt":"2026-03-01T09:30:00.250Z","id":"7c9e6679-7425-40de-944b-e07fc1f90ae7","keyWrap":"CQ","parts":[],)"
        R"("senderAccountId":"16fd2706-8baf-433b-82eb-8c7fada847da","senderRecordId":"6b29fc40-ca47-1067-b31d-00dd010662da"}]})"}},
      RulesWire::incomingSharesAnswer, Wire::incomingSharesAnswer);
  // The value is built from a state and parts alone, yet the text also says "kind":"link". That
  // key is the writer's own addition, so it shows in the pinned text and not in the value read
  // back.
  expectRoundTrips<ShareOpenedAnswer>(
      {{"a waiting share's parts",
        {ShareServiceState::waiting, parts},
        R"({"kind":"link","parts":[{"name":"details","size":120,"url":"https://storage.example.com/s/1"},)"
        R"({"name":"audio-1","size":4096,"url":"https://storage.example.com/s/2"}],"state":"waiting"})"},
       {"a withdrawn share", {ShareServiceState::withdrawn, {}}, R"({"kind":"link","parts":[],"state":"withdrawn"})"}},
      RulesWire::shareOpenedAnswer, Wire::shareOpenedAnswer);
}

TEST(WireRoundTrip, ShareCreationsReadBackAsTheClientWroteThem) {
  // By position: id, kind, record, whether it asks for ongoing sharing, recipient, key wrap, parts
  // and claim token hash. A link has neither recipient nor wrap, so those two keys are missing
  // from its text. The hash {1, 2} gives "AQI".
  const ShareRequest link{roundTripFirst,   ShareKind::link, roundTripSecond, false, std::nullopt, std::nullopt, {},
                          base::Bytes{1, 2}};
  // A share with a named recipient, so the two members the link lacks are present here.
  const ShareRequest direct{roundTripFirst,
                            ShareKind::standing,
                            roundTripSecond,
                            true,
                            roundTripThird,
                            base::Bytes{3},
                            {{"details", 120}, {"audio-1", 4096}},
                            base::Bytes{4}};
  // From here the sides change places: the client's Wire writes and the service's RulesWire reads.
  // A part in a request has a name and a size but no address, unlike the parts in the answers
  // above.
  expectRoundTrips<ShareRequest>(
      {{"a link without parts", link,
        R"({"asksOngoing":false,"claimTokenHash":"AQI","id":"6b29fc40-ca47-1067-b31d-00dd010662da","kind":"link",)"
        R"("parts":[],"recordId":"7c9e6679-7425-40de-944b-e07fc1f90ae7"})"},
       {"a direct share with every member", direct,
        R"({"asksOngoing":true,"claimTokenHash":"BA","id":"6b29fc40-ca47-1067-b31d-00dd010662da","keyWrap":"Aw",)"
        R"("kind":"standing","parts":[{"name":"details","size":120},{"name":"audio-1","size":4096}],)"
        R"("recipientAccountId":"16fd2706-8baf-433b-82eb-8c7fada847da","recordId":"7c9e6679-7425-40de-944b-e07fc1f90ae7"})"}},
      Wire::shareCreate, RulesWire::shareCreateOf);
}

TEST(WireRoundTrip, DevicesReadBackAsTheServiceWroteThem) {
  using Devices = std::vector<AccountDevice>;
  // By position: id, kind, model, first seen, last seen, approved by, approved at and whether it
  // is the current one. This one was approved by no other, so both approval members are missing
  // from the text.
  const AccountDevice first{roundTripFirst,   "linux",      std::nullopt, roundTripAt,
                            roundTripAt + 1h, std::nullopt, std::nullopt, true};
  // Approved by the first device at the moment it was first seen, two hours after the base time,
  // so firstSeenAt and approvedAt are both 11:30 in the text.
  const AccountDevice approved{roundTripSecond,  "web",          "Firefox",        roundTripAt + 2h,
                               roundTripAt + 3h, roundTripFirst, roundTripAt + 2h, false};
  // "current" is written for each device, also when it is false, while a missing model leaves no
  // key.
  expectRoundTrips<Devices>(
      {{"none", {}, R"({"devices":[]})"},
       {"this computer and one it approved",
        {first, approved},
        R"({"devices":[{"current":true,"firstSeenAt":"2026-03-01T09:30:00.250Z","id":"6b29fc40-ca47-1067-b31d-00dd010662da",)"
        R"("kind":"linux","lastSeenAt":"2026-03-01T10:30:00.250Z"},)"
        R"({"approvedAt":"2026-03-01T11:30:00.250Z","approvedByDeviceId":"6b29fc40-ca47-1067-b31d-00dd010662da",)"
        R"("current":false,"firstSeenAt":"2026-03-01T11:30:00.250Z","id":"7c9e6679-7425-40de-944b-e07fc1f90ae7",)"
        R"("kind":"web","lastSeenAt":"2026-03-01T12:30:00.250Z","model":"Firefox"}]})"}},
      RulesWire::devicesAnswer, Wire::devicesAnswer);
}

TEST(WireRoundTrip, ApprovalTicketsAndPendingRequestsReadBackAsTheServiceWroteThem) {
  // The ticket's ID is called "requestId" here, but plain "id" in the list of pending requests
  // below. The slash in the token stays unescaped.
  expectRoundTrips<ApprovalTicket>(
      {{"a ticket",
        {roundTripFirst, "token/1", roundTripAt},
        R"({"expiresAt":"2026-03-01T09:30:00.250Z","requestId":"6b29fc40-ca47-1067-b31d-00dd010662da",)"
        R"("requestToken":"token/1"})"}},
      RulesWire::approvalTicketAnswer, Wire::approvalTicketAnswer);
  using Pending = std::vector<PendingApproval>;
  // By position: id, device kind, model and moment of asking. The second request has no model, and
  // its text then has no deviceModel key rather than a null.
  expectRoundTrips<Pending>(
      {{"one with a model and one without",
        {{roundTripFirst, "linux", "Framework 13", roundTripAt}, {roundTripSecond, "mac", std::nullopt, roundTripAt}},
        R"({"requests":[{"deviceKind":"linux","deviceModel":"Framework 13","id":"6b29fc40-ca47-1067-b31d-00dd010662da",)"
        R"("requestedAt":"2026-03-01T09:30:00.250Z"},{"deviceKind":"mac","id":"7c9e6679-7425-40de-944b-e07fc1f90ae7",)"
        R"("requestedAt":"2026-03-01T09:30:00.250Z"}]})"}},
      RulesWire::pendingAnswer, Wire::pendingAnswer);
}

TEST(WireRoundTrip, SessionsReadBackAsTheServiceWroteThem) {
  // The session is wrapped in a member of its own name. The same inner object is found again in
  // the sign-in and approval answers, so a change to its keys reaches those texts too.
  expectRoundTrips<ServiceSession>(
      {{"a session",
        {"access/1", roundTripAt, "refresh/1", roundTripThird},
        R"({"session":{"accessExpiresAt":"2026-03-01T09:30:00.250Z","accessToken":"access/1",)"
        R"("deviceId":"16fd2706-8baf-433b-82eb-8c7fada847da","refreshToken":"refresh/1"}})"}},
      RulesWire::sessionAnswer, Wire::sessionAnswer);
}

TEST(WireRoundTrip, ThisComputersDescriptionReadsBackAsTheClientWroteIt) {
  // The description is not sent alone but inside a sign-in, so an email and a one-byte secret are
  // filled in around it. They are pinned in the text but not compared after reading.
  auto signIn = [](const ServiceDevice& device) { return Wire::signIn("ada@example.com", {1}, device); };
  // Reads the whole sign-in and keeps only the device, the one part a case's value holds. A
  // refused sign-in becomes an empty optional and fails the comparison.
  auto device = [](base::ByteView body) -> std::optional<ServiceDevice> {
    auto request = RulesWire::signInOf(body);
    if (!request) return std::nullopt;
    return request->device;
  };
  // By position: id, kind, local user, install and model. The local user comes before the install
  // here but after it in the text, so 7c9e belongs to localUserId and 16fd to installId.
  expectRoundTrips<ServiceDevice>(
      {{"only its id and kind",
        {roundTripFirst, "linux", std::nullopt, std::nullopt, std::nullopt},
        R"({"device":{"id":"6b29fc40-ca47-1067-b31d-00dd010662da","kind":"linux"},"email":"ada@example.com",)"
        R"("signInSecret":"AQ"})"},
       {"every member",
        {roundTripFirst, "linux", roundTripSecond, roundTripThird, "Framework 13"},
        R"({"device":{"id":"6b29fc40-ca47-1067-b31d-00dd010662da","installId":"16fd2706-8baf-433b-82eb-8c7fada847da",)"
        R"("kind":"linux","localUserId":"7c9e6679-7425-40de-944b-e07fc1f90ae7","model":"Framework 13"},)"
        R"("email":"ada@example.com","signInSecret":"AQ"})"}},
      signIn, device);
}

TEST(WireRoundTrip, TermsAndAllowancesReadBackAsTheServiceWroteThem) {
  // By position: required, made via a share, terms version, policy version and moment of
  // acceptance. The default value writes just its two flags, both false; the versions and the
  // moment are left out.
  expectRoundTrips<AccountTerms>(
      {{"an account that owes nothing", {}, R"({"madeViaShare":false,"required":false})"},
       {"terms accepted on the web",
        {false, true, 3, 4, roundTripAt},
        R"({"acceptedAt":"2026-03-01T09:30:00.250Z","madeViaShare":true,"policyVersion":4,"required":false,)"
        R"("termsVersion":3})"}},
      RulesWire::accountTermsAnswer, Wire::accountTermsAnswer);
  // By position: used, cap and end of the month. The two numbers differ, 1800 and 3600, so they
  // cannot be changed for each other unseen.
  expectRoundTrips<TranscriptionAllowanceAnswer>(
      {{"a month half used",
        {1800, 3600, roundTripAt},
        R"({"capSeconds":3600,"monthEndsAt":"2026-03-01T09:30:00.250Z","usedSeconds":1800})"}},
      RulesWire::allowanceAnswer, Wire::allowanceAnswer);
  // The switch has three states. Left out, it says nothing, and the reader must keep it empty;
  // reading it as false would turn silence into reporting being off.
  expectRoundTrips<DiagnosticsAnswer>(
      {{"stored, no switch said", {true, std::nullopt}, R"({"stored":true})"},
       {"not stored, reporting off", {false, false}, R"({"stored":false,"usageReporting":false})"}},
      RulesWire::diagnosticsAnswer, Wire::diagnosticsAnswer);
}

TEST(WireRoundTrip, ApprovalsReadBackAsTheServiceWroteThem) {
  // The state is not set, so this also pins the default, written as "waiting".
  ApprovalStatus asked;
  asked.wrongCodes = 1;
  asked.deviceKind = "linux";
  asked.srpA = base::Bytes{1};
  asked.publicKey = base::Bytes{2};
  // Copied before the rest is filled in, so the approved case keeps the count of wrong codes, the
  // kind, srpA and the public key of the first.
  ApprovalStatus approved = asked;
  approved.state = ApprovalState::approved;
  approved.endedReason = "not_me";
  approved.deviceModel = "Framework 13";
  // By position: salt, srpB and the approver's public key, written as "Aw", "BA" and "BQ".
  approved.offer = ApprovalOffer{{3}, {4}, {5}};
  approved.srpM1 = base::Bytes{6};
  // By position: srpM2, the sealed account key and the nonce, written as "Bw", "CA" and "CQ". Each
  // secret in this status has a byte of its own, from 1 to 9, so each can be told in the text.
  approved.grant = ApprovalGrant{{7}, {8}, {9}};
  approved.session = ServiceSession{"access/1", roundTripAt, "refresh/1", roundTripThird};
  approved.accountID = roundTripFirst;
  approved.email = "ada@example.com";
  // Offer and grant are spread over the answer's top level, while the account's ID and email are
  // gathered in "account". Because two public keys meet here, the offer's is called
  // approverPublicKey and the asking computer's keeps publicKey.
  expectRoundTrips<ApprovalStatus>(
      {{"waiting, as a signed-in computer sees it", asked,
        R"({"deviceKind":"linux","publicKey":"Ag","srpA":"AQ","state":"waiting","wrongCodes":1})"},
       {"approved, with everything the new computer gets", approved,
        R"({"account":{"email":"ada@example.com","id":"6b29fc40-ca47-1067-b31d-00dd010662da"},)"
        R"("approverPublicKey":"BQ","deviceKind":"linux","deviceModel":"Framework 13","endedReason":"not_me",)"
        R"("nonce":"CQ","publicKey":"Ag","salt":"Aw","sealedAccountKey":"CA",)"
        R"("session":{"accessExpiresAt":"2026-03-01T09:30:00.250Z","accessToken":"access/1",)"
        R"("deviceId":"16fd2706-8baf-433b-82eb-8c7fada847da","refreshToken":"refresh/1"},)"
        R"("srpA":"AQ","srpB":"BA","srpM1":"Bg","srpM2":"Bw","state":"approved","wrongCodes":1})"}},
      RulesWire::approvalAnswer, Wire::approvalAnswer);
}

TEST(WireRoundTrip, AnApproversOfferAndGrantReadBackAsTheClientWroteThem) {
  // Sent on its own, the offer calls its key publicKey, not approverPublicKey as in the status
  // above. The bytes 1, 2 and 3 are the salt, srpB and the key.
  expectRoundTrips<ApprovalOffer>({{"an offer", {{1}, {2}, {3}}, R"({"publicKey":"Aw","salt":"AQ","srpB":"Ag"})"}},
                                  Wire::approvalOffer, RulesWire::approvalOfferOf);
  // The bytes 1, 2 and 3 are srpM2, the sealed account key and the nonce. The type is the one the
  // status holds, but here it is the whole body.
  expectRoundTrips<ApprovalGrant>(
      {{"a grant", {{1}, {2}, {3}}, R"({"nonce":"Aw","sealedAccountKey":"Ag","srpM2":"AQ"})"}}, Wire::approvalApprove,
      RulesWire::approvalApproveOf);
}

TEST(WireRoundTrip, ProblemReportsReadBackAsTheClientWroteThem) {
  // By position: client's ID, text, build, app version, device model, system version, words
  // version, whether a transcript is expected, and attachments. With none of the last, the list is
  // written as [].
  const ReportRequest bare{roundTripFirst, "It stopped.", 120, "1.2", "Framework 13", "Debian 12", 3, false, {}};
  ReportRequest attached = bare;
  attached.transcriptExpected = true;
  // By position: kind, content type, bytes and md5. The md5 is passed on as the text it is given;
  // the values here are not real digests, so the round trip must not check them.
  attached.attachments = {{ReportAttachmentKind::audio, "audio/mp4", 4096, "md5/1"},
                          {ReportAttachmentKind::diagnostics, "application/json", 12, "md5/2"}};
  expectRoundTrips<ReportRequest>(
      {{"a report without attachments", bare,
        R"({"appVersion":"1.2","attachments":[],"build":120,"clientId":"6b29fc40-ca47-1067-b31d-00dd010662da",)"
        R"("deviceModel":"Framework 13","osVersion":"Debian 12","text":"It stopped.","transcriptExpected":false,)"
        R"("wordsVersion":3})"},
       {"a report with two attachments", attached,
        R"({"appVersion":"1.2","attachments":[{"bytes":4096,"contentType":"audio/mp4","kind":"audio","md5":"md5/1"},)"
        R"({"bytes":12,"contentType":"application/json","kind":"diagnostics","md5":"md5/2"}],"build":120,)"
        R"("clientId":"6b29fc40-ca47-1067-b31d-00dd010662da","deviceModel":"Framework 13","osVersion":"Debian 12",)"
        R"("text":"It stopped.","transcriptExpected":true,"wordsVersion":3})"}},
      Wire::reportBody, RulesWire::reportBodyOf);
}

TEST(WireRoundTrip, ReportListsAndUnseenChangesReadBackAsTheServiceWroteThem) {
  // By position: id, support ID, creation, first words, whether it has audio, status, fix and
  // whether it changed. Without first words or a fix, both keys are left out.
  const ReportSummary plain{roundTripFirst,         "T-1",        roundTripAt, std::nullopt, false,
                            ReportStatus::received, std::nullopt, false};
  // Has every member, with a fix whose build, version and notes are all present.
  const ReportSummary fixed{roundTripSecond,
                            "T-2",
                            roundTripAt,
                            "It stopped",
                            true,
                            ReportStatus::fixed,
                            ReportFix{130, "1.3", "Now it goes on."},
                            true};
  // The status words are pinned in their written form, such as "not_a_bug" for notABug. In the
  // second case the fix holds its build alone, so "fixed" is an object with one key and must not
  // read back as no fix.
  expectRoundTrips<ReportList>(
      {{"a plain report and a fixed one",
        {{plain, fixed}, 1},
        R"({"reports":[{"changed":false,"createdAt":"2026-03-01T09:30:00.250Z","hasAudio":false,)"
        R"("id":"6b29fc40-ca47-1067-b31d-00dd010662da","status":"received","supportId":"T-1"},)"
        R"({"changed":true,"createdAt":"2026-03-01T09:30:00.250Z","firstWords":"It stopped",)"
        R"("fixed":{"build":130,"notes":"Now it goes on.","version":"1.3"},"hasAudio":true,)"
        R"("id":"7c9e6679-7425-40de-944b-e07fc1f90ae7","status":"fixed","supportId":"T-2"}],"unseen":1})"},
       {"a fix without a version or notes",
        {{{roundTripFirst, "T-1", roundTripAt, std::nullopt, false, ReportStatus::notABug,
           ReportFix{7, std::nullopt, std::nullopt}, false}},
         0},
        R"({"reports":[{"changed":false,"createdAt":"2026-03-01T09:30:00.250Z","fixed":{"build":7},"hasAudio":false,)"
        R"("id":"6b29fc40-ca47-1067-b31d-00dd010662da","status":"not_a_bug","supportId":"T-1"}],"unseen":0})"}},
      RulesWire::reportListAnswer, Wire::reportListAnswer);
  using Unseen = std::vector<UnseenReport>;
  // The value is just the list. The "count" of 2 in the text is added by the writer, and the
  // reader has nowhere to keep it, so only the pinned text guards it.
  expectRoundTrips<Unseen>(
      {{"a reply and a status change",
        {{roundTripFirst, "T-1", ReportChange::reply, roundTripAt},
         {roundTripSecond, "T-2", ReportChange::status, roundTripAt}},
        R"({"count":2,"reports":[{"change":"reply","changedAt":"2026-03-01T09:30:00.250Z",)"
        R"("id":"6b29fc40-ca47-1067-b31d-00dd010662da","supportId":"T-1"},{"change":"status",)"
        R"("changedAt":"2026-03-01T09:30:00.250Z","id":"7c9e6679-7425-40de-944b-e07fc1f90ae7","supportId":"T-2"}]})"}},
      RulesWire::unseenReportsAnswer, Wire::unseenReportsAnswer);
}

TEST(WireRoundTrip, ReportPagesAndMessagesReadBackAsTheServiceWroteThem) {
  // The two messages have different authors and so pin both words, "you" and "tallowmere". They
  // are used again in the full report below.
  const ReportMessage mine{roundTripThird, ReportAuthor::you, "Still there.", roundTripAt};
  const ReportMessage theirs{roundTripSecond, ReportAuthor::tallowmere, "Fixed soon.", roundTripAt + 1min};
  // The same message form is used for a single message and inside a report's page, so a changed
  // key here also changes the text of the full report.
  expectRoundTrips<ReportMessage>(
      {{"the person's message", mine,
        R"({"at":"2026-03-01T09:30:00.250Z","author":"you","body":"Still there.","id":"16fd2706-8baf-433b-82eb-8c7fada847da"})"},
       {"the maker's message", theirs,
        R"({"at":"2026-03-01T09:31:00.250Z","author":"tallowmere","body":"Fixed soon.",)"
        R"("id":"7c9e6679-7425-40de-944b-e07fc1f90ae7"})"}},
      RulesWire::reportMessageAnswer, Wire::reportMessageAnswer);

  // The status is left at its default, written as "received". Attachments, history and messages
  // stay empty but are written as [], and both flags as false.
  ReportDetail bare;
  bare.id = roundTripFirst;
  bare.supportID = "T-1";
  bare.createdAt = roundTripAt;
  bare.build = 120;
  bare.appVersion = "1.2";
  bare.text = "It stopped.";
  ReportDetail full = bare;
  full.status = ReportStatus::inSprint;
  // A fix with a version but no notes, between the full fix and the bare one in the list test
  // above.
  full.fixed = ReportFix{130, "1.3", std::nullopt};
  // The value has no state member, but the text does: the attachment with an address is written as
  // "stored", the one without as "pending". The last member of each decides which.
  full.attachments = {
      {roundTripSecond, ReportAttachmentKind::image, 1, "image/png", 512, "https://storage.example.com/a/1"},
      {roundTripThird, ReportAttachmentKind::audio, 1, "audio/mp4", 4096, std::nullopt}};
  // The messages must come back in this order, as the lists are compared place by place.
  full.messages = {mine, theirs};
  full.olderMessages = true;
  // The false in the middle comes out as "by":"tallowmere", so who made the change is a flag in
  // the value and a word in the text.
  full.history = {{ReportStatus::acknowledged, false, roundTripAt}};
  full.canWithdraw = true;
  expectRoundTrips<ReportDetail>(
      {{"a report with nothing beside its text", bare,
        R"({"appVersion":"1.2","attachments":[],"build":120,"canWithdraw":false,"createdAt":"2026-03-01T09:30:00.250Z",)"
        R"("history":[],"id":"6b29fc40-ca47-1067-b31d-00dd010662da","messages":[],"olderMessages":false,)"
        R"("status":"received","supportId":"T-1","text":"It stopped."})"},
       {"a report with every part", full,
        R"({"appVersion":"1.2","attachments":[{"bytes":512,"contentType":"image/png",)"
        R"("id":"7c9e6679-7425-40de-944b-e07fc1f90ae7","kind":"image","ordinal":1,"state":"stored",)"
        R"("url":"https://storage.example.com/a/1"},{"bytes":4096,"contentType":"audio/mp4",)"
        R"("id":"16fd2706-8baf-433b-82eb-8c7fada847da","kind":"audio","ordinal":1,"state":"pending"}],"build":120,)"
        R"("canWithdraw":true,"createdAt":"2026-03-01T09:30:00.250Z","fixed":{"build":130,"version":"1.3"},)"
        R"("history":[{"at":"2026-03-01T09:30:00.250Z","by":"tallowmere","status":"acknowledged"}],)"
        R"("id":"6b29fc40-ca47-1067-b31d-00dd010662da","messages":[{"at":"2026-03-01T09:30:00.250Z","author":"you",)"
        R"("body":"Still there.","id":"16fd2706-8baf-433b-82eb-8c7fada847da"},{"at":"2026-03-01T09:31:00.250Z",)"
        R"("author":"tallowmere","body":"Fixed soon.","id":"7c9e6679-7425-40de-944b-e07fc1f90ae7"}],)"
        R"("olderMessages":true,"status":"in_sprint","supportId":"T-1","text":"It stopped."})"}},
      RulesWire::reportDetailAnswer, Wire::reportDetailAnswer);
}

TEST(WireRoundTrip, ShareClaimsWithdrawalsAndAsksReadBackAsTheClientWroteThem) {
  // The client's writer takes its members one by one and not as the request the service reads, so
  // this takes the request apart. The lambdas below that unpack a request do the same, and the
  // order of the arguments matters.
  auto claim = [](const ShareClaimRequest& c) {
    return Wire::shareClaim(c.recordID, c.answer, c.receipt, c.claimToken, c.agreeProof);
  };
  // The answer word is written "notAsked", unlike the report states, which use underscores. A
  // claim that was not asked has neither a receipt nor a proof, and both keys are missing from its
  // text.
  expectRoundTrips<ShareClaimRequest>(
      {{"a claim that was not asked",
        {roundTripFirst, ShareAnswerWord::notAsked, std::nullopt, {1}, std::nullopt},
        R"({"answer":"notAsked","claimToken":"AQ","recordId":"6b29fc40-ca47-1067-b31d-00dd010662da"})"},
       {"a claim that agrees, with its receipt",
        {roundTripFirst, ShareAnswerWord::agree, base::Bytes{2}, {3}, base::Bytes{4}},
        R"({"agreeProof":"BA","answer":"agree","claimToken":"Aw","receipt":"Ag",)"
        R"("recordId":"6b29fc40-ca47-1067-b31d-00dd010662da"})"}},
      claim, RulesWire::shareClaimOf);
  auto withdraw = [](const ShareWithdrawRequest& w) { return Wire::shareWithdraw(w.keepMine, w.shareSeals); };
  // With no seals, the shareSeals key is left out and not written as []. The reader must take its
  // absence for an empty list, or the first case would not read back.
  expectRoundTrips<ShareWithdrawRequest>(
      {{"keeping the sender's copy", {true, {}}, R"({"keepMine":true})"},
       {"with the seals of two shares",
        {false, {{roundTripFirst, {1}}, {roundTripSecond, {2}}}},
        R"({"keepMine":false,"shareSeals":[{"seal":"AQ","shareId":"6b29fc40-ca47-1067-b31d-00dd010662da"},)"
        R"({"seal":"Ag","shareId":"7c9e6679-7425-40de-944b-e07fc1f90ae7"}]})"}},
      withdraw, RulesWire::shareWithdrawOf);
  // The proof is a single byte of 0xFF, written as "_w", and the time goes through as text, so the
  // service gets the same ".1Z" the client wrote.
  auto ask = [](const SharingAskRequest& a) { return Wire::sharingAsk(a.accountID, a.id, a.askProof, a.askedAt); };
  expectRoundTrips<SharingAskRequest>(
      {{"an ask",
        {roundTripSecond, roundTripFirst, {0xFF}, "2026-03-01T09:30:00.1Z"},
        R"({"accountId":"7c9e6679-7425-40de-944b-e07fc1f90ae7","askProof":"_w","askedAt":"2026-03-01T09:30:00.1Z",)"
        R"("id":"6b29fc40-ca47-1067-b31d-00dd010662da"})"}},
      ask, RulesWire::sharingAskOf);
}

TEST(WireRoundTrip, TombstonesSealsAndPartRangesReadBackAsTheClientWroteThem) {
  auto tombstone = [](const TombstoneRequest& t) {
    return Wire::tombstone(t.recordID, t.baseRevision, t.deletedAt, t.seal, t.shareSeals);
  };
  // A seal and share seals are both optional: the plain tombstone has neither key. In the second
  // case each share seal names its share beside the seal's bytes, {6} being "Bg".
  expectRoundTrips<TombstoneRequest>(
      {{"a tombstone alone",
        {roundTripFirst, 4, "2026-03-02T10:00:00Z", std::nullopt, {}},
        R"({"baseRevision":4,"deletedAt":"2026-03-02T10:00:00Z","recordId":"6b29fc40-ca47-1067-b31d-00dd010662da"})"},
       {"a sealed tombstone ending a share",
        {roundTripFirst, 4, "2026-03-02T10:00:00Z", base::Bytes{5}, {{roundTripSecond, {6}}}},
        R"({"baseRevision":4,"deletedAt":"2026-03-02T10:00:00Z","recordId":"6b29fc40-ca47-1067-b31d-00dd010662da",)"
        R"("seal":"BQ","shareSeals":[{"seal":"Bg","shareId":"7c9e6679-7425-40de-944b-e07fc1f90ae7"}]})"}},
      tombstone, RulesWire::tombstoneOf);
  // The value names the seal first and the time second, while the text has them the other way
  // round by its sorted keys.
  auto seal = [](const DeletionSealRequest& d) { return Wire::deletionSeal(d.seal, d.deletedAt); };
  expectRoundTrips<DeletionSealRequest>(
      {{"a seal", {{7}, "2026-03-02T10:00:00Z"}, R"({"deletedAt":"2026-03-02T10:00:00Z","seal":"Bw"})"}}, seal,
      RulesWire::deletionSealOf);
  auto range = [](const PartRange& r) { return Wire::partRange(r.from, r.to); };
  // Both ends are written as they are given, and they differ so that from and to cannot change
  // places unseen.
  expectRoundTrips<PartRange>({{"parts two to five", {2, 5}, R"({"from":2,"to":5})"}}, range, RulesWire::partRangeOf);
}

TEST(WireRoundTrip, StartedUploadsAndReportMessagesReadBackAsWritten) {
  // The end of the upload is not part of StartedUpload, so the writer is given it separately. It
  // lies a day after the base time, so it cannot be mistaken for that.
  const auto closes = *Wire::moment("2026-03-02T09:30:00.250Z");
  expectRoundTrips<StartedUpload>(
      {{"an upload's address",
        {roundTripFirst, "https://storage.example.com/u/1?sig=a/b"},
        R"({"expiresAt":"2026-03-02T09:30:00.250Z","uploadId":"6b29fc40-ca47-1067-b31d-00dd010662da",)"
        R"("url":"https://storage.example.com/u/1?sig=a/b"})"}},
      [&](const StartedUpload& started) { return RulesWire::uploadAnswer(started, closes); }, Wire::uploadAnswer);
  // The client's ID and the body are passed on one by one, and the service's reader puts them back
  // into a request.
  auto message = [](const ReportNewMessage& m) { return Wire::reportNewMessage(m.clientID, m.body); };
  expectRoundTrips<ReportNewMessage>({{"a message",
                                       {roundTripFirst, "Still there."},
                                       R"({"body":"Still there.","clientId":"6b29fc40-ca47-1067-b31d-00dd010662da"})"}},
                                     message, RulesWire::reportNewMessageOf);
}

TEST(WireRoundTrip, PartnersFilesReadBackAsWritten) {
  // Before a first file there is a revision of 0 and no ciphertext or nonce. The reader must give
  // an empty file for that, not one of empty bytes.
  expectRoundTrips<PartnersRow>(
      {{"no file yet", {std::nullopt, 0}, R"({"revision":0})"},
       {"a written file", {SealedBytes{{1, 2}, {3}}, 4}, R"({"ciphertext":"AQI","nonce":"Aw","revision":4})"}},
      RulesWire::partnersAnswer, Wire::partnersAnswer);
  // A write names the revision it replaces, so its key is baseRevision where the answer above says
  // revision. The sealed bytes have the same two keys in both.
  auto write = [](const PartnersWrite& w) { return Wire::partnersWrite(w.sealed, w.baseRevision); };
  expectRoundTrips<PartnersWrite>(
      {{"a file over revision 4", {{{1, 2}, {3}}, 4}, R"({"baseRevision":4,"ciphertext":"AQI","nonce":"Aw"})"}}, write,
      RulesWire::partnersWriteOf);
}

TEST(WireRoundTrip, AnAccountsDeletionReadsBackAsTheClientWroteIt) {
  auto remove = [](const AccountDeleteRequest& d) {
    return Wire::accountDelete(d.currentSignInSecret, d.accountSeals, d.sealedAt);
  };
  // By position: current sign-in secret, the seals for partners and the time of sealing. Without
  // partners only the secret is written; the empty list and the missing time leave no keys behind.
  expectRoundTrips<AccountDeleteRequest>(
      {{"without partners", {{1}, {}, std::nullopt}, R"({"currentSignInSecret":"AQ"})"},
       {"with the seals for two partners",
        {{1}, {{roundTripFirst, {2}}, {roundTripSecond, {3}}}, "2026-03-02T10:00:00Z"},
        R"({"accountSeals":[{"accountId":"6b29fc40-ca47-1067-b31d-00dd010662da","seal":"Ag"},)"
        R"({"accountId":"7c9e6679-7425-40de-944b-e07fc1f90ae7","seal":"Aw"}],"currentSignInSecret":"AQ",)"
        R"("sealedAt":"2026-03-02T10:00:00Z"})"}},
      remove, RulesWire::accountDeleteOf);
}

TEST(WireRoundTrip, ASignUpReadsBackAsTheClientWroteIt) {
  // By position: ciphertext, nonce, costs and salt, so the bytes 1, 2 and 3 are written as "AQ",
  // "Ag" and "Aw".
  const KeyCopy password{{1}, {2}, KDFParameters::standard(), base::Bytes{3}};
  // A recovery copy has no costs and no salt, and here absence is written out as null. This
  // differs from the other optionals in these texts, whose keys are left away.
  const KeyCopy recovery{{4}, {5}, std::nullopt, std::nullopt};
  const ServiceDevice laptop{roundTripThird, "linux", std::nullopt, std::nullopt, "Framework 13"};
  // By position: challenge, code, account, password salt, costs, sign-in secret, password copy,
  // recovery copy, recovery secret, public key, private key copy, device and recovery key copy.
  // The bytes 4 to 11 each appear once, so {7} is the sign-in secret "Bw" and {8} the recovery
  // secret "CA".
  const SignUpRequest bare{
      roundTripFirst, "123456", roundTripSecond, {6}, KDFParameters::standard(), {7}, password, recovery, {8}, {9},
      {{10}, {11}},   laptop,   std::nullopt};
  SignUpRequest holdingTheKey = bare;
  // The one difference between the two cases. When empty, this copy's key is left out altogether,
  // unlike the costs and salt inside a key copy.
  holdingTheKey.recoveryKeyCopy = SealedBytes{{12}, {13}};
  // The numbers under "kdf" are those of KDFParameters::standard(). If the standard changes, these
  // texts and the ones in the key and password tests below fail until they are brought in line.
  expectRoundTrips<SignUpRequest>(
      {{"a sign-up", bare,
        R"({"accountId":"7c9e6679-7425-40de-944b-e07fc1f90ae7","challengeId":"6b29fc40-ca47-1067-b31d-00dd010662da",)"
        R"("code":"123456","device":{"id":"16fd2706-8baf-433b-82eb-8c7fada847da","kind":"linux","model":"Framework 13"},)"
        R"("kdf":{"algorithm":"argon2id","iterations":2,"memoryKiB":19456,"parallelism":1,"version":19},)"
        R"("keyCopies":{"password":{"ciphertext":"AQ","kdf":{"algorithm":"argon2id","iterations":2,"memoryKiB":19456,)"
        R"("parallelism":1,"version":19},"nonce":"Ag","salt":"Aw"},)"
        R"("recovery":{"ciphertext":"BA","kdf":null,"nonce":"BQ","salt":null}},"passwordSalt":"Bg",)"
        R"("privateKeyCopy":{"ciphertext":"Cg","nonce":"Cw"},"publicKey":"CQ",)"
        R"("recoverySecret":"CA","signInSecret":"Bw"})"},
       {"one whose recovery key the service holds", holdingTheKey,
        R"({"accountId":"7c9e6679-7425-40de-944b-e07fc1f90ae7","challengeId":"6b29fc40-ca47-1067-b31d-00dd010662da",)"
        R"("code":"123456","device":{"id":"16fd2706-8baf-433b-82eb-8c7fada847da","kind":"linux","model":"Framework 13"},)"
        R"("kdf":{"algorithm":"argon2id","iterations":2,"memoryKiB":19456,"parallelism":1,"version":19},)"
        R"("keyCopies":{"password":{"ciphertext":"AQ","kdf":{"algorithm":"argon2id","iterations":2,"memoryKiB":19456,)"
        R"("parallelism":1,"version":19},"nonce":"Ag","salt":"Aw"},)"
        R"("recovery":{"ciphertext":"BA","kdf":null,"nonce":"BQ","salt":null}},"passwordSalt":"Bg",)"
        R"("privateKeyCopy":{"ciphertext":"Cg","nonce":"Cw"},"publicKey":"CQ",)"
        R"("recoveryKeyCopy":{"ciphertext":"DA","nonce":"DQ"},"recoverySecret":"CA","signInSecret":"Bw"})"}},
      Wire::signUpComplete, RulesWire::signUpCompleteOf);
}

TEST(WireRoundTrip, KeysAndTheirParametersReadBackAsTheServiceWroteThem) {
  const KeyCopy password{{1}, {2}, KDFParameters::standard(), base::Bytes{3}};
  const KeyCopy recovery{{4}, {5}, std::nullopt, std::nullopt};
  // Kept in one place because two of the answers below write the same costs.
  const std::string standardKdf =
      R"({"algorithm":"argon2id","iterations":2,"memoryKiB":19456,"parallelism":1,"version":19})";
  // Each sealed copy gets bytes of its own, from 1 to 10 with the recovery copy's 4 and 5, so a
  // copy written under another's key would show.
  ServiceKeys every;
  every.passwordCopy = password;
  every.recoveryCopy = recovery;
  every.publicKey = base::Bytes{6};
  every.privateKeyCopy = SealedBytes{{7}, {8}};
  every.passwordCopyStale = true;
  every.recoveryKeyCopy = SealedBytes{{9}, {10}};
  every.recoveryKeyMadeAt = roundTripAt;
  // The outer braces fill the optional and the inner ones the list. The kinds are written as
  // "password", "recovery" and "recoveryKey", in the order given.
  every.copies = {{KeyCopyKind::password, KeyCopyKind::recovery, KeyCopyKind::recoveryKey}};
  // An account without keys writes nothing but its flag, so the list of copies is absent there and
  // not empty.
  expectRoundTrips<ServiceKeys>(
      {{"an account without keys yet", {}, R"({"passwordCopyStale":false})"},
       {"every copy, the recovery one without costs or salt", every,
        R"({"copies":["password","recovery","recoveryKey"],)"
        R"("passwordCopy":{"ciphertext":"AQ","kdf":)" +
            standardKdf +
            R"(,"nonce":"Ag","salt":"Aw"},)"
            R"("passwordCopyStale":true,"privateKeyCopy":{"ciphertext":"Bw","nonce":"CA"},"publicKey":"Bg",)"
            R"("recoveryCopy":{"ciphertext":"BA","kdf":null,"nonce":"BQ","salt":null},)"
            R"("recoveryKeyCopy":{"ciphertext":"CQ","nonce":"Cg"},"recoveryKeyMadeAt":"2026-03-01T09:30:00.250Z"})"}},
      RulesWire::keysAnswer, Wire::keysAnswer);
  // By position: salt and costs. The answer calls the salt passwordSalt, the key a sign-up uses
  // for it too.
  expectRoundTrips<SignInParameters>({{"an account's costs",
                                       {{1}, KDFParameters::standard()},
                                       R"({"kdf":)" + standardKdf + R"(,"passwordSalt":"AQ"})"}},
                                     RulesWire::paramsAnswer, Wire::paramsAnswer);
  // By position: session, account's ID, email and whether the password copy is stale. The last
  // three are gathered under "account", beside the session.
  expectRoundTrips<SignedIn>(
      {{"a sign-in whose copy is stale",
        {{"access/1", roundTripAt, "refresh/1", roundTripThird}, roundTripFirst, "ada@example.com", true},
        R"({"account":{"email":"ada@example.com","id":"6b29fc40-ca47-1067-b31d-00dd010662da","passwordCopyStale":true},)"
        R"("session":{"accessExpiresAt":"2026-03-01T09:30:00.250Z","accessToken":"access/1",)"
        R"("deviceId":"16fd2706-8baf-433b-82eb-8c7fada847da","refreshToken":"refresh/1"}})"}},
      RulesWire::signInAnswer, Wire::signInAnswer);
  // The recovery copy keeps its null costs and salt inside another answer too, so the rule belongs
  // to the copy and not to the document around it.
  expectRoundTrips<RecoveryOpened>(
      {{"an opened recovery",
        {recovery, "token/1"},
        R"({"recoveryCopy":{"ciphertext":"BA","kdf":null,"nonce":"BQ","salt":null},"recoveryToken":"token/1"})"}},
      RulesWire::recoveryOpenAnswer, Wire::recoveryOpenAnswer);
  // The value is a bare moment, but the text is an object with that one member, so the reader has
  // to unwrap it.
  expectRoundTrips<Wire::Moment>(
      {{"a new recovery key", roundTripAt, R"({"recoveryKeyMadeAt":"2026-03-01T09:30:00.250Z"})"}},
      RulesWire::keysRecoveryAnswer, Wire::keysRecoveryAnswer);
}

TEST(WireRoundTrip, PasswordRecoveryAndResetRequestsReadBackAsTheClientWroteThem) {
  // By position: sign-in secret, salt, costs and the password copy sealed anew. The copy has costs
  // and a salt of its own, {5}, apart from the outer salt {2}.
  const NewPassword password{
      {1}, {2}, KDFParameters::standard(), {{3}, {4}, KDFParameters::standard(), base::Bytes{5}}};
  // A stretch of members without the outer braces, so that each request can set its own members
  // around it. It works because its keys, from "kdf" to "passwordCopy", follow one another in the
  // sorted order.
  const std::string newPassword =
      R"("kdf":{"algorithm":"argon2id","iterations":2,"memoryKiB":19456,"parallelism":1,"version":19},)"
      R"("newPasswordSalt":"Ag","newSignInSecret":"AQ",)"
      R"("passwordCopy":{"ciphertext":"Aw","kdf":{"algorithm":"argon2id","iterations":2,"memoryKiB":19456,)"
      R"("parallelism":1,"version":19},"nonce":"BA","salt":"BQ"})";
  auto change = [](const PasswordRequest& r) {
    return Wire::keysPassword(r.password, r.recoveryToken, r.currentSignInSecret);
  };
  // Each case has one of the two proofs and leaves out the other's key. By the order of the keys,
  // currentSignInSecret stands before the shared stretch and recoveryToken after it.
  expectRoundTrips<PasswordRequest>(
      {{"proved by the current password",
        {password, std::nullopt, base::Bytes{6}},
        R"({"currentSignInSecret":"Bg",)" + newPassword + "}"},
       {"after a recovery", {password, "token/1", std::nullopt}, "{" + newPassword + R"(,"recoveryToken":"token/1"})"}},
      change, RulesWire::keysPasswordOf);
  // Has no model, local user or install, so the device's text is its ID and kind alone.
  const ServiceDevice laptop{roundTripThird, "linux", std::nullopt, std::nullopt, std::nullopt};
  auto complete = [](const RecoveryCompleteRequest& r) {
    return Wire::recoveryComplete(r.recoveryToken, r.password, r.device);
  };
  // Here the shared stretch has a neighbour on both sides: "device" sorts before "kdf" and
  // "recoveryToken" after "passwordCopy".
  expectRoundTrips<RecoveryCompleteRequest>(
      {{"a recovery's last step",
        {"token/1", password, laptop},
        R"({"device":{"id":"16fd2706-8baf-433b-82eb-8c7fada847da","kind":"linux"},)" + newPassword +
            R"(,"recoveryToken":"token/1"})"}},
      complete, RulesWire::recoveryCompleteOf);
  auto reset = [](const ResetCompleteRequest& r) {
    return Wire::resetComplete(r.challengeID, r.code, r.signInSecret, r.salt, r.kdf);
  };
  // A reset sends a new secret, salt and costs but no password copy, so the shared stretch above
  // does not fit and its text is written out.
  expectRoundTrips<ResetCompleteRequest>(
      {{"a reset by its code",
        {roundTripFirst, "123456", {1}, {2}, KDFParameters::standard()},
        R"({"challengeId":"6b29fc40-ca47-1067-b31d-00dd010662da","code":"123456",)"
        R"("kdf":{"algorithm":"argon2id","iterations":2,"memoryKiB":19456,"parallelism":1,"version":19},)"
        R"("newPasswordSalt":"Ag","newSignInSecret":"AQ"})"}},
      reset, RulesWire::resetCompleteOf);
  // By position: recovery secret, the recovery copy and the sealed recovery key. The first copy
  // writes null for its costs and salt; the second is plain sealed bytes and has no such keys.
  expectRoundTrips<NewRecoveryKey>({{"a new recovery key",
                                     {{1}, {{2}, {3}, std::nullopt, std::nullopt}, {{4}, {5}}},
                                     R"({"recoveryCopy":{"ciphertext":"Ag","kdf":null,"nonce":"Aw","salt":null},)"
                                     R"("recoveryKeyCopy":{"ciphertext":"BA","nonce":"BQ"},"recoverySecret":"AQ"})"}},
                                   Wire::keysRecovery, RulesWire::keysRecoveryOf);
  // The value is the sealed bytes alone, and the body wraps them in recoveryKeyCopy, the name a
  // sign-up gives them as well.
  expectRoundTrips<SealedBytes>({{"the recovery key left with the service",
                                  {{1}, {2}},
                                  R"({"recoveryKeyCopy":{"ciphertext":"AQ","nonce":"Ag"}})"}},
                                Wire::keysRecoveryKeyCopy, RulesWire::keysRecoveryKeyCopyOf);
  // The smallest request: bare bytes on both sides, wrapped in one member in between.
  expectRoundTrips<base::Bytes>({{"the current password", {1}, R"({"currentSignInSecret":"AQ"})"}}, Wire::passwordProof,
                                RulesWire::passwordProofOf);
}

TEST(WireRoundTrip, EventsReadBackAsEachSideWroteThem) {
  // Each event is a set of named values, here with a name alone. The moment belongs to the batch
  // and is written once, as sentAt.
  const EventBatch batch{roundTripAt, {{{"name", "app.launched"}}, {{"name", "recording.started"}}}};
  expectRoundTrips<EventBatch>(
      {{"two events", batch,
        R"({"events":[{"name":"app.launched"},{"name":"recording.started"}],"sentAt":"2026-03-01T09:30:00.250Z"})"}},
      Wire::eventsBody, RulesWire::eventsOf);
  // Both lists are written even when empty, while the switch is left out when nothing is said
  // about it. The refused event's key is "eventID" with a capital D, unlike the "Id" of the other
  // documents, and it has to stay so.
  expectRoundTrips<EventsAnswer>(
      {{"all taken, no switch said",
        {{roundTripFirst}, {}, std::nullopt},
        R"({"accepted":["6b29fc40-ca47-1067-b31d-00dd010662da"],"rejected":[]})"},
       {"one refused, reporting off",
        {{}, {{roundTripSecond, "too_old"}}, false},
        R"({"accepted":[],"rejected":[{"eventID":"7c9e6679-7425-40de-944b-e07fc1f90ae7","reason":"too_old"}],)"
        R"("usageReporting":false})"}},
      RulesWire::eventsAnswer, Wire::eventsAnswer);
}

TEST(WireRoundTrip, AShareCreationsUploadsReadBackAsTheServiceWroteThem) {
  // The answer gives names and addresses but no sizes, so the client's reader needs the request it
  // answers. Only the parts matter here; the request's other members keep their defaults.
  ShareRequest request;
  request.parts = {{"record.json", 10}, {"audio.m4a", 20}};
  using Parts = std::vector<SharePartAddress>;
  // The expected sizes 10 and 20 can come only from the request, as the text has none. The
  // expiresAt in the text has no place in the value, so it is the writer's own and the reader
  // passes over it.
  expectRoundTrips<Parts>(
      {{"two parts, each with its size from the request",
        {{"record.json", 10, "https://storage.example.com/a?sig=1"},
         {"audio.m4a", 20, "https://storage.example.com/b"}},
        R"({"expiresAt":"9999-12-31T23:59:59.999Z","uploads":[{"name":"record.json",)"
        R"("url":"https://storage.example.com/a?sig=1"},{"name":"audio.m4a","url":"https://storage.example.com/b"}]})"}},
      RulesWire::shareCreateAnswer, [&](base::ByteView body) { return Wire::shareCreateAnswer(body, request); });
}

}  // namespace
}  // namespace tallowmere::testing
