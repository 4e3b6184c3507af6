/*
 * Checks how date texts, offsets and file dates become moments, and how a moment becomes a second
 * of the recording. Most tests are tables whose rows carry their expected result, and a failing
 * row prints its text or description. Expected moments are built from tenTwenty by adding or
 * subtracting seconds, so each row shows its zone shift. Fixed zones keep the results independent
 * of the machine; the test of the local zone sets TZ itself and puts it back.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "core/Library/Media/ImageCaptureTime.hpp"
#include "core/Library/Media/RecordTime.hpp"
#include "core/Media/AudioImporter.hpp"
#include "core/Media/tests/MediaFolder.hpp"

namespace tallowmere {
namespace {

using Date = ImageCaptureTime::Date;

// 2024-05-01 10:20:30 UTC.
constexpr std::int64_t tenTwenty = 1'714'558'830;
// Goes through double seconds so that rows can add fractions such as 0.25, then casts to the
// clock's own unit.
Date at(double secondsSince1970) {
  return Date{std::chrono::duration_cast<Date::duration>(std::chrono::duration<double>(secondsSince1970))};
}

// An offset is hours * 3600 + minutes * 60 with the sign applied: "-05:30" is -(18000 + 1800) =
// -19800. Space around the text is allowed, but six digits, 75 minutes or 19 hours are refused,
// while 14 hours still read.
TEST(ImageCaptureTime, OffsetTextsGiveAZoneOnlyWithASignAndFourDigits) {
  const struct {
    const char* text;
    std::optional<int> seconds;
  } cases[] = {
      {"Z", 0},           {" +02:00\t", 7200},      {"+0200", 7200},          {"-05:30", -19800},
      {"+14:00", 50400},  {"+2", std::nullopt},     {"02:00", std::nullopt},  {"+02:00:00", std::nullopt},
      {"", std::nullopt}, {"+02:75", std::nullopt}, {"+19:00", std::nullopt}, {"UTC", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ImageCaptureTime::zone(c.text), c.seconds) << c.text;
}

// An offset east of UTC is subtracted: 10:20:30 at +02:00 is 08:20:30 UTC, hence tenTwenty - 7200.
// At -05:30 it is 15:50:30 UTC, hence + 19800. A malformed offset does not spoil the date, which
// then reads in the given zone. The years 1678 and 2261 lie just inside the roughly 292 years
// either side of 1970 that a signed 64-bit count of nanoseconds can hold.
TEST(ImageCaptureTime, ExifDatesReadInTheirOffsetElseInTheGivenZone) {
  const auto berlin = TimeZone::fixed(7200);  // the computer's zone in these cases
  const struct {
    const char* what;
    const char* text;
    std::optional<const char*> offset;
    std::optional<Date> date;
  } cases[] = {
      {"its own offset wins over the computer's zone", "2024:05:01 10:20:30", "+02:00", at(tenTwenty - 7200)},
      {"a negative offset", "2024:05:01 10:20:30", "-05:30", at(tenTwenty + 19800)},
      {"Z is UTC", "2024:05:01 10:20:30", "Z", at(tenTwenty)},
      {"no offset: the computer's zone", "2024:05:01 10:20:30", std::nullopt, at(tenTwenty - 7200)},
      {"a malformed offset is passed over", "2024:05:01 10:20:30", "02:00", at(tenTwenty - 7200)},
      {"spaces and tabs around the date", " \t2024:05:01 10:20:30 ", "Z", at(tenTwenty)},
      {"dashes are not the EXIF form", "2024-05-01 10:20:30", "Z", std::nullopt},
      {"a date without its time", "2024:05:01", "Z", std::nullopt},
      {"text after the time", "2024:05:01 10:20:30.5", "Z", std::nullopt},
      {"a month that does not exist", "2024:13:01 10:20:30", "Z", std::nullopt},
      {"the 30th of February", "2024:02:30 10:20:30", "Z", std::nullopt},
      {"the empty date of a camera without a clock", "0000:00:00 00:00:00", std::nullopt, std::nullopt},
      {"a year before the clock can count", "1000:01:01 00:00:00", "Z", std::nullopt},
      {"a year after the clock can count", "3026:01:01 00:01:00", std::nullopt, std::nullopt},
      {"the last years the clock counts still read", "2261:01:01 00:00:00", "Z", at(9'183'110'400)},
      {"and the first", "1678:01:01 00:00:00", "Z", at(-9'214'560'000)},
  };
  for (const auto& c : cases) {
    // Stays empty when the row has no offset, so that "none given" is tested apart from "given but
    // malformed".
    std::optional<std::string_view> offset;
    if (c.offset) offset = *c.offset;
    EXPECT_EQ(ImageCaptureTime::exifDate(c.text, offset, berlin), c.date) << c.what;
  }
}

// Text without an offset is taken in the given zone, two hours ahead of UTC. The form without
// seconds takes no offset, so "T10:20Z" is refused, and without an offset a fraction needs exactly
// three digits: ".250" reads, ".25" does not. "T10:20" means second 0, hence the extra - 30.
TEST(ImageCaptureTime, XmpDatesTakeTheirOwnOffsetOrTheGivenZone) {
  const auto berlin = TimeZone::fixed(7200);
  const struct {
    const char* text;
    std::optional<Date> date;
  } cases[] = {
      {"2024-05-01T10:20:30.250+02:00", at(tenTwenty - 7200 + 0.25)},
      {"2024-05-01T10:20:30Z", at(tenTwenty)},
      {"2024-05-01T10:20:30-01:00", at(tenTwenty + 3600)},
      {"2024-05-01T10:20:30.250", at(tenTwenty - 7200 + 0.25)},
      {"2024-05-01T10:20:30", at(tenTwenty - 7200)},
      {"2024-05-01T10:20", at(tenTwenty - 30 - 7200)},
      {" 2024-05-01T10:20 ", at(tenTwenty - 30 - 7200)},
      {"2024-05-01", std::nullopt},
      {"2024-05-01T10:20Z", std::nullopt},
      {"2024-05-01T10:20:30+2", std::nullopt},
      {"2024-05-01T10:20:30.25", std::nullopt},
      {"2024-05-01 10:20:30", std::nullopt},
      {"yesterday", std::nullopt},
      {"3026-01-01T00:01", std::nullopt},
      {"1000-01-01T00:00:00Z", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ImageCaptureTime::isoDate(c.text, berlin), c.date) << c.text;
  // The computer's own zone turns far years into moments too; they are refused all the same.
  EXPECT_EQ(ImageCaptureTime::isoDate("3026-01-01T00:01", TimeZone::local()), std::nullopt);
  // Nothing is expected in either case, so the result does not depend on the zone of the machine
  // running the test.
  EXPECT_EQ(ImageCaptureTime::exifDate("1000:01:01 00:00:00", std::nullopt, TimeZone::local()), std::nullopt);
}

// Answers with the texts it was given and ignores the bytes, so a row can set the tags without a
// real image. Empty texts mean an image without dates; no texts at all mean bytes that do not
// open.
class ScriptedMetadata final : public ImageMetadata {
 public:
  explicit ScriptedMetadata(std::optional<ImageDateTexts> texts) : texts_(std::move(texts)) {}
  std::optional<ImageDateTexts> dateTexts(base::ByteView) const override { return texts_; }

 private:
  std::optional<ImageDateTexts> texts_;
};

TEST(ImageCaptureTime, ExifThenXmpThenTheFileCreationDate) {
  mediatest::MediaFolder folder;
  const auto file = folder.path() / "photo.jpg";
  // The temporary stream closes at the end of this statement, so the file is complete before its
  // date is asked for.
  std::ofstream(file) << "bytes";
  // The real date cannot be known in advance, so it is read once here and compared with what read
  // returns.
  const auto fileDate = AudioImporter::fileCreated(file);
  const auto utc = TimeZone::fixed(0);
  ImageDateTexts exifAndXmp;
  exifAndXmp.dateTimeOriginal = "2024:05:01 10:20:30";
  exifAndXmp.xmpCreateDate = "2024-05-01T11:00:00Z";
  ImageDateTexts badExif = exifAndXmp;
  badExif.dateTimeOriginal = "not a date";
  ImageDateTexts photoshopOnly;
  photoshopOnly.xmpCreateDate = "garbage";
  photoshopOnly.photoshopDateCreated = "2024-05-01T12:00:00Z";
  const struct {
    const char* what;
    std::optional<ImageDateTexts> texts;
    bool fromFile;
    std::optional<Date> date;
  } cases[] = {
      {"the EXIF date before the XMP date", exifAndXmp, true, at(tenTwenty)},
      {"an unreadable EXIF date gives way to XMP", badExif, true, at(tenTwenty + 2370)},
      {"the second XMP tag when the first does not read", photoshopOnly, false, at(tenTwenty + 5970)},
      {"no date in the image: the file's date", ImageDateTexts{}, true, fileDate},
      {"bytes that do not open: the file's date", std::nullopt, true, fileDate},
      {"no date and no file: nothing", ImageDateTexts{}, false, std::nullopt},
  };
  const base::Bytes bytes{1, 2, 3};
  for (const auto& c : cases) {
    const ScriptedMetadata metadata(c.texts);
    EXPECT_EQ(ImageCaptureTime::read(bytes, c.fromFile ? std::optional(file) : std::nullopt, utc, metadata), c.date)
        << c.what;
  }
}

// TZ belongs to the whole process, so it is restored at the end. The checks are EXPECT, not
// ASSERT, because an early return would leave the changed zone to later tests.
TEST(TimeZone, TheLocalZoneFollowsTheProcessZoneWithSummerTime) {
  const char* before = std::getenv("TZ");
  // Copied because setenv may invalidate the text getenv returned. Afterwards `before` only tells
  // whether TZ was set.
  const std::string kept = before ? before : "";
  // A rule written out, so that no zone database is needed.
  ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  ::tzset();
  const auto local = TimeZone::local();
  // POSIX offsets count westward, so CET-1 is one hour east of UTC and summer time two. In January
  // 12:00:00.5 is therefore 11:00:00.5 UTC.
  EXPECT_EQ(local.moment({2024, 5, 1, 10, 20, 30}), at(tenTwenty - 7200));  // summer time
  EXPECT_EQ(local.moment({2024, 1, 15, 12, 0, 0.5}), at(1'705'316'400.5));  // winter time
  // mktime alone would roll this over to 1 March; a day that does not exist must give nothing.
  EXPECT_EQ(local.moment({2024, 2, 30, 12, 0, 0}), std::nullopt);
  if (before)
    ::setenv("TZ", kept.c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
}

// A recording started at 10:00:00 UTC, 1200 s long, with a pause at 300 s that lasted 120 s.
RecordingDetails pausedRecording() {
  RecordingDetails details;
  details.startedAt = Timestamp{1'714'557'600'000, 0};
  // The length leaves the pause out: by the wall clock this recording ends 1200 + 120 = 1320 s
  // after its start.
  details.length = Seconds(1200);
  details.cuts = {{Seconds(300), Seconds(120), RecordingDetails::Cut::Cause::pause}};
  return details;
}

// With the pause at 300 s for 120 s, wall second 480 becomes 480 - 120 = 360, while 360 falls
// inside the pause and gives 300. With two cuts, 900 becomes 780 and then 720. The row at 740
// depends on the sorting: in order it becomes 620, then lands in the second cut at 600; walked as
// listed it would become 680 and then 560.
TEST(RecordTime, WallMomentsLandOnTheRecordingWithPausesTakenAway) {
  const double ten = 1'714'557'600;
  auto twoCuts = pausedRecording();
  // Listed out of order: they are walked by position.
  twoCuts.cuts.insert(twoCuts.cuts.begin(), {Seconds(600), Seconds(60), RecordingDetails::Cut::Cause::sleep});
  const struct {
    const char* what;
    RecordingDetails details;
    double wall;
    std::optional<double> time;
  } cases[] = {
      {"before the pause", pausedRecording(), ten + 180, 180},
      {"inside the pause: where it was cut", pausedRecording(), ten + 360, 300},
      {"exactly at the end of the pause", pausedRecording(), ten + 420, 300},
      {"after the pause", pausedRecording(), ten + 480, 360},
      {"past the end", pausedRecording(), ten + 1500, std::nullopt},
      {"exactly at the end", pausedRecording(), ten + 1320, 1200},
      {"exactly at the start", pausedRecording(), ten, 0},
      {"before the start", pausedRecording(), ten - 60, std::nullopt},
      {"after two cuts", twoCuts, ten + 900, 720},
      {"inside the second cut", twoCuts, ten + 740, 600},
  };
  for (const auto& c : cases) EXPECT_EQ(RecordTime::recordingTime(at(c.wall), c.details), c.time) << c.what;
}

}  // namespace
}  // namespace tallowmere
