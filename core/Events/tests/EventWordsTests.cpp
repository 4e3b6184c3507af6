/*
 * Pins the words that usage events carry, and the rules that turn measured values into them. The
 * first tests feed lengths, sizes and file extensions to the bucketing functions and compare the
 * words or cases that come out, mostly at the edges. The later ones check the lists themselves:
 * reading a word back, the order of the cases, and words that differ from their enumerator's name.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/Events/EventWords.hpp"

namespace tallowmere::usage {
namespace {

// A bucket includes its lower edge and excludes its upper one: 299.9 seconds is still 1_to_5_min,
// while 300 is already 5_to_15_min. Odd input gets a word too: a negative length falls in the
// first bucket and NaN in the last.
TEST(EventWords, LengthsFallInStrictBuckets) {
  struct Case {
    double seconds;
    const char* word;
  };
  for (const auto& c : std::vector<Case>{{59.9, "under_1_min"},
                                         {60, "1_to_5_min"},
                                         {299.9, "1_to_5_min"},
                                         {300, "5_to_15_min"},
                                         {899.9, "5_to_15_min"},
                                         {900, "15_to_30_min"},
                                         {1800, "30_to_60_min"},
                                         {3600, "60_to_120_min"},
                                         {7199, "60_to_120_min"},
                                         {7200, "over_120_min"},
                                         {-5, "under_1_min"},
                                         {std::nan(""), "over_120_min"}})
    EXPECT_EQ(token(lengthBucket(c.seconds)).text(), c.word) << c.seconds;
}

// A started minute counts as a whole one: 2461 seconds is 41 minutes and 1 second, so 42. Zero,
// negative and NaN lengths give 0; note that NaN lands in the longest bucket above but counts no
// minutes here.
TEST(EventWords, WholeMinutesRoundUp) {
  struct Case {
    double seconds;
    std::int64_t minutes;
  };
  for (const auto& c :
       std::vector<Case>{{0, 0}, {-30, 0}, {std::nan(""), 0}, {0.5, 1}, {60, 1}, {61, 2}, {2461, 42}, {3600, 60}})
    EXPECT_EQ(wholeMinutes(c.seconds), c.minutes) << c.seconds;
}

// A megabyte is 1,000,000 bytes here, not 1,048,576. The same byte count runs through three
// separate scales whose edges differ: going from 999,999,999 to 1,000,000,000 moves the recording
// word to 1gb_to_5gb and leaves the other two as they were. A negative size takes the smallest
// word of each scale.
TEST(EventWords, SizesFallInDecimalBuckets) {
  struct Case {
    std::int64_t bytes;
    const char* size;
    const char* recording;
    const char* share;
  };
  for (const auto& c : std::vector<Case>{
           {-1, "under_10_mb", "under_100mb", "under_1mb"},
           {999'999, "under_10_mb", "under_100mb", "under_1mb"},
           {1'000'000, "under_10_mb", "under_100mb", "1mb_to_10mb"},
           {9'999'999, "under_10_mb", "under_100mb", "1mb_to_10mb"},
           {10'000'000, "10_to_100_mb", "under_100mb", "10mb_to_100mb"},
           {99'999'999, "10_to_100_mb", "under_100mb", "10mb_to_100mb"},
           {100'000'000, "100_to_500_mb", "100mb_to_1gb", "over_100mb"},
           {999'999'999, "500_mb_to_2_gb", "100mb_to_1gb", "over_100mb"},
           {1'000'000'000, "500_mb_to_2_gb", "1gb_to_5gb", "over_100mb"},
           {1'999'999'999, "500_mb_to_2_gb", "1gb_to_5gb", "over_100mb"},
           {2'000'000'000, "over_2_gb", "1gb_to_5gb", "over_100mb"},
           {4'999'999'999, "over_2_gb", "1gb_to_5gb", "over_100mb"},
           {5'000'000'000, "over_2_gb", "over_5gb", "over_100mb"},
       }) {
    EXPECT_EQ(token(sizeBucket(c.bytes)).text(), c.size) << c.bytes;
    EXPECT_EQ(token(recordingSizeBucket(c.bytes)).text(), c.recording) << c.bytes;
    EXPECT_EQ(token(shareSizeBucket(c.bytes)).text(), c.share) << c.bytes;
  }
}

// Extensions come without their dot, and several may share a kind, as AAC and m4a do. Nothing is
// trimmed, so "m4a " with a trailing space is other, as is an empty extension.
TEST(EventWords, AnImportedFileIsKnownByItsExtensionInAnyCase) {
  struct Case {
    const char* extension;
    ImportedKind kind;
  };
  for (const auto& c : std::vector<Case>{{"AAC", ImportedKind::m4a},
                                         {"m4a", ImportedKind::m4a},
                                         {"Mp3", ImportedKind::mp3},
                                         {"wav", ImportedKind::wav},
                                         {"Aif", ImportedKind::aiff},
                                         {"AIFF", ImportedKind::aiff},
                                         {"caf", ImportedKind::caf},
                                         {"M4V", ImportedKind::mp4},
                                         {"mov", ImportedKind::mov},
                                         {"flac", ImportedKind::other},
                                         {"", ImportedKind::other},
                                         {"m4a ", ImportedKind::other}})
    EXPECT_EQ(importedKind(c.extension), c.kind) << c.extension;
  EXPECT_EQ(token(ImportedKind::aiff).text(), "aiff");
  // The log line and the usage event must show the same word, as both are read from the one list.
  EXPECT_EQ(logToken(ImportedKind::aiff).text(), "aiff");
}

// Reading back neither folds case nor trims, so a near match yields no value instead of a guess.
TEST(EventWords, WordsReadBackOnlyExactly) {
  EXPECT_EQ(fromWord<ApprovalDeviceKind>("iphone"), ApprovalDeviceKind::iphone);
  EXPECT_FALSE(fromWord<ApprovalDeviceKind>("Mac"));
  EXPECT_FALSE(fromWord<ApprovalDeviceKind>(" web"));
  EXPECT_EQ(token(ApprovalDeviceKind::web).text(), "web");
  EXPECT_EQ(fromWord<UpdateCheckOutcome>("none_found"), UpdateCheckOutcome::noneFound);
  EXPECT_FALSE(fromWord<UpdateCheckOutcome>("NONE_FOUND"));
  // Every case of a list reads back from its own word.
  for (auto setting : allCases<ChangedSetting>()) EXPECT_EQ(fromWord<ChangedSetting>(token(setting).text()), setting);
  // token() finds a word by the enumerator's number, while fromWord() searches for the first equal
  // word. The round trip therefore fails if a list is out of step with its enum or if two cases
  // share a word.
  for (auto kind : allCases<ImageKind>()) EXPECT_EQ(fromWord<ImageKind>(token(kind).text()), kind);
}

// The sizes and end positions catch a case added, dropped or moved. The single words checked are
// ones that can't be derived from the enumerator, such as markdownCopySwitch, whose word is
// markdown_copy.
TEST(EventWords, ListsHoldTheirCasesInOrder) {
  EXPECT_EQ(allCases<ChangedSetting>().size(), 16u);
  EXPECT_EQ(wordsOf<ChangedSetting>().back(), "report_emails");
  EXPECT_EQ(token(ChangedSetting::markdownCopySwitch).text(), "markdown_copy");
  EXPECT_EQ(allCases<UsedFeature>().size(), 15u);
  EXPECT_EQ(allCases<UsedFeature>().front(), UsedFeature::transcribeWithOpenAI);
  EXPECT_EQ(token(AttendeePlace::meetingWindow).text(), "meeting");
  EXPECT_EQ(wordsOf<ReportStatusWord>(), (std::vector<std::string>{"received", "acknowledged", "waiting", "in_sprint",
                                                                   "fixed", "not_a_bug", "closed"}));
  // A sync failure has no plain word here: it is turned into an error first, and the error's
  // literal is the dotted code.
  EXPECT_EQ(literal(error(SyncFailure::unreachable)).text(), "sync.unreachable");
  EXPECT_EQ(literal(error(SyncFailure::refused)).text(), "sync.refused");
  EXPECT_EQ(logToken(NamingMethod::voiceLine).text(), "voice_line");
  EXPECT_EQ(logToken(CopyReason::speakersReset).text(), "speakers_reset");
}

}  // namespace
}  // namespace tallowmere::usage
