#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/UUID.hpp"
#include "core/Store/Search/RecordStoreIndex.hpp"
#include "core/Store/Search/RecordStoreSearch.hpp"
#include "core/Store/Search/SearchHit.hpp"
#include "core/Store/Search/SearchReader.hpp"
#include "core/Store/Search/SearchTyping.hpp"
#include "core/Store/StorePart.hpp"

namespace tallowmere {

// The store's full-text index of what was said, and search in it (`store.index()`).
// Searches read the file through a connection of their own (`SearchReader`), beside the store's
// writes, and through the store's connection only when that reader cannot read the file.
class SearchIndex final : public StorePart {
 public:
  SearchIndex(RecordStore& store, StorePartHost& host, std::shared_ptr<const base::Clock> clock)
      : StorePart(store, host), reader_(store.url()), typing_(std::move(clock)) {}

  // ---- the full-text index and search (RecordStoreSearch.cpp)
  using IndexTurn = RecordStoreIndex::Turn;
  // Lines said in live records matching every word of `text`, latest recording first; bounded.
  std::vector<SearchHit> search(const std::string& text, std::int64_t limit = RecordStoreSearch::hitLimit);
  // Each live record with a line matching every word of `text`, latest recording first, however
  // many lines match: as fast for a word said in every record as for a rare one.
  std::vector<base::UUID> recordsSaying(const std::string& text);
  // `recordsSaying` without waiting, for a search typed a key at a time: the answer goes to
  // `answered` on the searches' thread (or the store's, when the searches' connection cannot read
  // the file). A later ask supersedes it: its read is stopped and its answer never handed over.
  // Each ask of a text other than the last is a key typed (`typing`).
  using RecordsAnswered = std::function<void(std::vector<base::UUID>)>;
  void recordsSayingLatest(const std::string& text, RecordsAnswered answered);
  // Replaces a record's entries in a transaction of its own; publishes nothing.
  Outcome indexTranscript(const base::UUID& recordID, const std::vector<IndexTurn>& entries,
                          const marlowgate::Timestamp& transcriptUpdatedAt);
  // Live records whose entries are missing or older than their transcript, in list order.
  std::vector<RecordRow> recordsNeedingIndex();
  // The store's file was replaced by its packed copy: searches open it again.
  void fileReplaced() { reader_.reopen(); }
  // `work` run while the searches' connection is closed (see SearchReader::closedWhile).
  void closedWhile(const std::function<void()>& work) { reader_.closedWhile(work); }
  // When a search was last typed: the store's own long work waits for the keys to pause
  // (`RecordStore::asyncWhenKeysPause`).
  const SearchTyping& typing() const { return typing_; }

  // Runs the read `work` with the searches' connection, on the last commit, beside whatever write
  // the store's queue runs (some last seconds, a first launch's rows of which records say which
  // words among them); on the store's queue, after that write, only when the connection cannot
  // read the file. For reads asked by the window's thread that need no write still queued.
  template <typename Work>
  auto readBeside(Work&& work) -> std::invoke_result_t<Work&, SQLiteConnection&> {
    if (auto answer = reader_.read(work)) return std::move(*answer);
    return host_.onQueue(work);
  }

 private:
  SearchReader reader_;
  SearchTyping typing_;
};

}  // namespace tallowmere
