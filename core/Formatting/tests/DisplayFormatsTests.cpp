/*
 * Checks the texts for lengths of time, byte counts, sample rates, percentages, ordinals and
 * folder paths. Most tests walk a table of inputs, locales and exact expected strings, with the
 * input and locale put in the failure trace. Further tests cover what the formatters share: kept
 * instances per locale, both spellings of a locale name, and use from several threads. The last
 * test changes the HOME variable of the whole process and puts it back before it checks anything.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/Formatting/DisplayFormats.hpp"

namespace tallowmere {
namespace {

namespace formats = DisplayFormats;

// The machine's own locale never decides a result: every case names its locale, and the
// suite runs under LC_ALL=C. ICU's data supplies the words.
constexpr const char* kEnglish = "en_US";
constexpr const char* kGerman = "de_DE";
constexpr const char* kFrench = "fr_FR";
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr std::int64_t kMostBytes = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kLeastBytes = std::numeric_limits<std::int64_t>::min();

// Also serves the percent test, where the seconds field holds a plain fraction such as 0.456.
struct LengthCase {
  double seconds;
  const char* locale;
  std::string expected;
};

// The unit switches from seconds to minutes at 60 and goes no higher: 3725 seconds are 62 whole
// minutes, and the remaining 5 seconds are dropped. Negative and non-finite input counts as zero.
TEST(DisplayFormats, AudioLengthShowsOneUnitInWideWords) {
  const std::vector<LengthCase> cases = {
      {0, kEnglish, "0 seconds"},         {1, kEnglish, "1 second"},
      {59.9, kEnglish, "59 seconds"},                                   // fraction dropped, not rounded up to a minute
      {60, kEnglish, "1 minute"},         {119, kEnglish, "1 minute"},  // the rest of the minute is dropped
      {3725, kEnglish, "62 minutes"},                                   // hours are never used
      {-3, kEnglish, "0 seconds"},        {kNaN, kEnglish, "0 seconds"},
      {kInfinity, kEnglish, "0 seconds"}, {59, kGerman, "59 Sekunden"},
      {120, kGerman, "2 Minuten"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.seconds << " in " << c.locale);
    EXPECT_EQ(formats::audioLength(c.seconds, c.locale), c.expected);
  }
}

// The same choice of unit and the same dropping of the rest as for audioLength, with only the
// words shortened: 119 seconds are one minute, not two.
TEST(DisplayFormats, ShortLengthShowsOneUnitAbbreviated) {
  const std::vector<LengthCase> cases = {
      {59.9, kEnglish, "59 sec"}, {60, kEnglish, "1 min"},   {3725, kEnglish, "62 min"},
      {-3, kEnglish, "0 sec"},    {kNaN, kEnglish, "0 sec"}, {119, kGerman, "1 Min."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.seconds << " in " << c.locale);
    EXPECT_EQ(formats::shortLength(c.seconds, c.locale), c.expected);
  }
}

// Seconds appear only below one minute. From there on the length is cut to whole minutes and
// split: 5459 seconds are 90 minutes and 59 seconds, shown as one hour and 30 minutes. The French
// text has a no-break space after the 1 but a plain one before "minutes", and the comparison is
// exact.
TEST(DisplayFormats, MaximumLengthShowsHoursAndMinutesWithoutZeroParts) {
  const std::vector<LengthCase> cases = {
      {45, kEnglish, "45 seconds"},
      {59.9, kEnglish, "59 seconds"},
      {60, kEnglish, "1 minute"},
      {3600, kEnglish, "1 hour"},  // no "0 minutes" part
      {5400, kEnglish, "1 hour, 30 minutes"},
      {5459, kEnglish, "1 hour, 30 minutes"},  // seconds beyond the minute are dropped
      {7200, kEnglish, "2 hours"},
      {-1, kEnglish, "0 seconds"},
      {5400, kGerman, "1 Stunde, 30 Minuten"},
      {5400, kFrench, "1\u00a0heure et 30 minutes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.seconds << " in " << c.locale);
    EXPECT_EQ(formats::maximumLength(c.seconds, c.locale), c.expected);
  }
}

// 3725 seconds split into 1 hour, 2 minutes and 5 seconds. Zero units are skipped, but a length
// with no unit left still has to say "0 seconds" and not come out empty. The joining word before
// the last unit belongs to the locale, as the German case shows.
TEST(DisplayFormats, TimeInWordsShowsEveryNonZeroUnit) {
  const std::vector<LengthCase> cases = {
      {0, kEnglish, "0 seconds"},
      {5.7, kEnglish, "5 seconds"},
      {3725, kEnglish, "1 hour, 2 minutes, 5 seconds"},
      {3605, kEnglish, "1 hour, 5 seconds"},  // the zero minutes are left out
      {7320, kEnglish, "2 hours, 2 minutes"},
      {kNaN, kEnglish, "0 seconds"},
      {3725, kGerman, "1 Stunde, 2 Minuten und 5 Sekunden"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.seconds << " in " << c.locale);
    EXPECT_EQ(formats::timeInWords(c.seconds, c.locale), c.expected);
  }
}

// Minutes keep counting past 59, with no hours part, so 3725 seconds read 62:05. Seconds are
// padded to two digits and the fraction is cut: 5.99 gives 0:05.
TEST(DisplayFormats, ClipTimeShowsMinutesAndTwoDigitSeconds) {
  const std::vector<LengthCase> cases = {
      {0, kEnglish, "0:00"},  {5.99, kEnglish, "0:05"}, {65, kEnglish, "1:05"}, {3725, kEnglish, "62:05"},
      {-7, kEnglish, "0:00"}, {kNaN, kEnglish, "0:00"}, {65, kGerman, "1:05"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.seconds << " in " << c.locale);
    EXPECT_EQ(formats::clipTime(c.seconds, c.locale), c.expected);
  }
}

// A length read from a corrupt document can be any double; none may reach an integer
// conversion out of range (the sanitizers of the test build stop the run if one does).
TEST(DisplayFormats, HugeLengthsAreHeldAtTheLargestCount) {
  // The held count is 2^63 - 1 = 9,223,372,036,854,775,807 seconds. Divided by 60 that is
  // 153,722,867,280,912,930 minutes with 7 seconds over, and those minutes are
  // 2,562,047,788,015,215 hours and 30 minutes.
  EXPECT_EQ(formats::audioLength(1e300, kEnglish), "153,722,867,280,912,930 minutes");
  EXPECT_EQ(formats::clipTime(1e300, kEnglish), "153,722,867,280,912,930:07");
  EXPECT_EQ(formats::timeInWords(9.3e18, kEnglish), "2,562,047,788,015,215 hours, 30 minutes, 7 seconds");
  EXPECT_EQ(formats::maximumLength(1e19, kEnglish), "2,562,047,788,015,215 hours, 30 minutes");
}

// The bytes field is simply the integer input: the sample rate test puts hertz in it and the
// ordinal test a position.
struct ByteCase {
  std::int64_t bytes;
  const char* locale;
  std::string expected;
};

// The unit has to be chosen with rounding in mind. 999,499 bytes round to 999 kB, while 999,999
// would round to 1,000 kB and so moves up to 1 MB. Kilobytes show no fraction here, whereas
// 1,234,567,890 bytes keep two digits as 1.23 GB.
TEST(DisplayFormats, ByteCountPicksTheFittingUnitInMultiplesOfAThousand) {
  const std::vector<ByteCase> cases = {
      {0, kEnglish, "zero bytes"},  // zero in words
      {1, kEnglish, "1 byte"},
      {999, kEnglish, "999 bytes"},
      {1000, kEnglish, "1 kB"},  // 1000, not 1024
      {1024, kEnglish, "1 kB"},
      {999'499, kEnglish, "999 kB"},
      {999'999, kEnglish, "1 MB"},  // not "1,000 kB"
      {1'500'000, kEnglish, "1.5 MB"},
      {1'234'567'890, kEnglish, "1.23 GB"},
      {2'000'000'000'000, kEnglish, "2 TB"},
      {-2'500'000, kEnglish, "-2.5 MB"},
      {kMostBytes, kEnglish, "9,223.37 PB"},
      {0, kGerman, "null Byte"},
      {0, kFrench, "z\u00e9ro\u00a0octet"},
      {1'500'000, kGerman, "1,5 MB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.bytes << " in " << c.locale);
    EXPECT_EQ(formats::byteCount(c.bytes, c.locale), c.expected);
    // Both entry points must give the same text, so a change to one has to reach the other.
    EXPECT_EQ(formats::bytes(c.bytes, c.locale), c.expected);
  }
}

// Rounding happens before the unit is chosen. 4,999,999 is below half of ten million and becomes
// zero, 5,000,000 becomes 10,000,000, and 1,234,567,890 becomes 1,230,000,000, shown as 1.23 GB.
TEST(DisplayFormats, RoundedBytesRoundsToTenMillionWithHalvesUp) {
  const std::vector<ByteCase> cases = {
      {4'999'999, kEnglish, "zero bytes"},
      {5'000'000, kEnglish, "10 MB"},
      {14'999'999, kEnglish, "10 MB"},
      {15'000'000, kEnglish, "20 MB"},
      {1'234'567'890, kEnglish, "1.23 GB"},
      // Adding the half could overflow 64 bits at the top of the range; it is held instead.
      {kMostBytes, kEnglish, "9,223.37 PB"},
      {kMostBytes - 4'000'000, kEnglish, "9,223.37 PB"},
      {kLeastBytes, kEnglish, "-9,223.37 PB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.bytes << " in " << c.locale);
    EXPECT_EQ(formats::roundedBytes(c.bytes, c.locale), c.expected);
  }
}

// Hertz are divided by 1000, and a zero fraction is left out: 48000 gives "48 kHz" and 44100 gives
// "44.1 kHz". The decimal sign follows the locale.
TEST(DisplayFormats, SampleRateShowsKilohertzWithAtMostOneFractionDigit) {
  const std::vector<ByteCase> cases = {
      {48000, kEnglish, "48 kHz"}, {44100, kEnglish, "44.1 kHz"}, {16000, kEnglish, "16 kHz"},
      {8000, kEnglish, "8 kHz"},   {44100, kGerman, "44,1 kHz"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.bytes << " in " << c.locale);
    EXPECT_EQ(formats::sampleRate(c.bytes, c.locale), c.expected);
  }
}

// Out-of-range values are held at the nearer end before formatting, and 0.456 rounds up to 46%.
// Not-a-number shows as 100% here, unlike in the length formats, where it counts as zero. German
// puts a no-break space before the sign.
TEST(DisplayFormats, PercentClampsIntoZeroToOneAndShowsWholePercent) {
  const std::vector<LengthCase> cases = {
      {0.456, kEnglish, "46%"},      {0, kEnglish, "0%"},          {1, kEnglish, "100%"},
      {1.7, kEnglish, "100%"},       {-0.2, kEnglish, "0%"},       {kNaN, kEnglish, "100%"},
      {kInfinity, kEnglish, "100%"}, {-kInfinity, kEnglish, "0%"}, {0.456, kGerman, "46\u00a0%"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.seconds << " in " << c.locale);
    EXPECT_EQ(formats::percent(c.seconds, c.locale), c.expected);
  }
}

// The ending depends on more than the last digit: 11 takes "th" although 1 takes "st", and 22
// takes "nd". French has a form of its own for 1 alone.
TEST(DisplayFormats, OrdinalUsesTheLocalesOrdinalForm) {
  const std::vector<ByteCase> cases = {
      {1, kEnglish, "1st"},   {2, kEnglish, "2nd"}, {3, kEnglish, "3rd"}, {11, kEnglish, "11th"},
      {22, kEnglish, "22nd"}, {2, kGerman, "2."},   {1, kFrench, "1er"},  {2, kFrench, "2e"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.bytes << " in " << c.locale);
    EXPECT_EQ(formats::ordinal(c.bytes, c.locale), c.expected);
  }
}

// Formatters are kept per locale: alternating locales must give each its own words, and the
// spell-out and ordinal rule sets must not be mixed up.
TEST(DisplayFormats, KeptFormattersBelongToTheirLocaleAndKind) {
  // The second round asks for formatters that the first has already created, after other locales
  // and kinds were used in between. A cache keyed too loosely would then return the wrong language
  // or rule set.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(formats::byteCount(0, kGerman), "null Byte");
    EXPECT_EQ(formats::ordinal(2, kEnglish), "2nd");
    EXPECT_EQ(formats::byteCount(0, kEnglish), "zero bytes");
    EXPECT_EQ(formats::ordinal(2, kGerman), "2.");
    EXPECT_EQ(formats::audioLength(60, kGerman), "1 Minute");
    EXPECT_EQ(formats::shortLength(60, kEnglish), "1 min");
    EXPECT_EQ(formats::audioLength(60, kEnglish), "1 minute");
  }
}

TEST(DisplayFormats, LocaleIdentifiersAreReadInBothSpellings) {
  EXPECT_EQ(formats::sampleRate(44100, "de-DE"), formats::sampleRate(44100, "de_DE"));
  EXPECT_EQ(formats::maximumLength(5400, "fr-FR"), "1\u00a0heure et 30 minutes");
  // An unknown identifier falls back to ICU's fallback data: still a text with the number.
  EXPECT_NE(formats::ordinal(3, "zz_ZZ").find('3'), std::string::npos);
  // Only the digits are checked for an unknown or empty locale, since the words and signs around
  // them depend on the data ICU falls back to.
  EXPECT_NE(formats::audioLength(60, "zz_ZZ").find('1'), std::string::npos);
  EXPECT_NE(formats::percent(0.5, "").find("50"), std::string::npos);
}

// The reference text is built on the main thread first, then four threads build it 20 times each.
// A formatter shared without protection could garble a text or crash.
TEST(DisplayFormats, FormattingFromManyThreadsAtOnceGivesTheSameTexts) {
  const auto texts = [] {
    std::string all;
    for (const char* locale : {kEnglish, kGerman, kFrench, "it_IT", "es_ES", "ja_JP"}) {
      all += formats::timeInWords(3725, locale) + formats::byteCount(1'500'000, locale) +
             formats::percent(0.5, locale) + formats::ordinal(3, locale) + "|";
    }
    return all;
  };
  const std::string expected = texts();
  // Sized before the threads start and not changed afterwards, because each thread holds a
  // reference to its own element.
  std::vector<std::string> results(4);
  std::vector<std::thread> threads;
  for (auto& result : results)
    threads.emplace_back([&result, &texts] {
      for (int round = 0; round < 20; ++round) result = texts();
    });
  // All threads are joined before the results are read; reading earlier would race with their
  // writes.
  for (auto& thread : threads) thread.join();
  for (const auto& result : results) EXPECT_EQ(result, expected);
}

// An absent home and an empty one are separate cases, hence the optional.
struct FolderCase {
  const char* name;
  std::filesystem::path folder;
  std::optional<std::string> home;
  std::string expected;
};

// The home folder must match whole path components: "/home/anna" begins with the text "/home/ann"
// but is not inside it. The path is normalized before that comparison, so "/home/ann/../bob"
// counts as outside. A home of "/" or "" shortens nothing, as otherwise every absolute path would
// start with a tilde.
TEST(DisplayFormats, FolderPathWritesTheHomeFolderAsTilde) {
  const std::vector<FolderCase> cases = {
      {"the home folder itself", "/home/ann", "/home/ann", "~"},
      {"a folder inside, trailing slash dropped", "/home/ann/Music/", "/home/ann", "~/Music"},
      {"a deeper folder", "/home/ann/Music/Meetings", "/home/ann", "~/Music/Meetings"},
      {"a sibling whose name begins with the home's", "/home/anna", "/home/ann", "/home/anna"},
      {"a sibling's folder", "/home/anna/Music", "/home/ann", "/home/anna/Music"},
      {"home given with a trailing slash", "/home/ann/Music", "/home/ann/", "~/Music"},
      {"home is the root", "/home/ann/Music", "/", "/home/ann/Music"},
      {"home is empty", "/home/ann/Music", "", "/home/ann/Music"},
      {"no home", "/home/ann/Music/", std::nullopt, "/home/ann/Music"},
      {"the root stays the root", "/", "/home/ann", "/"},
      {"dot segments are resolved first", "/home/ann/Music/../Movies/./", "/home/ann", "~/Movies"},
      {"leaving the home folder by dot-dot", "/home/ann/../bob", "/home/ann", "/home/bob"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(formats::folderPath(c.folder, c.home), c.expected);
  }
}

TEST(DisplayFormats, RealHomeComesFromTheUserDatabaseNotTheEnvironment) {
  const char* saved = std::getenv("HOME");
  // Copied at once, since setenv may overwrite or move the storage that getenv's pointer refers
  // to.
  const std::string before = saved ? saved : "";
  ::setenv("HOME", "/nowhere/container/home", 1);
  const auto home = formats::realHome();
  // The variable is restored before the first assertion, because a failing ASSERT_TRUE returns
  // from the test at once and would leave the false value for later tests. A variable that was
  // unset is removed again, not set to an empty string.
  if (saved)
    ::setenv("HOME", before.c_str(), 1);
  else
    ::unsetenv("HOME");

  // ASSERT and not EXPECT, since the next lines dereference the optional.
  ASSERT_TRUE(home.has_value());
  EXPECT_NE(*home, "/nowhere/container/home");
  EXPECT_TRUE(std::filesystem::path(*home).is_absolute());
}

}  // namespace
}  // namespace tallowmere
