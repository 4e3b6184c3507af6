// Shares at the double through its loopback front: the program's own HTTPS client and libcurl
// reach the same answers as in process, and the part bytes go up to and come back from the front.

#include <gtest/gtest.h>

#include <set>

#include "base/Clock.hpp"
#include "base/Digest.hpp"
#include "core/Service/HttpsServiceClient.hpp"
#include "core/Service/Wire.hpp"
#include "core/ServiceDouble/FakeService.hpp"
#include "core/ServiceRules/RulesAccounts.hpp"
#include "platform/Network/CurlServiceTransport.hpp"
#include "platform/ServiceDouble/DoubleFront.hpp"
#include "platform/ServiceDouble/tests/FrontFixture.hpp"

namespace tallowmere::testing {
namespace {

// Follows one link share between two accounts from upload to claim, then the sharing agreement
// that comes out of the claim, and last the partners file and the terms. The script runs on an
// in-process double and again through the front, and the two lists of lines must match, with many
// lines also pinned word for word. State builds up from step to step: the claim closes the link's
// read address and creates the agreement that the later steps acknowledge, pause, stop and ask for
// again. The fixture type signs up both accounts and keeps their tokens.
struct SharesReached : FrontReached {
  std::string ada, bob;
  explicit SharesReached(bool throughFront) : FrontReached(throughFront) {
    ada = signUp("ada@example.com", "a0000000-0000-4000-8000-00000000000a", "d0000000-0000-4000-8000-00000000000a");
    bob = signUp("bob@example.com", "b0000000-0000-4000-8000-00000000000b", "d0000000-0000-4000-8000-00000000000b");
  }
};

// Needs a fresh fixture, since the pinned lines count on a single share, a single agreement and a
// partners file still at revision 0. Some steps are meant to be refused, and the steps after them
// show that the refusal changed nothing.
std::vector<std::string> sharesConformanceRun(SharesReached& reached) {
  ServiceClient& client = reached.client();
  std::vector<std::string> lines;
  auto note = [&](const std::string& step, std::string line) { lines.push_back(step + ": " + std::move(line)); };
  // Taken from the fixture's clock, not the system's, and used again as the moment of the new ask
  // near the end.
  const std::string now = Wire::momentText(reached.clock.now());
  const base::UUID adaRecord = *base::UUID::fromText("10000000-0000-4000-8000-000000000001");
  const base::UUID bobCopy = *base::UUID::fromText("20000000-0000-4000-8000-000000000002");
  const base::UUID shareID = *base::UUID::fromText("30000000-0000-4000-8000-000000000003");
  // The share request carries only the SHA-256 of this token; the claim presents the token itself.
  const base::Bytes token(32, 0x7A);
  // Gives both accounts a committed details object before any sharing: the record to be shared for
  // the first, and the copy named in the claim for the second. Nothing is noted here, so a failure
  // in this loop gets no line of its own.
  for (const auto& [who, record] : {std::pair{reached.ada, adaRecord}, std::pair{reached.bob, bobCopy}}) {
    auto started =
        client.objects().startUpload(who, SyncUpload{SyncObjectKind::details, record, record, now, now, "s", 1, 1, 0});
    (void)client.objects().putObject(base::bytesOf("d"), started ? started->url : "");
    (void)client.objects().commitUpload(who, started ? started->uploadID : base::UUID{});
  }
  // The sizes differ on purpose. The loop below uploads exactly as many bytes as each part
  // declares, so a read of "pppp" can only be the details part, the one of size 4.
  const ShareRequest request{shareID,
                             ShareKind::link,
                             adaRecord,
                             true,
                             std::nullopt,
                             std::nullopt,
                             {{"manifest", 3}, {"details", 4}, {"transcript", 5}},
                             *base::digest::sha256(token)};
  auto uploads = client.shares().createShare(reached.ada, request);
  // Parts come back in the order of the request, manifest first. The text ends in a space, which
  // the pinned line carries too.
  note("create", frontLine(uploads, [](const std::vector<SharePartAddress>& u) {
         std::string text;
         for (const auto& part : u) text += part.name + ":" + std::to_string(part.size) + " ";
         return text;
       }));
  // No part is up yet, so the answer is share.part_missing. The early attempt does no harm: the
  // same commit succeeds once the parts are in.
  note("commit early", frontDone(client.shares().commitShare(reached.ada, shareID)));
  // After a failed create the list is empty and the loop notes nothing.
  for (const auto& part : uploads.value_or(std::vector<SharePartAddress>{}))
    note("put " + part.name, frontDone(client.objects().putObject(base::Bytes(part.size, 'p'), part.url)));
  note("commit", frontDone(client.shares().commitShare(reached.ada, shareID)));
  // Takes the share's ID and no account token. The opened share lists details first, unlike the
  // answer to the create.
  auto opened = client.shares().share(shareID);
  note("open", frontLine(opened, [](const ShareOpenedAnswer& o) {
         return std::string(base::toText(o.state)) + " " + std::to_string(o.parts.size()) + " first " + o.parts[0].name;
       }));
  // Kept for three uses: a read that works, a put that must be refused, and a read after the claim
  // that must find nothing.
  const std::string readURL = opened && !opened->parts.empty() ? opened->parts[0].url : "";
  note("read a part", frontLine(client.objects().getObject(readURL),
                                [](const std::optional<base::Bytes>& b) { return b ? base::textOf(*b) : "none"; }));
  note("put through a read address", frontDone(client.objects().putObject(base::bytesOf("x"), readURL)));
  // A token that does not match the hash in the request gets share.wrong_key, and the share can
  // still be claimed in the next step.
  note("claim with another token",
       frontLine(client.shares().claimShare(reached.bob, shareID, bobCopy, ShareAnswerWord::notNow, std::nullopt,
                                            base::Bytes(32, 0), std::nullopt),
                 [](ShareMoment) { return std::string(); }));
  // The receipt and the proof given here come back later on the other account's side, the receipt
  // in its sent list and the proof in the agreement.
  note("claim", frontLine(client.shares().claimShare(reached.bob, shareID, bobCopy, ShareAnswerWord::agree,
                                                     base::bytesOf("receipt"), token, base::bytesOf("proof")),
                          [](ShareMoment at) { return Wire::momentText(at); }));
  // The address that gave "pppp" before the claim now gives an empty answer, "ok none", and not an
  // error.
  note("read after the claim", frontLine(client.objects().getObject(readURL), [](const std::optional<base::Bytes>& b) {
         return b ? base::textOf(*b) : "none";
       }));
  note("sent", frontLine(client.shares().shares(reached.ada), [](const AccountShares& s) {
         return std::to_string(s.sent.size()) + " " + std::string(base::toText(s.sent[0].state)) + " receipt " +
                base::textOf(s.sent[0].receipt.value_or(base::Bytes{}));
       }));
  // The claimed record should be the copy named in the claim. This line is not pinned, so only the
  // comparison of the two runs covers it.
  note("claimed", frontLine(client.shares().shares(reached.bob), [](const AccountShares& s) {
         return std::to_string(s.claimed.size()) + " " + Wire::idText(s.claimed[0].claimedRecordID);
       }));
  note("incoming", frontLine(client.shares().incomingShares(reached.bob),
                             [](const std::vector<IncomingShare>& s) { return std::to_string(s.size()); }));
  // No askSharing call has been made yet: the agreement comes from the share and its claim with
  // "agree". Seen from the sharing account it is "asked by me", with the claimer's proof on their
  // side.
  auto agreements = client.shares().sharing(reached.ada);
  note("agreements", frontLine(agreements, [](const std::vector<SharingAgreement>& list) {
         return std::to_string(list.size()) + " " + std::string(base::toText(list[0].state)) + " asked by " +
                std::string(base::toText(*list[0].askedBy)) + " their agree " +
                base::textOf(list[0].theirs.agreeProof.value_or(base::Bytes{}));
       }));
  const base::UUID agreementID = agreements && !agreements->empty() ? agreements->front().id : base::UUID{};
  // Shared by the steps below that note nothing but the agreement's state.
  auto state = [](const SharingAgreement& a) { return std::string(base::toText(a.state)); };
  // The acknowledgement belongs to the side that asked, so the asked side gets sharing.wrong_side.
  // The agreement stays as it was, and the asker's own acknowledgement turns it on.
  note("ack by the asked side",
       frontLine(client.shares().changeSharing(reached.bob, agreementID,
                                               {SharingChange::Ack{base::bytesOf("a"), base::bytesOf("b")}}),
                 state));
  note("ack",
       frontLine(client.shares().changeSharing(reached.ada, agreementID,
                                               {SharingChange::Ack{base::bytesOf("ack"), base::bytesOf("proof")}}),
                 state));
  note("pause", frontLine(client.shares().changeSharing(reached.bob, agreementID, {SharingChange::Pause{}}), state));
  // The side that stops does not see the seal it sent: its answer reads "seal 0", while the other
  // side's view just below reads "them seal 1".
  note("stop", frontLine(client.shares().changeSharing(reached.ada, agreementID, {SharingChange::Stop{true}},
                                                       MomentSeal{base::Bytes(32, 3), "2026-01-01T00:00:00.000Z"}),
                         [](const SharingAgreement& a) {
                           return std::string(base::toText(a.state)) + " seal " +
                                  std::to_string(a.stopSeal.has_value());
                         }));
  note("their view", frontLine(client.shares().sharing(reached.bob), [](const std::vector<SharingAgreement>& list) {
         return std::string(base::toText(*list[0].stoppedBy)) + " seal " + std::to_string(list[0].stopSeal.has_value());
       }));
  // A stopped agreement can be asked for again under the same ID, this time by the other account,
  // and returns to "asked". The UUID is the one the first account signed up with, so the two texts
  // must stay equal.
  note("ask again",
       frontLine(client.shares().askSharing(reached.bob, *base::UUID::fromText("a0000000-0000-4000-8000-00000000000a"),
                                            agreementID, base::bytesOf("ask"), now),
                 state));
  // Too late by now: the claim has already happened, so the answer is share.already_claimed.
  note("withdraw a claimed link",
       frontDone(client.shares().withdrawShare(reached.ada, shareID, true, {{shareID, base::Bytes(32, 1)}})));
  // Notes the number of parts without reading the first one, as the earlier opening did, because a
  // claimed share lists none.
  note("open a claimed link", frontLine(client.shares().share(shareID), [](const ShareOpenedAnswer& o) {
         return std::string(base::toText(o.state)) + " " + std::to_string(o.parts.size());
       }));
  note("partners", frontLine(client.shares().partners(reached.ada), [](const PartnersRow& row) {
         return std::to_string(row.revision) + " " + std::to_string(row.sealed.has_value());
       }));
  const SealedBytes file{base::bytesOf("sealed partners"), base::bytesOf("nonce")};
  // The last argument is the revision the writer started from. Writing from 0 gives revision 1.
  note("write partners", frontLine(client.shares().writePartners(reached.ada, file, 0),
                                   [](std::int64_t r) { return std::to_string(r); }));
  // Still names revision 0 although the file is at 1, so it gets partners.conflict. The read that
  // follows finds revision 1 and the same sealed bytes.
  note("write from an old revision", frontLine(client.shares().writePartners(reached.ada, file, 0),
                                               [](std::int64_t r) { return std::to_string(r); }));
  note("partners again", frontLine(client.shares().partners(reached.ada), [&](const PartnersRow& row) {
         return std::to_string(row.revision) + " same " + std::to_string(row.sealed == file);
       }));
  // Done directly on the double in both runs, and before the terms are read. The resulting line is
  // compared between the runs but not pinned.
  reached.service->account().acceptTermsOnTheWeb("bob@example.com", 3, 4, reached.clock.now());
  note("terms", frontLine(client.shares().accountTerms(reached.bob), [](const AccountTerms& t) {
         return std::to_string(t.required) + " " + std::to_string(t.madeViaShare) + " " +
                std::to_string(t.termsVersion.value_or(0)) + " " +
                Wire::momentText(t.acceptedAt.value_or(ShareMoment{}));
       }));
  return lines;
}

TEST(DoubleSharesConformance, TheFrontAnswersSharesAsTheDoubleDoesInProcess) {
  // Two separate fixtures, so that neither run meets shares, agreements or revisions left by the
  // other.
  SharesReached inProcess(false), throughFront(true);
  const auto expected = sharesConformanceRun(inProcess);
  const auto served = sharesConformanceRun(throughFront);
  ASSERT_EQ(served.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(served[i], expected[i]);
  // Steps such as the claim, whose line holds a moment, are left out of the pinned list and rest
  // on the comparison above.
  const std::set<std::string> pinned(expected.begin(), expected.end());
  for (const auto* line : {"create: ok manifest:3 details:4 transcript:5 ",
                           "commit early: 409 share.part_missing",
                           "commit: ok",
                           "open: ok waiting 3 first details",
                           "read a part: ok pppp",
                           "put through a read address: 403 storage.refused",
                           "claim with another token: 403 share.wrong_key",
                           "read after the claim: ok none",
                           "sent: ok 1 claimed receipt receipt",
                           "incoming: ok 0",
                           "withdraw a claimed link: 409 share.already_claimed",
                           "open a claimed link: ok claimed 0",
                           "agreements: ok 1 asked asked by me their agree proof",
                           "ack by the asked side: 403 sharing.wrong_side",
                           "ack: ok on",
                           "pause: ok paused",
                           "stop: ok stopped seal 0",
                           "their view: ok them seal 1",
                           "ask again: ok asked",
                           "partners: ok 0 0",
                           "write partners: ok 1",
                           "write from an old revision: 409 partners.conflict",
                           "partners again: ok 1 same 1"})
    EXPECT_TRUE(pinned.contains(line)) << line;
}

}  // namespace
}  // namespace tallowmere::testing
