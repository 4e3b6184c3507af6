// Claiming the standing shares partners addressed to this account, against the service double:
// what becomes of each share, what is logged, what the service holds afterwards.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/Account/ObjectCipher.hpp"
#include "core/Formats/DetailsFileKinds.hpp"
#include "core/Formats/RecordingDetailsCoding.hpp"
#include "core/ServiceRules/RulesObjects.hpp"
#include "core/ServiceRules/RulesShareDesk.hpp"
#include "core/Shares/IncomingShareClaims.hpp"
#include "core/Shares/ShareReceipt.hpp"
#include "core/Shares/tests/ReceivingFixture.hpp"
#include "core/Store/Rows/RecordRows.hpp"
#include "core/Store/Sync/StoreSync.hpp"
#include "packages/formats/VersionedFile.hpp"

namespace {

using namespace tallowmere;
using namespace tallowmere::receivingtest;

// One run of the step; its outcome when it ends normally.
SharesResult<SharesPassOutcome> incomingPass(ReceivingWorld& world) {
  // claimIncoming fills the outcome it is handed and returns only success or failure. This helper
  // drops the counts of a run that fails, so a test that needs them after a failure has to call
  // the step itself.
  SharesPassOutcome outcome;
  auto done = IncomingShareClaims(*world.run).claimIncoming(outcome);
  if (!done) return std::unexpected(done.error());
  return outcome;
}

// False for a run that ended normally and for one that ended on another failure, such as an
// unreadable key pair.
bool incomingUnreachable(const SharesResult<SharesPassOutcome>& result) {
  return !result && isUnreachable(result.error());
}

// How a share and its surroundings are changed before Bob's pass runs.
using IncomingChange = std::function<void(ReceivingWorld&, const ReceivingWorld::Sent&)>;

// Bob's file is replaced as a whole by one that holds Ada alone, so what the callback does to her
// entry is the only difference from a partner in good order.
void incomingPartner(ReceivingWorld& w, const std::function<void(PartnersFile::Partner&)>& change) {
  auto partner = ReceivingWorld::pinnedPartner(w.ada);
  change(partner);
  w.writePartners(w.bob, PartnersFile({partner}));
}

// The code is the service's refusal, not the line that gets logged: share.withdrawn and
// share.not_found are both logged as share.removed, and a code without a line of its own, here
// share.paused, as share.send_failed.
void incomingRefuseClaim(ReceivingWorld& w, const std::string& code) {
  w.service->changeKnobs([&](DoubleKnobs& knobs) { knobs.refusesNextClaimWith = code; });
}

// None of these cases may end the step. A share that cannot be taken costs one logged line and the
// run still ends normally, which is why the loop asserts the outcome before anything else.
TEST(ClaimingIncoming, EachShareEndsClaimedOrLoggedAndLeftIncoming) {
  struct Case {
    std::string name;
    IncomingChange change;
    // Compared as a whole list, so a second line for the same share fails a case just as a missing
    // one does.
    std::vector<std::string> lines;  // of category sharing
    bool claimed;
    bool objectsLeft;  // Bob's objects of the record still live on the service
  };
  const auto none = [](ReceivingWorld&, const ReceivingWorld::Sent&) {};
  const std::vector<Case> cases{
      {"claimed", none, {}, true, true},
      {"sender not pinned",
       [](ReceivingWorld& w, const auto&) { w.writePartners(w.bob, PartnersFile()); },
       {"share.no_pin"},
       false,
       false},
      {"pinned key unreadable",
       [](ReceivingWorld& w, const auto&) {
         // The partner stays in the file, yet a key that cannot be read counts as no pin at all
         // and gives the same line as an empty file.
         incomingPartner(w, [](PartnersFile::Partner& p) { p.publicKey = "not a key"; });
       },
       {"share.no_pin"},
       false,
       false},
      {"no word of the partner here",
       [](ReceivingWorld& w, const auto&) {
         // The agreement itself remains and lacks only the other side's moment; one word without
         // the other is not enough to claim on.
         incomingPartner(w, [](PartnersFile::Partner& p) { p.agreement->otherAgreedAt.reset(); });
       },
       {"share.no_agreement"},
       false,
       false},
      {"no agreement here at all",
       [](ReceivingWorld& w, const auto&) {
         incomingPartner(w, [](PartnersFile::Partner& p) { p.agreement.reset(); });
       },
       {"share.no_agreement"},
       false,
       false},
      {"paused here",
       [](ReceivingWorld& w, const auto&) {
         // A pause on Bob's own side is enough, even though both words still stand in the
         // agreement.
         incomingPartner(w,
                         [](PartnersFile::Partner& p) { p.agreement->pausedByMeAt = tallowmere::testing::at(1002); });
       },
       {"share.no_agreement"},
       false,
       false},
      {"stopped here after both words",
       [](ReceivingWorld& w, const auto&) {
         // The whole agreement is swapped for a stopped one, so the words given earlier no longer
         // count.
         incomingPartner(w, [](PartnersFile::Partner& p) {
           p.agreement = PartnersAgreement::stopped(tallowmere::testing::at(1003), std::nullopt);
         });
       },
       {"share.no_agreement"},
       false,
       false},
      {"wrap of 124 bytes",
       [](ReceivingWorld& w, const auto& s) { w.changeShare(s.shareID, [](RulesShare& d) { d.keyWrap->pop_back(); }); },
       {"share.unreadable"},
       false,
       false},
      {"wrap of 126 bytes",
       [](ReceivingWorld& w, const auto& s) {
         // One byte too many, where the case before is one too few. Together they pin the length
         // at exactly 125 bytes, so a check for a minimum alone would fail here.
         w.changeShare(s.shareID, [](RulesShare& d) { d.keyWrap->push_back(0); });
       },
       {"share.unreadable"},
       false,
       false},
      {"wrapped for another account",
       [](ReceivingWorld& w, const auto& s) {
         // This wrap is made the regular way for this very share, but to Carol's key. What stops
         // it is that Bob cannot open it, not its form.
         auto carol = receivingSignUp(*w.service, "carol@example.com");
         w.changeShare(s.shareID, [&](RulesShare& d) { d.keyWrap = ReceivingWorld::wrapFor(w.ada, carol, s); });
       },
       {"share.unreadable"},
       false,
       false},
      {"a part gone from storage",
       [](ReceivingWorld& w, const auto& s) {
         // Only the stored bytes go; the share still lists the part, so the gap shows when the
         // pass fetches it and not before.
         w.service->seed([&](RulesTables&, RulesDataTables& data) {
           data.shareParts.erase("shares/" + Wire::idText(s.shareID) + "/transcript");
         });
       },
       {"share.unreadable"},
       false,
       false},
      {"claim refused: wrong key",
       [](ReceivingWorld& w, const auto&) { incomingRefuseClaim(w, "share.wrong_key"); },
       {"share.wrong_key"},
       false,
       false},
      {"claim refused: already claimed",
       [](ReceivingWorld& w, const auto&) { incomingRefuseClaim(w, "share.already_claimed"); },
       {"share.already_claimed"},
       false,
       false},
      {"claim refused: withdrawn",
       [](ReceivingWorld& w, const auto&) { incomingRefuseClaim(w, "share.withdrawn"); },
       {"share.removed"},
       false,
       false},
      {"claim refused: not found",
       [](ReceivingWorld& w, const auto&) { incomingRefuseClaim(w, "share.not_found"); },
       {"share.removed"},
       false,
       false},
      {"claim refused: record missing",
       [](ReceivingWorld& w, const auto&) { incomingRefuseClaim(w, "share.record_missing"); },
       {"share.record_missing"},
       false,
       false},
      {"claim refused otherwise",
       [](ReceivingWorld& w, const auto&) { incomingRefuseClaim(w, "share.paused"); },
       {"share.send_failed"},
       false,
       false},
  };
  for (const auto& c : cases) {
    // A fresh world for each case, since log lines, service objects and knobs would otherwise
    // carry over into the next one.
    ReceivingWorld w;
    w.bobSharesWithAda();
    const auto sent = w.sendStanding();
    // The change comes after the send, so the share itself was sent in good order and only what
    // Bob's pass meets differs.
    c.change(w, sent);
    auto outcome = incomingPass(w);
    ASSERT_TRUE(outcome) << c.name;
    EXPECT_EQ(outcome->received, c.claimed ? 1 : 0) << c.name;
    EXPECT_EQ(w.sharingLines(), c.lines) << c.name;
    const auto share = w.serviceShare(sent.shareID);
    // Compared both ways: a claimed case must reach the claimed state, and the others must not.
    EXPECT_EQ(share.state == RulesShareState::claimed, c.claimed) << c.name;
    // Uploads go up before the claim, so in the cases refused at the claim the details and
    // transcript were already on the service. Zero here means the pass took them back after the
    // refusal.
    EXPECT_EQ(w.bobsObjects(SyncObjectKind::details).size(), c.objectsLeft ? 1u : 0u) << c.name;
    EXPECT_EQ(w.bobsObjects(SyncObjectKind::transcript).size(), c.objectsLeft ? 1u : 0u) << c.name;
    if (c.claimed) {
      EXPECT_EQ(share.claimedByAccountID, w.bob.id) << c.name;
      // The claim must name the record whose objects were just uploaded, or the share would point
      // at something Bob does not have.
      EXPECT_EQ(share.claimedRecordID, w.bobsObjects(SyncObjectKind::details).at(0).recordID) << c.name;
    }
    // A refusal is an answer. Only a claim whose answer never came is remembered for a later pass.
    EXPECT_TRUE(w.run->unanswered.empty()) << c.name;
    EXPECT_TRUE(w.store->records().empty()) << c.name;  // the record comes through record sync alone
  }
}

// The share is Ada's on the service, and her pin is in order; only the sender named inside the
// copy is wrong. That can be seen only after the copy is opened, so the check has to sit between
// the fetch and the first upload.
TEST(ClaimingIncoming, ACopyThatNamesAnotherSenderThanThePinIsNeitherUploadedNorClaimed) {
  struct Case {
    std::string name;
    // A function and not a value, because the account ids and keys exist only once the case's
    // world has been made.
    std::function<ShareManifest::Sender(const ReceivingWorld&)> sender;
  };
  for (const auto& c : std::vector<Case>{
           {"another account",
            [](const ReceivingWorld& w) {
              // Right key, wrong account: a matching key alone does not carry the check.
              return ShareManifest::Sender{w.bob.id, w.ada.publicKeyText(), "Ada"};
            }},
           {"another key",
            [](const ReceivingWorld& w) {
              return ShareManifest::Sender{w.ada.id, w.bob.publicKeyText(), "Ada"};
            }},
           {"the pinned key padded",
            [](const ReceivingWorld& w) {
              // The account is right and the key text differs by a single trailing character. The
              // pin is matched as exact text, so another spelling of a key is refused too.
              return ShareManifest::Sender{w.ada.id, w.ada.publicKeyText() + "=", "Ada"};
            }},
       }) {
    ReceivingWorld w;
    w.bobSharesWithAda();
    const auto sent = w.sendStandingFrom(w.ada, c.sender(w));
    // Counted after the setup, so that only the requests of Bob's pass are looked at and not those
    // that sent the share.
    const auto before = w.service->requests().size();
    auto outcome = incomingPass(w);
    ASSERT_TRUE(outcome) << c.name;
    EXPECT_EQ(outcome->received, 0) << c.name;
    EXPECT_EQ(w.sharingLines(), std::vector<std::string>{"share.pin_mismatch from=copy"}) << c.name;
    // The share is left waiting, not refused on the service, so a later pass can still take it if
    // the pin changes.
    EXPECT_EQ(w.serviceShare(sent.shareID).state, RulesShareState::waiting) << c.name;
    for (const auto& request : w.requestsSince(before)) {
      EXPECT_FALSE(request.starts_with("POST /v1/objects")) << c.name << ": " << request;
      EXPECT_FALSE(request.ends_with("/claim")) << c.name << ": " << request;
    }
  }
}

// A refused copy is remembered by the share as listed and the pin it was checked against: while
// both stand, later passes log the refusal again without reading a part; any change of either
// has the copy fetched and checked again.
TEST(ClaimingIncoming, ACopyRefusedForItsSenderIsFetchedAgainOnlyOnceTheShareOrThePinChanged) {
  struct Case {
    std::string name;
    std::function<void(RefusedCopy&)> change;  // to what the first pass remembered
    // Whether the second pass reads the parts from storage again.
    bool fetched;
  };
  const std::vector<Case> cases{
      {"nothing changed", [](RefusedCopy&) {}, false},
      {"another pin", [](RefusedCopy& copy) { copy.pinnedKey += "x"; }, true},
      {"a part of another size", [](RefusedCopy& copy) { copy.parts.back().size += 1; }, true},
      {"another key wrap", [](RefusedCopy& copy) { copy.keyWrap.back() ^= 1; }, true},
      {"another sender record", [](RefusedCopy& copy) { copy.senderRecordID = base::UUID::random(); }, true},
  };
  for (const auto& c : cases) {
    ReceivingWorld w;
    w.bobSharesWithAda();
    const auto sent = w.sendStandingFrom(w.ada, ShareManifest::Sender{w.ada.id, w.bob.publicKeyText(), "Ada"});
    ASSERT_TRUE(incomingPass(w)) << c.name;
    ASSERT_EQ(w.run->refused.count(sent.shareID), 1u) << c.name;
    // A copy by value, taken before the next line changes the entry in the run; the last check
    // compares against this untouched one.
    const auto remembered = w.run->refused.at(sent.shareID);
    // The case alters what was remembered instead of the share or the pin. The pass compares the
    // two sides, so a difference on either one has the same effect and the service need not be
    // touched.
    c.change(w.run->refused.at(sent.shareID));
    const auto before = w.service->requests().size();
    // The log keeps the first pass's line, so only the lines from this position on belong to the
    // second pass.
    const auto linesBefore = w.sharingLines().size();

    auto outcome = incomingPass(w);
    ASSERT_TRUE(outcome) << c.name;
    EXPECT_EQ(outcome->received, 0) << c.name;
    const auto lines = w.sharingLines();
    EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(linesBefore), lines.end()),
              std::vector<std::string>{"share.pin_mismatch from=copy"})
        << c.name;
    const auto requests = w.requestsSince(before);
    // Fetching again does not change the result: each case logs the same refusal, and only the
    // reads from storage tell a remembered refusal from a repeated check.
    EXPECT_EQ(std::ranges::count(requests, std::string("GET storage")) > 0, c.fetched) << c.name;
    for (const auto& request : requests) EXPECT_FALSE(request.ends_with("/claim")) << c.name << ": " << request;
    EXPECT_EQ(w.serviceShare(sent.shareID).state, RulesShareState::waiting) << c.name;
    // Checked again, the copy is remembered as it is listed now.
    ASSERT_EQ(w.run->refused.count(sent.shareID), 1u) << c.name;
    // In the changed cases this shows the entry was written anew: the "x" added to the pin, for
    // example, is gone again.
    EXPECT_EQ(w.run->refused.at(sent.shareID), remembered) << c.name;
  }
}

