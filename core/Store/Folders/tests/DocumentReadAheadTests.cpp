#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/Store/Folders/DocumentReadAhead.hpp"

namespace tallowmere::testing {
namespace {

// Documents that say which entry they were read for.
DocumentReadAhead::Documents documentsOf(std::size_t i) {
  SavedTranscript saved;
  saved.fileName = "entry " + std::to_string(i);
  return {std::nullopt, saved};
}

std::string entryOf(const DocumentReadAhead::Documents& documents) {
  return documents.old && documents.old->fileName ? *documents.old->fileName : "nothing";
}

TEST(DocumentReadAhead, EveryEntryTakenIsHandedOverWithItsOwnDocuments) {
  struct Case {
    const char* name;
    std::size_t count, ahead;
    int threads;
  };
  for (const auto& c : std::vector<Case>{{"one reader, one ahead", 40, 1, 1},
                                         {"readers racing one another", 200, 8, 4},
                                         {"more readers than entries", 3, 16, 6}}) {
    DocumentReadAhead documents(c.count, documentsOf, c.ahead, c.threads);
    for (std::size_t i = 0; i < c.count; ++i)
      EXPECT_EQ(entryOf(documents.take(i)), "entry " + std::to_string(i)) << c.name;
    EXPECT_EQ(entryOf(documents.take(c.count)), "nothing") << c.name << ": past the end";
  }
}

TEST(DocumentReadAhead, ReadsNoFurtherThanItsWindowBeyondTheEntryTakenAndSkipsWhatWasPassedOver) {
  constexpr std::size_t count = 100;
  constexpr std::size_t ahead = 4;
  std::atomic<std::size_t> taking = 0;  // set before each take
  std::atomic<std::size_t> reads = 0;
  std::atomic<std::size_t> furthest = 0;  // the most any read ran past the entry being taken
  auto read = [&](std::size_t i) {
    ++reads;
    const std::size_t now = taking;  // read once: the test thread moves it on meanwhile
    const std::size_t past = i > now ? i - now : 0;
    std::size_t seen = furthest;
    while (past > seen && !furthest.compare_exchange_weak(seen, past)) {
    }
    return documentsOf(i);
  };
  {
    DocumentReadAhead documents(count, read, ahead, 3);
    for (std::size_t i = 0; i < count; i += 10) {
      taking = i;
      EXPECT_EQ(entryOf(documents.take(i)), "entry " + std::to_string(i));
    }
    EXPECT_EQ(entryOf(documents.take(5)), "nothing") << "an entry passed over is gone";
  }
  EXPECT_LE(furthest.load(), ahead);
  EXPECT_LT(reads.load(), count) << "entries passed over before their turn came are never read";
}

TEST(DocumentReadAhead, GoesAwayWithEntriesLeftUntaken) {
  std::atomic<std::size_t> reads = 0;
  {
    DocumentReadAhead documents(
        10'000,
        [&](std::size_t i) {
          ++reads;
          return documentsOf(i);
        },
        8, 2);
    EXPECT_EQ(entryOf(documents.take(0)), "entry 0");
  }
  EXPECT_LE(reads.load(), 9u + 2u) << "the window and the reads under way when it went";
}

// What the taker is done with goes back to the reading threads to be freed, while they read on and
// after the last entry was read; whatever is still given back when the reader goes is freed with it.
TEST(DocumentReadAhead, WhatIsGivenBackIsFreedOnAReadingThreadNeverTheTakers) {
  struct Freed {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::thread::id> on;
  };
  struct Noting {
    Freed* freed;
    explicit Noting(Freed& into) : freed(&into) {}
    Noting(Noting&& other) noexcept : freed(std::exchange(other.freed, nullptr)) {}
    ~Noting() {
      if (!freed) return;
      std::lock_guard guard(freed->lock);
      freed->on.push_back(std::this_thread::get_id());
      freed->changed.notify_all();
    }
  };
  Freed freed;
  auto waitForFreed = [&](std::size_t count) {
    std::unique_lock guard(freed.lock);
    freed.changed.wait(guard, [&] { return freed.on.size() >= count; });
  };
  constexpr std::size_t count = 30;
  {
    DocumentReadAhead documents(count, documentsOf, 4, 2);
    for (std::size_t i = 0; i < count; ++i) {
      EXPECT_EQ(entryOf(documents.take(i)), "entry " + std::to_string(i));
      documents.giveBack(Noting(freed));
    }
    waitForFreed(count);  // every entry has been read: the readers still free what comes back
    documents.giveBack(Noting(freed));
    waitForFreed(count + 1);
  }
  ASSERT_EQ(freed.on.size(), count + 1);
  for (const auto& id : freed.on) EXPECT_NE(id, std::this_thread::get_id());

  Freed left;
  {
    // No reading thread at all for no entries: what is given back goes with the reader.
    DocumentReadAhead documents(0, documentsOf, 4, 2);
    documents.giveBack(Noting(left));
  }
  EXPECT_EQ(left.on.size(), 1u);
}

// Each entry's files are asked for once, a window before the entry is read, so that the disk
// works while the readers decode; the first window's entries are read at once and never foreseen.
TEST(DocumentReadAhead, EachEntryIsForeseenOnceAWindowBeforeItIsRead) {
  constexpr std::size_t count = 60;
  constexpr std::size_t ahead = 4;
  std::mutex lock;
  std::vector<int> foreseen(count, 0);
  std::vector<bool> foreseenBeforeRead(count, false);
  auto read = [&](std::size_t i) {
    {
      std::lock_guard guard(lock);
      foreseenBeforeRead[i] = foreseen[i] == 1;
    }
    return documentsOf(i);
  };
  auto foresee = [&](std::size_t i) {
    std::lock_guard guard(lock);
    ++foreseen[i];
  };
  {
    DocumentReadAhead documents(count, read, ahead, 3, foresee);
    for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(entryOf(documents.take(i)), "entry " + std::to_string(i));
  }
  for (std::size_t i = 0; i < count; ++i) {
    EXPECT_EQ(foreseen[i], i < ahead ? 0 : 1) << "entry " << i;
    EXPECT_EQ(foreseenBeforeRead[i], i >= ahead) << "entry " << i;
  }
}

TEST(DocumentReadAhead, ReadersYieldACoreToTheThreadThatTakesTheirDocuments) {
  errno = 0;
  const int taker = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
  ASSERT_EQ(errno, 0);
  std::atomic<int> reader = taker;
  {
    DocumentReadAhead documents(
        1,
        [&](std::size_t i) {
          reader = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
          return documentsOf(i);
        },
        1, 1);
    EXPECT_EQ(entryOf(documents.take(0)), "entry 0");
  }
  if (taker < 19) {
    EXPECT_GT(reader.load(), taker) << "a reader's niceness is above its taker's";
  }
}

}  // namespace
}  // namespace tallowmere::testing
