#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/SerialQueue.hpp"
#include "base/UUID.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

class SQLiteConnection;

// What the record store lends its parts (`StoreSync`, `StoreShares`, `SearchIndex`,
// `StoreFolders`, `StorePeople`, `StoreEdits`): its queue and the one connection that runs there,
// the readers' note of rows that do not decode, and the counts of its commits. The store hands
// itself to each part as this when it makes it (`StorePart`); everything else a part does, it does
// through the store's public members.
class StorePartHost {
 public:
  // The store's queue; every statement runs there.
  virtual base::SerialQueue& queue() = 0;
  // The store's one connection: on the queue only.
  virtual SQLiteConnection& connection() = 0;
  // Runs `work` with the connection on the queue and waits for it; never from the queue.
  template <typename Work>
  auto onQueue(Work&& work) {
    return queue().sync([&] { return work(connection()); });
  }

  virtual marlowgate::Timestamp now() const = 0;
  // Logs "storage.store_write_failed" with SQLite's result code.
  virtual void logWriteFailed(int status) = 0;
  // On the queue: the rows of a read that decoded; those refused are logged once each.
  template <typename Read>
  auto keepReadable(std::string_view table, Read read) -> decltype(read->rows) {
    if (!read) return {};
    noteUnreadable(table, read->refused);
    return std::move(read->rows);
  }
  virtual void noteUnreadable(std::string_view table, const std::vector<std::string>& ids) = 0;
  // On the queue: the names received records carry, by record.
  virtual std::map<base::UUID, std::string> receivedNames(SQLiteConnection& db) = 0;

  // On the queue, inside a write: it changed what is shared, so its commit counts as a sharing
  // revision.
  virtual void noteSharingWritten() = 0;
  // The sharing revisions committed so far; any thread.
  virtual std::int64_t sharingWrites() const = 0;
  // On the queue: the transactions committed so far.
  virtual std::int64_t commits() const = 0;

 protected:
  ~StorePartHost() = default;
};

}  // namespace tallowmere
