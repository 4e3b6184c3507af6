/*
 * Pins down the level names and the rule that codes and keys compare by their characters. The
 * assertions on types hold at compile time, so breaking one stops the build rather than failing a
 * test.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "packages/logging/LogLevel.hpp"
#include "packages/logging/LogName.hpp"

namespace {

using marlowgate::LogLevel;

// Names in a line come only from the source: nothing made at run time converts into them.
static_assert(!std::is_constructible_v<marlowgate::LogCode, std::string>);
static_assert(!std::is_constructible_v<marlowgate::LogKey, std::string_view>);
// Codes and keys are separate types, so one passed in the other's place does not compile.
static_assert(!std::is_convertible_v<marlowgate::LogCode, marlowgate::LogKey>);

TEST(LogLevel, RawTextsAreTheFiveLevelNamesAndReadBack) {
  const std::pair<LogLevel, std::string> cases[] = {
      {LogLevel::debug, "debug"}, {LogLevel::info, "info"},   {LogLevel::notice, "notice"},
      {LogLevel::error, "error"}, {LogLevel::fault, "fault"},
  };
  // A level added to allLogLevels but not to this table fails here.
  ASSERT_EQ(std::size(cases), marlowgate::allLogLevels.size());
  for (const auto& [level, text] : cases) {
    EXPECT_EQ(marlowgate::toText(level), text);
    EXPECT_EQ(marlowgate::logLevelFromText(text), level);
  }
}

TEST(LogLevel, AnyOtherTextIsNoLevel) {
  // Matching is exact: case and a trailing space both count.
  for (const char* text : {"warning", "Error", "INFO", "", "fault ", "default"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(marlowgate::logLevelFromText(text), std::nullopt);
  }
}

TEST(LogName, EqualAndHashedByText) {
  constexpr marlowgate::LogCode a{"storage.kept_log_reset"};
  // A separate array puts the same characters at another address, so comparing or hashing pointers
  // would not pass reliably.
  static constexpr char same[] = "storage.kept_log_reset";
  const marlowgate::LogCode b{same};
  EXPECT_EQ(a, b);
  EXPECT_NE(a, marlowgate::LogCode{"storage.newer_version"});
  EXPECT_EQ(std::hash<marlowgate::LogCode>{}(a), std::hash<marlowgate::LogCode>{}(b));
}

}  // namespace
