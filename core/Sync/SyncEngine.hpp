#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/Bytes.hpp"
#include "base/Locked.hpp"
#include "base/SerialQueue.hpp"
#include "core/Formats/FileHead.hpp"
#include "core/Store/Rows/RecordRow.hpp"
#include "core/Store/Sync/HeldDeletion.hpp"
#include "core/Store/Sync/SyncObjectKind.hpp"
#include "core/Store/Sync/SyncObjectState.hpp"
#include "core/Sync/AccountMarks.hpp"
#include "core/Sync/AskedAgainWhenCut.hpp"
#include "core/Sync/ChangeWatch.hpp"
#include "core/Sync/DeletionProof.hpp"
#include "core/Sync/ReplacedEdit.hpp"
#include "core/Sync/SignedInCall.hpp"
#include "core/Sync/SyncCounts.hpp"
#include "core/Sync/SyncLoop.hpp"
#include "core/Sync/SyncPageWrites.hpp"
#include "core/Sync/SyncSetup.hpp"
#include "core/Sync/SyncStop.hpp"

namespace tallowmere {

enum class ErrorCode;
class UploadBasis;

// Keeps the records' documents in step with their sealed copies on the service, for one account.
// An actor: every step of a pass runs on its queue "app.tallowmere.sync", one at a time. `start`,
// `stop` and `nudge` never wait for a pass; `counts` reads only lock-guarded values and the store,
// from any thread.
class SyncEngine {
  // What tests read of it (core/Sync/tests/SyncEngineProbe.hpp).
  friend class SyncEngineProbe;

 public:
  static constexpr double firstWait = 5;
  static constexpr double longestWait = 600;
  static constexpr std::int64_t imageLimit = 26'214'308;  // 92 bytes less than 25 MiB sealed
  static constexpr std::int64_t pageSize = 200;
  // The mark of a change passed over while its record was held from sync; looked up again once
  // the hold has ended.
  static constexpr const char* heldChangeCode = "sync.change_held";
  // The service's refusal of a send that would take the account past its storage quota.
  static constexpr const char* storageFullCode = "sync.quota_exceeded";

  explicit SyncEngine(SyncSetup setup);
  ~SyncEngine();
  SyncEngine(const SyncEngine&) = delete;
  SyncEngine& operator=(const SyncEngine&) = delete;

  const SyncSetup& setup() const { return setup_; }

  // ---- from any thread
  void start();
  void stop();
  void nudge();
  // A pass at once, cutting any wait short (the person's "Sync Now").
  void lookNow();
  // The network is back: a pass at once if the last one failed.
  bool networkBack();
  bool isRunning() const { return loop_->isRunning(); }
  SyncLooks looks() const { return looks_.get(); }
  // One pass, after any pass in progress; waits for it, so never from the main thread.
  SyncResult<SyncPassOutcome> pass();
  SyncCounts counts() const;

  // Runs `work` on the engine's queue and answers its result; for callers off the queue.
  template <typename F>
  auto onQueue(F&& work) {
    return queue_.sync(std::forward<F>(work));
  }

  // ---- steps of a pass: on the engine's queue only

  // A service call with the account's access token; a call that gave no value is a bad answer. A
  // cut answer is asked again once at once.
  template <typename T, typename Body>
  ServiceResult<T> call(Body&& body);

  SyncResult<void> uploadPass(SyncPassOutcome& outcome);
  SyncResult<void> downloadPass(SyncPassOutcome& outcome);

  // Sending (the upload side).
  enum class SentKind { sent, refused, conflict };
  struct Sent {
    SentKind kind = SentKind::sent;
    std::int64_t revision = 0;
    std::string code;
  };
  SyncResult<void> sendFile(SyncObjectKind kind, const RecordRow& record, const std::filesystem::path& folder,
                            SyncPassOutcome& outcome);
  SyncResult<void> sendImage(const FileHead::ImageHead& image, const RecordRow& record,
                             const std::filesystem::path& folder, SyncPassOutcome& outcome);
  SyncResult<void> sendTombstone(const SyncObjectState& state);
  // A document goes with the account's marks and, when it won over another computer's version,
  // with that version named (`replaced`).
  SyncResult<Sent> send(SyncObjectKind kind, const base::UUID& objectID, const base::UUID& recordID,
                        const FileHead& head, std::int64_t base,
                        const std::optional<ReplacedEdit>& replaced = std::nullopt);
  SyncResult<void> resolveConflict(SyncObjectKind kind, const FileHead& head, const RecordRow& record,
                                   const std::filesystem::path& folder, SyncPassOutcome& outcome);

