/*
 * Checks which texts the three diagnostics text types admit. Each table of texts goes through the
 * type's run-time factory, which must give a value exactly when the row says so, holding the text
 * unchanged. The rows sit on both sides of each length limit and include characters that one type
 * takes and another refuses, such as "-".
 */
#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "packages/logging/DiagnosticToken.hpp"
#include "packages/logging/MachineText.hpp"
#include "packages/logging/VersionText.hpp"

namespace {

using marlowgate::DiagnosticToken;
using marlowgate::MachineText;
using marlowgate::VersionText;

// A run-time string can only become a token through the rule (the literal constructor is consteval).
static_assert(!std::is_constructible_v<DiagnosticToken, std::string>);

struct RuleCase {
  std::string text;
  bool admitted;
};

// GoogleTest finds this by argument-dependent lookup, so the trace of a failed row shows its text
// instead of the struct's raw bytes.
void PrintTo(const RuleCase& c, std::ostream* os) { *os << '"' << c.text << "\" admitted=" << c.admitted; }

TEST(DiagnosticToken, AdmitsOnlyLowerCaseWordsDigitsUnderscoreAndPointUpTo64Bytes) {
  // The last row passes its length, 8, because a string made from the bare literal would end at
  // the NUL as "nul", which the rule would admit.
  const RuleCase cases[] = {
      {"engine.part_sent", true},
      {"kept_log", true},
      {"a", true},
      {"build2", true},
      {std::string(64, 'a'), true},
      {std::string(65, 'a'), false},
      {"", false},
      {"Engine", false},
      {"two words", false},
      {"this-run", false},
      {"caf\xC3\xA9", false},
      {"path/to", false},
      {std::string("nul\0byte", 8), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c));
    EXPECT_EQ(DiagnosticToken::admits(c.text), c.admitted);
    auto token = DiagnosticToken::kept(c.text);
    ASSERT_EQ(token.has_value(), c.admitted);
    if (token) {
      EXPECT_EQ(token->text(), c.text);
    }  // never shortened or cleaned
  }
}

TEST(DiagnosticToken, FromTheSourceIsTakenAsWritten) {
  EXPECT_EQ(DiagnosticToken("this_run_only").text(), "this_run_only");
  EXPECT_EQ(DiagnosticToken("kept"), *DiagnosticToken::kept("kept"));
}

TEST(VersionText, AdmitsVersionBuildAndCommitTextsOnly) {
  // The row ending in a newline shows that the check covers the last byte too.
  const RuleCase cases[] = {
      {"1.4.2", true},
      {"26.0.1", true},
      {"1.4.2-beta+7", true},
      {"0123456789abcdef0123456789abcdef01234567", true},
      {std::string(64, '7'), true},
      {std::string(65, '7'), false},
      {"", false},
      {"1.4 (233)", false},
      {"1.4(233)", false},
      {"1_4", false},
      {"v1.4\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c));
    auto version = VersionText::make(c.text);
    ASSERT_EQ(version.has_value(), c.admitted);
    if (version) {
      EXPECT_EQ(version->text(), c.text);
    }
  }
}

TEST(MachineText, AdmitsModelLocaleAndSigningIdentifiersUpTo96Bytes) {
  // A slash fails the whole text even when everything before it would pass.
  const RuleCase cases[] = {
      {"Mac15,3", true},
      {"de_DE@calendar=gregorian", true},
      {"app.tallowmere.Tallowmere", true},
      {"x86_64-linux-gnu", true},
      {std::string(96, 'M'), true},
      {std::string(97, 'M'), false},
      {"", false},
      {"MacBook Pro", false},
      {"en_US.UTF-8/x", false},
      {"Mac15;3", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c));
    auto machine = MachineText::make(c.text);
    ASSERT_EQ(machine.has_value(), c.admitted);
    if (machine) {
      EXPECT_EQ(machine->text(), c.text);
    }
  }
}

}  // namespace