// Two refused shares, of which one is withdrawn, show that entries are dropped one by one.
// Clearing the whole map would fail on the kept share, and never clearing it on the withdrawn one.
TEST_F(ReceivingTest, ARefusedCopyIsForgottenOnceItsShareIsNoLongerOffered) {
  bobSharesWithAda();
  const auto refused = sendStandingFrom(ada, ShareManifest::Sender{ada.id, bob.publicKeyText(), "Ada"});
  const auto kept = sendStandingFrom(ada, ShareManifest::Sender{ada.id, bob.publicKeyText(), "Ada"});
  ASSERT_TRUE(incomingPass(*this));
  ASSERT_EQ(run->refused.size(), 2u);

  ASSERT_TRUE(service->shares().withdrawShare(ada.token, refused.shareID, false, {}));
  ASSERT_TRUE(incomingPass(*this));
  EXPECT_EQ(run->refused.count(refused.shareID), 0u);
  EXPECT_EQ(run->refused.count(kept.shareID), 1u);
}

// Follows one share with three images through the whole claim: the order of requests, the objects
// as sealed for Bob, the record's details and the receipt left for Ada.
TEST_F(ReceivingTest, ASharesRecordGoesUpAsBobsOwnSealedObjectsBeforeTheClaim) {
  bobSharesWithAda();
  const auto sent = sendStanding(3);
  const auto before = service->requests().size();
  ASSERT_TRUE(incomingPass(*this));

  // Each upload is started, put and committed before the next; the claim comes last.
  std::vector<std::string> order;
  const std::string starts = "POST /v1/objects/";
  for (const auto& request : requestsSince(before)) {
    // The kind is the text between the prefix and the next slash: a path going on with "image/"
    // and an id gives "image".
    if (request.starts_with(starts))
      order.push_back(request.substr(starts.size(), request.find('/', starts.size()) - starts.size()));
    if (request.starts_with("POST /v1/uploads/")) order.push_back("commit");
    if (request == "PUT storage") order.push_back("put");
    if (request.ends_with("/claim")) order.push_back("claim");
  }
  // Five objects of three steps each and one claim make sixteen entries. The details follow the
  // transcript and the images, and the claim waits until the last commit.
  EXPECT_EQ(order, (std::vector<std::string>{"transcript", "put", "commit", "image", "put", "commit", "image", "put",
                                             "commit", "image", "put", "commit", "details", "put", "commit", "claim"}));

  // Each object opens under Bob's key with the binding record sync rebuilds from its row.
  const auto rows = service->objects().objectRows(bob.email);
  ASSERT_EQ(rows.size(), 5u);
  // Taken from the first row and then required of the rest, so all five objects belong to one
  // record; the count is asserted first because front() needs a row.
  const base::UUID recordID = rows.front().recordID;
  for (const auto& row : rows) {
    EXPECT_EQ(row.recordID, recordID);
    auto stored = service->objects().snapshot(bob.email, row.kind, row.objectID);
    ASSERT_TRUE(stored && stored->bytes);
    // The binding is built from the row's own fields and Bob's account. An object sealed with
    // another record, format or moment than its row states would not open here.
    const ObjectBinding binding{bob.id,       row.recordID,    std::string(base::toText(row.kind)),
                                row.objectID, *row.formatKind, *row.formatVersion,
                                row.updatedAt};
    // Opened with Bob's account key and not the share's key: the parts were sealed anew for him
    // and not passed on as Ada sent them.
    auto opened = ObjectCipher::open(*stored->bytes, binding, bob.key);
    ASSERT_TRUE(opened) << base::toText(row.kind);
    if (row.kind == SyncObjectKind::details) {
      auto details =
          marlowgate::VersionedFile::decode<RecordingDetails>(base::textOf(*opened), FileKinds::recordingDetails());
      ASSERT_TRUE(details);
      ASSERT_TRUE(details->record.received);
      EXPECT_EQ(details->record.received->how, RecordingDetails::Received::How::ongoing);
      // The share's id inside the record is what ties the two together later, when a record is
      // already in the store and its share is still offered.
      EXPECT_EQ(details->record.received->shareID, sent.shareID);
      EXPECT_EQ(details->record.id, recordID);
      EXPECT_EQ(details->record.images.size(), 3u);
    }
    if (row.kind == SyncObjectKind::image) {
      EXPECT_TRUE(base::textOf(*opened).starts_with("image "));
    }
  }
  EXPECT_EQ(serviceShare(sent.shareID).claimedRecordID, recordID);
  // The receipt Bob left opens for Ada under the share's key and names Bob.
  auto receipt = ShareReceipt::opened(*serviceShare(sent.shareID).receipt, sent.shareID, sent.key);
  ASSERT_TRUE(receipt);
  EXPECT_EQ(*receipt, ShareReceipt::of(bob.id, bob.pair, bob.email));
}