  // Applying received rows (the download side).
  SyncResult<void> applyDetails(const SyncObjectRow& row, SyncPassOutcome& outcome);
  SyncResult<void> applyTranscript(const SyncObjectRow& row, SyncPassOutcome& outcome);
  SyncResult<void> applyImage(const SyncObjectRow& row, SyncPassOutcome& outcome);
  SyncResult<void> applyObjectDeletion(const SyncObjectRow& row, SyncPassOutcome& outcome);
  SyncResult<void> applyRecordDeletion(const SyncObjectRow& row, SyncPassOutcome& outcome);
  SyncResult<void> applyRecordingFile(const SyncObjectRow& row, SyncPassOutcome& outcome);

  // Judging deletions.
  DeletionProof& judge();
  SyncResult<DeletionVerdict> verdict(const SyncObjectRow& row);
  SyncResult<void> judgeDeletions(const std::vector<SyncObjectRow>& rows);
  void refuseDeletion(const SyncObjectRow& row);
  void holdDeletion(const SyncObjectRow& row, HeldDeletion::Reason reason, const std::optional<base::UUID>& other);

  // The object's state takes the row's revision without its change being applied.
  void moveRevision(const SyncObjectRow& row, std::optional<ErrorCode> code);

  // The opened bytes of a received row, or none (deleted since, sealed under something else,
  // refused as older). Service failures end the pass.
  SyncResult<std::optional<base::Bytes>> fetch(const SyncObjectRow& row);
  // A looked-up version is not the one asked for, or no newer than it.
  void refuseLookedUp();
  // True when the row is older than what this computer sent, or lands on a deletion on the
  // service: then its revision is taken without its change, and an older document is kept beside
  // as a refused copy.
  SyncResult<bool> refusesOlder(const SyncObjectRow& row);
  // `fetch`, unless `refusesOlder` took the row's revision without its change.
  SyncResult<std::optional<base::Bytes>> fetchUnlessOlder(const SyncObjectRow& row);
  static std::string refusedOlderName(SyncObjectKind kind);

  // Places received plaintext in a record folder; true when it became the record's document,
  // false when it was kept beside the local one as a conflict copy.
  SyncResult<bool> writeReceived(const SyncObjectRow& row, base::ByteView data, const std::filesystem::path& folder,
                                 bool keepingTheLocalBeside, SyncPassOutcome& outcome);
  // A free folder for a record first seen from the service, named from its start; not made here.
  std::filesystem::path newFolder(base::ByteView details) const;
  // The live, present records row of an id.
  std::optional<RecordRow> localRecord(const base::UUID& recordID) const;

  // Sets up the per-exchange state, as an exchange does at its start.
  void beginExchange();

  // "details.json" for details, "record-transcript.json" for every other kind.
  static std::string documentFileName(SyncObjectKind kind);

 private:
  struct Owed {
    RecordRow row;
    std::filesystem::path folder;
    bool details = false;
    bool transcript = false;
    std::vector<FileHead::ImageHead> images;
    std::vector<SyncObjectState> imageTombstones;
    bool deleted = false;
    std::vector<SyncObjectState> tombstones;
  };

