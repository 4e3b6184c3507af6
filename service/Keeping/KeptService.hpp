#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/ServiceRules/RulesRoutes.hpp"
#include "core/ServiceRules/ServiceRules.hpp"
#include "service/Keeping/CommitReceipts.hpp"
#include "service/Keeping/NumberedWaits.hpp"
#include "service/Keeping/ReadsAlone.hpp"
#include "service/Store/ServiceStore.hpp"
#include "service/Store/StateRows.hpp"

namespace tallowmere::service {

// The service's transcription route: where counted parts go (none: the route is not offered) and
// each account's seconds a month.
struct ServiceTranscription {
  std::shared_ptr<TranscriptionRelay> relay;
  std::int64_t secondsPerMonth = 0;
};

// How long uploads not committed stay open, and each account's storage quota (none: no bound).
struct ServiceUploads {
  std::chrono::seconds lifetime = RulesObjects::defaultUploadLifetime;
  std::optional<std::int64_t> quotaBytes;
};

// The service's rules over a store: the tables are the working state in memory, loaded whole from
// the store at start; after each request the rows it changed (and the bodies they name) are
// committed to the store before its answer goes out, so that whatever a client was told happened
// has happened on the disk. A commit that fails answers 503: "service.storage_full" (with a
// Retry-After) when the disk had no room, "service.unavailable" otherwise; the tables are then put
// back as the store keeps them (read again from it), so that nothing a client was not told stays in
// memory and the requests after it (reads, which change nothing, above all) do not wait on a
// change that cannot be kept. A request whose change may have been put back with them is answered
// the same 503, but for a read of the tables (a GET that holds nothing open): what it saw may have
// gone with them, and since it changed nothing it is served again, alone (`ReadsAlone`: writes wait
// for it, and it for those in the tables), so that writers meeting a full disk do not take the
// answers of readers with them. When the store cannot even be read (a database gone away), the
// tables may hold a change it refused or miss one it took unheard: no request is served from them,
// and no commit writes them, until they are put back; so a change answered 503 is never written
// later. Every 503 carries a Retry-After.
//
// One commit runs at a time, each for every request that finished its change while the one before
// was on the disk: many clients at once share one flush of the log instead of waiting in line for a
// flush each. A request that finds no commit running commits its own group on its own thread, and
// flushes it when no flush runs, so that a lone request wakes no other thread; what is handed in
// while a commit runs goes to a committing thread, which commits group after group while more come
// with no wake-up between them, each of the takes handed in (it neither takes the tables nor waits
// for their lock itself), and what is written while a flush runs is flushed by a request
// waiting for it (by a flushing thread when none waits yet). Each request takes the records it touched (each table
// notes the keys reached for a change) and codes them as rows on its own thread; a commit compares the rows of its
// group with those the store holds and writes those that differ: no table is copied or compared whole, and a commit
// codes almost nothing.
class KeptService {
 public:
  // Every one-time code the rules send, told with no lock held.
  using CodeSent = std::function<void(const RulesSentCode&)>;
  // When a client may ask again after "service.storage_full": the owner has to make room first.
  static constexpr std::int64_t storageFullRetrySeconds = 60;
  // When a client may ask again after any other 503 (a store out of reach, an endpoint busy that
  // did not say for how long): about the time a database takes to come back, or a unit to restart.
  static constexpr std::int64_t unavailableRetrySeconds = 10;
  // A read of a stored body whose file is gone or does not match its digest answers this, with
  // {"code": "storage.damaged"}, never the wrong bytes; nothing else answers it. A body whose
  // database cannot be reached is answered 503 "service.unavailable" instead: it is not damaged.
  static constexpr int damagedBodyStatus = 500;

  // What a start does with rows that do not read (`stateRows::tables` says which): refuses, naming
  // each, with nothing changed; or moves them into the table "setAside" in one commit (kept whole,
  // bodies and all, never deleted) and serves the rest.
  enum class DamagedRows { refuse, setAside };

