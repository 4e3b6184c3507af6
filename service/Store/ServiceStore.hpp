#pragma once

#include <expected>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "service/Store/ServiceRows.hpp"
#include "service/Store/StoreSchema.hpp"

namespace tallowmere::service {

// Why the store could not do what it was asked, in words for the log (never a row's content).
struct StoreFailure {
  std::string reason;
  // The disk (or the database's) had no room for it: asking again once space is made may succeed.
  bool full = false;
  bool operator==(const StoreFailure&) const = default;
};

template <typename T>
using StoreResult = std::expected<T, StoreFailure>;

// Where the service keeps what it is given. A change is durable once `commit` answers (one that
// `changeMayWaitForFlush` once the next commit that may not has answered; of a store that
// `flushesApart`, once the `flush` after it has): its bodies are on the
// disk before its rows, and its rows and removals land together or not at all, so that a process
// killed at any moment leaves either the state before the change or the state after it.
class ServiceStore {
 public:
  virtual ~ServiceStore() = default;

  // Every row kept: at start, and after a commit that failed, to put the tables back as they are kept.
  virtual StoreResult<std::vector<ServiceRow>> rows() = 0;
  virtual StoreResult<void> commit(const ServiceChange& change) = 0;
  // Whether `commit` leaves the flush of what it wrote to `flush`, so that the one committing thread
  // writes the next group of changes while another thread waits for the disk. Such a change is
  // durable once a `flush` begun after its commit has answered.
  virtual bool flushesApart() const { return false; }
  // Returns once every change committed before it is on the disk; called on one thread of its own,
  // beside the commits. A failure is final: what the disk holds of those changes is not known.
  virtual StoreResult<void> flush() { return {}; }
  // Whether changes may go to the store's server before the last has been answered (`sendAhead`,
  // then `landedUnlessWoken`), so that the one committing thread gathers and sends the next group
  // of changes while the server still works on the last, and the server does not wait for it.
  virtual bool sendsAhead() const { return false; }
  // Sends the change on its way, to land after every change sent before it and only if each of them
  // did; its outcome is told by `landedUnlessWoken`, in the order sent. Of a store that `sendsAhead`,
  // on the committing thread.
  virtual void sendAhead(const ServiceChange& change) { (void)change; }
  // Waits for the outcome of the oldest change sent ahead and not yet told, unless `wakeLanding` is
  // called first (none then). Landed, the change is kept as `commit` keeps one; failed, every change
  // sent after it fails too, and what the store holds of them its `rows` say.
  virtual std::optional<StoreResult<void>> landedUnlessWoken() {
    return std::unexpected(StoreFailure{"nothing was sent ahead"});
  }
  // Ends the wait of `landedUnlessWoken` (the next one when none waits now), from any thread.
  virtual void wakeLanding() {}
  // The text of one row as the store holds it now, if it holds one: for the rows that live in the
  // store only (`stateRows::receiptsTable`), looked up when a request asks for one. Called on a
  // request's thread, beside the commits.
  virtual StoreResult<std::optional<std::string>> row(const std::string& table, const std::string& key) = 0;
  // The body kept under the digest, read whole to check it (`tallowmere-service check`); a failure
  // when there is none or it does not match its digest.
  virtual StoreResult<SharedBytes> body(const std::string& digest) = 0;
  // The same as a start and a put-back find it: a store of files by the file's size alone, the
  // bytes checked against the digest when they are first read (a read that fails then, never the
  // wrong bytes), so that a start costs what the rows cost. A store that holds its bodies in memory
  // reads and checks them here.
  virtual StoreResult<SharedBytes> keptBody(const std::string& digest) { return body(digest); }
  // A body a request has just put in the tables, written ahead of the commit that names it, on
  // the request's own thread: bodies that come at once go to the disk side by side (their names
  // synced together), and the commit finds them kept (their holders read them from their files
  // from then on), so the one thread that commits writes rows only. A store that keeps its bodies
  // in its database (or a body it writes with the commit's rows) does nothing here.
  virtual StoreResult<void> writeAhead(const SharedBytes& bytes) {
    (void)bytes;
    return {};
  }
  // Removes every body no row names any more (after a start has read them all).
  virtual StoreResult<void> keepOnlyBodies(const std::set<std::string>& named) = 0;
  // Removes these bodies, which no row names any more (uploads swept away); called on the
  // committing thread.
  virtual StoreResult<void> dropBodies(const std::set<std::string>& digests) = 0;
  // The form the rows are in, as the store marks it (`storeSchema`: 0 before the mark); a store
  // marked newer than this program refuses to open. A store of nothing but memory is always current.
  virtual StoreResult<int> schema() { return storeSchema::current; }
  // Marks the rows as being in this program's form, once a start has migrated them.
  virtual StoreResult<void> markSchema() { return {}; }
};

}  // namespace tallowmere::service
