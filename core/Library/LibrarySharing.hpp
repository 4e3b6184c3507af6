#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/ChangeNotifier.hpp"
#include "base/Listeners.hpp"
#include "base/Observed.hpp"
#include "base/UUID.hpp"
#include "core/Library/EveryMeetingAsk.hpp"
#include "core/Library/LibraryPart.hpp"
#include "core/Library/SentLine.hpp"
#include "core/Library/ShareAvailability.hpp"
#include "core/Library/ShareChoice.hpp"
#include "core/Library/SharingMemo.hpp"
#include "core/Library/SharingPartner.hpp"
#include "core/Service/ServiceSharing.hpp"
#include "core/Shares/ShareRefusal.hpp"

namespace tallowmere {

class LibraryModel;
class LibrarySharesPass;
class LibrarySharingApp;
class RecordStore;
struct DeleteSharing;
struct KeptBackLine;
struct RenamedAway;
struct ShareCandidate;
struct ShareFact;

// The sharing side of the library window: every-meeting partners, a record's share facts, its
// every-meeting offer, waiting partners and the sender's ask, kept-back lines and renamed-away
// shares, whether a record can be shared, the share sheet's recipients, making and withdrawing
// link shares, the every-meeting actions and the question before shared records are deleted.
// Without `attachSharing` there is no store to read sharing from and no shares pass: every list
// is empty and every record is `signedOut`. Reads go through the sharing cache: one store read
// per change of the store snapshot, the store's sharing revision or the agreements, none per
// redraw. Reached through `LibraryModel::sharing()`; main thread only.
class LibrarySharing : public LibraryPart {
 public:
  LibrarySharing(LibraryModel& model, LibraryPartHost& host);

  void attachSharing(std::shared_ptr<LibrarySharingApp> sharing);
  // The cache, emptied first when one of its three counters moved.
  SharingMemo& checkedSharingMemo();
  // Every-meeting partners (LibrarySharingPartners.cpp): the pinned people, by name.
  std::vector<SharingPartner> sharingPartners();
  std::optional<SharingPartner> sharingPartner(const base::UUID& personID);
  // The partners whose agreement is there and not stopped.
  std::vector<SharingPartner> peopleYouShareWith();
  // Every-meeting state of one record (LibrarySharingEveryMeeting.cpp).
  std::vector<SharingPartner> everyMeetingOffer(const base::UUID& recordID);
  std::vector<SharingPartner> everyMeetingWaiting(const base::UUID& recordID);
  std::optional<EveryMeetingAsk> everyMeetingAsk(const base::UUID& recordID);
  // The sender of a received record whose ask this side agreed to and who has yet to answer.
  std::optional<std::string> everyMeetingAgreedWaiting(const base::UUID& recordID);
  // The partner whose every-meeting sharing can be stopped from that fact of the record.
  std::optional<SharingPartner> stopPartner(const ShareFact& fact, const base::UUID& recordID);
  std::optional<std::string> receivedFromName(const base::UUID& recordID);
  // Kept-back records and renamed-away shares (LibrarySharingKeptBack.cpp).
  std::optional<KeptBackLine> keptBackLine(const base::UUID& recordID);
  void setKeptBack(bool keptBack, const base::UUID& recordID);
  std::vector<RenamedAway> renamedAway(const base::UUID& recordID);
  // The first renamed-away share not yet left with its recipient.
  std::optional<RenamedAway> renamedAwayToAsk(const base::UUID& recordID);
  void leaveRenamedAway(const base::UUID& shareID);
  // Share facts of a record (LibrarySharingFacts.cpp): its shares in store order, then
  // where it came from.
  std::vector<ShareFact> shareFacts(const base::UUID& recordID);
  // Share availability and the sharing consent (LibrarySharingAvailability.cpp).
  ShareAvailability shareAvailability();
  ShareAvailability shareAvailability(const base::UUID& recordID);
  // Opens the share sheet, or first asks for the consent to sharing; nothing unless `available`.
  void requestShare();
  // Writes the person's answer to the consent question; a yes opens the share sheet.
  void decideSharing(bool yes);
  // Recipients of a link (LibrarySharingCandidates.cpp).
  std::vector<ShareCandidate> shareCandidates();
  // The images of the open record, which go with every link made here.
  std::int64_t sharePictures() const;
  bool sharesEveryMeeting(const base::UUID& personID);
  // What sharing the records carry, asked before they are deleted (LibrarySharingDeletion.cpp).
  DeleteSharing deleteSharing(const std::set<base::UUID>& ids);
  // Withdraws the waiting links, then the every-meeting shares, one at a time in list order, and
  // stops at the first failure; opened links and the sender stay as they are.
  void stopSharingKeepingMine(const DeleteSharing& sharing, std::function<void(SharesDone)> done);

