#pragma once

#include <atomic>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <utility>

#include "base/Bytes.hpp"
#include "base/SerialQueue.hpp"
#include "base/UUID.hpp"
#include "core/Service/ServiceSharing.hpp"
#include "core/Service/SharingState.hpp"
#include "core/Shares/IncomingShareSteps.hpp"
#include "core/Shares/LinkShareReceiver.hpp"
#include "core/Shares/SharesPassRun.hpp"
#include "core/Sharing/PartnersAgreement.hpp"
#include "core/Sharing/ShareKey.hpp"
#include "core/Sharing/SharingPairKey.hpp"
#include "core/Store/Rows/RecordRow.hpp"
#include "core/Store/Shares/ShareRow.hpp"
#include "packages/logging/LogName.hpp"

namespace tallowmere {

class SyncLoop;
struct ShareCopy;

// A link share just made: its pending row and the link to hand out. The link carries the share's
// key: show it, copy it, never log or count it.
struct MadeLinkShare {
  ShareRow row;
  std::string link;
  bool operator==(const MadeLinkShare&) const = default;
};

// The sharing pass of one signed-in account: sends the shares that wait, reads what the service
// knows of this account's shares, passes deletions on, mirrors the every-meeting agreements and
// the partners file, and claims incoming shares; and it carries out the person's sharing actions.
//
// An actor: all of its state lives on its queue "app.tallowmere.shares" and is touched there only.
// A pass is driven from a thread of its own (the loop's, or the caller of `pass`) as a run of
// steps on that queue, one service request or one local write each, so an action of the person
// (a withdrawal during an upload of hundreds of megabytes) runs between two steps, never after the
// whole pass. A step that writes a row back after a wait reads it again first.
//
// Threads: every operation blocks its caller until done and may be called from any thread except
// the main thread and the pass's own queue (the library runs them on a worker and posts the answer
// back through the main queue). `nudge` and `offline` never wait and may be called from anywhere.
class SharesPass final : public SharesPassRun {
 public:
  // The refusal codes that keep a share from being tried again until its record changes.
  static const std::set<std::string>& heldUntilTheRecordChanges();

  explicit SharesPass(SharesSetup setup, std::unique_ptr<IncomingShareSteps> steps = makeIncomingShareSteps());
  // Stops the loop and waits for a pass in progress.
  ~SharesPass() override;
  SharesPass(const SharesPass&) = delete;
  SharesPass& operator=(const SharesPass&) = delete;

  // ---- the loop
  // Starts the loop unless it runs: the first pass at once, then one every 300 s, one after each
  // wake, and after a failed pass one more once the back-off (5 s doubling to 600 s, or a 429's
  // longer wait) has passed. Passes never overlap.
  void start();
  // Ends the loop; a pass in progress runs to its end. The answer is ready once that pass (if any)
  // has ended, so a new account's pass can wait for it before it starts on the same store.
  std::shared_future<void> stop();
  // Asks the loop for one more pass; any number of nudges during a pass give one. Nothing without a loop.
  void nudge();
  // Runs one pass that begins after this call (after the pass in progress, if any) and gives its
  // counts or its first failure.
  SharesResult<SharesPassOutcome> pass();
  // Whether the last pass failed first because the service could not be reached.
  bool offline() const { return offline_.load(); }

  // ---- making shares (write pending rows only; the next pass sends them)
  // A link share of a record whose transcript is final: `notAllowed` without the "sharing"
  // consent, `unreadable` for a missing or deleted record, `transcriptNotFinal`; a row that
  // cannot be stored fails with `unreadable` (a link is handed out only once its row is stored).
  SharesResult<MadeLinkShare> makeLinkShare(const base::UUID& recordID, const std::optional<base::UUID>& personID,
                                            bool images, bool asksOngoing, const std::string& site);
  // The standing shares of a record whose transcript just became final, one per every-meeting
  // partner among its speakers; wakes the loop when it made any. Gives how many it made.
  std::int64_t makeStandingShares(const base::UUID& recordID);

  // ---- receiving a link the person opened here
  // Claims the link's share as this account's own record (`LinkShareReceiver`), between two steps
  // of a pass; the record then comes down through record sync.
  LinkReceiving receiveLink(const ShareLink::Parsed& link);