  // Loads what the store keeps, then removes bodies no row names, and sweeps the uploads whose time
  // ran out while it was stopped. The failure says why, and names every damaged row by its table
  // and key (a secret key by its digest), never by what it holds.
  static std::expected<std::unique_ptr<KeptService>, std::string> open(std::unique_ptr<ServiceStore> store,
                                                                       const std::string& address, CodeSent codeSent,
                                                                       ServiceTranscription transcription = {},
                                                                       DamagedRows damaged = DamagedRows::refuse,
                                                                       ServiceUploads uploads = {});
  ~KeptService();
  KeptService(const KeptService&) = delete;
  KeptService& operator=(const KeptService&) = delete;

  // Serves one request of the client's API and keeps what it changed. A recording part's body is
  // kept as it came, never copied.
  RulesHttpAnswer serve(RulesHttpRequest request);
  // Ends the long polls in flight (the front is stopping).
  void releaseHolds();

  // The rules, for a test's own calls in process: what they change is kept with the next request.
  ServiceRules& rules() { return *rules_; }

  // Why the last commit failed, for the log; empty when it did not.
  std::string lastFailure() const;
  // Why the last request served on this thread had its change refused (answered 503 by the store's
  // failure), for its line in the log: taken as it was refused, so that a commit of other requests
  // that succeeds before the line is written does not leave it without its reason. Empty when it
  // was not refused.
  static std::string refusedOnThisThreadBecause();
  // The rows this start set aside, each as "<table> <key>: <reason>", for the log.
  const std::vector<std::string>& setAsideAtStart() const { return setAsideAtStart_; }

