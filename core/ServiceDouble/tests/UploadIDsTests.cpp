// Upload ids as the rules make them, on a clock a case sets: each sorts after every one made before
// it, however many share a millisecond and wherever the clock is set back, and none is made in a
// millisecond before the latest the clock told.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <set>
#include <vector>

#include "core/ServiceRules/UploadIDs.hpp"

namespace tallowmere::testing {
namespace {

std::int64_t uploadIDsMillisOf(const base::UUID& id) {
  std::int64_t millis = 0;
  for (int i = 0; i < 6; ++i) millis = millis << 8 | id.bytes[static_cast<std::size_t>(i)];
  return millis;
}

TEST(UploadIDsTest, EachIdSortsAfterTheOnesMadeBeforeItOnAnyClock) {
  constexpr std::int64_t at = 1'798'000'000'000;  // milliseconds since 1970
  struct Case {
    const char* what;
    std::vector<std::int64_t> clock;  // the clock at each id, in milliseconds
  };
  const Case cases[] = {
      {"a millisecond each", {at, at + 1, at + 2, at + 3}},
      {"more in one millisecond than its counter holds", std::vector<std::int64_t>(9'000, at)},
      {"the clock set back an hour", {at, at, at - 3'600'000, at - 3'600'000, at - 3'599'999}},
      {"the clock ahead again after going back", {at, at - 5, at - 4, at + 10, at + 10}},
  };
  for (const Case& c : cases) {
    UploadIDs ids;
    std::vector<base::UUID> made;
    std::int64_t latest = 0;
    for (std::int64_t millis : c.clock) {
      latest = std::max(latest, millis);
      made.push_back(ids.next(std::chrono::system_clock::time_point(std::chrono::milliseconds(millis))));
      EXPECT_EQ(made.back().version(), 7) << c.what;
      EXPECT_EQ(made.back().bytes[8] >> 6, 2) << c.what << ": the standard variant";
      EXPECT_GE(uploadIDsMillisOf(made.back()), latest) << c.what;
      // A millisecond's counter holds 2,048 at least: no id runs far ahead of the clock.
      EXPECT_LE(uploadIDsMillisOf(made.back()), latest + std::ssize(c.clock) / 2'048) << c.what;
    }
    for (std::size_t i = 1; i < made.size(); ++i)
      ASSERT_LT(made[i - 1], made[i]) << c.what << ", id " << i << ": " << made[i - 1].text() << " then "
                                      << made[i].text();
  }
}

TEST(UploadIDsTest, IdsMadeInTheSameMillisecondDifferInTheirRandomBits) {
  // Two makers on one clock, as two processes one after another would be: their ids may share a
  // millisecond and a counter, never their last 62 bits.
  const auto now = std::chrono::system_clock::time_point(std::chrono::milliseconds(1'798'000'000'000));
  UploadIDs first, second;
  std::set<std::uint64_t> tails;
  auto tailOf = [](const base::UUID& id) {
    std::uint64_t tail = 0;
    for (std::size_t i = 8; i < 16; ++i) tail = tail << 8 | id.bytes[i];
    return tail;
  };
  for (int i = 0; i < 1'000; ++i) {
    tails.insert(tailOf(first.next(now)));
    tails.insert(tailOf(second.next(now)));
  }
  EXPECT_EQ(tails.size(), 2'000u);
}

}  // namespace
}  // namespace tallowmere::testing