// The outcome of the claim is unknown, so the uploads must stay: deleting them could empty a
// record the claim did go through for. The run remembers the record and what was written, and the
// next pass repeats only the claim.
TEST_F(ReceivingTest, AClaimWithoutAnAnswerIsAnsweredAgainNextPassWithoutFetchingOrUploadingAgain) {
  bobSharesWithAda();
  const auto sent = sendStanding();
  service->changeKnobs([](DoubleKnobs& knobs) { knobs.failsNextClaim = true; });
  auto first = incomingPass(*this);
  EXPECT_TRUE(incomingUnreachable(first));
  ASSERT_EQ(run->unanswered.count(sent.shareID), 1u);
  const auto remembered = run->unanswered.at(sent.shareID);
  // No images were sent, so the two objects are the transcript and the details, kept in the order
  // they went up.
  EXPECT_EQ(remembered.written.size(), 2u);
  EXPECT_EQ(remembered.written.front().kind, SyncObjectKind::transcript);
  EXPECT_EQ(remembered.written.back().kind, SyncObjectKind::details);
  EXPECT_EQ(bobsObjects(SyncObjectKind::details).size(), 1u);  // the uploads stay

  const auto before = service->requests().size();
  auto second = incomingPass(*this);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->received, 1);
  EXPECT_TRUE(run->unanswered.empty());
  // The second claim names the remembered record. A fresh id would leave the first uploads without
  // a share behind them.
  EXPECT_EQ(serviceShare(sent.shareID).claimedRecordID, remembered.recordID);
  for (const auto& request : requestsSince(before)) {
    EXPECT_NE(request, "GET storage");
    EXPECT_FALSE(request.starts_with("POST /v1/objects")) << request;
  }
  EXPECT_EQ(bobsObjects(SyncObjectKind::details).size(), 1u);
}