  // ---- withdrawing and noting
  // Withdraws a pending or sent share here and on the service (the recipient's copy goes too).
  SharesDone withdraw(const base::UUID& shareID);
  // Withdraws a share that was claimed, leaving the recipient's copy with them.
  SharesDone withdrawKeepingMine(const base::UUID& shareID);
  // Notes how the link was handed on; the usage event once per share.
  void setSentVia(ShareSentVia via, const base::UUID& shareID);

  // ---- every-meeting agreements (each ends with a mirror of all agreements)
  SharesDone askEveryMeeting(const base::UUID& accountID);
  SharesDone agreeEveryMeeting(const base::UUID& agreementID);
  SharesDone putAwayAsk(const base::UUID& agreementID);
  SharesDone changeAgreement(const base::UUID& agreementID, const SharingChange& change,
                             const std::optional<base::UUID>& otherAccountID = std::nullopt);
  // The ask to offer the person on this agreement record, or none.
  static std::optional<PartnersAgreement::Ask> shownAsk(const std::optional<PartnersAgreement>& agreement);

  // ---- what the steps use (SharesPassRun)
  const SharesSetup& setup() const override { return setup_; }
  marlowgate::Timestamp nowStamp() const override;
  ServiceDone call(const SharesSetup::Body& body) override;
  using SharesPassRun::call;
  SharesResult<ShareKeyPair> sharePair() override;
  SharesResult<PartnersRead> readPartners() override;
  // The account's computers have a newer partners file than this one could read, or the
  // account's checkpoint of its newest file cannot be read: a pause or a stop made there may not
  // be known here, so no standing share is made or sent (on the queue).
  bool partnersBehind();
  SharesResult<PartnersFile> changePartners(const PartnersEdit& edit) override;
  SharesDone changeAgreementRecord(const base::UUID& accountID, const AgreementEdit& edit) override;
  SharesDone deleteHere(const std::vector<SharedDeletion>& deletions, SharesPassOutcome& outcome) override;
  void recordStandingShare(const ShareRow& share, std::optional<std::int64_t> images) override;
  std::map<base::UUID, UnansweredClaim> unansweredClaims() const override;
  void setUnansweredClaim(const base::UUID& shareID, const UnansweredClaim& claim) override;
  void dropUnansweredClaim(const base::UUID& shareID) override;
  std::map<base::UUID, RefusedCopy> refusedCopies() const override;
  void setRefusedCopy(const base::UUID& shareID, const RefusedCopy& copy) override;
  void dropRefusedCopy(const base::UUID& shareID) override;

 private:
  struct Running;
  // A pending share that may go out now: its row and record as read, the key to seal it under,
  // and for a standing share the partner and the key the share key is wrapped for.
  struct ReadyShare {
    ShareRow row;
    RecordRow record;
    ShareKey key;
    std::optional<base::UUID> recipientAccount;
    base::Bytes recipientKey;
  };
  // The pair key with a partner pinned in the partners file, and that pin.
  struct PinnedPair {
    SharingPairKey key;
    PartnersFile::Partner pin;
  };

  // Runs `work` on the queue, or at once when already there.
  template <typename F>
  auto onActor(F&& work) const -> std::invoke_result_t<F&> {
    if (queue_.isCurrent()) return work();
    return queue_.sync(std::forward<F>(work));
  }

  // One pass for the loop's run `generation`, or for a caller when none; none when that run of
  // the loop has been stopped before the pass could begin.
  std::optional<SharesResult<SharesPassOutcome>> passFor(std::optional<std::int64_t> generation);
  SharesResult<SharesPassOutcome> onePass();

  // None when the partner is not pinned in the file or its pinned key does not read.
  SharesResult<std::optional<PinnedPair>> pairKey(const base::UUID& accountID, const PartnersFile& file);