  // Sharing actions. Each hands its outcome to `done` on the main thread once the shares pass
  // answered (never when the model is gone by then); without a pass they are refused with
  // `ShareRefusal::notAllowed`. Signed out, a withdrawal withdraws here a share that still waits to
  // be sent and refuses one the service may hold (LibrarySharingWithdrawal.cpp).
  using SharingDone = std::function<void(SharesDone)>;
  // Every-meeting actions (LibrarySharingActions.cpp).
  void requestEveryMeetingAsk(const base::UUID& personID) { everyMeetingAskRequested.notify(personID); }
  void askEveryMeeting(const base::UUID& personID, SharingDone done);
  void agreeEveryMeeting(const base::UUID& agreementID, SharingDone done);
  void notNowEveryMeeting(const base::UUID& agreementID, SharingDone done);
  // The person's sharing columns name the other account, when a person is given.
  void changeEveryMeeting(const base::UUID& agreementID, const SharingChange& change,
                          const std::optional<base::UUID>& personID, SharingDone done);
  void withdrawKeepingMine(const base::UUID& shareID, SharingDone done);
  // Making a link share (LibrarySharingLinks.cpp).
  struct MadeShare {
    SentLine line;
    std::string link;  // carries the share's key: shown and copied, never logged
    bool operator==(const MadeShare&) const = default;
  };
  // Shares the open record with the chosen person or, with none chosen, the person of the typed
  // name (found or made); answers at once with the sent line while a pass sends the share.
  void makeShare(const std::optional<ShareCandidate>& candidate, const std::string& typedName, ShareChoice choice,
                 const std::string& site, std::function<void(SharesResult<MadeShare>)> done);
  // Whether the last pass found the service unreachable; false without a pass. Never waits.
  bool shareSheetOffline() const;
  void linkSent(const base::UUID& shareID, ShareSentVia via);
  void withdrawShare(const base::UUID& shareID, SharingDone done);

  // ---- fields
  // Raised by every sharing edit of the library; views that show sharing facts read it.
  base::Observed<std::int64_t> sharesVersion;
  // The line under a record just shared by link.
  base::Observed<std::optional<SentLine>> sentLine;
  // The share whose withdrawal last failed, for the line and the fact that offered it; cleared as
  // the next withdrawal begins.
  base::Observed<std::optional<base::UUID>> withdrawFailed;
  // Requests an open window shows the sheets for.
  base::Listeners<> shareAskRequested;
  base::Listeners<> shareRequested;
  base::Listeners<base::UUID> everyMeetingAskRequested;

  // The running shares pass, if any; `LibraryModel::deleteRecords` wakes it.
  std::shared_ptr<LibrarySharesPass> sharesPass() const;

 private:
  SharingMemo::Record& sharedRecord(const base::UUID& recordID);
  // `from` of the record's details' received block, read from its folder once per key.
  std::optional<std::string> detailsSender(SharingMemo::Record& record);
  const std::set<base::UUID>& speakersOf(const base::UUID& recordID);
  const std::map<base::UUID, std::string>& personNames();
  const std::vector<SharingPartner>& partnersKept();
  // The name a received record's sender goes by here; none when the record was not received.
  std::optional<std::string> senderName(const base::UUID& recordID, const base::UUID& account);
  std::shared_ptr<RecordStore> sharingStore() const;
  void bumpShares() { sharesVersion.set(*sharesVersion + 1); }
  // What a withdrawal does while no pass runs; `claimedIsLive` when the recipient would lose a
  // claimed copy too.
  SharesDone withdrawSignedOut(const base::UUID& shareID, bool claimedIsLive);
  void stopNext(DeleteSharing sharing, std::size_t next, SharingDone done);

  // What sharing reads and asks of the program (none: nothing to read), its observation and the
  // cache of what was read.
  std::shared_ptr<LibrarySharingApp> sharing_;
  base::Observation sharingObserved_;
  SharingMemo sharingMemo_;
};

}  // namespace tallowmere
