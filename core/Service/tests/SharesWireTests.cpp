/*
 * Writes the request bodies for creating, withdrawing and claiming a share, and reads the
 * service's answers about them. Builder functions make a valid request, row or expected value, and
 * the tests then change one thing at a time and compare whole results. Ids go out in lower case
 * and bytes as base64url without padding. Optional texts that do not read are dropped from a row,
 * but a row that does not convert makes a list answer unreadable as a whole.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "core/Service/SharesWire.hpp"

namespace {

using namespace tallowmere;
using namespace std::chrono;

// Three different ids, so that a share, record or account id read into the wrong member shows up
// in the comparison. They are dereferenced unchecked at start-up and must stay valid.
const base::UUID shareWireShare = *base::UUID::fromText("6B29FC40-CA47-1067-B31D-00DD010662DA");
const base::UUID shareWireRecord = *base::UUID::fromText("0F8FAD5B-D9CB-469F-A165-70867728950E");
const base::UUID shareWireAccount = *base::UUID::fromText("7C9E6679-7425-40DE-944B-E07FC1F90AE7");
// The lower-case texts have to match the three UUIDs above, because they are spliced into the JSON
// while the UUIDs are what the results are compared with.
const std::string shareWireLowerShare = "6b29fc40-ca47-1067-b31d-00dd010662da";
const std::string shareWireLowerRecord = "0f8fad5b-d9cb-469f-a165-70867728950e";
const std::string shareWireLowerAccount = "7c9e6679-7425-40de-944b-e07fc1f90ae7";
// This is 2026-03-01T09:30:00Z, the time that the row builders below write as text.
const ShareMoment shareWireCreated = sys_days{2026y / March / 1} + 9h + 30min;

std::string shareWireText(const marlowgate::JSONObject& body) { return base::textOf(*Wire::encode(body)); }

// The bytes begin F8, FF, 06, as the sum wraps past 255. Those three encode as "-P8G" in
// base64url, where ordinary base64 would have a "+", so the hash really uses the changed alphabet.
base::Bytes shareWireHash() {
  base::Bytes hash(32);
  for (std::size_t i = 0; i < hash.size(); ++i) hash[i] = static_cast<std::uint8_t>(0xF8 + i * 7);
  return hash;
}

// A link share with both optional values empty and two named parts. The tests copy it and change
// single members, so a new default here moves many expected texts.
ShareRequest shareWireRequest() {
  return ShareRequest{shareWireShare,
                      ShareKind::link,
                      shareWireRecord,
                      false,
                      std::nullopt,
                      std::nullopt,
                      {{"manifest", 400}, {"details", 1032}},
                      shareWireHash()};
}

// The words are compared exactly, in both directions: "notNow" is written with its capital, and
// "notnow" does not read back.
TEST(ShareWireWords, AreExactAndCaseSensitive) {
  EXPECT_EQ(base::fromText<ShareServiceState>("withdrawn"), ShareServiceState::withdrawn);
  EXPECT_FALSE(base::fromText<ShareServiceState>("Waiting"));
  EXPECT_EQ(base::toText(ShareAnswerWord::notNow), "notNow");
  EXPECT_FALSE(base::fromText<ShareAnswerWord>("notnow"));
  EXPECT_FALSE(base::fromText<ShareKind>("Link"));
}

TEST(ShareWireRequests, AreWrittenSortedWithLowerIDsUnpaddedBytesAndOnlyThePresentOptions) {
  const std::string hash = Wire::base64url(shareWireHash());
  // 32 bytes are 256 bits, and at 6 bits a character that takes 43 characters. With padding it
  // would be 44.
  ASSERT_EQ(hash.size(), 43u);
  EXPECT_EQ(hash.find_first_of("=+/"), std::string::npos);

  auto standing = shareWireRequest();
  standing.kind = ShareKind::standing;
  standing.asksOngoing = true;
  standing.recipientAccountID = shareWireAccount;
  // Two bytes chosen for the changed alphabet: their 16 bits split into 62, 63 and 60, which are
  // "-", "_" and "8", giving "-_8".
  standing.keyWrap = base::Bytes{0xFB, 0xFF};
  auto empty = shareWireRequest();
  // A request without parts still writes "parts" as an empty list, unlike optional members, which
  // are left out when they have no value.
  empty.parts.clear();

  // A withdrawal without seals has no "shareSeals" key at all, while an empty list of parts is
  // still written. In the last claim the receipt, token and proof are single bytes with different
  // texts, so a swap would be seen: 2 is "Ag", 0xFF is "_w" and 3 is "Aw". Lists keep the order
  // they were given in, and only keys are sorted.
  const std::vector<std::pair<std::string, std::string>> cases{
      {shareWireText(Wire::shareCreate(shareWireRequest())),
       R"({"asksOngoing":false,"claimTokenHash":")" + hash + R"(","id":")" + shareWireLowerShare +
           R"(","kind":"link","parts":[{"name":"manifest","size":400},{"name":"details","size":1032}],"recordId":")" +
           shareWireLowerRecord + R"("})"},
      {shareWireText(Wire::shareCreate(standing)),
       R"({"asksOngoing":true,"claimTokenHash":")" + hash + R"(","id":")" + shareWireLowerShare +
           R"(","keyWrap":"-_8","kind":"standing","parts":[{"name":"manifest","size":400},{"name":"details","size":1032}],)"
           R"("recipientAccountId":")" +
           shareWireLowerAccount + R"(","recordId":")" + shareWireLowerRecord + R"("})"},
      {shareWireText(Wire::shareCreate(empty)), R"({"asksOngoing":false,"claimTokenHash":")" + hash + R"(","id":")" +
                                                    shareWireLowerShare + R"(","kind":"link","parts":[],"recordId":")" +
                                                    shareWireLowerRecord + R"("})"},
      {shareWireText(Wire::shareWithdraw(true, {})), R"({"keepMine":true})"},
      {shareWireText(Wire::shareWithdraw(false, {{shareWireShare, {0xFB, 0xF0}}, {shareWireRecord, {1}}})),
       R"({"keepMine":false,"shareSeals":[{"seal":"-_A","shareId":")" + shareWireLowerShare +
           R"("},{"seal":"AQ","shareId":")" + shareWireLowerRecord + R"("}]})"},
      {shareWireText(Wire::shareClaim(shareWireRecord, ShareAnswerWord::notAsked, std::nullopt, {0xFF}, std::nullopt)),
       R"({"answer":"notAsked","claimToken":"_w","recordId":")" + shareWireLowerRecord + R"("})"},
      {shareWireText(Wire::shareClaim(shareWireRecord, ShareAnswerWord::agree, base::Bytes{2}, {0xFF}, base::Bytes{3})),
       R"({"agreeProof":"Aw","answer":"agree","claimToken":"_w","receipt":"Ag","recordId":")" + shareWireLowerRecord +
           R"("})"},
  };
  for (const auto& [written, expected] : cases) EXPECT_EQ(written, expected);
}

TEST(ShareWireCreateAnswer, GivesOneHttpsAddressPerRequestPartWithTheRequestsSizes) {
  auto answer = [](std::string uploads) {
    // Wraps the uploads in an answer with a good expiry, so that a failing case fails because of
    // its uploads.
    return base::bytesOf(R"({"expiresAt":"2026-03-01T10:00:00Z","uploads":[)" + uploads + "]}");
  };
  auto request = shareWireRequest();
  // The request now has three parts, and an answer needs three usable uploads to be read.
  request.parts.push_back({"details", 9});  // a repeated name: its first size counts
  struct Case {
    std::string name;
    base::Bytes body;
    std::optional<std::vector<SharePartAddress>> addresses;
  };
  // Sizes come from the request by name, since the uploads carry none: both "details" addresses
  // get 1032 and not the later 9. A name that is not in the request is kept with size 0. An http
  // address is first dropped, and the two that remain are then too few for three parts.
  for (const auto& c : std::vector<Case>{
           {"in the service's order",
            answer(R"({"name":"details","url":"https://s.example/d"},{"name":"manifest","url":"https://s.example/m"},)"
                   R"({"name":"details","url":"https://s.example/d2"})"),
            std::vector<SharePartAddress>{{"details", 1032, "https://s.example/d"},
                                          {"manifest", 400, "https://s.example/m"},
                                          {"details", 1032, "https://s.example/d2"}}},
           {"a name the request lacks has size 0",
            answer(R"({"name":"x","url":"https://s.example/x"},{"name":"manifest","url":"https://s.example/m"},)"
                   R"({"name":"details","url":"https://s.example/d"})"),
            std::vector<SharePartAddress>{{"x", 0, "https://s.example/x"},
                                          {"manifest", 400, "https://s.example/m"},
                                          {"details", 1032, "https://s.example/d"}}},
           {"fewer uploads than parts",
            answer(R"({"name":"manifest","url":"https://s.example/m"},{"name":"details","url":"https://s.example/d"})"),
            std::nullopt},
           {"an address that is not https is dropped, and then the count is short",
            answer(R"({"name":"manifest","url":"https://s.example/m"},{"name":"details","url":"http://s.example/d"},)"
                   R"({"name":"details","url":"https://s.example/d"})"),
            std::nullopt},
           {"no expiry", base::bytesOf(R"({"uploads":[]})"), std::nullopt},
       }) {
    EXPECT_EQ(Wire::shareCreateAnswer(c.body, request), c.addresses) << c.name;
  }
  auto none = shareWireRequest();
  none.parts.clear();
  // With no parts asked for, no uploads is the right count. The result is an empty list, which is
  // a success and differs from no value.
  EXPECT_EQ(Wire::shareCreateAnswer(answer(""), none), std::vector<SharePartAddress>{});
}

TEST(ShareWireAnswers, CommitClaimAndOpenedNeedTheirMembers) {
  // The text "x" is no time and is still enough, so the member has to be there but its text is not
  // read as a moment.
  EXPECT_TRUE(Wire::shareCommitAnswer(base::bytesOf(R"({"committedAt":"x"})")));
  EXPECT_FALSE(Wire::shareCommitAnswer(base::bytesOf("{}")));

  EXPECT_EQ(Wire::shareClaimAnswer(base::bytesOf(R"({"claimedAt":"2026-03-01T09:30:00Z"})")), shareWireCreated);
  // 11:30 at +02:00 is 09:30 in UTC, and the fraction .250 is kept as 250 ms.
  EXPECT_EQ(Wire::shareClaimAnswer(base::bytesOf(R"({"claimedAt":"2026-03-01T11:30:00.250+02:00"})")),
            shareWireCreated + 250ms);
  // A date without a time of day is not taken as midnight.
  EXPECT_FALSE(Wire::shareClaimAnswer(base::bytesOf(R"({"claimedAt":"2026-03-01"})")));

  // Puts the kind in front, so the argument has to begin with a comma. The kind does not appear in
  // the expected values but is required, as the last check shows.
  auto opened = [](std::string rest) {
    return Wire::shareOpenedAnswer(base::bytesOf(R"({"kind":"link")" + rest + "}"));
  };
  EXPECT_EQ(opened(R"(,"state":"claimed")"), (ShareOpenedAnswer{ShareServiceState::claimed, {}}));
  // A null list reads like a missing one, as no parts.
  EXPECT_EQ(opened(R"(,"state":"waiting","parts":null)"), (ShareOpenedAnswer{ShareServiceState::waiting, {}}));
  EXPECT_EQ(opened(R"(,"state":"waiting","parts":[{"name":"manifest","size":40,"url":"https://s.example/m"}])"),
            (ShareOpenedAnswer{ShareServiceState::waiting, {{"manifest", 40, "https://s.example/m"}}}));
  EXPECT_FALSE(opened(R"(,"state":"gone")"));
  // One part with an address that is not https, or without a size, spoils the answer; the part is
  // not just left out.
  EXPECT_FALSE(opened(R"(,"state":"waiting","parts":[{"name":"manifest","size":40,"url":"file:///m"}])"));
  EXPECT_FALSE(opened(R"(,"state":"waiting","parts":[{"name":"manifest","url":"https://s.example/m"}])"));
  EXPECT_FALSE(Wire::shareOpenedAnswer(base::bytesOf(R"({"state":"waiting"})")));
}

// A sent row with every required member; `extra` adds members.
std::string sentShareRow(std::string_view extra = "", std::string_view state = "waiting",
                         std::string_view created = "2026-03-01T09:30:00Z") {
  // The share's id is in upper case on purpose while the record's is in lower case, so each use
  // also checks that both forms read.
  return R"({"id":"6B29FC40-CA47-1067-B31D-00DD010662DA","kind":"link","recordId":")" + shareWireLowerRecord +
         R"(","state":")" + std::string(state) + R"(","committed":true,"asksOngoing":false,"createdAt":")" +
         std::string(created) + "\"" + std::string(extra) + "}";
}

// The value that belongs to sentShareRow without extras. Kind, state and asksOngoing are not set
// here, so the comparison relies on the defaults of SentShare matching the row's link, waiting and
// false.
SentShare sentShareValue() {
  SentShare share;
  share.id = shareWireShare;
  share.recordID = shareWireRecord;
  share.committed = true;
  share.createdAt = shareWireCreated;
  return share;
}

TEST(ShareWireSentRow, RequiredValuesDecideAndOptionalOnesThatDoNotReadAreDropped) {
  // Applies one change to a fresh copy of the expected share and wraps it as the optional that a
  // case needs.
  auto with = [](auto change) {
    auto share = sentShareValue();
    change(share);
    return std::optional(share);
  };
  // A seal of 32 equal bytes, given in its text form here; the expected value below repeats the
  // bytes themselves.
  const std::string seal = Wire::base64url(base::Bytes(32, 0x5A));
  struct Case {
    std::string name, row;
    std::optional<SentShare> share;
  };
  // For optional members the JSON type and the content are judged apart: "yesterday" or "***"
  // loses only that value, while 17 or true in place of a text loses the row. A required member
  // that does not read also loses the row. The year 2263 lies past a signed 64-bit count of
  // nanoseconds since 1970, which ends in April 2262, so such a time is dropped when optional and
  // decisive when it is the creation.
  for (const auto& c : std::vector<Case>{
           {"required members only, upper-case id", sentShareRow(), sentShareValue()},
           {"milliseconds and an offset", sentShareRow("", "waiting", "2026-03-01T10:30:00.250+01:00"),
            with([](auto& s) { s.createdAt += 250ms; })},
           {"every optional value",
            sentShareRow(
                R"(,"recipientAccountId":")" + shareWireLowerAccount +
                R"(","firstOpenedAt":"2026-03-01T09:30:00Z","claimedAt":"2026-03-01T09:30:00.5Z",)"
                R"("claimedByAccountId":")" +
                shareWireLowerAccount + R"(","claimedRecordId":")" + shareWireLowerShare +
                R"(","receipt":"AQI","withdrawnAt":"2026-03-01T09:30:00Z",)"
                R"("otherDeletedAt":"2026-03-01T09:30:00Z","otherDeletedBy":"recipient","otherDeletionSeal":")" +
                seal +
                R"(","otherDeletionKind":"record","otherDeletionSealedAt":"2026-03-01T09:30:00.000Z",)"
                R"("otherDeletionBy":")" +
                shareWireLowerAccount + "\""),
            with([&](auto& s) {
              s.recipientAccountID = shareWireAccount;
              s.firstOpenedAt = shareWireCreated;
              // One digit after the point is a tenth of a second: .5 is 500 ms, not 5.
              s.claimedAt = shareWireCreated + 500ms;
              s.claimedByAccountID = shareWireAccount;
              s.claimedRecordID = shareWireShare;
              // "AQI" is the base64url form of the two bytes 1 and 2.
              s.receipt = base::Bytes{1, 2};
              s.withdrawnAt = shareWireCreated;
              s.otherDeletedAt = shareWireCreated;
              s.otherDeletedBy = "recipient";
              // The sealed time stays the text that was sent, with its .000, and is not turned
              // into a moment. Changing it to another spelling of the same time would make this
              // comparison fail.
              s.otherDeletion =
                  OtherDeletion{base::Bytes(32, 0x5A), "record", "2026-03-01T09:30:00.000Z", shareWireAccount};
            })},
           {"optional values that do not read",
            sentShareRow(R"(,"recipientAccountId":"someone","firstOpenedAt":"yesterday","claimedAt":"soon",)"
                         R"("receipt":"***","withdrawnAt":null)"),
            sentShareValue()},
           {"an optional time past what the clock holds", sentShareRow(R"(,"claimedAt":"2263-01-01T00:00:00Z")"),
            sentShareValue()},
           {"an optional moment of another type", sentShareRow(R"(,"claimedAt":17)"), std::nullopt},
           {"an optional id of another type", sentShareRow(R"(,"recipientAccountId":true)"), std::nullopt},
           {"a deletion fact of another type", sentShareRow(R"(,"otherDeletedBy":{"who":"sender"})"), std::nullopt},
           {"a creation past what the clock holds", sentShareRow("", "waiting", "2263-01-01T00:00:00Z"), std::nullopt},
           {"the deletion facts without a seal",
            sentShareRow(
                R"(,"otherDeletedAt":"2026-03-01T09:30:00Z","otherDeletedBy":"sender","otherDeletionKind":"record")"),
            with([](auto& s) {
              // The time and the side of the deletion stand on their own. The kind belongs to the
              // sealed part, and without a seal otherDeletion stays empty, so the kind is dropped
              // with it.
              s.otherDeletedAt = shareWireCreated;
              s.otherDeletedBy = "sender";
            })},
           {"a seal that is not base64url", sentShareRow(R"(,"otherDeletionSeal":"a","otherDeletionKind":"record")"),
            sentShareValue()},
           {"a deletion by no id keeps the seal", sentShareRow(R"(,"otherDeletionSeal":"AQ","otherDeletionBy":"me")"),
            with([](auto& s) {
              // The seal alone is enough to make the value: "AQ" is the single byte 1. The "me" is
              // no UUID, so that member is empty, and the kind and time were not sent.
              s.otherDeletion = OtherDeletion{{1}, std::nullopt, std::nullopt, std::nullopt};
            })},
           {"a state of no word", sentShareRow("", "Waiting"), std::nullopt},
           {"a creation with a space and no zone", sentShareRow("", "waiting", "2026-03-01 09:30:00"), std::nullopt},
           {"a kind of no word",
            R"({"id":")" + shareWireLowerShare + R"(","kind":"Link","recordId":")" + shareWireLowerRecord +
                R"(","state":"waiting","committed":true,"asksOngoing":false,"createdAt":"2026-03-01T09:30:00Z"})",
            std::nullopt},
           {"committed missing",
            R"({"id":")" + shareWireLowerShare + R"(","kind":"link","recordId":")" + shareWireLowerRecord +
                R"(","state":"waiting","asksOngoing":false,"createdAt":"2026-03-01T09:30:00Z"})",
            std::nullopt},
       }) {
    auto object = Wire::objectOf(base::bytesOf(c.row));
    // Tells a mistake in the JSON of a case from a row that was refused: the text has to parse as
    // an object before sentShare is judged.
    ASSERT_TRUE(object) << c.name;
    EXPECT_EQ(Wire::sentShare(*object), c.share) << c.name;
  }
}

// By default the claimed record has the same id as the sender's record. The test passes its own
// text to spoil it, and adds members through `extra`, which starts with a comma.
std::string claimedShareRow(std::string_view claimedRecord = "0f8fad5b-d9cb-469f-a165-70867728950e",
                            std::string_view extra = "") {
  return R"({"id":")" + shareWireLowerShare + R"(","kind":"standing","senderAccountId":")" + shareWireLowerAccount +
         R"(","senderRecordId":")" + shareWireLowerRecord + R"(","claimedRecordId":")" + std::string(claimedRecord) +
         R"(","claimedAt":"2026-03-01T09:30:00Z")" + std::string(extra) + "}";
}

// The parts are given as the raw elements without brackets, so an empty string makes an empty
// list. The default key wrap "AQI" stands for the bytes 1 and 2.
std::string incomingShareRow(std::string parts, std::string_view keyWrap = "AQI") {
  return R"({"id":")" + shareWireLowerShare + R"(","senderAccountId":")" + shareWireLowerAccount +
         R"(","senderRecordId":")" + shareWireLowerRecord + R"(","keyWrap":")" + std::string(keyWrap) +
         R"(","createdAt":"2026-03-01T09:30:00Z","parts":[)" + parts + "]}";
}

TEST(ShareWireLists, OneRowThatDoesNotConvertFailsTheWholeAnswer) {
  // The values are given by position. The record appears twice, as the sender's and as the claimed
  // one, and the moment twice, as the claim and as the other side's deletion; `deleted` below
  // supplies the latter.
  const ClaimedShare claimed{shareWireShare,   ShareKind::standing, shareWireAccount, shareWireRecord, shareWireRecord,
                             shareWireCreated, shareWireCreated,    "sender",         std::nullopt};
  const std::string deleted = R"(,"otherDeletedAt":"2026-03-01T09:30:00Z","otherDeletedBy":"sender")";
  EXPECT_EQ(Wire::sharesListAnswer(base::bytesOf(R"({"sent":[)" + sentShareRow() + R"(],"claimed":[)" +
                                                 claimedShareRow(shareWireLowerRecord, deleted) + "]}")),
            (AccountShares{{sentShareValue()}, {claimed}}));
  EXPECT_EQ(Wire::sharesListAnswer(base::bytesOf(R"({"sent":[],"claimed":[]})")), AccountShares{});
  // The first row is good and the second has an unknown state, yet nothing is returned. The list
  // of problem reports differs here, since it leaves such rows out and keeps the others.
  EXPECT_FALSE(Wire::sharesListAnswer(
      base::bytesOf(R"({"sent":[)" + sentShareRow() + "," + sentShareRow("", "gone") + R"(],"claimed":[]})")));
  // A claimed record id that is no UUID is not dropped like an optional id in a sent row: it costs
  // the whole answer.
  EXPECT_FALSE(Wire::sharesListAnswer(base::bytesOf(R"({"sent":[],"claimed":[)" + claimedShareRow("mine") + "]}")));
  // These members may be missing, but when sent with another JSON type they fail the row, and
  // through it both lists.
  for (const auto& extra : {R"(,"otherDeletedAt":17)", R"(,"otherDeletionSeal":["AQ"])", R"(,"otherDeletionBy":1)"}) {
    EXPECT_FALSE(Wire::sharesListAnswer(
        base::bytesOf(R"({"sent":[],"claimed":[)" + claimedShareRow(shareWireLowerRecord, extra) + "]}")))
        << extra << " is a member of another type";
  }
  // An empty list has to be sent as one: without "claimed" there is no answer, although "sent" is
  // fine.
  EXPECT_FALSE(Wire::sharesListAnswer(base::bytesOf(R"({"sent":[]})")));

  const std::string part = R"({"name":"manifest","size":40,"url":"https://s.example/m"})";
  const IncomingShare incoming{shareWireShare,    shareWireAccount, shareWireRecord,
                               base::Bytes{1, 2}, shareWireCreated, {{"manifest", 40, "https://s.example/m"}}};
  EXPECT_EQ(Wire::incomingSharesAnswer(base::bytesOf(R"({"shares":[)" + incomingShareRow(part) + "]}")),
            std::vector<IncomingShare>{incoming});
  // An incoming share without parts is a valid row and reads with an empty list.
  auto noParts = incoming;
  noParts.parts.clear();
  EXPECT_EQ(Wire::incomingSharesAnswer(base::bytesOf(R"({"shares":[)" + incomingShareRow("") + "]}")),
            std::vector<IncomingShare>{noParts});
  // In the first row the bad address stands between two good parts, so neither the first nor the
  // last part decides alone. In the second the parts are good and the key wrap is not base64url.
  // Either way the answer gives nothing, not a shorter list.
  for (const auto& row : {incomingShareRow(part + R"(,{"name":"details","size":4,"url":"not an address"},)" + part),
                          incomingShareRow(part, "***")}) {
    EXPECT_FALSE(Wire::incomingSharesAnswer(base::bytesOf(R"({"shares":[)" + row + "]}"))) << row;
  }
}

}  // namespace
