/*
 * Checks how dates and times of day are written for several locales, against exact texts from
 * ICU's data. The fixture moves the process's default time zone far from the recorded offsets, so
 * a formatter that used the machine's zone would give another hour or day. Tables of cases run
 * through function pointers for moments with an offset, and through a direct call for wall-clock
 * fields without one.
 */
#include <gtest/gtest.h>
#include <unicode/timezone.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/Formatting/DisplayFormats.hpp"

namespace tallowmere {
namespace {

namespace formats = DisplayFormats;
using marlowgate::LocalDateTime;
using marlowgate::Timestamp;

// ICU writes a narrow no-break space before the English day period.
const std::string kPM = "\u202fPM";
const std::string kAM = "\u202fAM";

// Builds the moment at which a clock with this offset showed the given fields. Local time is UTC
// plus the offset, so the offset is subtracted: 23:30 at -18000 seconds becomes 04:30 UTC on the
// next day.
Timestamp at(LocalDateTime local, std::int32_t offsetSeconds) {
  return {(local.secondsSinceEpoch() - offsetSeconds) * 1000, offsetSeconds};
}

// The person is somewhere else now: the furthest zone east, so that a moment shown in the
// machine's zone instead of its own would land on another day.
class DisplayFormatsMoments : public ::testing::Test {
 protected:
  void SetUp() override {
    // createDefault hands over a copy that the caller owns; it is kept so that TearDown can put
    // the zone back.
    saved_.reset(icu::TimeZone::createDefault());
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("Pacific/Kiritimati"));
  }
  // adoptDefault takes ownership, hence release() and not get(), which would leave two owners. The
  // default zone is shared by the whole process, so later tests depend on this step.
  void TearDown() override { icu::TimeZone::adoptDefault(saved_.release()); }
  std::unique_ptr<icu::TimeZone> saved_;
};

// 2023-11-14T22:13:20.123Z, recorded where the offset was +01:00.
const Timestamp kNovember{1'700'000'000'123, 3600};

struct MomentCase {
  const char* name;
  // The exact signature also picks the overload: recordingStart exists for a Timestamp and for a
  // LocalDateTime, and this pointer type selects the first.
  std::string (*format)(const Timestamp&, std::string_view);
  Timestamp moment;
  const char* locale;
  std::string expected;
};

// kNovember is 22:13 UTC, so its offset of 3600 seconds gives 23:13 on Tuesday the 14th. In the
// fixture's zone, 14 hours ahead of UTC, it would be 12:13 on Wednesday. The case of -1
// millisecond must fall in the last minute of 1969, so the division to seconds has to round down
// and not towards zero.
TEST_F(DisplayFormatsMoments, EachKindShowsItsFieldsInTheLocalesOrder) {
  const std::vector<MomentCase> cases = {
      {"start", formats::recordingStart, kNovember, "en_US", "Tue, Nov 14, 2023, 11:13" + kPM},
      {"start", formats::recordingStart, kNovember, "de_DE", "Di., 14. Nov. 2023, 23:13"},
      {"start", formats::recordingStart, kNovember, "en_GB", "Tue, 14 Nov 2023, 23:13"},
      {"spoken start", formats::recordingStartSpoken, kNovember, "en_US", "Tuesday, November 14 at 11:13" + kPM},
      {"spoken start", formats::recordingStartSpoken, kNovember, "fr_FR", "mardi 14 novembre \u00e0 23:13"},
      {"row day", formats::rowDay, kNovember, "en_US", "Tue, Nov 14"},
      {"row day", formats::rowDay, kNovember, "de_DE", "Di., 14. Nov."},
      {"day heading", formats::dayHeading, kNovember, "en_US", "Tuesday, November 14"},
      {"day heading", formats::dayHeading, kNovember, "de_DE", "Dienstag, 14. November"},
      {"row time, 12-hour locale", formats::rowTime, kNovember, "en_US", "11:13" + kPM},
      {"row time, 24-hour locale", formats::rowTime, kNovember, "de_DE", "23:13"},
      {"time of day", formats::timeOfDay, kNovember, "en_US", "11:13" + kPM},
      {"before 1970", formats::recordingStart, Timestamp{-1, 0}, "en_US", "Wed, Dec 31, 1969, 11:59" + kPM},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.name << " in " << c.locale);
    EXPECT_EQ(c.format(c.moment, c.locale), c.expected);
  }
}

TEST_F(DisplayFormatsMoments, AMomentShowsTheWallClockTimeItHadWhereItWasRecorded) {
  const LocalDateTime lateEvening{2026, 3, 4, 23, 30, 0};
  // The last two cases reuse this one instant with offsets of 20 and -19 hours. Applying 20 hours
  // would show 00:30 on 6 March, so the expected 4:30 on 5 March proves the offset was set aside.
  const std::int64_t instant = at(lateEvening, -18000).millisecondsSince1970;  // 04:30 UTC on 5 March
  const std::vector<MomentCase> cases = {
      {"offset -05:00", formats::recordingStart, at(lateEvening, -18000), "en_US", "Wed, Mar 4, 2026, 11:30" + kPM},
      {"offset +05:30", formats::recordingStart, at(lateEvening, 19800), "en_US", "Wed, Mar 4, 2026, 11:30" + kPM},
      {"offset -09:30 row time", formats::rowTime, at(lateEvening, -34200), "de_DE", "23:30"},
      {"offset +18:00, the largest zone", formats::rowTime, at(lateEvening, 18 * 3600), "de_DE", "23:30"},
      // Beyond 18 hours no zone exists: the moment is shown in UTC.
      {"offset +20:00", formats::recordingStart, Timestamp{instant, 72000}, "en_US", "Thu, Mar 5, 2026, 4:30" + kAM},
      {"offset -19:00", formats::rowTime, Timestamp{instant, -68400}, "de_DE", "04:30"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.name << " in " << c.locale);
    EXPECT_EQ(c.format(c.moment, c.locale), c.expected);
  }
}

struct WallClockCase {
  const char* name;
  LocalDateTime start;
  const char* locale;
  std::string expected;
};

// These starts carry no offset, so the fields must come out unshifted whatever the default zone
// is. Fields that name no real date or time give an empty text, not a date rolled over into the
// next month or day.
TEST_F(DisplayFormatsMoments, AWallClockStartIsShownExactlyAsItsFieldsSay) {
  const std::vector<WallClockCase> cases = {
      {"late evening", {2026, 3, 4, 23, 30, 0}, "en_US", "Wed, Mar 4, 2026, 11:30" + kPM},
      {"midnight", {2026, 3, 5, 0, 0, 59}, "de_DE", "Do., 5. M\u00e4rz 2026, 00:00"},
      // Proleptic Gregorian like every date of ours: 1 March 1000 was a Saturday, not a Julian date.
      {"before the Gregorian reform", {1000, 3, 1, 12, 0, 0}, "en_US", "Sat, Mar 1, 1000, 12:00" + kPM},
      {"a day the month does not have", {2026, 2, 30, 12, 0, 0}, "en_US", ""},
      {"hour 24", {2026, 3, 4, 24, 0, 0}, "en_US", ""},
      {"year 0", {0, 1, 1, 0, 0, 0}, "en_US", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.name << " in " << c.locale);
    EXPECT_EQ(formats::recordingStart(c.start, c.locale), c.expected);
  }
}

}  // namespace
}  // namespace tallowmere
