// The report windows' words worked out from statuses, fixes, sizes and clocks.

#include <gtest/gtest.h>

#include "app/Panel/tests/PanelFixture.hpp"
#include "app/Reports/ReportWords.hpp"
#include "core/Localization/Keys.hpp"

namespace reportwordstest {

using namespace tallowmere;
using namespace tallowmere::app::reports;

// Holds the word set shared by these tests. It is the English one, so the expected texts below are
// exact English sentences.
class ReportWordsTest : public appmodeltest::WindowOverModelTest {
 protected:
  const L10n::Strings& strings() const { return english(); }
};

// Several statuses other than fixed are handed a fix on purpose: their expected words carry
// neither its version nor its number, which shows that the fix is ignored there.
TEST_F(ReportWordsTest, StatusWordsAndSentencesFollowTheStatusAndOnlyAFixedOneReadsItsFix) {
  const ReportFix fix{512, std::string("2.3"), std::string("notes never show")};
  // A fix without a version still counts as a fix. Its number is printed as it is, even when
  // negative, and the version's place stays empty, which leaves the two spaces in "Fixed in
  // (-7)".
  const ReportFix unnamed{-7, std::nullopt, std::nullopt};
  struct Case {
    ReportStatus status;
    std::optional<ReportFix> fix;
    std::string words;
    // Empty means that no sentence is given at all, as for a fixed report that has no fix to tell
    // of.
    std::optional<std::string> sentence;
  };
  const std::vector<Case> cases{
      {ReportStatus::received, fix, "Received", "We have your report."},
      {ReportStatus::acknowledged, std::nullopt, "Seen", "Someone has read your report."},
      {ReportStatus::waiting, fix, "Waiting for you", "We need something from you; see the conversation."},
      {ReportStatus::inSprint, std::nullopt, "Being worked on", "The problem is being fixed."},
      {ReportStatus::fixed, fix, "Fixed in 2.3 (512)", "The fix is in version 2.3 (512)."},
      {ReportStatus::fixed, unnamed, "Fixed in  (-7)", "The fix is in version  (-7)."},
      {ReportStatus::fixed, std::nullopt, "Fixed", std::nullopt},
      {ReportStatus::notABug, fix, "Works as meant", "This is how Tallowmere is meant to work."},
      {ReportStatus::closed, std::nullopt, "Closed", "This report is closed."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReportStatusWords::words(strings(), c.status, c.fix), c.words) << c.words;
    EXPECT_EQ(ReportStatusWords::sentence(strings(), c.status, c.fix), c.sentence) << c.words;
  }
}

TEST_F(ReportWordsTest, TheDiagnosticsSizeIsWholeKilobytesAndNeverBelowOne) {
  struct Case {
    std::int64_t bytes;
    std::int64_t kilobytes;
  };
  // A kilobyte is 1000 bytes and the remainder is dropped: 1999 gives 1, 2000 gives 2 and
  // 1'234'567 gives 1234. Anything under 1000, even 0, is raised to 1.
  for (const auto& c : std::vector<Case>{{0, 1}, {999, 1}, {1000, 1}, {1999, 1}, {2000, 2}, {1'234'567, 1234}})
    EXPECT_EQ(ReportTexts::kilobytes(c.bytes), c.kilobytes) << c.bytes;
  EXPECT_EQ(ReportTexts::diagnosticsSize(strings(), std::string(1'234'567, 'x')), "1,234 KB, counts and settings only");
  // Characters outside ASCII count their UTF-8 bytes: 600 two-byte letters are 1,200 bytes.
  std::string letters;
  for (int i = 0; i < 600; ++i) letters += "\xC3\xA9";
  EXPECT_EQ(ReportTexts::diagnosticsSize(strings(), letters), "1 KB, counts and settings only");
}

TEST_F(ReportWordsTest, ClocksDropTheFractionAndSizesKeepOneFractionDigit) {
  struct Case {
    double seconds;
    std::string shown;
  };
  // Seconds are cut, not rounded, so 59.9 stays at 0:59 and does not become 1:00. Seconds are
  // padded to two digits and minutes are not.
  for (const auto& c : std::vector<Case>{{0, "0:00"}, {7.9, "0:07"}, {59.9, "0:59"}, {61, "1:01"}, {600, "10:00"}})
    EXPECT_EQ(ReportTexts::clock(strings(), c.seconds), c.shown) << c.seconds;
  // A megabyte is 1,000,000 bytes here, so 12'345'678 bytes are 12.345678 MB, shown as 12.3.
  EXPECT_EQ(ReportTexts::megabytes(strings(), 12'345'678), "12.3");
  EXPECT_EQ(ReportTexts::pictureLine(strings(), ReportDraftModel::TooLarge{"scan.tiff", 12'345'678}),
            "“scan.tiff” is too large (12.3 MB).");
  EXPECT_EQ(ReportTexts::pictureLine(strings(), ReportDraftModel::NotImage{"<b>x</b>.txt"}),
            "“<b>x</b>.txt” is not a picture.")
      << "a file name is an argument, never pattern";
  EXPECT_EQ(ReportTexts::pictureLine(strings(), ReportDraftModel::NotSaved{"whiteboard.png"}),
            "“whiteboard.png” could not be kept with the report: this computer could not write it.");
}

}  // namespace reportwordstest
