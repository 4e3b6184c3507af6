#include "service/Keeping/KeptService.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "core/ServiceRules/AccountRules.hpp"
#include "core/ServiceRules/RulesRouteAnswers.hpp"
#include "core/ServiceRules/RulesSigned.hpp"
#include "service/Store/StateRows.hpp"
#include "service/Store/UnflushedChanges.hpp"

namespace tallowmere::service {

namespace {

// Reads of stored bodies change nothing, and are the requests that move the most bytes; the share
// link's page is a fixed document.
bool keptServiceOnlyReads(const RulesHttpRequest& request) {
  return request.method == "GET" && (request.path.starts_with("/storage/") ||
                                     request.path.starts_with("/report-storage/") || request.path.starts_with("/s/"));
}

// The body a storage write just put in the tables, if it was one: a part of an upload in parts, an
// upload's staged body (`ofUpload`), or a share's part.
struct KeptServiceBodyPut {
  SharedBytes bytes;
  bool ofUpload = false;
};
std::optional<KeptServiceBodyPut> keptServiceBodyPut(ServiceRules& rules, const RulesHttpRequest& request) {
  constexpr std::string_view storage = "/storage/";
  if (request.method != "PUT" || !request.path.starts_with(storage)) return std::nullopt;
  const std::string token = request.path.substr(storage.size());
  std::optional<KeptServiceBodyPut> body;
  const auto bodyIn = [&](const KeptTable<std::string, SharedBytes>& table, const std::string& key, bool ofUpload) {
    const auto bytes = table.rows().find(key);
    if (bytes != table.rows().end()) body = KeptServiceBodyPut{bytes->second, ofUpload};
  };
  rules.withTables([&](RulesTables&, RulesDataTables& data, RulesReportTables&) {
    const auto address = data.partAddressesSigned.rows().find(tokenDigest(token));
    if (address == data.partAddressesSigned.rows().end()) {
      const auto opened = data.signedAddresses.find(token);
      if (opened && opened->use == RulesAddressUse::upload) bodyIn(data.staged, opened->key, true);
      if (opened && opened->use == RulesAddressUse::partWrite) bodyIn(data.shareParts, opened->key, false);
      return;
    }
    const auto pending = data.pendingRecordings.rows().find(address->second.uploadID);
    if (pending == data.pendingRecordings.rows().end()) return;
    const auto bytes = pending->second.parts.find(address->second.part);
    if (bytes != pending->second.parts.end()) body = KeptServiceBodyPut{bytes->second, true};
  });
  return body;
}

bool keptServiceOnlyLooks(const RulesHttpRequest& request) {
  return request.method == "GET" || request.method == "HEAD";
}

// Reads of the tables that hold nothing open: they change nothing, so one may be served again. A
// long poll (one that asks to "wait") is not: served alone, it would keep every write out while it
// holds.
bool keptServiceReadsAgain(const RulesHttpRequest& request) {
  return keptServiceOnlyLooks(request) && !request.query.contains("wait");
}

// A long poll changes nothing either, but holds for as long as it asked: counted as a write in the
// tables, it would keep a read served alone, and every write behind that read, waiting for all of it.
bool keptServiceHoldsOpen(const RulesHttpRequest& request) {
  return keptServiceOnlyLooks(request) && request.query.contains("wait");
}

// An upload's start or its part addresses: what these change may wait for the next flush
// (`changeMayWaitForFlush`), as may a storage write of an upload's bytes.
bool keptServiceStartsAnUpload(const RulesHttpRequest& request) {
  if (request.method != "POST") return false;
  return (request.path.starts_with("/v1/objects/") && request.path.ends_with("/uploads")) ||
         (request.path.starts_with("/v1/uploads/") && request.path.ends_with("/parts"));
}

// The digests among `candidates` (digest → size) that a body of the tables still holds, whole or as
// a piece of a recording: only bodies of a candidate's size are named by their bytes.
std::set<std::string> keptServiceHeld(const std::map<std::string, std::size_t>& candidates, RulesDataTables& data,
                                      RulesReportTables& reports) {
  std::set<std::size_t> sizes;
  for (const auto& [digest, size] : candidates) sizes.insert(size);
  std::set<std::string> held;
  const auto look = [&](const SharedBytes& bytes) {
    const auto pieces = bytes.pieces();
    for (const auto& piece : pieces.size() > 1 ? pieces : std::vector<SharedBytes>{bytes}) {
      if (!sizes.contains(piece.size())) continue;
      if (auto digest = stateRows::keptDigestOf(piece); candidates.contains(digest)) held.insert(digest);
    }
  };
  for (const auto& [account, objects] : data.objects.keeperRows())
    for (const auto& [key, stored] : objects.rows())
      if (stored.bytes) look(*stored.bytes);
  for (const auto& [key, bytes] : data.staged.rows()) look(bytes);
  for (const auto& [id, pending] : data.pendingRecordings.rows())
    for (const auto& [part, bytes] : pending.parts) look(bytes);
  for (const auto& [key, bytes] : data.shareParts.rows()) look(bytes);
  for (const auto& [id, bytes] : reports.reportUploads.rows()) look(bytes);
  for (const auto& [id, report] : reports.reportsByID.rows())
    for (const auto& attachment : report.attachments)
      if (attachment.data) look(*attachment.data);
  return held;
}

// Why a start with damaged rows stops: each row's place and reason (the first 20), and the way to
// start without them.
std::string keptServiceRefusal(const std::vector<std::string>& damaged) {
  constexpr std::size_t shown = 20;
  std::string text = "the store holds " + std::to_string(damaged.size()) + " damaged row" +
                     (damaged.size() == 1 ? "" : "s") + " (nothing was changed):";
  for (std::size_t i = 0; i < damaged.size() && i < shown; ++i) text += "\n  " + damaged[i];
  if (damaged.size() > shown) text += "\n  and " + std::to_string(damaged.size() - shown) + " more";
  return text +
         "\nstart with --set-aside-damaged to move them into the table setAside (kept whole, never deleted) and "
         "serve the rest";
}

// A damaged row the start rewrote to the form kept now goes back to what the store holds: it is
// named by its own key, left out of the rewrite, and set aside as it was.
void keptServiceDamagedAsStored(std::vector<stateRows::DamagedRow>& damaged, ServiceChange& digested,
                                const std::vector<ServiceRow>& asStored, std::vector<ServiceRow>& rows) {
  for (auto& row : damaged) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i] != row.row || asStored[i] == rows[i]) continue;
      std::erase(digested.written, rows[i]);
      std::erase(digested.removed, ServiceRowPlace{asStored[i].table, asStored[i].key});
      rows[i] = row.row = asStored[i];
      break;
    }
  }
}

}  // namespace