// Here the run remembers nothing; the stored record that names the share is all the pass has to go
// by. Without that lookup the share would be fetched again and end up as a second record.
TEST_F(ReceivingTest, AShareWhoseRecordReachedTheStoreIsClaimedIntoItWithoutAnUpload) {
  bobSharesWithAda();
  const auto sent = sendStanding();
  // As after a restart: the record of an unanswered claim came down through record sync.
  const base::UUID recordID = base::UUID::random();
  const std::string moment = Wire::momentText(clock->now());
  // The service can refuse a claim because its record is missing, so the record's details object
  // is put there first. Its declared size of 1 matches the single byte put below, and those
  // contents are never read in this test.
  auto started = service->objects().startUpload(
      bob.token, SyncUpload{SyncObjectKind::details, recordID, recordID, moment, moment, "recording-details", 9, 1, 0});
  ASSERT_TRUE(started);
  ASSERT_TRUE(service->objects().putObject(base::Bytes{1}, started->url));
  ASSERT_TRUE(service->objects().commitUpload(bob.token, started->uploadID));
  putReceivedRecord(recordID, sent.shareID, ada.id);

  const auto before = service->requests().size();
  auto outcome = incomingPass(*this);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->received, 1);
  EXPECT_EQ(serviceShare(sent.shareID).claimedRecordID, recordID);
  for (const auto& request : requestsSince(before)) {
    EXPECT_NE(request, "GET storage");
    EXPECT_FALSE(request.starts_with("POST /v1/objects")) << request;
  }
}

