// Tombstones: deleting one synced object, and what deleting a shared record does to the other
// accounts' copies.

#include <gtest/gtest.h>

#include "core/ServiceDouble/tests/DataFixture.hpp"
#include "core/ServiceRules/RulesObjects.hpp"

namespace tallowmere::testing {
namespace {

// Checks what a deletion leaves of a synced object, and how deleting a shared record spreads to
// the accounts on either side of its shares. The first fixture deletes as one account and turns
// the answer into text, "ok" with the new revision or the refusal, so that tables of cases can
// compare plain strings. The second writes its shares straight into the service's tables, deletes
// one record and then reads the other accounts' rows, the marks on the shares and the change feed.
// Revisions count per account, so whatever a test stored earlier decides the numbers it expects.
class TombstoneTest : public DataTest {
 protected:
  // Runs while the fixture is being constructed, so the base class must have the service ready by
  // then and not only in SetUp.
  Person ada = person("ada@example.com");
  const base::UUID record = base::UUID::random();

  // Acts with the token of Ada's first session. A seal left out and an empty seal are different
  // inputs: the first is allowed, the second is refused.
  std::string deleteOutcome(SyncObjectKind kind, const base::UUID& objectID, const base::UUID& recordID,
                            std::int64_t base, const std::string& at, const std::optional<base::Bytes>& seal = {},
                            const std::vector<ShareDeletionSeal>& shareSeals = {}) {
    auto answer = service->objects().tombstone(ada.token, kind, objectID, recordID, base, at, seal, shareSeals);
    return answer ? "ok " + std::to_string(*answer) : refusalText(answer.error());
  }
  // The share IDs are random and match no stored share, so only the number and length of the seals
  // are put to the test.
  static std::vector<ShareDeletionSeal> shareSeals(std::size_t count, std::size_t length) {
    std::vector<ShareDeletionSeal> seals;
    for (std::size_t i = 0; i < count; ++i) seals.push_back({base::UUID::random(), base::Bytes(length, 7)});
    return seals;
  }
};

TEST_F(TombstoneTest, ANeverStoredObjectBecomesATombstoneAtTheGivenTime) {
  const std::string at = nowText();
  // An object that was never stored has base revision 0, so 3 is a conflict. The refusal uses up
  // no revision, which is why the next call answers 1.
  EXPECT_EQ(deleteOutcome(SyncObjectKind::details, record, record, 3, at), "409 sync.conflict");
  EXPECT_EQ(deleteOutcome(SyncObjectKind::details, record, record, 0, at), "ok 1");
  const auto row = service->objects().snapshot(ada.email, SyncObjectKind::details, record)->row;
  EXPECT_EQ(row.createdAt, at);
  EXPECT_EQ(row.updatedAt, at);
  EXPECT_EQ(row.deletedAt, at);
  EXPECT_EQ(row.size, 0);
  // No bytes were ever uploaded, so there is no format to keep; a deleted object that was once
  // live does keep its format.
  EXPECT_EQ(row.formatKind, std::nullopt);
  EXPECT_EQ(row.deviceID, ada.device);
  EXPECT_EQ(row.deletionSeal, std::nullopt);
  EXPECT_EQ(row.deletionSealedAt, std::nullopt);
}

TEST_F(TombstoneTest, ALiveObjectKeepsItsIdentityAndLosesItsBytes) {
  const std::string created = nowText();
  storeDetails(ada, record);
  // Takes the account's revision 2, so the tombstone gets 3. Its base is still 1, because the base
  // is the object's own revision and not the account's latest.
  storeDetails(ada, base::UUID::random());
  // Sets the deletion apart from the creation; without the step, createdAt and updatedAt would be
  // equal and a mix-up would go unseen.
  advance(60);
  // A second device does the deleting, so the row's deviceID shows who deleted the object and not
  // who stored it.
  const SignedIn phone = signIn(ada.email);
  auto answer =
      service->objects().tombstone(phone.session.accessToken, SyncObjectKind::details, record, record, 1, nowText());
  EXPECT_EQ(answer, 3);
  const auto gone = service->objects().snapshot(ada.email, SyncObjectKind::details, record);
  // Only the bytes go. The row stays, with its creation time and format, so that other devices can
  // learn of the deletion.
  EXPECT_EQ(gone->bytes, std::nullopt);
  EXPECT_EQ(gone->row.createdAt, created);
  EXPECT_EQ(gone->row.formatKind, "sealed");
  EXPECT_EQ(gone->row.formatVersion, 1);
  EXPECT_EQ(gone->row.deviceID, phone.session.deviceID);
  EXPECT_EQ(gone->row.updatedAt, nowText());
  EXPECT_EQ(service->objects().object(ada.token, SyncObjectKind::details, record)->downloadURL, std::nullopt);
}

TEST_F(TombstoneTest, ARepeatAnswersTheFirstRevisionAndChangesNothing) {
  storeDetails(ada, record);
  const std::string at = nowText();
  ASSERT_EQ(deleteOutcome(SyncObjectKind::details, record, record, 1, at), "ok 2");
  const auto once = service->objects().snapshot(ada.email, SyncObjectKind::details, record);
  EXPECT_EQ(deleteOutcome(SyncObjectKind::details, record, record, 1, at), "ok 2");
  // Once the object is deleted, a repeat isn't checked against the base or the time: even base 7
  // and a later moment get the first answer. That lets a client whose answer was lost simply send
  // the request again.
  EXPECT_EQ(deleteOutcome(SyncObjectKind::details, record, record, 7, nowText(30)), "ok 2");
  // A valid seal that arrives with a repeat isn't added; the tombstone stays as first written.
  EXPECT_EQ(deleteOutcome(SyncObjectKind::details, record, record, 1, at, base::Bytes(28, 1)), "ok 2");
  // Compares the whole snapshot, so any field that a repeat touched would show.
  EXPECT_EQ(service->objects().snapshot(ada.email, SyncObjectKind::details, record), once);
  // The object is gone for good: no upload brings it back.
  EXPECT_EQ(outcomeText(service->objects().startUpload(ada.token, details(record, 3, 2))), "409 sync.conflict");
}

TEST_F(TombstoneTest, IdentityTimeAndSealsAreChecked) {
  // Takes revision 1. The refused cases must use up none, since the two accepted ones at the end
  // of the table expect exactly 2 and 3.
  storeDetails(ada, record);
  // Details and transcripts must carry the record's own ID, while an image needs an ID other than
  // the record's.
  const base::UUID other = base::UUID::random();
  struct Case {
    const char* name;
    SyncObjectKind kind;
    base::UUID objectID;
    // The transcript case breaks two rules at once: a foreign ID and a time 90,000 s ahead, where
    // 86,400 is the limit. It expects request.invalid, which shows that identity is checked before
    // the clock.
    std::string at;
    // Accepted at exactly 28 bytes; the cases try one byte less, one byte more and none at all.
    std::optional<base::Bytes> seal;
    // Up to 64 seals of exactly 32 bytes are accepted, even for shares the service doesn't know;
    // the cases stand one step to either side of each limit.
    std::vector<ShareDeletionSeal> shareSeals;
    const char* outcome;
  } cases[] = {
      {"an image under the details' id", SyncObjectKind::image, record, nowText(), {}, {}, "400 request.invalid"},
      {"a transcript of another id, a day ahead",
       SyncObjectKind::transcript,
       other,
       nowText(90'000),
       {},
       {},
       "400 request.invalid"},
      {"a time that is no time", SyncObjectKind::details, record, "soon", {}, {}, "400 request.invalid"},
      {"a time over a day ahead", SyncObjectKind::details, record, nowText(86'401), {}, {}, "400 sync.clock_ahead"},
      {"a seal of 27 bytes", SyncObjectKind::details, record, nowText(), base::Bytes(27, 1), {}, "400 request.invalid"},
      {"a seal of 29 bytes", SyncObjectKind::details, record, nowText(), base::Bytes(29, 1), {}, "400 request.invalid"},
      {"an empty seal", SyncObjectKind::details, record, nowText(), base::Bytes{}, {}, "400 request.invalid"},
      {"65 share seals", SyncObjectKind::details, record, nowText(), {}, shareSeals(65, 32), "400 request.invalid"},
      {"a share seal of 31 bytes",
       SyncObjectKind::details,
       record,
       nowText(),
       {},
       shareSeals(1, 31),
       "400 request.invalid"},
      {"a share seal of 33 bytes",
       SyncObjectKind::details,
       record,
       nowText(),
       {},
       shareSeals(1, 33),
       "400 request.invalid"},
      {"an image of any id", SyncObjectKind::image, other, nowText(), {}, shareSeals(2, 32), "ok 2"},
      {"64 share seals", SyncObjectKind::details, record, nowText(), {}, shareSeals(64, 32), "ok 3"},
  };
  // The details exist at revision 1 and need that as their base, while the images were never
  // stored and need 0. The order of the cases matters, because the accepted image takes revision 2
  // before the details get 3.
  for (const auto& c : cases)
    EXPECT_EQ(
        deleteOutcome(c.kind, c.objectID, record, c.kind == SyncObjectKind::image ? 0 : 1, c.at, c.seal, c.shareSeals),
        c.outcome)
        << c.name;
}

TEST_F(TombstoneTest, ARefusedRequestIsLoggedWithTheBodyAsBuilt) {
  // The time can't be parsed, yet the request must already be in the log when it is refused.
  EXPECT_EQ(deleteOutcome(SyncObjectKind::details, record, record, 0, "whole-seconds", {}, {}), "400 request.invalid");
  const auto logged = service->requests().back();
  EXPECT_EQ(logged.method, "DELETE");
  EXPECT_EQ(logged.path, "/v1/objects/details/" + Wire::idText(record));
  // The keys stand in alphabetical order, and seals that weren't given are left out rather than
  // written as null or as an empty list. The object's own ID appears only in the path.
  EXPECT_EQ(base::textOf(logged.body),
            "{\"baseRevision\":0,\"deletedAt\":\"whole-seconds\",\"recordId\":\"" + Wire::idText(record) + "\"}");
}

TEST_F(TombstoneTest, ASealIsKeptWithTheTimeItSeals) {
  // Times made by the service's clock may be written differently; this one has to come back letter
  // for letter and not reformatted.
  const std::string at = "2023-11-14T22:13:20Z";  // whole seconds, kept as sent
  EXPECT_EQ(deleteOutcome(SyncObjectKind::details, record, record, 0, at, base::Bytes(28, 5)), "ok 1");
  const auto row = service->objects().snapshot(ada.email, SyncObjectKind::details, record)->row;
  EXPECT_EQ(row.deletedAt, at);
  EXPECT_EQ(row.deletionSeal, base::Bytes(28, 5));
  // Set only together with a seal of the account's own: a deletion without a seal leaves it empty,
  // as does one that arrives through a share.
  EXPECT_EQ(row.deletionSealedAt, at);
  // Empty because the account deleted the object itself; a deletion that arrives through a share
  // is marked "record".
  EXPECT_EQ(row.deletionKind, std::nullopt);
}

TEST_F(TombstoneTest, DeletingAFileEndsItsUploadInPartsEvenWhenRefused) {
  storeDetails(ada, record);
  const base::UUID audio = base::UUID::random();
  RecordingUpload file{SyncObjectKind::audio, audio, record, nowText(), nowText(), "m4a", 1, 104, 0, 100};
  auto upload = service->recordings().startRecordingUpload(ada.token, file);
  ASSERT_TRUE(upload);
  ASSERT_EQ(service->objects().recordingUploadsInProgress(), 1);
  // Base 5 is wrong for a file that was never committed, so the deletion is refused. The upload
  // has ended all the same, so ending it doesn't depend on the revision check.
  EXPECT_EQ(deleteOutcome(SyncObjectKind::audio, audio, record, 5, nowText()), "409 sync.conflict");
  EXPECT_EQ(service->objects().recordingUploadsInProgress(), 0);
  EXPECT_EQ(outcomeText(service->recordings().partAddresses(ada.token, *upload, 1, 1)), "400 sync.upload_missing");
  EXPECT_EQ(outcomeText(service->objects().commitUpload(ada.token, *upload)), "400 sync.upload_missing");

  // Deleting the record ends the uploads of all of its files.
  auto another = service->recordings().startRecordingUpload(ada.token, file);
  // The refused deletion left no tombstone behind, which is why the same file may start an upload
  // again.
  ASSERT_TRUE(another);
  // The details are still at revision 1, since neither the uploads nor the refused deletion
  // touched them.
  ASSERT_TRUE(service->objects().tombstone(ada.token, SyncObjectKind::details, record, record, 1, nowText()));
  EXPECT_EQ(service->objects().recordingUploadsInProgress(), 0);
}

// Ada's record went to Bob and to Cai; Bob shared his copy on to Dee. A share of Ada's to Eve still
// waits with a stored part.
class SharedTombstoneTest : public DataTest {
 protected:
  Person ada = person("ada@example.com"), bob = person("bob@example.com"), cai = person("cai@example.com"),
         dee = person("dee@example.com"), eve = person("eve@example.com");
  const base::UUID adaRecord = base::UUID::random(), bobCopy = base::UUID::random(), caiCopy = base::UUID::random(),
                   deeCopy = base::UUID::random();
  const base::UUID toBob = base::UUID::random(), toCai = base::UUID::random(), bobToDee = base::UUID::random(),
                   toEve = base::UUID::random();

  // Gives each account its copy at revision 1, then writes the shares over whatever stood under
  // their IDs. The chain test can therefore call it again, provided that objects and revisions
  // were cleared first.
  void SetUp() override {
    storeDetails(ada, adaRecord);
    storeDetails(bob, bobCopy);
    storeDetails(cai, caiCopy);
    storeDetails(dee, deeCopy);
    // Seeding skips the steps of offering and claiming, so the shares hold only the fields that
    // the tests read or the deletion follows.
    service->seed([&](RulesTables&, RulesDataTables& data) {
      auto claimed = [](const base::UUID& id, const Person& from, const base::UUID& record, const Person& by,
                        const base::UUID& into) {
        RulesShare share;
        share.id = id;
        share.senderAccountID = from.id;
        share.senderRecordID = record;
        // Recipient and claimer are the same account in these shares.
        share.recipientAccountID = share.claimedByAccountID = by.id;
        share.state = RulesShareState::claimed;
        share.claimedRecordID = into;
        return share;
      };
      data.sharesByID[toBob] = claimed(toBob, ada, adaRecord, bob, bobCopy);
      data.sharesByID[toCai] = claimed(toCai, ada, adaRecord, cai, caiCopy);
      data.sharesByID[bobToDee] = claimed(bobToDee, bob, bobCopy, dee, deeCopy);
      // Its state is left at the default, which the last test reads as waiting.
      RulesShare waiting;
      waiting.id = toEve;
      waiting.senderAccountID = ada.id;
      waiting.senderRecordID = adaRecord;
      waiting.recipientAccountID = eve.id;
      data.sharesByID[toEve] = waiting;
      // The share's ID is part of the key, which ties the stored part to its share and lets a
      // withdrawal drop it.
      data.shareParts["shares/" + Wire::idText(toEve) + "/audio"] = bytes("part");
    });
  }

  ServiceResult<std::int64_t> deleteRecord(const Person& by, const base::UUID& record,
                                           const std::vector<ShareDeletionSeal>& seals) {
    // Base 1 fits every record as SetUp leaves it, and a record's details carry the record's own
    // ID.
    return service->objects().tombstone(by.token, SyncObjectKind::details, record, record, 1, nowText(), std::nullopt,
                                        seals);
  }
  SyncObjectRow detailsOf(const Person& owner, const base::UUID& record) {
    // A missing object gives an empty row, so a comparison fails with a message instead of reading
    // an empty optional.
    return service->objects()
        .snapshot(owner.email, SyncObjectKind::details, record)
        .value_or(RulesObjects::ObjectSnapshot{})
        .row;
  }
  // Takes a new snapshot on each call and so sees the state after the latest deletion; an unknown
  // ID throws.
  RulesShare share(const base::UUID& id) { return service->snapshot().data.sharesByID.at(id); }
};

TEST_F(SharedTombstoneTest, TheSendersDeletionReachesEveryClaimedCopyWithItsSeal) {
  const base::Bytes forBob(32, 0xB0), forCai(32, 0xCA);
  // Bob's share is listed twice with different seals. The fill bytes differ so that a mix-up
  // between Bob, Cai and the repeated seal would show.
  ASSERT_EQ(deleteRecord(ada, adaRecord, {{toBob, forBob}, {toCai, forCai}, {toBob, base::Bytes(32, 0xFF)}}), 2);

  const auto bobs = detailsOf(bob, bobCopy);
  EXPECT_EQ(bobs.deletedAt, nowText());
  // None of Bob's devices deleted the copy, so the row names the service as the device.
  EXPECT_EQ(bobs.deviceID, SyncObjectRow::serviceDeviceID());
  EXPECT_EQ(bobs.revision, 2);           // Bob's own next revision
  EXPECT_EQ(bobs.deletionSeal, forBob);  // the first seal given for the share
  EXPECT_EQ(bobs.deletionKind, "record");
  // These fields let Bob's device trace the deletion: the share it came through, the account that
  // deleted, and the record's ID on the sender's side, which differs from the ID of his copy.
  EXPECT_EQ(bobs.deletionShareID, toBob);
  EXPECT_EQ(bobs.deletionBy, ada.id);
  EXPECT_EQ(bobs.deletionSenderRecordID, adaRecord);
  EXPECT_EQ(bobs.deletionSealedAt, std::nullopt);
  EXPECT_EQ(detailsOf(cai, caiCopy).deletionSeal, forCai);
  EXPECT_EQ(share(toBob).otherDeletedBy, "sender");
  // The share keeps the seal too, so the deletion can be read from the share as well as from the
  // copy's row.
  EXPECT_EQ(share(toBob).deletion, (RulesOtherDeletion{forBob, "record", std::nullopt, ada.id}));
  // The share waiting for Eve is withdrawn and its part dropped; Dee's copy, two steps away, stays.
  EXPECT_EQ(share(toEve).state, RulesShareState::withdrawn);
  EXPECT_TRUE(service->snapshot().data.shareParts.empty());
  EXPECT_FALSE(detailsOf(dee, deeCopy).deletedAt);
  EXPECT_EQ(share(bobToDee).otherDeletedAt, std::nullopt);

  // Bob's device meets the deletion in its feed, seal and all.
  auto page = service->objects().changes(bob.token, 1, 10);
  ASSERT_TRUE(page);
  ASSERT_EQ(page->changes.size(), 1u);
  EXPECT_EQ(page->changes[0].deletionSeal, forBob);
}

TEST_F(SharedTombstoneTest, EachNodeOfAChainDeletesItsNeighbours) {
  struct Case {
    const char* name;
    // Points at the fixture's people, whose accounts and tokens stay the same while records and
    // shares are rebuilt for each case.
    Person* by;
    base::UUID record;
    // From Bob, the deletion goes up to Ada's record, from there to Cai's copy, and down to Dee's.
    // From Dee it reaches Bob and stops, so Ada's and Cai's stay.
    std::vector<std::pair<Person*, base::UUID>> deleted, kept;
    std::map<base::UUID, std::string> marks;  // share → otherDeletedBy; absent: unmarked
  };
  const std::vector<Case> cases{
      {"the first sender",
       &ada,
       adaRecord,
       {{&bob, bobCopy}, {&cai, caiCopy}},
       {{&dee, deeCopy}},
       {{toBob, "sender"}, {toCai, "sender"}}},
      {"the middle of the chain",
       &bob,
       bobCopy,
       {{&ada, adaRecord}, {&cai, caiCopy}, {&dee, deeCopy}},
       {},
       {{toBob, "sender"}, {toCai, "sender"}, {bobToDee, "sender"}}},
      {"the chain's end",
       &dee,
       deeCopy,
       {{&bob, bobCopy}},
       {{&ada, adaRecord}, {&cai, caiCopy}},
       {{bobToDee, "recipient"}}},
  };
  for (const auto& c : cases) {
    // Every record stored afresh and every share as it was, for each node in turn.
    service->seed([&](RulesTables&, RulesDataTables& data) {
      // With the objects gone and the revisions back at the start, each record is stored at
      // revision 1 again, which the deletion below needs as its base.
      data.objects.clear();
      data.lastRevision.clear();
    });
    SetUp();
    ASSERT_TRUE(service->objects().tombstone(c.by->token, SyncObjectKind::details, c.record, c.record, 1, nowText()))
        << c.name;
    for (const auto& [owner, copy] : c.deleted) {
      EXPECT_TRUE(detailsOf(*owner, copy).deletedAt) << c.name << ": " << owner->email;
      EXPECT_EQ(detailsOf(*owner, copy).deviceID, SyncObjectRow::serviceDeviceID()) << c.name;
    }
    for (const auto& [owner, copy] : c.kept)
      EXPECT_FALSE(detailsOf(*owner, copy).deletedAt) << c.name << ": " << owner->email;
    // Goes through all three claimed shares, so a mark on a share that should have none fails as
    // well.
    for (const auto& id : {toBob, toCai, bobToDee}) {
      auto mark = c.marks.find(id);
      EXPECT_EQ(share(id).otherDeletedBy, mark == c.marks.end() ? std::nullopt : std::optional(mark->second)) << c.name;
    }
  }
}

TEST_F(SharedTombstoneTest, ARecipientDeletingItsCopyDeletesTheSendersRecordWithItsSeal) {
  // Leaves Bob without a share of his own to pass on, so the test covers just Ada and her two
  // recipients.
  service->seed([&](RulesTables&, RulesDataTables& data) { data.sharesByID.erase(bobToDee); });
  const base::Bytes fromCai(32, 0xC0);
  ASSERT_TRUE(deleteRecord(cai, caiCopy, {{toCai, fromCai}}));
  const auto adas = detailsOf(ada, adaRecord);
  EXPECT_TRUE(adas.deletedAt);
  EXPECT_EQ(adas.deletionSeal, fromCai);
  EXPECT_EQ(adas.deletionBy, cai.id);
  // Names Ada's own record, although the deletion began with Cai's copy under another ID.
  EXPECT_EQ(adas.deletionSenderRecordID, adaRecord);
  EXPECT_EQ(share(toCai).otherDeletedBy, "recipient");
  EXPECT_EQ(share(toCai).deletion, (RulesOtherDeletion{fromCai, "record", std::nullopt, cai.id}));
  // Bob's copy goes with the sender's record, without a seal: Cai had none for his share.
  EXPECT_TRUE(detailsOf(bob, bobCopy).deletedAt);
  EXPECT_EQ(detailsOf(bob, bobCopy).deletionSeal, std::nullopt);
  EXPECT_EQ(share(toBob).deletion, std::nullopt);
}

TEST_F(SharedTombstoneTest, ATombstoneOfAnotherKindLeavesTheSharesAlone) {
  const base::UUID image = base::UUID::random();
  // Ada's details hold revision 1, so the image gets 2, and the deletion below has to name that as
  // its base.
  ASSERT_TRUE(store(ada, upload(SyncObjectKind::image, image, adaRecord, 3), bytes("img")));
  // The seal for Bob's share is accepted, but since only deleting the details counts as deleting
  // the record, it reaches nobody.
  ASSERT_TRUE(service->objects().tombstone(ada.token, SyncObjectKind::image, image, adaRecord, 2, nowText(),
                                           std::nullopt, {{toBob, base::Bytes(32, 1)}}));
  EXPECT_FALSE(detailsOf(bob, bobCopy).deletedAt);
  // Neither the claimed copy nor the share still waiting may change when a single image goes.
  EXPECT_EQ(share(toEve).state, RulesShareState::waiting);
}

}  // namespace
}  // namespace tallowmere::testing