KeptService::KeptService(std::unique_ptr<ServiceStore> store, std::shared_ptr<ServiceRules> rules,
                         std::unique_ptr<stateRows::KeptRows> kept, std::unique_ptr<CommitReceipts> receipts)
    : store_(std::move(store)),
      rules_(std::move(rules)),
      kept_(std::move(kept)),
      receipts_(std::move(receipts)),
      committer_([this] { commitWhileAsked(); }) {
  if (store_->flushesApart()) flusher_ = std::thread([this] { flushWhileAsked(); });
}

KeptService::~KeptService() {
  {
    std::lock_guard held(keeping_);
    stopping_ = true;
  }
  asked_.notify_one();
  committer_.join();
  {
    // The service ends once every group written is on the disk.
    std::unique_lock held(keeping_);
    flushed_.wait(held, [&] { return unflushed_.empty() && !flushTaken_; });
    flushing_ = false;
  }
  flushAsked_.notify_one();
  if (flusher_.joinable()) flusher_.join();
}

std::expected<std::unique_ptr<KeptService>, std::string> KeptService::open(
    std::unique_ptr<ServiceStore> store, const std::string& address, CodeSent codeSent,
    ServiceTranscription transcription, DamagedRows damaged, ServiceUploads uploads) {
  auto rows = store->rows();
  if (!rows) return std::unexpected(rows.error().reason);
  // A store of an older form is migrated (its tokens digested) and then marked, so that the next
  // start knows it is done.
  auto schema = store->schema();
  if (!schema) return std::unexpected(schema.error().reason);
  const bool older = *schema < storeSchema::current;
  // Rows of the older form are read as the form kept now; the rewrite is committed only once the
  // start goes on, and a damaged one stays as the store holds it (named and set aside as it is).
  // Only those are rewritten: a store of this form is read as it lies, with no copy of its rows.
  std::optional<std::vector<ServiceRow>> asStored;
  if (older) asStored = *rows;
  auto digested = older ? stateRows::digestedTokens(*rows) : ServiceChange{};
  // The commits' receipts stay in the store, never in the tables (nor in `asStored`, row for row
  // beside them).
  auto receipts = std::make_unique<CommitReceipts>(*store);
  if (asStored) receipts->takeFrom(*asStored);
  receipts->takeFrom(*rows);
  ServiceStore& bodies = *store;
  // Each body is found as the store keeps it (a file by its size), never read here: it is checked
  // against its digest when it is first read.
  const stateRows::BodyReader found = [&](const std::string& digest) -> std::expected<SharedBytes, std::string> {
    auto body = bodies.keptBody(digest);
    if (!body) return std::unexpected(body.error().reason);
    return std::move(*body);
  };
  std::unique_ptr<stateRows::KeptRows> kept;
  stateRows::Loaded loaded;
  if (asStored) {
    loaded = stateRows::tables(*rows, found);
    keptServiceDamagedAsStored(loaded.damaged, digested, *asStored, *rows);
    kept = std::make_unique<stateRows::KeptRows>(*rows);
  } else {
    // What the store holds, for the commits to compare with; then each row's text goes once it is
    // read, so that the rows are never all in memory beside the tables they become.
    kept = std::make_unique<stateRows::KeptRows>(*rows);
    loaded = stateRows::tables(std::move(*rows), found);
  }
  std::vector<std::string> named;
  for (const auto& row : loaded.damaged)
    named.push_back(stateRows::placeText(row.row.table, row.row.key) + ": " + row.reason);
  ServiceChange aside;
  if (!named.empty() && damaged == DamagedRows::refuse) return std::unexpected(keptServiceRefusal(named));
  if (!digested.empty())
    if (auto committed = store->commit(digested); !committed) return std::unexpected(committed.error().reason);
  if (!named.empty()) {
    aside = stateRows::setAside(loaded.damaged);
    if (auto moved = store->commit(aside); !moved)
      return std::unexpected("the damaged rows cannot be set aside: " + moved.error().reason);
  }
  if (older)
    if (auto marked = store->markSchema(); !marked) return std::unexpected(marked.error().reason);
  if (store->flushesApart() && (!digested.empty() || !named.empty()))
    if (auto flushed = store->flush(); !flushed) return std::unexpected(flushed.error().reason);
  if (auto kept = store->keepOnlyBodies(loaded.bodies); !kept) return std::unexpected(kept.error().reason);

  auto rules = std::make_shared<ServiceRules>([] { return std::chrono::system_clock::now(); });
  rules->serveAt(address);
  // The rules' own knobs are inert: nothing is logged, faked or held back. Transcription is offered
  // only through the owner's endpoint.
  rules->setCodeSent(std::move(codeSent));
  if (transcription.relay) {
    rules->setTranscriptionAllowance(transcription.secondsPerMonth);
    rules->setTranscriptionRelay(std::move(transcription.relay));
  }
  rules->objects().setUploadLifetime(uploads.lifetime);
  rules->objects().setStorageQuota(uploads.quotaBytes);
  rules->objects().setReceiptLookup(
      [found = receipts.get()](const base::UUID& uploadID) { return found->find(uploadID); });
  rules->restore(std::move(loaded.tables));
  // What the store holds is in the tables: nothing is touched yet.
  rules->withTables(stateRows::KeptRows::forgetTouched);
  // From here on the bodies of uploads swept away wait for the commit that drops their rows; the
  // first of those sweeps what ran out while the service was stopped.
  (void)rules->objects().takeSweptBodies();
  rules->objects().sweepExpiredUploads();
  kept->kept(aside);
  auto service = std::unique_ptr<KeptService>(
      new KeptService(std::move(store), std::move(rules), std::move(kept), std::move(receipts)));
  service->setAsideAtStart_ = std::move(named);
  if (service->keep(service->putBackCount(), false) != Kept::yes)
    return std::unexpected("the uploads past their time cannot be swept: " + service->lastFailure());
  return service;
}

