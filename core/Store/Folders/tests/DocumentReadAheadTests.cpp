#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>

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
    for (std::size_t i = 0; i < c.count; ++i) EXPECT_EQ(entryOf(documents.take(i)), "entry " + std::to_string(i)) << c.name;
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
    DocumentReadAhead documents(10'000, [&](std::size_t i) {
      ++reads;
      return documentsOf(i);
    }, 8, 2);
    EXPECT_EQ(entryOf(documents.take(0)), "entry 0");
  }
  EXPECT_LE(reads.load(), 9u + 2u) << "the window and the reads under way when it went";
}

}  // namespace
}  // namespace tallowmere::testing
