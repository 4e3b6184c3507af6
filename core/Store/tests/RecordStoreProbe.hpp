#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/SQLite/SQLiteConnection.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Search/RecordStoreSearch.hpp"
#include "core/Store/Search/SearchHit.hpp"

namespace tallowmere {

// What tests run on the store's queue and wait for, where the program leaves it to the store's own
// time or reads the same another way; the store names this class its friend.
class RecordStoreProbe {
 public:
  explicit RecordStoreProbe(RecordStore& store) : store_(store) {}
  // The compaction the store runs `compactionDelay` after opening, now; whether it rewrote the file.
  bool compactIfWorthIt() {
    return store_.queue_.sync([this] { return store_.compactOnQueue(); });
  }
  // Packs the file as the end of a first launch does, `first` run with the store's connection on
  // the queue just before; whether it was packed.
  bool pack(const std::function<void(SQLiteConnection&)>& first) {
    return store_.queue_.sync([&] {
      first(*store_.connection_);
      return store_.rewriteFile();
    });
  }
  // Each live record with a line matching every word of `text`, once with its last such line,
  // latest recording first; however many lines match (the records the library counts, with lines).
  std::vector<SearchHit> searchRecords(const std::string& text) {
    if (RecordStoreSearch::terms(text).empty()) return {};
    return store_.onQueue([&](SQLiteConnection& db) { return RecordStoreSearch::recordsMatching(db, text); });
  }

 private:
  RecordStore& store_;
};

inline RecordStoreProbe probeOf(RecordStore& store) { return RecordStoreProbe(store); }

}  // namespace tallowmere
