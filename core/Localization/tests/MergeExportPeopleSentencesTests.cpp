/*
 * Pins the English wording for merging records, exporting all of them and renaming or joining
 * people. The merge tests also cover refusals for which no text is given here, so that a caller
 * can tell "nothing to say" from an empty sentence. In the people sentences most arguments are
 * finished texts, and what is checked is mainly that each lands in its place.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Localization/Sentences/MergeExportPeopleSentences.hpp"
#include "core/Localization/tests/ShippedStrings.hpp"

namespace tallowmere::L10n {
namespace {

const Strings& mergeEnglish() { return shippedEnglish(); }

// Both numbers are grouped, as in "1 of 1,234", but the words around them stay the same for any
// count.
TEST(MergeSentences, ProgressNumbersAreGroupedAndChooseNoPluralForm) {
  EXPECT_EQ(merging(mergeEnglish(), 1, 1234), "Merging 1 of 1,234…");
  EXPECT_EQ(mergeProgressFacts(mergeEnglish(), 2, 3), "2 of 3 joined");
}

// An absent refusal, NoRoom and TooFew give no value; NoRoom does so although it carries an
// amount. The remaining reasons each have their own sentence.
TEST(MergeSentences, RefusalsTheWindowWordsElsewhereGiveNoText) {
  using R = MergeRefusal;
  struct Case {
    std::optional<MergeRefusal> refusal;
    std::optional<std::string> expected;
  };
  const std::vector<Case> cases{
      {std::nullopt, std::nullopt},
      {R{R::NoRoom{5'000'000}}, std::nullopt},
      {R{R::TooFew{}}, std::nullopt},
      {R{R::Busy{}}, "Records cannot be merged while one is recording or transcribing."},
      {R{R::AwaitingTranscribe{}}, "Transcribe every record before merging."},
      {R{R::NewerFormat{}}, "A record was made by a newer version of Tallowmere."},
      {R{R::Unreachable{}}, "A record cannot be reached."},
      {R{R::RecordedElsewhere{}}, "A record was recorded on another computer."},
  };
  for (const auto& c : cases) EXPECT_EQ(mergeRefusal(mergeEnglish(), c.refusal), c.expected);
}

// The undo words close the message after the sentence with the title, length and grouped count.
TEST(MergeSentences, TheConfirmationEndsWithTheUndoWords) {
  EXPECT_EQ(mergeMessage(mergeEnglish(), "Planning", "1 hour", 1200),
            "“Planning” (1 hour) joins 1,200 records into one. You can undo the merge.");
}

// Zero, one and several files need different sentences, not just another number: "Nothing was
// written", "1 record is" and "3 records are". The folder's name comes before the place that holds
// it.
TEST(ExportAllSentences, SummaryProgressAndWhereAStoppedExportLeftItsFiles) {
  EXPECT_EQ(exportAllSummary(mergeEnglish(), 1, "3 MB"), "1 record, 3 MB");
  EXPECT_EQ(exportAllSummary(mergeEnglish(), 20, "3 GB"), "20 records, 3 GB");
  EXPECT_EQ(exportAllDownloading(mergeEnglish(), "Standup", "2 MB", "9 MB"), "Downloading “Standup”: 2 MB of 9 MB");
  EXPECT_EQ(exportAllStoppedWhere(mergeEnglish(), 0, "Export", "~/Documents"),
            "Nothing was written to Export in ~/Documents.");
  EXPECT_EQ(exportAllStoppedWhere(mergeEnglish(), 1, "Export", "~/Documents"), "1 record is in Export in ~/Documents.");
  EXPECT_EQ(exportAllStoppedWhere(mergeEnglish(), 3, "Export", "~/Documents"),
            "3 records are in Export in ~/Documents.");
}

// Only the first number, 1500, is grouped here; phrases such as "9 records" arrive ready with
// their plural chosen. The compiler cannot notice swapped texts, so the values differ from place
// to place.
TEST(PeopleSentences, TextsGoInTheOrderGiven) {
  EXPECT_EQ(peopleHeadSharing(mergeEnglish(), 1500, "4 people", "9 records"),
            "Sharing with 1,500 of 4 people, in 9 records");
  EXPECT_EQ(peopleLineRenamed(mergeEnglish(), "Bob", "Robert", "3 records"), "Bob renamed to Robert in 3 records.");
  EXPECT_EQ(peopleLineMerged(mergeEnglish(), "Bob", "Robert", "3 records"), "Bob merged into Robert in 3 records.");
  EXPECT_EQ(peopleLineMergedSeveral(mergeEnglish(), "Bob and Rob", "Robert", "3 records"),
            "Bob and Rob merged into Robert in 3 records.");
  // The new name comes last here, after the records, whereas peopleLineMerged takes it second.
  EXPECT_EQ(peopleMergeMessage(mergeEnglish(), "Bob", "3 records", "Robert"), "Bob in 3 records becomes Robert.");
  EXPECT_EQ(peopleMergeMessageSameName(mergeEnglish(), "Ann", "Ann", "2 records"),
            "Ann and Ann become one person in 2 records.");
  EXPECT_EQ(seriesHead(mergeEnglish(), "4 series", "12", "30 records"), "4 series, 12 of 30 records");
}

}  // namespace
}  // namespace tallowmere::L10n