  std::optional<double> turn(std::stop_token stop);
  // The pass that just failed had sent, received or deleted something first.
  bool movedBeforeFailing() const;
  // The looks at the service as the loop paces them, reported through the setup.
  void looking();
  void nextLookIn(double seconds);
  SyncResult<SyncPassOutcome> passAlone();
  SyncResult<std::pair<SyncPassOutcome, bool>> exchange();
  SyncResult<std::vector<Owed>> owed();
  SyncResult<void> applyRow(const SyncObjectRow& row, SyncPassOutcome& outcome);
  SyncResult<void> takeHeldChanges(SyncPassOutcome& outcome);
  // A received document meets a local one changed since it was last sent: the later stays the
  // document, the other is kept beside it. True when the received version goes on to be written.
  SyncResult<bool> settleLocal(const SyncObjectRow& row, const base::Bytes& received,
                               const std::filesystem::path& folder, SyncPassOutcome& outcome);
  // Brings the images and the transcript the received details (`written`, as written) name and
  // the folder lacks.
  SyncResult<void> pullMissing(const base::UUID& recordID, const std::filesystem::path& folder, base::ByteView written,
                               SyncPassOutcome& outcome);
  // The store writes of a download page (SyncEnginePage.cpp): held in `page_` while a page is
  // open, so that the page is stored in one transaction, and written at once otherwise. The state
  // reads see the page's own states first.
  std::optional<SyncObjectState> stateOf(SyncObjectKind kind, const base::UUID& objectID);
  // Reads the stored states of a page's objects in one go, for `stateOf` while the page is open.
  void readPageStates(const std::vector<SyncObjectRow>& rows);
  void putState(const SyncObjectState& state);
  std::optional<RecordingFileRow> recordingFileOf(const base::UUID& fileID);
  void putRecordingFile(const RecordingFileRow& file);
  SyncResult<void> writeDocument(base::ByteView data, const std::filesystem::path& target);
  void documentWritten(const SyncPageWrites::Document& document);
  // Flushes the page's files, then stores its states, its recording files' rows, its documents'
  // rows and `revision` in one
  // transaction; a failure stores none of it. The page stays open, empty.
  SyncResult<void> settlePage(std::optional<std::int64_t> revision);
  // Stores the page so far and runs `handle` with its writes going to the store at once.
  SyncResult<void> outsidePage(const std::function<SyncResult<void>()>& handle);
  // Opens a received object; a document comes back without the marks it carried, which are learned.
  std::optional<base::Bytes> open(const SyncObjectRow& row, base::ByteView sealed);
  // The marks every document this computer sends carries, and taking in those another sent.
  AccountMarks marksHere() const;
  void learn(const AccountMarks& marks) const;
  // The account's partners checkpoint in the feed names the newest partners file: it is learned
  // as another computer's marks are. Any other "other" object, or one that does not open, is
  // passed over (the sharing pass reads the checkpoint itself before it shares).
  void learnFromCheckpoint(const SyncObjectRow& row);
  void keptConflict(SyncPassOutcome& outcome);
  // This computer's version won over another computer's, which the document's next send names.
  void wonOver(SyncObjectKind kind, const base::UUID& recordID, const SyncObjectRow& lost);
  // Whether the received row names this computer's version of the given stamp as the one it won over.
  bool replacesThisComputersEdit(const SyncObjectRow& row, const std::string& localUpdatedAt) const;
  void countRefusedOlder();
  void lowerPending(bool image);
  bool cancelled() const { return stop_.stop_requested(); }
  void sweepLeftovers();
  void reportFailure(const SyncFailure& failure);
  void writeLastSuccess();

  SyncSetup setup_;
  base::Locked<SyncCounts> counter_;
  base::Locked<std::optional<marlowgate::Timestamp>> lastSuccess_;
  base::Locked<SyncLooks> looks_;
  // Written by the loop's passes, read by the change watch's thread.
  std::atomic<bool> lastPassReached_{false};
  // The rest belongs to the queue.
  double wait_ = firstWait;
  bool outage_ = false;
  // When the last pass that reached the service ended: what a failed pass says it waits since.
  std::optional<std::chrono::system_clock::time_point> reachedAt_;
  std::optional<marlowgate::Timestamp> lastSuccessWritten_;
  std::int64_t pendingAtLastPass_ = 0;
  std::int64_t tombstonesSent_ = 0;
  SyncPassOutcome exchanged_;  // what the running (or last) exchange moved
  std::optional<DeletionProof> proof_;
  std::map<std::string, DeletionVerdict> pageVerdicts_;
  // Other computers' versions that this computer's documents won over, named in each document's
  // sends until one goes through; kept for the engine's life.
  std::map<std::pair<SyncObjectKind, base::UUID>, ReplacedEdit> wonOver_;
  // For the running pass: the documents opened that name this computer's version as replaced, by
  // kind, object and the winner's stamp, with the stamp of this computer's version they replaced.
  std::map<std::tuple<SyncObjectKind, base::UUID, std::string>, std::string> replacedHere_;
  SyncPageWrites page_;
  // What the last upload pass read from the store, while the store's write mark stands.
  std::unique_ptr<const UploadBasis> uploadBasis_;
  bool holdsMany_ = false;
  std::int64_t refusalsMet_ = 0;
  // A send of this pass was refused for the account's storage quota: the pass ends saying so.
  bool storageFull_ = false;
  std::stop_token stop_;
  base::SerialQueue queue_{"app.tallowmere.sync"};
  // Last, so that it goes first: its passes reach into everything above.
  std::unique_ptr<SyncLoop> loop_;
  // Holds the long poll of the account's changes while the loop runs; it goes before the loop it
  // wakes.
  std::unique_ptr<ChangeWatch> watch_;
};

template <typename T, typename Body>
ServiceResult<T> SyncEngine::call(Body&& body) {
  return askedAgainWhenCut([&] { return signedInCall<T>(setup_.authorize, body); }, stop_);
}

}  // namespace tallowmere