 private:
  KeptService(std::unique_ptr<ServiceStore> store, std::shared_ptr<ServiceRules> rules,
              std::unique_ptr<stateRows::KeptRows> kept, std::unique_ptr<CommitReceipts> receipts);
  // How a request's change fared.
  enum class Kept { yes, failed, full };
  RulesHttpAnswer serveKept(RulesHttpRequest request);
  // A read of a stored body, which waits for no commit: the body, or why it is not answered.
  RulesHttpAnswer serveStoredBody(RulesHttpRequest request);
  // Serves the request once the tables are sure (`settled`), and waits until its change is kept:
  // the answer, or how its change fared when it was not kept.
  std::expected<RulesHttpAnswer, Kept> serveChecked(RulesHttpRequest request);
  // Under the lock, as a request learns that its change was not kept: how, with the reason noted
  // for its thread (`refusedOnThisThreadBecause`).
  Kept refusedHere();
  // The 503 of a change not kept (failed: also of a body whose store could not be reached).
  static RulesHttpAnswer refusal(Kept kept);
  // Puts the tables back first when the last failed commit could not: whether they are as the
  // store keeps them.
  Kept settled();
  // Waits until a commit made after the request's change has ended (`onceWritten`: has written it,
  // for a change that may wait for the next flush): whether it was kept, given the number of times
  // the tables had been put back before the request was served.
  Kept keep(std::uint64_t putBackBefore, bool onceWritten);
  std::uint64_t putBackCount() const;
  // The records touched since the last take, numbered in the order taken, with the tables they
  // were taken from (the times put back before) and, for the commit's own take, the swept bodies
  // a table still held then.
  struct Taken {
    std::uint64_t number = 0;
    std::uint64_t tablesAt = 0;
    stateRows::TakenRows rows;
    std::set<std::string> heldAtTake;
    std::string unwritable;  // why its rows could not be coded; empty when they were
  };
  // Under the takes' lock; `sweeping`: the bodies of uploads swept away are taken first.
  Taken take(bool sweeping);
  // Codes the rows taken, or says why they cannot be.
  static void code(Taken& taken);
  // Takes and codes what the request touched and hands it in, committing it on this thread when no
  // commit runs (and flushing it when no flush runs): its number.
  std::uint64_t handIn();
  // Under `keeping_`, holding `committing_`: commits a group on this thread, the caller's take
  // last, and flushes it when no flush runs; what is handed in meanwhile goes to the committing
  // thread. The number of the group's last take.
  std::uint64_t lead(std::unique_lock<std::mutex>& held);
  // Commits what a request hands over, group after group while more are handed in.
  void commitWhileAsked();
  // Under `keeping_`: waits until the group of take `mine` has ended (`onceWritten`: has been
  // written), flushing meanwhile when a flush is handed to it.
  void waitForGroup(std::unique_lock<std::mutex>& held, std::uint64_t mine, bool onceWritten);
  // What a commit that was kept leaves to do: whether its answers wait for the disk, and the swept
  // bodies a table still held when its rows were taken.
  struct Committed {
    bool mustFlush = true;
    std::set<std::string> heldAtTake;
  };
  // How a group's commit ended: its last number, and whether it left the caller to flush it (no
  // flush ran when it was written).
  struct GroupEnd {
    std::uint64_t upTo = 0;
    bool flushHere = false;
  };
  // Under `keeping_`, by the holder of `committing_`: commits one group, the takes handed in up to
  // the last one ready, after them its own take when `leading` (the group of the request it runs
  // on), or when the tables are put back first or swept bodies wait.
  GroupEnd commitGroup(std::unique_lock<std::mutex>& held, bool leading);
  // From off `keeping_` to under it: a take of the commit's own and every take before it (waited
  // for until handed in), or the takes handed in up to the last one ready.
  std::vector<Taken> gatherWithOwnTake(std::unique_lock<std::mutex>& held);
  std::vector<Taken> gatherHandedIn(std::unique_lock<std::mutex>& held);
  // Under `keeping_`: the takes handed in up to that number, no longer handed in.
  std::vector<Taken> takeHandedIn(std::uint64_t upTo);
  // One commit of the group's rows over what `kept_` holds: whether it was kept.
  bool commitNow(std::vector<Taken> group, Committed& committed);
  // The change of the group's rows over what `kept_` holds, which takes them (with the receipts
  // whose time is over when `expiring`); none when a row cannot be written (`lastCommitFailure_`
  // says why).
  std::optional<ServiceChange> changeOf(std::vector<Taken> group, Committed& committed, bool expiring);
  // Of a store that sends ahead, under `keeping_` on the committing thread: sends the takes
  // handed in as a group when at most one other is on its way, else waits for the oldest on its
  // way to land (or for a take handed in meanwhile); false when nothing is on its way and the next
  // group is to be committed alone (`commitGroup`).
  bool sendOrLand(std::unique_lock<std::mutex>& held);
  void sendGroup(std::unique_lock<std::mutex>& held);
  // Tells the requests of the oldest group on its way how it fared; once a group failed, and every
  // one sent after it has answered (failed too), puts the tables back first.
  void landGroup(std::unique_lock<std::mutex>& held, StoreResult<void> landed);
  // Under `keeping_`, by the holder of `flushTaken_`: flushes the groups written, then tells their
  // requests; whether groups were written meanwhile (still the caller's to flush).
  bool flushRound(std::unique_lock<std::mutex>& held);
  // Under `keeping_`, by a request holding `flushTaken_`: one flush, and what was written during
  // it handed on.
  void flushFrom(std::unique_lock<std::mutex>& held);
  // Under `keeping_`, holding `flushTaken_`: hands the flush of what is written on, to a request
  // waiting for it (`flushAppointed_`) or the flushing thread.
  void handFlushOn(std::unique_lock<std::mutex>& held);
  // Flushes what a request hands over when none waits for it.
  void flushWhileAsked();
  [[noreturn]] static void flushFailed(const StoreFailure& failure);
  // After a failed commit: the tables as the store keeps them, with what is held in memory only
  // (the storage addresses handed out, the intake's window) as it is; why they could not be read.
  std::optional<StoreFailure> putBackKept();
  // After a commit: removes from the store the bodies of uploads swept away that no table held
  // when the commit's rows were taken (`heldAtTake`) and none holds now.
  void dropSweptBodies(const std::set<std::string>& heldAtTake);

  // How many more times a read whose answer went with tables put back is served, alone, before it
  // is answered 503: once is enough unless a change it makes itself (a sweep) fails too.
  static constexpr int readsAgainAtMost = 2;