// Four shares in a row: one refused and logged, one claimed, one whose first read fails, one never
// reached. A refusal concerns its own share, while an unreachable service would fail the rest as
// well.
TEST_F(ReceivingTest, OnlyAnUnansweredCallEndsTheStepAndTheSharesAfterItWaitForTheNextPass) {
  bobSharesWithAda();
  auto carol = receivingSignUp(*service, "carol@example.com");
  // Carol needs an agreement on the service to be able to send, but Bob's partners file still has
  // no pin for her.
  agreeOnTheService(carol);
  const auto unpinned = sendStandingFrom(carol);  // logged, and the next share follows
  const auto claimed = sendStanding();
  const auto unreached = sendStanding();
  const auto untried = sendStanding();
  // The claimed share's three parts are read; then the storage cannot be reached.
  FakeService* double_ = service.get();
  int gets = 0;
  service->changeKnobs([&](DoubleKnobs& knobs) {
    // The hook runs on a storage read and, on the third, arms a fault for the next one. The
    // claimed share therefore gets all its parts and the following share fails on its first.
    knobs.holdGets = [double_, &gets] {
      if (++gets == 3)
        double_->changeKnobs([](DoubleKnobs& k) {
          k.failsNextRequest = DoubleFault{{"GET", "storage"}, 503, "service.unavailable", std::nullopt};
        });
    };
  });
  // The step is called directly because incomingPass would discard the outcome of a failed run,
  // and the count it had reached is checked below.
  SharesPassOutcome outcome;
  auto done = IncomingShareClaims(*run).claimIncoming(outcome);
  ASSERT_FALSE(done);
  EXPECT_TRUE(isUnreachable(done.error()));
  // What was claimed before the failure stays counted, although the step as a whole returns an
  // error.
  EXPECT_EQ(outcome.received, 1);
  EXPECT_EQ(sharingLines(), std::vector<std::string>{"share.no_pin"});
  EXPECT_EQ(gets, 3);  // the failed read answers nothing, and the fourth share is never fetched
  EXPECT_EQ(serviceShare(unpinned.shareID).state, RulesShareState::waiting);
  EXPECT_EQ(serviceShare(claimed.shareID).state, RulesShareState::claimed);
  EXPECT_EQ(serviceShare(unreached.shareID).state, RulesShareState::waiting);
  EXPECT_EQ(serviceShare(untried.shareID).state, RulesShareState::waiting);
  // The failure struck a read, before any claim for that share was sent, so there is no claim to
  // repeat.
  EXPECT_TRUE(run->unanswered.empty());
}

