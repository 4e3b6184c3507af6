#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/Bytes.hpp"
#include "base/Locked.hpp"
#include "base/SerialQueue.hpp"
#include "core/Store/RecordRow.hpp"
#include "core/Store/SyncObjectKind.hpp"
#include "core/Sync/SyncCounts.hpp"
#include "core/Sync/SyncSetup.hpp"
#include "core/Sync/SyncStop.hpp"

namespace tallowmere {

enum class ErrorCode;

// Keeps the records' documents in step with their sealed copies on the service, for one account.
// An actor: every step below runs on its queue "app.tallowmere.sync", one at a time; `counts`
// reads only lock-guarded values and may be called from any thread.
class SyncEngine {
 public:
  explicit SyncEngine(SyncSetup setup);
  ~SyncEngine();
  SyncEngine(const SyncEngine&) = delete;
  SyncEngine& operator=(const SyncEngine&) = delete;

  const SyncSetup& setup() const { return setup_; }
  SyncCounts counterValues() const { return counter_.get(); }

  // Runs `work` on the engine's queue and answers its result; for callers off the queue.
  template <typename F>
  auto onQueue(F&& work) {
    return queue_.sync(std::forward<F>(work));
  }

  // ---- steps of a pass: on the engine's queue only

  // A service call with the account's access token; a call that gave no value is a bad answer.
  template <typename T, typename Body>
  ServiceResult<T> call(Body&& body);

  // The object's state takes the row's revision without its change being applied.
  void moveRevision(const SyncObjectRow& row, std::optional<ErrorCode> code);

  // The opened bytes of a received row, or none (deleted since, sealed under something else,
  // refused as older). Service failures end the pass.
  SyncResult<std::optional<base::Bytes>> fetch(const SyncObjectRow& row);
  // A looked-up version is not the one asked for, or no newer than it.
  void refuseLookedUp();
  // True when the row is older than what this computer sent, or lands on a local deletion: then
  // its revision is taken without its change, and an older document is kept beside as a refused copy.
  SyncResult<bool> refusesOlder(const SyncObjectRow& row);
  static std::string refusedOlderName(SyncObjectKind kind);

  // Places received plaintext in a record folder; true when it became the record's document,
  // false when it was kept beside the local one as a conflict copy.
  SyncResult<bool> writeReceived(const SyncObjectRow& row, base::ByteView data, const std::filesystem::path& folder,
                                 bool keepingTheLocalBeside, SyncPassOutcome& outcome);
  // A free folder for a record first seen from the service, named from its start; not made here.
  std::filesystem::path newFolder(base::ByteView details) const;
  // The live, present records row of an id.
  std::optional<RecordRow> localRecord(const base::UUID& recordID) const;

  std::int64_t refusalsMet() const { return refusalsMet_; }

  // "details.json" for details, "record-transcript.json" for every other kind.
  static std::string documentFileName(SyncObjectKind kind);

 private:
  std::optional<base::Bytes> open(const SyncObjectRow& row, base::ByteView sealed);
  void keptConflict(SyncPassOutcome& outcome);
  void countRefusedOlder();

  SyncSetup setup_;
  base::Locked<SyncCounts> counter_;
  std::int64_t refusalsMet_ = 0;
  base::SerialQueue queue_{"app.tallowmere.sync"};
};

template <typename T, typename Body>
ServiceResult<T> SyncEngine::call(Body&& body) {
  std::optional<T> box;
  auto authorized = setup_.authorize([&](const std::string& accessToken) -> ServiceDone {
    auto answer = body(accessToken);
    if (!answer) return std::unexpected(answer.error());
    box = std::move(*answer);
    return {};
  });
  if (!authorized) return std::unexpected(authorized.error());
  if (!box) return std::unexpected(ServiceError{ServiceBadAnswer{}});
  return std::move(*box);
}

}  // namespace tallowmere
