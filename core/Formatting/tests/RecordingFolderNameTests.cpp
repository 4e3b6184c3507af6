/*
 * Pins down the names of recording folders in both directions: a start moment and a number become
 * a name, a free name is searched for through a callback, and a name is read back into a local
 * time. The tables build moments through folderMoment, which starts from wall-clock fields, so an
 * expected name can be read off the fields given. The last test joins both directions and holds
 * that startTime accepts what name writes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/Formatting/RecordingFolderName.hpp"

namespace tallowmere {
namespace {

using marlowgate::LocalDateTime;
using marlowgate::Timestamp;

// The moment whose wall-clock time at `offsetSeconds` is the given fields, plus milliseconds.
Timestamp folderMoment(LocalDateTime local, std::int32_t offsetSeconds, std::int64_t milliseconds = 0) {
  // The fields are counted as if they were UTC, so the offset is taken off to reach the real
  // moment: midnight on 1 January 2026 at -18000 becomes 05:00:00 UTC. The milliseconds go on
  // after the scaling by 1000.
  return {(local.secondsSinceEpoch() - offsetSeconds) * 1000 + milliseconds, offsetSeconds};
}

// Month, day and each part of the time have one digit, so a missing zero pad would show in the
// expected name.
const LocalDateTime kMarchFourth{2026, 3, 4, 9, 5, 3};

struct NameCase {
  const char* name;
  Timestamp start;
  std::int64_t number;
  std::string expected;
};

TEST(RecordingFolderName, NameWritesTheLocalStartAndANumberFromTwoOn) {
  // The last case lies one millisecond before the epoch: it must round down to 23:59:59 of the day
  // before, where cutting toward zero would give 1970-01-01 000000.
  const std::vector<NameCase> cases = {
      {"number 1 adds nothing", folderMoment(kMarchFourth, 0), 1, "2026-03-04 090503"},
      {"number 0 adds nothing", folderMoment(kMarchFourth, 0), 0, "2026-03-04 090503"},
      {"a negative number adds nothing", folderMoment(kMarchFourth, 0), -3, "2026-03-04 090503"},
      {"number 2", folderMoment(kMarchFourth, 0), 2, "2026-03-04 090503 2"},
      {"number 12", folderMoment(kMarchFourth, 0), 12, "2026-03-04 090503 12"},
      {"the fraction of a second is dropped", folderMoment(kMarchFourth, 0, 999), 1, "2026-03-04 090503"},
      // Named by the wall clock where it started, not by UTC (which is 21:59:59).
      {"local time at +02:00", folderMoment({2026, 12, 31, 23, 59, 59}, 7200), 1, "2026-12-31 235959"},
      {"local time at -05:00", folderMoment({2026, 1, 1, 0, 0, 0}, -18000), 1, "2026-01-01 000000"},
      {"a year below 1000 is padded", folderMoment({987, 6, 7, 8, 9, 10}, 0), 1, "0987-06-07 080910"},
      {"a moment before 1970", Timestamp{-1, 0}, 1, "1969-12-31 235959"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RecordingFolderName::name(c.start, c.number), c.expected);
  }
}

struct FreeCase {
  const char* name;
  std::set<std::string> taken;
  std::string expected;
};

TEST(RecordingFolderName, FreeNameTakesTheFirstNameNotTaken) {
  const std::vector<FreeCase> cases = {
      {"nothing taken", {}, "2026-03-04 090503"},
      {"the bare name taken", {"2026-03-04 090503"}, "2026-03-04 090503 2"},
      {"the bare name and 2 taken", {"2026-03-04 090503", "2026-03-04 090503 2"}, "2026-03-04 090503 3"},
      {"a gap is used", {"2026-03-04 090503", "2026-03-04 090503 3"}, "2026-03-04 090503 2"},
      {"only a numbered name taken", {"2026-03-04 090503 2"}, "2026-03-04 090503"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Filled by the callback in the order of the questions, afresh for each case, so its last
    // entry belongs to this search.
    std::vector<std::string> asked;
    const auto isTaken = [&](const std::string& candidate) {
      asked.push_back(candidate);
      return c.taken.contains(candidate);
    };
    // The moment is made at +01:00 from the same fields, so the wall clock, and with it the name,
    // is that of the table.
    EXPECT_EQ(RecordingFolderName::freeName(folderMoment(kMarchFourth, 3600), isTaken), c.expected);
    EXPECT_EQ(asked.back(), c.expected);  // the answer is the one name found free
  }
}

struct StartCase {
  const char* name;
  std::string folder;
  // No value means the folder name must be refused.
  std::optional<LocalDateTime> expected;
};

TEST(RecordingFolderName, StartTimeReadsOnlyNamesOfTheExactForm) {
  // A number counts only from 2 up, without leading zeros and with at most nine digits, so 1, 07
  // and 1234567890 are refused. Impossible dates are refused too, not carried over: 30 February
  // does not become 2 March.
  const std::vector<StartCase> cases = {
      {"bare", "2026-03-04 090503", kMarchFourth},
      {"with number 7", "2026-03-04 090503 7", kMarchFourth},
      {"with number 2", "2026-03-04 090503 2", kMarchFourth},
      {"with a nine-digit number", "2026-03-04 090503 123456789", kMarchFourth},
      {"the last second of the range", "9999-12-31 235959", LocalDateTime{9999, 12, 31, 23, 59, 59}},
      {"with number 1", "2026-03-04 090503 1", std::nullopt},
      {"with number 0", "2026-03-04 090503 0", std::nullopt},
      {"with a leading zero", "2026-03-04 090503 07", std::nullopt},
      {"with a ten-digit number", "2026-03-04 090503 1234567890", std::nullopt},
      {"joined by a hyphen", "2026-03-04 090503-2", std::nullopt},
      {"a lone space after", "2026-03-04 090503 ", std::nullopt},
      {"two spaces before the number", "2026-03-04 090503  2", std::nullopt},
      {"a signed number", "2026-03-04 090503 +2", std::nullopt},
      {"colons inside the time", "2026-03-04 09:05:03", std::nullopt},
      {"a T instead of the space", "2026-03-04T090503", std::nullopt},
      {"too short", "2026-03-04 0905", std::nullopt},
      {"empty", "", std::nullopt},
      {"30 February", "2026-02-30 090503", std::nullopt},
      {"29 February of a common year", "2025-02-29 120000", std::nullopt},
      {"29 February of a leap year", "2024-02-29 120000", LocalDateTime{2024, 2, 29, 12, 0, 0}},
      {"hour 24", "2026-03-04 240000", std::nullopt},
      {"second 60", "2026-03-04 235960", std::nullopt},
      {"year 0", "0000-01-01 000000", std::nullopt},
      {"a sign inside a field", "2026-+3-04 090503", std::nullopt},
      {"a space inside a field", "2026-03- 4 090503", std::nullopt},
      // An Arabic-Indic digit is not an ASCII digit.
      {"a non-ASCII digit", "2026-03-04 090503 \u0662", std::nullopt},
      {"a non-ASCII digit in the time", "2026-03-04 09050\u0663", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RecordingFolderName::startTime(c.folder), c.expected);
  }
}

TEST(RecordingFolderName, EveryNameReadsBackAsItsLocalStart) {
  const std::vector<Timestamp> starts = {folderMoment(kMarchFourth, 0, 999),
                                         folderMoment({2026, 12, 31, 23, 59, 59}, 7200),
                                         folderMoment({1999, 1, 1, 0, 0, 0}, -34200), Timestamp{-1, 0}};
  for (const Timestamp& start : starts) {
    // 1 gives the bare name, 2 the first numbered one and 99 a number of two digits.
    for (std::int64_t number : {1, 2, 99}) {
      SCOPED_TRACE(RecordingFolderName::name(start, number));
      // The name carries neither offset nor milliseconds, so only the local fields can come back.
      EXPECT_EQ(RecordingFolderName::startTime(RecordingFolderName::name(start, number)), start.local());
    }
  }
}

}  // namespace
}  // namespace tallowmere