RulesHttpAnswer KeptService::serve(RulesHttpRequest request) {
  auto answer = serveKept(std::move(request));
  // Whatever answered it (the keeper, the rules, an endpoint relayed), a 503 says when to ask again.
  if (answer.status == 503 && !answer.retryAfterSeconds) answer.retryAfterSeconds = unavailableRetrySeconds;
  return answer;
}

namespace {
// Why this thread's last request had its change refused (`KeptService::refusedOnThisThreadBecause`).
thread_local std::string refusedBecause;
}  // namespace

RulesHttpAnswer KeptService::serveKept(RulesHttpRequest request) {
  refusedBecause.clear();
  if (keptServiceOnlyReads(request)) return serveStoredBody(std::move(request));
  if (keptServiceHoldsOpen(request)) {
    auto served = serveChecked(std::move(request));
    return served ? std::move(*served) : refusal(served.error());
  }
  if (!keptServiceReadsAgain(request)) {
    const ReadsAlone::Write inTables(readsAlone_);
    auto served = serveChecked(std::move(request));
    return served ? std::move(*served) : refusal(served.error());
  }
  // What a read saw may have gone with tables put back, or with tables not sure; it changed nothing,
  // so it is served again, alone: it then sees what the store holds, and no failed change can take
  // that away while it waits.
  auto served = serveChecked(request);
  for (int again = 0; !served && again < readsAgainAtMost; ++again) {
    const ReadsAlone::Read alone(readsAlone_);
    refusedBecause.clear();
    served = serveChecked(request);
  }
  return served ? std::move(*served) : refusal(served.error());
}

