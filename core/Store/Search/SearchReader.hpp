#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "base/SerialQueue.hpp"
#include "core/SQLite/SQLiteConnection.hpp"

namespace tallowmere {

// The searches' own read-only connection to the store's file, on a queue of its own. The store's
// queue runs its writes one after another, some of them seconds long (a first launch's rows of
// which records say which words, the merging of its full-text tables, the packing of the file): a
// search asked there waits for the write ahead of it. Here it reads what the last commit left,
// beside the write: the file's locks let a reader in while a write is under way and hold it back
// only while the write puts its pages into the file.
class SearchReader {
 public:
  explicit SearchReader(std::filesystem::path file);
  ~SearchReader();
  SearchReader(const SearchReader&) = delete;
  SearchReader& operator=(const SearchReader&) = delete;

  // Runs `work` with the connection inside one read of the file and waits for its answer; none
  // when the file could not be opened or read (a write kept its pages going in for longer than
  // the connection's busy timeout): the caller asks the store's own connection then.
  template <typename Work>
  auto read(Work&& work) -> std::optional<std::invoke_result_t<Work&, SQLiteConnection&>> {
    using Answer = std::optional<std::invoke_result_t<Work&, SQLiteConnection&>>;
    return queue_.sync([&]() -> Answer {
      if (!beginRead()) return std::nullopt;
      Answer answer(work(*connection_));
      endRead();
      return answer;
    });
  }

  // Runs `work` with the connection inside one read of the file on the queue and hands its answer
  // to `answered` there, without waiting: the search typed a key at a time, where only the last
  // text's answer is wanted. A later call supersedes it: an ask superseded before it begins is
  // dropped, one under way is interrupted (SQLite stops its statement at the next few thousand
  // steps, so a slow "the" does not hold up "ther"), and a superseded ask's answer is never
  // handed over. `unread` runs on the queue instead, unless superseded, when the file could not
  // be opened or read.
  template <typename Work, typename Answered, typename Unread>
  void readLatest(Work work, Answered answered, Unread unread) {
    const std::uint64_t asked = ++asks_;
    queue_.async(
        [this, asked, work = std::move(work), answered = std::move(answered), unread = std::move(unread)]() mutable {
          if (isSuperseded(asked)) return;
          if (!beginRead()) return unread();
          stopWhenSuperseded(asked);
          auto answer = work(*connection_);
          stopWhenSuperseded(std::nullopt);
          endRead();
          if (!isSuperseded(asked)) answered(std::move(answer));
        });
  }

  // The file was replaced by another of the same name (its packed copy), and the caller commits
  // nothing to it until this returns: a connection to the new file is opened on the caller's
  // thread and given the pages every search reads, then takes the old one's place between two
  // reads. Meanwhile searches go on through the old connection, whose file holds the same commit:
  // a key typed as the copy took the name waited for the opening and then for those pages, read
  // from the file a search at a time. Not opened, the next read tries again, as the first does.
  // The old connection is closed on the caller's thread.
  void reopen();
  // Closes the connection between two reads, runs `work`, and opens and warms one again before
  // the next read: for what SQLite lets only a file's single connection do (its journal's mode
  // changed back from a write-ahead log). The searches asked meanwhile wait for it.
  void closedWhile(const std::function<void()>& work);

  // The most of the file its connection keeps in memory, in KiB: the pages a search typed letter
  // by letter reads again (which records say a word, the records' numbers and starts), a few
  // megabytes for a library of 10,000 records.
  static constexpr std::int64_t cacheKibibytes = 16384;
  // How often a search tries again a file a commit holds, and for how long before it gives up and
  // the caller asks the store's own connection (SQLiteConnection::retryWhileLocked).
  static constexpr std::chrono::microseconds lockRetryInterval{1000};
  static constexpr std::chrono::milliseconds lockRetryLimit{2000};

 private:
  // On the queue: opens the connection the first time, then takes the file's shared lock, which
  // the read keeps until `endRead`; false, with nothing held, when either fails.
  bool beginRead();
  void endRead();
  bool isSuperseded(std::uint64_t asked) const { return asks_.load() != asked; }
  // Until called again with none, the connection's statements stop once a later ask is made.
  void stopWhenSuperseded(std::optional<std::uint64_t> asked);
  // A connection to the file as searches read it; none when it cannot be opened.
  std::unique_ptr<SQLiteConnection> open() const;
  // Reads the pages every search reads into the connection's cache: the records' numbers and
  // starts and the table of which records say which words (a few megabytes for 10,000 records).
  static void warm(SQLiteConnection& connection);

  const std::filesystem::path file_;
  std::unique_ptr<SQLiteConnection> connection_;  // touched only on queue_
  std::atomic<std::uint64_t> asks_{0};            // of readLatest, the latest one's number
  std::uint64_t watched_ = 0;                     // the ask whose statements run, on queue_
  base::SerialQueue queue_{"app.tallowmere.record-store.search"};
};

}  // namespace tallowmere
