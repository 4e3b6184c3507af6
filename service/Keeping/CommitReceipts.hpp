#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <expected>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/UUID.hpp"
#include "core/ServiceRules/RulesDataRecords.hpp"
#include "service/Store/ServiceStore.hpp"

namespace tallowmere::service {

// The answers of commits that landed (`RulesCommittedUpload`, the table "committedUploads"), kept
// in the store's table only: a commit writes its receipt beside its rows, and once the store has
// that commit the receipt leaves the tables. A retry of a commit whose upload is no longer open
// (its answer lost, a rare thing) looks its receipt up in the store. What stays in memory is when
// each receipt ends and its upload's id, so that a later commit removes the receipts whose time is
// over. The store is asked on a request's thread; the receipts a commit wrote leave the tables off
// the commit's turn, so that a commit never waits for the tables' lock: with the next take of the
// tables (under their lock already), or before the answer of a request of that commit goes out,
// whichever comes first; everything else runs in a commit, one at a time (or at start, before any
// runs).
class CommitReceipts {
 public:
  explicit CommitReceipts(ServiceStore& store) : store_(store) {}

  // Takes the receipts out of rows read from the store (at start, or to put the tables back),
  // noting when each ends, so that the tables never hold them. A row that does not read as a
  // receipt stays, to be named as damaged with the rest.
  void takeFrom(std::vector<ServiceRow>& rows);
  // The removals of the receipts whose time is over by `now`, added to a change about to be committed.
  void expireInto(ServiceChange& change, RulesMoment now);
  // Once the store has the change: the receipts it wrote are noted by their ends, to leave the
  // tables with `leaveTables`, and those it removed are forgotten.
  void kept(const ServiceChange& committed);
  // With the rules' lock held: the receipts the store has by now leave the tables (each only while
  // the tables hold it as it was written).
  void leaveTables(RulesDataTables& data);
  // Whether receipts the store has may still be in the tables (for `leaveTables`).
  bool mayBeInTables() const { return inTablesNow_.load(std::memory_order_acquire); }
  // The receipt of the upload as the store keeps it, if it keeps one; why it cannot be read now.
  std::expected<std::optional<RulesCommittedUpload>, std::string> find(const base::UUID& uploadID) const;

 private:
  ServiceStore& store_;
  std::deque<std::pair<RulesMoment, base::UUID>> ends_;  // by end, mostly: in the order kept
  std::size_t expiring_ = 0;                             // the first of `ends_` in the change being committed
  // Receipts kept by the store and still in the tables: written by a commit, taken by a take.
  std::mutex inTablesLock_;
  std::vector<std::pair<base::UUID, RulesCommittedUpload>> inTables_;
  std::atomic<bool> inTablesNow_ = false;  // set once they are listed, cleared once they are gone
};

}  // namespace tallowmere::service