RulesHttpAnswer KeptService::serveStoredBody(RulesHttpRequest request) {
  const auto failedReadsBefore = SharedBytes::failedReadsOnThisThread();
  RulesHttpAnswer answer = serveRulesRequest(*rules_, std::move(request));
  // A body whose file is gone or does not match its digest is never answered as the body; one
  // whose store could not be reached (a database gone away) is not damaged, only not read now.
  const auto& failedReads = SharedBytes::failedReadsOnThisThread();
  const auto damaged =
      (failedReads.count - failedReads.outOfReach) - (failedReadsBefore.count - failedReadsBefore.outOfReach);
  if (damaged != 0) return RulesRouteAnswers::json(damagedBodyStatus, {{"code", "storage.damaged"}});
  if (failedReads.outOfReach != failedReadsBefore.outOfReach) return refusal(Kept::failed);
  return answer;
}

std::expected<RulesHttpAnswer, KeptService::Kept> KeptService::serveChecked(RulesHttpRequest request) {
  if (const auto sure = settled(); sure != Kept::yes) return std::unexpected(sure);
  // Read before the request reaches the tables: should they be put back after this, its change may
  // have gone with them.
  const auto putBackBefore = putBackCount();
  // Any request that may change something sweeps the uploads past their time, when one may be due.
  rules_->objects().sweepExpiredUploads();
  // Only the body may be taken: the method and path are read below.
  RulesHttpAnswer answer = serveRulesRequest(*rules_, std::move(request));
  // A body taken goes to the disk here, synced beside the other bodies in flight, so that the
  // commit only syncs their names, once for all of them (it neither hashes nor writes them again);
  // should this fail, the commit writes it, or answers that it could not.
  bool uploadInFlight = keptServiceStartsAnUpload(request);
  if (answer.status / 100 == 2)
    if (const auto body = keptServiceBodyPut(*rules_, request)) {
      (void)store_->writeAhead(body->bytes);
      uploadInFlight = body->ofUpload;
    }
  if (const auto kept = keep(putBackBefore, uploadInFlight); kept != Kept::yes) return std::unexpected(kept);
  return answer;
}

KeptService::Kept KeptService::refusedHere() {
  refusedBecause = lastFailureReason_;
  return lastFull_ ? Kept::full : Kept::failed;
}

std::string KeptService::refusedOnThisThreadBecause() { return refusedBecause; }

RulesHttpAnswer KeptService::refusal(Kept kept) {
  if (kept == Kept::full) {
    auto full = RulesRouteAnswers::json(503, {{"code", "service.storage_full"}});
    full.retryAfterSeconds = storageFullRetrySeconds;
    return full;
  }
  auto unavailable = RulesRouteAnswers::json(503, {{"code", "service.unavailable"}});
  unavailable.retryAfterSeconds = unavailableRetrySeconds;
  return unavailable;
}

KeptService::Kept KeptService::settled() {
  {
    std::lock_guard held(keeping_);
    if (!unsure_) return Kept::yes;
  }
  // A round of its own, which puts the tables back before it commits anything.
  const auto mine = handIn();
  std::unique_lock held(keeping_);
  waitForGroup(held, mine, false);
  if (!unsure_) return Kept::yes;
  return refusedHere();
}

KeptService::Kept KeptService::keep(std::uint64_t putBackBefore, bool onceWritten) {
  // The request's change is in the tables already: its take, or one before it, holds it.
  const auto mine = handIn();
  std::unique_lock held(keeping_);
  // Once written, a change that may wait is in the store's log, whether or not the flush of a
  // commit before it has ended.
  waitForGroup(held, mine, onceWritten);
  const auto keptUpTo = onceWritten ? writtenKeptUpTo_ : keptUpTo_;
  if (keptUpTo < mine || putBack_ != putBackBefore) return refusedHere();
  held.unlock();
  // A receipt the store has is in the store only once its commit is answered (the commit's turn
  // leaves that to the next take, or to here, off the turn).
  if (receipts_->mayBeInTables())
    rules_->withTables([&](RulesTables&, RulesDataTables& data, RulesReportTables&) { receipts_->leaveTables(data); });
  return Kept::yes;
}

