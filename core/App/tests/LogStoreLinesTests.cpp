/*
 * Checks the path of a store's log line through LogStoreLines into the process log, observed at
 * two outlets of the same log. The system log's entries show category, level and text, while the
 * typed lines keep each value's kind, which plain text could hide.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/App/LogStoreLines.hpp"
#include "packages/logging/Log.hpp"
#include "packages/logging/tests/LogTestSupport.hpp"

namespace {

using marlowgate::LogLevel;
using marlowgate::LogLine;
using tallowmere::LogStoreLines;
using tallowmere::StoreLogValue;

// The process's log, seen both as the system log gets it and as typed lines.
struct ProcessLog {
  std::vector<LogLine> lines;
  std::shared_ptr<logging_test::RecordingSystemLog> system = std::make_shared<logging_test::RecordingSystemLog>();
  // Built last because members initialize in declaration order and this one takes the system log
  // above. The sink captures this, so a copied or moved ProcessLog would still have its log
  // writing to the first object's lines.
  std::shared_ptr<marlowgate::Log> log = std::make_shared<marlowgate::Log>(
      marlowgate::FixedText("app.tallowmere"), nullptr, [] { return marlowgate::Timestamp{}; },
      [this](const LogLine& line) { lines.push_back(line); }, system);

  // "category level text" for each line the system log was given.
  std::vector<std::string> systemLines() const {
    std::vector<std::string> out;
    for (const auto& entry : system->entries())
      out.push_back(entry.category + " " + std::string(toText(entry.level)) + " " + entry.text);
    return out;
  }
};

TEST(LogStoreLines, AStoreLineKeepsItsLevelCodeAndValuesUnderTheCategoryStorage) {
  ProcessLog process;
  LogStoreLines storeLog(process.log);
  storeLog.record({LogLevel::error, "storage.store_write_failed", {{"status", StoreLogValue::status(19)}}});
  storeLog.record({LogLevel::info,
                   "storage.reconciled",
                   {{"adopted", StoreLogValue::count(2)}, {"missing", StoreLogValue::count(0)}}});
  EXPECT_EQ(process.systemLines(), (std::vector<std::string>{
                                       "storage error storage.store_write_failed status=19",
                                       "storage info storage.reconciled adopted=2 missing=0",
                                   }));
}

// The count exceeds 4294967295, so cutting it to 32 bits would print 705032704. The status 2067 is
// 8 * 256 + 19, so keeping just its primary code would print 19.
TEST(LogStoreLines, EachValueIsWrittenInTheFormOfItsKind) {
  struct Case {
    const char* shows;
    StoreLogValue value;
    std::string written;  // the line's values as the kept log stores them
  };
  for (const auto& c : {
           Case{"a count beyond 32 bits", StoreLogValue::count(5'000'000'000), R"({"value":5000000000})"},
           Case{"a set flag as true, not 1", StoreLogValue::flag(true), R"({"value":true})"},
           Case{"a clear flag as false, not 0", StoreLogValue::flag(false), R"({"value":false})"},
           Case{"an extended SQLite status", StoreLogValue::status(2067), R"({"value":2067})"},
       }) {
    // A fresh log for each case keeps earlier lines out of the count, and the assertion stops the
    // test before lines[0] is read from an empty list.
    ProcessLog process;
    LogStoreLines(process.log).record({LogLevel::info, "storage.reconciled", {{"value", c.value}}});
    ASSERT_EQ(process.lines.size(), 1u) << c.shows;
    EXPECT_EQ(marlowgate::JSONValue(process.lines[0].values).print(marlowgate::JSONStyle::compact), c.written)
        << c.shows;
  }
}

}  // namespace