  // The steps of a pass, each adding to the outcome.
  SharesDone readTerms();
  SharesDone sendPending(SharesPassOutcome& outcome);
  // None when the row is no longer pending or must wait; withdraws it when it can never go.
  SharesResult<std::optional<ReadyShare>> readyToSend(const base::UUID& shareID, SharesPassOutcome& outcome);
  SharesDone sendOne(const ReadyShare& ready, SharesPassOutcome& outcome);
  // Creates, puts and commits; the row as marked sent, or none when it was withdrawn meanwhile.
  SharesResult<std::optional<ShareRow>> upload(const ShareCopy& copy, const std::optional<base::UUID>& recipient,
                                               const std::optional<base::Bytes>& wrap);
  SharesDone uploadFailed(const ReadyShare& ready, const SharesFailure& failure, SharesPassOutcome& outcome);
  // Keeps the refusal's code on a row still pending; the write's moment is what holds it.
  void noteRefusal(const base::UUID& shareID, const std::string& code);
  // A pending or sent row becomes withdrawn, without its key and link; false when it was neither.
  bool withdrawHere(const base::UUID& shareID);
  SharesDone sendDeletions(SharesPassOutcome& outcome);
  // The details tombstone of a deleted record whose share was claimed, with this account's seal
  // and the partners' share seals; true when the share became deleted.
  SharesResult<bool> tombstoneClaimed(const ShareRow& share);
  SharesDone mirrorAgreements();
  // One service agreement against this side's record of it: verifies the proofs, records the
  // words, gathers the acknowledgements to send and fills the fields the library reads. False
  // when a proof of the other side failed its check: the listing is then not the partner's.
  bool mirrorOne(SharingAgreement& agreement, const SharingPairKey& key, PartnersAgreement& entry,
                 std::vector<std::pair<base::UUID, SharingChange>>& acks);
  // Remembers a proof of the other side that failed its check; logs it the first time only.
  void reject(const base::Bytes& proof, marlowgate::LogToken word);
  // People pinned on another device get the partner's columns here.
  void restorePins(const PartnersFile& file);
  // The shown agreements, the standing consent, the people's states and the other side's changes.
  // A partner named only by a listing that was not theirs keeps the state it had here.
  void settleStates(const std::vector<SharingAgreement>& agreements,
                    const std::map<base::UUID, PartnersAgreement>& working,
                    const std::set<base::UUID>& disownedPartners);
  void recordOthersChange(const SharingAgreement& agreement, std::optional<SharingState> state);
  SharesResult<std::vector<SharingAgreement>> listAgreements();
  // The agreement the service lists under the id; none when it lists no such agreement.
  SharesResult<std::optional<SharingAgreement>> listedAgreement(const base::UUID& agreementID);
  SharesDone ask(const base::UUID& accountID);
  // Passes this account's own seal on for every record shared with or received from the account.
  void sealOwnTombstones(const base::UUID& accountID);

  SharesSetup setup_;
  std::unique_ptr<IncomingShareSteps> steps_;
  mutable base::SerialQueue queue_{"app.tallowmere.shares"};
  std::unique_ptr<SyncLoop> loop_;
  std::atomic<bool> offline_ = false;

  // ---- on the queue only
  bool looping_ = false;
  std::int64_t generation_ = 0;
  std::shared_ptr<Running> running_;
  std::optional<ShareKeyPair> pair_;
  bool termsRead_ = false;
  std::map<base::UUID, UnansweredClaim> unansweredClaims_;
  std::map<base::UUID, RefusedCopy> refusedCopies_;
  // Kept as text: GCC 12 at -O3 misreads the bound of the memcmp a set of byte vectors compares with.
  std::set<std::string> rejectedProofs_;
  // The partners answers refused as older than the file seen here, by revision and digest: each
  // is logged once.
  std::set<std::string> refusedPartners_;
  // An answer at the revision another computer named, before its bytes were seen here.
  bool learnedOnly(const PartnersRow& row) const;
  // Takes the newest revision the account's checkpoint names as seen here, and raises the
  // checkpoint to a newer file this computer knows; false when the checkpoint cannot be read or
  // names other bytes at the revision read here.
  bool heldToCheckpoint();
  // Says once per cause and revision why standing shares wait.
  void sayStandingWaits(marlowgate::LogToken cause, std::int64_t revision);
  std::set<std::string> standingWaitsSaid_;
  std::map<base::UUID, SharingState> seenStates_;
};

}  // namespace tallowmere
