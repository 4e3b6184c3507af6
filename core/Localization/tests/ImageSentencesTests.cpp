/*
 * Pins the English texts shown and spoken for a recording's images: when they were taken, how many
 * names were read, how they are counted, and what removing or adding them says. A small builder
 * makes image records with just the fields the sentences depend on, and tables of cases feed those
 * to the sentence functions. The cases concentrate on the borders where a part of a sentence
 * appears, disappears or changes its form.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/Localization/Sentences/ImageSentences.hpp"
#include "core/Localization/tests/ShippedStrings.hpp"

namespace tallowmere::L10n {
namespace {

const Strings& imageEnglish() { return shippedEnglish(); }

// A missing time stands for an image added later, and a missing namesRead for one that was never
// read. That differs from a namesRead of 0, which means it was read and gave nothing.
RecordingDetails::Image image(ImageKind kind, std::optional<double> time, std::optional<std::int64_t> namesRead = {}) {
  RecordingDetails::Image made;
  made.kind = kind;
  if (time) made.time = marlowgate::Seconds(*time);
  made.namesRead = namesRead;
  return made;
}

// The moment an image was taken reads as the transcript's clock: 35 s in is 00:00:35, never
// "1 minute in"; a screen reader hears it in words.
TEST(ImageSentences, TheMomentIsTheTranscriptsClockAndSpokenInWords) {
  struct Case {
    double seconds;
    std::string shown, spoken;
  };
  // 3725 s is 1 h, 2 min and 5 s, giving 01:02:05. Fractions are cut, not rounded, so 29.9 stays
  // at 29. Negative and NaN times both fall back to zero instead of reaching the clock's
  // arithmetic.
  const std::vector<Case> cases{
      {35, "00:00:35", "Screenshot, 35 seconds in"},
      {29.9, "00:00:29", "Screenshot, 29 seconds in"},
      {125, "00:02:05", "Screenshot, 2 minutes, 5 seconds in"},
      {3725, "01:02:05", "Screenshot, 1 hour, 2 minutes, 5 seconds in"},
      {-5, "00:00:00", "Screenshot, 0 seconds in"},
      {NAN, "00:00:00", "Screenshot, 0 seconds in"},
  };
  for (const auto& c : cases) {
    // Puts the seconds into the failure message, as the two expectations below do not name their
    // case.
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(imageTime(imageEnglish(), image(ImageKind::screenshot, c.seconds)), c.shown);
    EXPECT_EQ(imageSpoken(imageEnglish(), image(ImageKind::screenshot, c.seconds)), c.spoken);
  }
}

TEST(ImageSentences, TimesAndSpokenTextsFollowKindAndTime) {
  struct Case {
    RecordingDetails::Image image;
    std::string time;
    std::string spoken;
  };
  // Without a time, the shown text stands alone as "Added later" but is lower case inside the
  // spoken sentence. The names sentence follows only when a count is present.
  const std::vector<Case> cases{
      {image(ImageKind::screenshot, 125), "00:02:05", "Screenshot, 2 minutes, 5 seconds in"},
      {image(ImageKind::photo, std::nullopt), "Added later", "Photo, added later"},
      {image(ImageKind::attendees, 60, 3), "00:01:00", "Attendee screenshot, 1 minute in. 3 names were read from it."},
      // Never read: the spoken text ends after the time, without a trailing space.
      {image(ImageKind::attendees, 60), "00:01:00", "Attendee screenshot, 1 minute in."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(imageTime(imageEnglish(), c.image), c.time);
    EXPECT_EQ(imageSpoken(imageEnglish(), c.image), c.spoken);
  }
  EXPECT_EQ(imageKindMissing(imageEnglish(), ImageKind::still), "Still, missing");
}

// Both functions give no value, rather than an empty text, when there is nothing to tell. A count
// on a screenshot of another kind is ignored: the last case has namesRead 0 and still gives
// nothing.
TEST(ImageSentences, NamesReadAreToldOnlyForAttendeeScreenshotsThatWereRead) {
  struct Case {
    RecordingDetails::Image image;
    std::optional<std::string> read;
    std::optional<std::string> sentence;
  };
  // Zero has words of its own, "No names read", and 1 takes the singular.
  const std::vector<Case> cases{
      {image(ImageKind::attendees, 1, 0), "No names read", "No names were read from it."},
      {image(ImageKind::attendees, 1, 1), "1 name read", "1 name was read from it."},
      {image(ImageKind::attendees, 1, 7), "7 names read", "7 names were read from it."},
      {image(ImageKind::attendees, 1), std::nullopt, std::nullopt},
      {image(ImageKind::screenshot, 1, 0), std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(imageNamesRead(imageEnglish(), c.image), c.read);
    EXPECT_EQ(imageNamesSentence(imageEnglish(), c.image), c.sentence);
  }
}

// A count of zero drops its part together with the separator: 3 and 1 are joined by a semicolon, 0
// and 2 leave "2 added later", and 0 and 0 leave an empty text. The summary lists its parts in the
// order given; the 100 beside them does not appear in the text.
TEST(ImageSentences, PlacedLineAndSummaryJoinTheirCounts) {
  EXPECT_EQ(imagesPlacedLine(imageEnglish(), 0, 0), "");
  EXPECT_EQ(imagesPlacedLine(imageEnglish(), 1, 0), "1 image placed in the transcript");
  EXPECT_EQ(imagesPlacedLine(imageEnglish(), 0, 2), "2 added later");
  EXPECT_EQ(imagesPlacedLine(imageEnglish(), 3, 1), "3 images placed in the transcript; 1 added later");
  EXPECT_EQ(imagesSummary(imageEnglish(), {}), "");
  EXPECT_EQ(imagesSummary(imageEnglish(), {{{ImageSummaryPart::photos, 1}, {ImageSummaryPart::screenshots, 4}}, 100}),
            "1 photo, 4 screenshots");
}

// The detail is put together from the kinds present. Photos and dropped images are copies whose
// originals stay, a still can be saved again, and attendee images count as screenshots: one
// screenshot and one attendee image make "2 screenshots".
TEST(ImageSentences, RemovingSeveralImagesSaysWhichOriginalsStay) {
  using K = ImageKind;
  struct Case {
    std::vector<K> kinds;
    std::string title;
    std::string detail;
  };
  // Dropped images alone end with "the files you dropped stay", but mixed with a photo they share
  // the ending "the originals stay". An empty selection still gets a title, with no detail.
  const std::vector<Case> cases{
      {{K::photo, K::photo}, "Remove 2 images?", "This deletes only the photos’ copies; the originals stay."},
      {{K::photo}, "Remove 1 image?", "This deletes only the photo’s copy; the original stays."},
      {{K::dropped, K::photo},
       "Remove 2 images?",
       "This deletes only the copy of 1 dropped image and the photo’s copy; the originals stay."},
      {{K::dropped, K::dropped},
       "Remove 2 images?",
       "This deletes only the copies of 2 dropped images; the files you dropped stay."},
      {{K::still, K::screenshot, K::attendees},
       "Remove 3 images?",
       "1 still can be saved again from the screen recording. 2 screenshots have no other copy."},
      {{}, "Remove 0 images?", ""},
  };
  for (const auto& c : cases) {
    std::vector<RecordingDetails::Image> images;
    // The time is the same for all of them, so the kinds alone make the cases differ.
    for (auto kind : c.kinds) images.push_back(image(kind, 1));
    EXPECT_EQ(imagesRemoveManySheet(imageEnglish(), images), (TitleAndDetail{c.title, c.detail}));
  }
  EXPECT_EQ(imageRemoveSheet(imageEnglish(), K::dropped).title, "Remove this image?");
}

// With nothing added the skipped count is not mentioned, even when it is 3. With nothing skipped
// the second half of the sentence is left out.
TEST(ImageSentences, AddedScreenshotsCountSkippedOnesOnlyWhenThereAreBoth) {
  EXPECT_EQ(screenshotAdded(imageEnglish(), 0, 3), "No new names found.");
  EXPECT_EQ(screenshotAdded(imageEnglish(), 2, 0), "2 screenshots added.");
  EXPECT_EQ(screenshotAdded(imageEnglish(), 1, 2), "1 screenshot added, 2 already there.");
}

}  // namespace
}  // namespace tallowmere::L10n