// Without Bob's key pair or his pins no share can be judged. This is therefore a failure of the
// step, and no share is blamed for it with a line of its own.
TEST(ClaimingIncoming, AKeyPairOrPartnersFileThatDoesNotOpenEndsTheStepBeforeAnyShare) {
  struct Case {
    std::string name;
    std::function<void(ReceivingWorld&)> change;
  };
  for (const auto& c : std::vector<Case>{
           {"key pair sealed under another key",
            [](ReceivingWorld& w) {
              auto setup = w.setupOf(w.bob, w.store);
              // Bob's key pair on the service stays as it was; this run holds a new account key
              // that does not open it.
              setup.accountKey = AccountKey::make();
              w.run = std::make_unique<DoublePassRun>(setup);
            }},
           {"partners file sealed for another account",
            [](ReceivingWorld& w) {
              auto row = w.service->shares().partners(w.bob.token);
              // Bob's own key and the next revision are right, and only the account it is sealed
              // for is Ada's. The service takes the write, so the mismatch first shows when Bob's
              // pass opens the file.
              auto sealed =
                  PartnersFile({ReceivingWorld::pinnedPartner(w.ada)}).seal(w.bob.key, w.ada.id, row->revision + 1);
              ASSERT_TRUE(w.service->shares().writePartners(w.bob.token, *sealed, row->revision));
            }},
       }) {
    ReceivingWorld w;
    w.bobSharesWithAda();
    const auto sent = w.sendStanding();
    c.change(w);
    SharesPassOutcome outcome;
    auto done = IncomingShareClaims(*w.run).claimIncoming(outcome);
    ASSERT_FALSE(done) << c.name;
    EXPECT_EQ(done.error(), SharesFailure(ShareRefusal::unreadable)) << c.name;
    EXPECT_TRUE(w.sharingLines().empty()) << c.name;
    EXPECT_EQ(w.serviceShare(sent.shareID).state, RulesShareState::waiting) << c.name;
    EXPECT_TRUE(w.bobsObjects(SyncObjectKind::details).empty()) << c.name;
  }
}

