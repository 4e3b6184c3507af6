#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/UUID.hpp"
#include "core/ServiceDouble/DoubleDataRecords.hpp"

namespace tallowmere {

// Pages of an account's object table in revision order, for the change feed. Keeps an index of
// each table by revision so that a page costs its own rows rather than the whole table; the index
// is rebuilt whenever the account's revision counter or the table's size moved since it was made,
// or an entry no longer matches its row. Used inside the double's lock only.
class ChangeFeed {
 public:
  static constexpr std::int64_t mostRows = 500;

  struct Page {
    std::vector<const DoubleStored*> rows;  // revision order
    bool cut = false;                       // stored rows lie above the last one taken
  };

  // The first `limit` (at most `mostRows`; a negative limit counts as 0) stored rows above `after`.
  Page page(const base::UUID& account, const std::map<std::string, DoubleStored>& table, std::int64_t lastRevision,
            std::int64_t after, std::int64_t limit);

  // The page with the account's forged rows above `after` joined in revision order (a real row
  // ahead of a forged one at the same revision). On a cut page only forged rows up to its last
  // real row join, so the next page's cursor skips no stored revision.
  static std::vector<SyncObjectRow> joinForged(std::vector<SyncObjectRow> real, bool cut,
                                               const std::vector<SyncObjectRow>& forged, std::int64_t after);

 private:
  struct Index {
    std::map<std::int64_t, std::string> keys;  // revision → object key
    std::int64_t lastRevision = -1;
    std::size_t size = 0;
  };

  bool take(const Index& index, const std::map<std::string, DoubleStored>& table, std::int64_t after,
            std::int64_t limit, Page& page) const;
  static Index build(const std::map<std::string, DoubleStored>& table, std::int64_t lastRevision);

  std::map<base::UUID, Index> indexes_;
};

}  // namespace tallowmere