void KeptService::waitForGroup(std::unique_lock<std::mutex>& held, std::uint64_t mine, bool onceWritten) {
  auto& waits = onceWritten ? writtenWaits_ : doneWaits_;
  const auto& reached = onceWritten ? writtenUpTo_ : doneUpTo_;
  while (true) {
    waits.wait(held, mine, [&] { return flushAppointed_ == mine || reached >= mine; });
    if (flushAppointed_ != mine) return;
    flushAppointed_ = 0;
    flushFrom(held);
  }
}

KeptService::Taken KeptService::take(bool sweeping) {
  Taken taken;
  std::lock_guard held(taking_);
  taken.number = ++takenUpTo_;
  taken.tablesAt = putBackTaken_;
  // Swept before the rows are taken: their removals are in this take or one before it.
  if (sweeping)
    for (auto& body : rules_->objects().takeSweptBodies()) sweptWaiting_.push_back(std::move(body));
  std::map<std::string, std::size_t> swept;
  if (sweeping)
    for (const auto& body : sweptWaiting_) swept.emplace(stateRows::keptDigestOf(body), body.size());
  rules_->withTables([&](RulesTables& tables, RulesDataTables& data, RulesReportTables& reports) {
    taken.rows = kept_->takeTouched(tables, data, reports);
    if (!swept.empty()) taken.heldAtTake = keptServiceHeld(swept, data, reports);
    // After the take: a receipt touched again since its commit is taken as it is now.
    receipts_->leaveTables(data);
  });
  return taken;
}

void KeptService::code(Taken& taken) {
  try {
    taken.rows.code();
  } catch (const std::exception& failed) {
    // A record whose row cannot be written (text that is not UTF-8, say) fails its group's commit
    // like a store that refuses it, and goes with the tables put back.
    taken.unwritable = failed.what();
    taken.rows = {};
  }
}

std::uint64_t KeptService::handIn() {
  std::unique_lock held(keeping_);
  // No commit runs: this thread's own take is the last of the group it commits.
  if (!committing_) return lead(held);
  held.unlock();
  auto taken = take(false);
  // Coded here, off every lock, so that the committing thread only compares and writes.
  code(taken);
  const auto number = taken.number;
  held.lock();
  handed_.emplace(number, std::move(taken));
  bool ready = false;
  for (; handed_.contains(readyUpTo_ + 1); ready = true) ++readyUpTo_;
  // The commit that ran as it took its rows has ended without them: this thread commits them.
  if (!committing_) {
    lead(held);
    return number;
  }
  // A committing thread waiting for the answer of a group on its way sends this one meanwhile.
  const bool wakeLanding = ready && landingWaits_ && onTheWay_.size() < groupsAhead;
  held.unlock();
  // The group being gathered may wait for this take (one taken before the group's last).
  if (ready) handedIn_.notify_one();
  if (wakeLanding) store_->wakeLanding();
  return number;
}

std::uint64_t KeptService::lead(std::unique_lock<std::mutex>& held) {
  committing_ = true;
  const auto [upTo, flushHere] = commitGroup(held, true);
  // Takes handed in meanwhile go to the committing thread, which commits group after group while
  // more come, with no wake-up between them; this request's answer waits no longer.
  if (readyUpTo_ > writtenUpTo_) {
    commitHanded_ = true;
    asked_.notify_one();
  } else {
    committing_ = false;
  }
  if (flushHere) flushFrom(held);
  return upTo;
}

void KeptService::commitWhileAsked() {
  std::unique_lock held(keeping_);
  while (true) {
    asked_.wait(held, [&] { return commitHanded_ || stopping_; });
    if (!commitHanded_) return;
    commitHanded_ = false;
    do {
      if (store_->sendsAhead() && sendOrLand(held)) continue;
      if (commitGroup(held, false).flushHere) handFlushOn(held);
    } while (readyUpTo_ > writtenUpTo_);
    committing_ = false;
  }
}

void KeptService::flushFrom(std::unique_lock<std::mutex>& held) {
  if (flushRound(held)) handFlushOn(held);
}

void KeptService::handFlushOn(std::unique_lock<std::mutex>& held) {
  // Flushed by the first request waiting for a group written, woken for its answer anyway, or by
  // the flushing thread when none waits yet.
  if (const auto waiting = doneWaits_.firstUpTo(unflushed_.back().upTo)) {
    flushAppointed_ = *waiting;
    const auto woken = doneWaits_.reachedAt(*waiting);
    held.unlock();
    NumberedWaits::wake(woken);
    held.lock();
    return;
  }
  flushHanded_ = true;
  flushAsked_.notify_one();
}

std::uint64_t KeptService::putBackCount() const {
  std::lock_guard held(keeping_);
  return putBack_;
}