TEST_F(ReceivingTest, WithSyncOffNothingIsAskedAndNothingClaimed) {
  bobSharesWithAda();
  sendStanding();
  // Switched off after the share was sent, so there is something to claim and the pass still
  // leaves it. That counts as a normal end with an empty outcome, not as a failure.
  syncOn = false;
  const auto before = service->requests().size();
  auto outcome = incomingPass(*this);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(*outcome, SharesPassOutcome{});
  EXPECT_TRUE(requestsSince(before).empty());
}

TEST_F(ReceivingTest, NothingIncomingAndNothingLeftBehindIsOneRequest) {
  const auto before = service->requests().size();
  auto outcome = incomingPass(*this);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(requestsSince(before), std::vector<std::string>{"GET /v1/shares/incoming"});
  // The key pair and the partners file are read only when a share is offered, which keeps an idle
  // pass at a single request.
  EXPECT_EQ(run->pairReads + run->partnersReads, 0);
}

// Covers what earlier passes left behind for shares no longer offered. The account's own list of
// shares decides: a record its share was claimed into stays, and another one is given up.
TEST(RetiringWhatNoShareStandsBehind, KeepsWhatStandsClaimedIntoItselfAndGivesUpTheRest) {
  // The trailing underscore is needed because "not" is a reserved word in C++.
  enum class Claimed { intoItself, intoAnother, not_ };
  struct Case {
    std::string name;
    bool staleClaim;      // a claim left unanswered for a share no longer offered
    bool receivedRecord;  // a record received every meeting through it, live here
    Claimed claimed;
    // Deletions sent to the service at once, for the uploads of an unanswered claim.
    std::size_t tombstones;
    // Whether the store ends up holding a deletion for the record.
    bool holds;
  };
  // A record that is only on the service has its two uploads deleted directly. One that is live in
  // the store gets a held deletion instead and no request; when both apply, the store's way wins,
  // with 0 tombstones and a hold.
  for (const auto& c : std::vector<Case>{
           {"unanswered, claimed into its record", true, false, Claimed::intoItself, 0, false},
           {"unanswered, never claimed", true, false, Claimed::not_, 2, false},
           {"unanswered, claimed into another record", true, false, Claimed::intoAnother, 2, false},
           {"received, claimed into it", false, true, Claimed::intoItself, 0, false},
           {"received, claimed into another record", false, true, Claimed::intoAnother, 0, true},
           {"received, never claimed", false, true, Claimed::not_, 0, true},
           {"both, claimed into another record", true, true, Claimed::intoAnother, 0, true},
       }) {
    ReceivingWorld w;
    const base::UUID shareID = base::UUID::random();
    const base::UUID recordID = base::UUID::random();
    if (c.staleClaim) w.run->setUnansweredClaim(shareID, UnansweredClaim{recordID, w.uploadedFor(recordID)});
    if (c.receivedRecord) w.putReceivedRecord(recordID, shareID, w.ada.id);
    // For the case of another record a random id stands in the claim, so it cannot match the one
    // left behind here.
    if (c.claimed != Claimed::not_)
      w.service->shares().scriptClaimedStandingShare(
          w.ada.id, w.bob.id, shareID, c.claimed == Claimed::intoItself ? recordID : base::UUID::random());
    const auto before = w.service->requests().size();
    auto outcome = incomingPass(w);
    ASSERT_TRUE(outcome) << c.name;
    EXPECT_EQ(*outcome, SharesPassOutcome{}) << c.name;
    // The unanswered claim is dropped in each case, whether its record was kept or given up, so
    // the next pass does not look at it again.
    EXPECT_TRUE(w.run->unanswered.empty()) << c.name;
    const auto requests = w.requestsSince(before);
    // Exact text, so the request for the incoming shares is not counted. One read serves both
    // kinds of leftovers, also in the case that has the two at once.
    EXPECT_EQ(std::ranges::count(requests, "GET /v1/shares"), 1) << c.name;
    EXPECT_EQ(std::ranges::count_if(requests, [](const auto& r) { return r.starts_with("DELETE /v1/objects/"); }),
              static_cast<std::ptrdiff_t>(c.tombstones))
        << c.name;
    EXPECT_EQ(w.store->sync().heldDeletion(recordID).has_value(), c.holds) << c.name;
    EXPECT_EQ(w.run->pairReads + w.run->partnersReads, 0) << c.name;  // nothing is offered
  }
}

