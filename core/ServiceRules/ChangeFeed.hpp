#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/UUID.hpp"
#include "core/ServiceRules/RulesDataRecords.hpp"

namespace tallowmere {

// Pages of an account's object table in revision order, for the change feed. Keeps an index of
// each table by revision, pointing at the stored objects themselves, so that a page costs its own
// rows rather than the whole table or a search by key per row. The index is rebuilt whenever the
// account's revision counter or the table's size moved since it was made, or an entry no longer
// matches its row. Every write of a row takes a new revision, so only a removal of objects can
// leave the index pointing at nothing: whoever removes objects calls `forget` (one account) or
// `forgetAll`. Used inside the double's lock only.
class ChangeFeed {
 public:
  static constexpr std::int64_t mostRows = 500;

  using Table = std::map<std::string, RulesStored>;
  struct Page {
    std::vector<const RulesStored*> rows;  // revision order
    bool cut = false;                      // stored rows lie above the last one taken
  };

  // The first `limit` (at most `mostRows`; a negative limit counts as 0) stored rows above `after`.
  Page page(const base::UUID& account, const Table& table, std::int64_t lastRevision, std::int64_t after,
            std::int64_t limit);

  // The page with the account's forged rows above `after` joined in revision order (a real row
  // ahead of a forged one at the same revision). On a cut page only forged rows up to its last
  // real row join, so the next page's cursor skips no stored revision.
  static std::vector<SyncObjectRow> joinForged(std::vector<SyncObjectRow> real, bool cut,
                                               const std::vector<SyncObjectRow>& forged, std::int64_t after);

  // The stored row at the revision, if the table holds one at it (a row written since holds a
  // later one): how a download address, which names its object by the revision, finds it.
  const RulesStored* at(const base::UUID& account, const Table& table, std::int64_t lastRevision,
                        std::int64_t revision);

  // Drops the index of the account's table, or of every table: their objects may be gone.
  void forget(const base::UUID& account);
  void forgetAll();

 private:
  struct Entry {
    std::int64_t revision = 0;
    const RulesStored* stored = nullptr;
  };
  struct Index {
    std::vector<Entry> entries;  // by revision, ascending
    std::int64_t lastRevision = -1;
    std::size_t size = 0;
  };

  static bool take(const Index& index, std::int64_t after, std::int64_t limit, Page& page);
  // The account's index, made again unless it is of the table as it is.
  Index& fresh(const base::UUID& account, const Table& table, std::int64_t lastRevision);
  static Index build(const Table& table, std::int64_t lastRevision);

  std::map<base::UUID, Index> indexes_;
};

}  // namespace tallowmere