KeptService::GroupEnd KeptService::commitGroup(std::unique_lock<std::mutex>& held, bool leading) {
  const bool unsure = unsure_;
  // A request's take is the last of the group it leads. Takes handed in make a group of their own:
  // the committing thread takes nothing itself (nor waits for takes in flight) unless the tables
  // are to be put back first or bodies swept away wait for their rows' removal.
  const bool ownTake = leading || unsure || !sweptWaiting_.empty() || readyUpTo_ <= writtenUpTo_;
  held.unlock();
  // Tables left unsure are put back before anything more is kept: a commit never writes the
  // change of a request that was answered 503.
  auto failure = unsure ? putBackKept() : std::nullopt;
  const bool sure = !failure;
  auto group = ownTake ? gatherWithOwnTake(held) : gatherHandedIn(held);
  const auto upTo = group.back().number;
  held.unlock();
  Committed committed;
  const bool kept = sure && commitNow(std::move(group), committed);
  held.lock();
  // Left to a flush, which tells the group's requests once it is on the disk (one that need not
  // wait, once the flushes before it have ended), while the next group is written.
  if (kept && store_->flushesApart() && sweptWaiting_.empty()) {
    // Tables put back before this commit are sure again, and counted as put back.
    if (unsure) ++putBack_;
    unsure_ = false;
    writtenUpTo_ = writtenKeptUpTo_ = upTo;
    const auto written = writtenWaits_.reachedUpTo(upTo);
    unflushed_.push_back({upTo, committed.mustFlush});
    // No flush runs: this one is the caller's to run, on its own thread.
    const bool flushHere = !flushTaken_;
    flushTaken_ = true;
    held.unlock();
    NumberedWaits::wake(written);
    held.lock();
    return {upTo, flushHere};
  }
  // Told in order: after every group written before it.
  flushed_.wait(held, [&] { return unflushed_.empty() && !flushTaken_; });
  held.unlock();
  // Bodies of uploads swept away go only once their rows' removal is on the disk, and before the
  // group's requests are told: flushed here, while no other flush runs.
  if (kept && store_->flushesApart())
    if (auto flushed = store_->flush(); !flushed) flushFailed(flushed.error());
  if (kept) dropSweptBodies(committed.heldAtTake);
  if (sure && !kept) failure = lastCommitFailure_;
  // Put back before any waiting request is told: a request served from here on is not lost.
  const bool putBack = sure && !kept && !putBackKept();
  held.lock();
  doneUpTo_ = writtenUpTo_ = upTo;
  if (kept) {
    keptUpTo_ = writtenKeptUpTo_ = upTo;
    lastFailure_.clear();
  } else {
    lastFailure_ = lastFailureReason_ = failure->reason;
    lastFull_ = failure->full;
  }
  // Counted only once the tables are back: a request that read the count before may have
  // changed the tables that went, one that reads it after changes those that stay.
  if ((unsure && sure) || putBack) ++putBack_;
  unsure_ = !kept && !putBack;
  // Told once the lock is free: each request woken takes it at once instead of waking to find
  // it held and sleeping again on it.
  const auto done = doneWaits_.reachedUpTo(upTo);
  const auto written = writtenWaits_.reachedUpTo(upTo);
  held.unlock();
  NumberedWaits::wake(done);
  NumberedWaits::wake(written);
  held.lock();
  return {upTo, false};
}

std::vector<KeptService::Taken> KeptService::gatherWithOwnTake(std::unique_lock<std::mutex>& held) {
  // The commit's own take is the last of its group: every take before it is handed in first.
  auto last = take(true);
  code(last);
  const auto upTo = last.number;
  held.lock();
  handedIn_.wait(held, [&] { return readyUpTo_ + 1 >= upTo; });
  auto group = takeHandedIn(upTo - 1);
  group.push_back(std::move(last));
  for (readyUpTo_ = upTo; handed_.contains(readyUpTo_ + 1);) ++readyUpTo_;
  return group;
}

std::vector<KeptService::Taken> KeptService::gatherHandedIn(std::unique_lock<std::mutex>& held) {
  held.lock();
  return takeHandedIn(readyUpTo_);
}

std::vector<KeptService::Taken> KeptService::takeHandedIn(std::uint64_t upTo) {
  std::vector<Taken> group;
  for (auto handed = handed_.begin(); handed != handed_.end() && handed->first <= upTo;)
    group.push_back(std::move(handed_.extract(handed++).mapped()));
  return group;
}