// A stored record and an unanswered claim both point at a share that is still offered. The offer
// itself shows they are not left behind, so the extra request for the account's shares is saved.
TEST_F(ReceivingTest, WhatStillHasItsShareOfferedIsNotLookedAtAndTheAccountsSharesAreNotRead) {
  bobSharesWithAda();
  const auto sent = sendStanding();
  putReceivedRecord(base::UUID::random(), sent.shareID, ada.id);
  run->setUnansweredClaim(sent.shareID, UnansweredClaim{base::UUID::random(), {}});
  const auto before = service->requests().size();
  ASSERT_TRUE(incomingPass(*this));
  EXPECT_EQ(std::ranges::count(requestsSince(before), "GET /v1/shares"), 0);
}

// Without the list, a record that was claimed and one that never was look the same, so giving
// anything up could delete a record Bob rightly holds.
TEST_F(ReceivingTest, WhenTheAccountsSharesCannotBeReadNothingIsRetiredAndTheStepEnds) {
  const base::UUID shareID = base::UUID::random();
  const UnansweredClaim claim{base::UUID::random(), {}};
  putReceivedRecord(base::UUID::random(), base::UUID::random(), ada.id);
  // The signed-in call lists the incoming shares, then cannot reach the service.
  auto setup = setupOf(bob, store);
  int calls = 0;
  // The first call runs its body and lists the incoming shares; from the second on the service
  // counts as unreachable. The check for two calls below shows the step stops there without
  // another try.
  setup.authorize = [token = bob.token, &calls](const SharesSetup::Body& body) -> ServiceDone {
    if (++calls > 1) return std::unexpected(ServiceError(ServiceUnreachable{}));
    return body(token);
  };
  run = std::make_unique<DoublePassRun>(setup);
  // Set after the run was replaced, since the unanswered claims live in the run and would have
  // gone with the old one.
  run->setUnansweredClaim(shareID, claim);
  auto outcome = incomingPass(*this);
  EXPECT_TRUE(incomingUnreachable(outcome));
  EXPECT_EQ(calls, 2);
  // The claim is kept exactly as it was, so a later pass that can read the list still has it to
  // decide on.
  EXPECT_EQ(run->unanswered, (std::map<base::UUID, UnansweredClaim>{{shareID, claim}}));
  EXPECT_TRUE(store->sync().heldDeletions().empty());
}

}  // namespace