  std::unique_ptr<ServiceStore> store_;
  std::shared_ptr<ServiceRules> rules_;
  // Writes stay out of the tables while a read is served again alone.
  ReadsAlone readsAlone_;
  // What the store holds, row by row. Its takes run under `taking_`; the rest is the running
  // commit's, which replaces it (under `taking_`) when the tables are put back.
  std::unique_ptr<stateRows::KeptRows> kept_;
  // The answers of commits that landed, in the store only (looked up by the rules on a retry).
  std::unique_ptr<CommitReceipts> receipts_;
  StoreFailure lastCommitFailure_;
  // Bodies of uploads swept away, waiting for the commit that removes their rows.
  std::vector<SharedBytes> sweptWaiting_;
  // Guards the takes: their numbers, `kept_`'s takes and its replacement, and the times the tables
  // were put back as the takes see them. Taken before the rules' lock.
  std::mutex taking_;
  std::uint64_t takenUpTo_ = 0;
  std::uint64_t putBackTaken_ = 0;
  // Guards what follows and `lastFailure_`. A request that finds no commit running commits its own
  // group (`committing_`: one commit runs at a time); one that finds a commit running hands its take
  // in (`handed_`, ready up to `readyUpTo_`, told to a group waiting for it by `handedIn_`) and
  // waits, and the commit running, once it ends, hands what is ready to the committing thread
  // (`commitHanded_`, told by `asked_`), which commits group after group while more are ready. A
  // request's commit takes last and waits for every take before its own, one of the committing
  // thread's commits what is ready; each ends with `doneUpTo_` at its last number, telling the
  // waiting requests (`doneWaits_`, each woken only once its group is done).
  // So a request that meets no other commits and flushes on its own thread and wakes none.
  mutable std::mutex keeping_;
  bool committing_ = false;
  bool commitHanded_ = false;
  bool stopping_ = false;
  std::condition_variable asked_;
  std::condition_variable handedIn_;
  NumberedWaits doneWaits_;
  std::map<std::uint64_t, Taken> handed_;
  std::uint64_t readyUpTo_ = 0;
  std::uint64_t doneUpTo_ = 0;
  std::uint64_t keptUpTo_ = 0;  // the last number whose commit succeeded
  std::uint64_t putBack_ = 0;   // the times the tables were put back after a failed commit
  bool lastFull_ = false;       // the last failed commit found no room
  bool unsure_ = false;         // the tables could not be put back after the last failed commit
  // Of a store that flushes apart: the groups written and not yet flushed, each by the last number
  // in it and whether its answers must wait for the disk; their flush is one thread's at a time
  // (`flushTaken_`, held whenever a group waits): the request's that wrote them when no flush ran,
  // else that of a request waiting for one of them (`flushAppointed_`), or the flushing thread's
  // when none waits yet (`flushHanded_`, told by `flushAsked_`; `flushed_` tells that a flush
  // emptied them); the last number whose group has ended and the last whose group was written
  // (`writtenWaits_` tells the requests whose change may wait).
  struct Unflushed {
    std::uint64_t upTo = 0;
    bool mustFlush = true;
  };
  std::vector<Unflushed> unflushed_;
  // Of a store that sends ahead: the groups on their way, oldest first, each by its last number,
  // with its change (its receipts noted once it lands) and why it failed before it could be sent;
  // the first failure among them (every one after it fails too), and whether the committing
  // thread waits for the oldest to land (`wakeLanding` ends the wait). One lands while the next
  // is on its way: the server always has the next group when it ends one.
  struct OnTheWay {
    std::uint64_t upTo = 0;
    bool toStore = false;
    ServiceChange change;
    std::optional<StoreFailure> failure;
  };
  static constexpr std::size_t groupsAhead = 2;
  std::deque<OnTheWay> onTheWay_;
  std::optional<StoreFailure> aheadFailure_;
  bool landingWaits_ = false;
  std::uint64_t writtenUpTo_ = 0;
  std::uint64_t writtenKeptUpTo_ = 0;
  bool flushTaken_ = false;
  std::uint64_t flushAppointed_ = 0;
  bool flushHanded_ = false;
  bool flushing_ = true;
  std::condition_variable flushAsked_;
  std::condition_variable flushed_;
  NumberedWaits writtenWaits_;
  std::string lastFailure_;
  // The reason of the last failure, kept when a commit after it clears `lastFailure_`.
  std::string lastFailureReason_;
  std::vector<std::string> setAsideAtStart_;
  std::thread committer_;
  std::thread flusher_;
};

}  // namespace tallowmere::service