bool KeptService::flushRound(std::unique_lock<std::mutex>& held) {
  // Every group written so far goes to the disk with one flush.
  const std::size_t taking = unflushed_.size();
  const auto upTo = unflushed_.back().upTo;
  const bool must = std::ranges::any_of(unflushed_, &Unflushed::mustFlush);
  held.unlock();
  if (must)
    if (auto flushed = store_->flush(); !flushed) flushFailed(flushed.error());
  held.lock();
  unflushed_.erase(unflushed_.begin(), unflushed_.begin() + std::ptrdiff_t(taking));
  doneUpTo_ = keptUpTo_ = upTo;
  lastFailure_.clear();
  // Groups written during the flush stay the caller's: the flushing thread goes on with them, a
  // request hands them on, its own answer waiting no longer.
  const bool more = !unflushed_.empty();
  if (!more) flushTaken_ = false;
  const auto done = doneWaits_.reachedUpTo(upTo);
  held.unlock();
  NumberedWaits::wake(done);
  flushed_.notify_all();
  held.lock();
  return more;
}

void KeptService::flushWhileAsked() {
  std::unique_lock held(keeping_);
  while (true) {
    flushAsked_.wait(held, [&] { return flushHanded_ || !flushing_; });
    if (!flushHanded_) return;
    flushHanded_ = false;
    while (flushRound(held)) {
    }
  }
}

// What the disk holds of the groups written since the last flush is not known, and the tables hold
// them: no answer may go out from here on, neither that they are kept nor that they are not (a
// retry after a 503 could find one of them landed after all). The service stops; started again,
// it serves what the store holds.
void KeptService::flushFailed(const StoreFailure& failure) {
  std::fprintf(stderr, "tallowmere-service: stopping: %s\n", failure.reason.c_str());
  std::fflush(stderr);
  std::_Exit(EXIT_FAILURE);
}

bool KeptService::commitNow(std::vector<Taken> group, Committed& committed) {
  auto change = changeOf(std::move(group), committed, true);
  if (!change) return false;
  if (!change->empty() || !change->bodies.empty()) {
    if (auto stored = store_->commit(*change); !stored) {
      lastCommitFailure_ = stored.error();
      return false;
    }
  }
  kept_->kept(*change);
  receipts_->kept(*change);
  return true;
}

std::optional<ServiceChange> KeptService::changeOf(std::vector<Taken> group, Committed& committed, bool expiring) {
  // Takes of tables since put back went with them.
  for (auto& taken : group) {
    if (taken.tablesAt != putBackTaken_) continue;
    if (!taken.unwritable.empty()) {
      lastCommitFailure_ = StoreFailure{"a row cannot be written: " + taken.unwritable};
      return std::nullopt;
    }
    kept_->add(std::move(taken.rows));
    committed.heldAtTake.merge(taken.heldAtTake);
  }
  auto change = kept_->change();
  // Receipts whose time is over go with a change that is flushed anyway.
  committed.mustFlush = !changeMayWaitForFlush(change);
  if (committed.mustFlush && expiring) receipts_->expireInto(change, std::chrono::system_clock::now());
  return change;
}

bool KeptService::sendOrLand(std::unique_lock<std::mutex>& held) {
  const auto lastSent = onTheWay_.empty() ? writtenUpTo_ : onTheWay_.back().upTo;
  // Tables to put back first, or swept bodies that go once their rows' removal has landed, make a
  // group that is committed alone; nothing is sent behind a group that failed.
  const bool sendable =
      !unsure_ && sweptWaiting_.empty() && !aheadFailure_ && (onTheWay_.empty() || !onTheWay_.back().failure);
  if (sendable && readyUpTo_ > lastSent && onTheWay_.size() < groupsAhead) {
    sendGroup(held);
    return true;
  }
  if (onTheWay_.empty()) return false;
  // A group that went nowhere (nothing to write, or rows that cannot be written) ends as it is.
  if (!onTheWay_.front().toStore) {
    landGroup(held, {});
    return true;
  }
  // Woken when a take is handed in meanwhile and there is room to send it.
  landingWaits_ = true;
  held.unlock();
  auto landed = store_->landedUnlessWoken();
  held.lock();
  landingWaits_ = false;
  if (landed) landGroup(held, *landed);
  return true;
}

void KeptService::sendGroup(std::unique_lock<std::mutex>& held) {
  auto group = takeHandedIn(readyUpTo_);
  OnTheWay sending;
  sending.upTo = group.back().number;
  // Receipts expire with a change that has the store to itself: the ends they leave are those
  // of the changes landed.
  const bool expiring = onTheWay_.empty();
  onTheWay_.push_back(OnTheWay{.upTo = sending.upTo, .toStore = false, .change = {}, .failure = {}});
  held.unlock();
  Committed committed;
  auto change = changeOf(std::move(group), committed, expiring);
  if (!change) {
    sending.failure = lastCommitFailure_;
  } else {
    sending.toStore = !change->empty() || !change->bodies.empty();
    if (sending.toStore) store_->sendAhead(*change);
    // The next group is taken over the rows as they are once this one has landed.
    kept_->kept(*change);
    sending.change = std::move(*change);
  }
  held.lock();
  onTheWay_.back() = std::move(sending);
}

void KeptService::landGroup(std::unique_lock<std::mutex>& held, StoreResult<void> landed) {
  auto oldest = std::move(onTheWay_.front());
  onTheWay_.pop_front();
  if (oldest.failure) landed = std::unexpected(*oldest.failure);
  // Every group sent after a failed one was taken over tables that assumed it landed: each fails
  // with it.
  if (!landed && !aheadFailure_) aheadFailure_ = landed.error();
  if (!aheadFailure_) {
    if (oldest.toStore) receipts_->kept(oldest.change);
    doneUpTo_ = writtenUpTo_ = keptUpTo_ = writtenKeptUpTo_ = oldest.upTo;
    lastFailure_.clear();
  } else {
    // Once every group on its way has answered, the tables go back as the store keeps them, before
    // any of their requests is told.
    if (!onTheWay_.empty()) return;
    const auto failure = *std::exchange(aheadFailure_, std::nullopt);
    held.unlock();
    const bool putBack = !putBackKept();
    held.lock();
    doneUpTo_ = writtenUpTo_ = oldest.upTo;
    lastFailure_ = lastFailureReason_ = failure.reason;
    lastFull_ = failure.full;
    if (putBack) ++putBack_;
    unsure_ = !putBack;
  }
  const auto done = doneWaits_.reachedUpTo(oldest.upTo);
  const auto written = writtenWaits_.reachedUpTo(oldest.upTo);
  held.unlock();
  NumberedWaits::wake(done);
  NumberedWaits::wake(written);
  held.lock();
}

std::optional<StoreFailure> KeptService::putBackKept() {
  auto rows = store_->rows();
  if (!rows) return rows.error();
  receipts_->takeFrom(*rows);
  auto loaded = stateRows::tables(*rows, [this](const std::string& digest) -> std::expected<SharedBytes, std::string> {
    auto body = store_->keptBody(digest);
    if (!body) return std::unexpected(body.error().reason);
    return std::move(*body);
  });
  // Rows that read at start and not now are the store's damage, not a change to put back: the
  // tables stay unsure, and the log names the reason.
  if (!loaded.damaged.empty())
    return StoreFailure{"a row read back is damaged: " +
                        stateRows::placeText(loaded.damaged.front().row.table, loaded.damaged.front().row.key) + ": " +
                        loaded.damaged.front().reason};
  stateRows::KeptRows::forgetTouched(loaded.tables.tables, loaded.tables.data, loaded.tables.reports);
  auto kept = std::make_unique<stateRows::KeptRows>(*rows);
  // No take runs while the tables go back: one taken before is of the tables that went.
  std::lock_guard held(taking_);
  rules_->withTables([&](RulesTables&, RulesDataTables& data, RulesReportTables& reports) {
    loaded.tables.data.signedAddresses = data.signedAddresses;
    loaded.tables.reports.intakeWindow = reports.intakeWindow;
  });
  rules_->restore(std::move(loaded.tables));
  kept_ = std::move(kept);
  ++putBackTaken_;
  return std::nullopt;
}

void KeptService::dropSweptBodies(const std::set<std::string>& heldAtTake) {
  if (sweptWaiting_.empty()) return;
  std::map<std::string, std::size_t> candidates;
  for (const auto& body : sweptWaiting_) {
    auto digest = stateRows::keptDigestOf(body);
    if (!heldAtTake.contains(digest)) candidates.emplace(std::move(digest), body.size());
  }
  sweptWaiting_.clear();
  if (candidates.empty()) return;
  // Under the rules' lock: a request that puts the same bytes again either holds them already (and
  // they stay) or comes after, and writes its body anew.
  rules_->withTables([&](RulesTables&, RulesDataTables& data, RulesReportTables& reports) {
    const auto held = keptServiceHeld(candidates, data, reports);
    std::set<std::string> dropped;
    for (const auto& [digest, size] : candidates)
      if (!held.contains(digest)) dropped.insert(digest);
    // One that cannot be removed now goes at the next start, with every body no row names.
    if (!dropped.empty()) (void)store_->dropBodies(dropped);
  });
}

void KeptService::releaseHolds() { rules_->releaseHolds(); }

std::string KeptService::lastFailure() const {
  std::lock_guard held(keeping_);
  return lastFailure_;
}

}  // namespace tallowmere::service
