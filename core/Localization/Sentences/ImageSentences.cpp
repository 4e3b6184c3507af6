/*
 * Turns an image's kind, its moment, the number of names read from it and tallies of several
 * images into shown and spoken sentences. The functions keep no state: each sentence comes from
 * the arguments and the Strings passed in. Most of the work is choosing a key, by kind or by which
 * counts are zero, and then filling its format. Longer sentences are built from the inside out,
 * with a phrase filled first and handed as text to an outer format. A time that came with an image
 * goes through imageSeconds before it is formatted, whether for the eye or for a screen reader.
 */
#include "core/Localization/Sentences/ImageSentences.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "base/Text.hpp"
#include "core/Formatting/DisplayFormats.hpp"
#include "core/Formatting/ElapsedClock.hpp"
#include "core/Localization/Keys.hpp"

namespace tallowmere::L10n {
namespace {

using A = Argument;

// Gives imagesSummary the format for one part of the summary. The switch has no default, so a
// compiler that warns about unhandled enumerators can point here when a part is added.
FormatKey partKey(ImageSummaryPart part) {
  switch (part) {
    case ImageSummaryPart::screenshots:
      return imagesPartScreenshotsFormat;
    case ImageSummaryPart::photos:
      return imagesPartPhotosFormat;
    case ImageSummaryPart::stills:
      return imagesPartStillsFormat;
    case ImageSummaryPart::attendees:
      return imagesPartAttendeesFormat;
    case ImageSummaryPart::placed:
      return imagesPartPlacedFormat;
    case ImageSummaryPart::addedLater:
      return imagesPartAddedLaterFormat;
  }
  // Reached only by a value that matches none of the cases; the screenshot wording then stands in,
  // so a key is returned on every path.
  return imagesPartScreenshotsFormat;
}

// Seconds into the recording, held in range: a time read from a document may be anything.
double imageSeconds(double seconds) { return std::isnan(seconds) || seconds < 0 ? 0 : std::min(seconds, 1e9); }

// "35 seconds in", for a screen reader.
std::string imageSpokenTime(const Strings& strings, double seconds) {
  return strings.fill(imagesTimeInFormat,
                      {A::text("minutes", DisplayFormats::timeInWords(imageSeconds(seconds), strings.locale()))});
}

}  // namespace

// imageSpoken and imageKindMissing take their kind words from here too, so a change of wording
// shows up in those sentences as well.
std::string imageKind(const Strings& strings, ImageKind kind) {
  switch (kind) {
    case ImageKind::screenshot:
      return strings.words(imagesKindScreenshot);
    case ImageKind::photo:
      return strings.words(imagesKindPhoto);
    case ImageKind::dropped:
      return strings.words(imagesKindDropped);
    case ImageKind::still:
      return strings.words(imagesKindStill);
    case ImageKind::attendees:
      return strings.words(imagesKindAttendees);
  }
  return strings.words(imagesKindScreenshot);
}

// The moment as the transcript and the player show it.
std::string imageTime(const Strings& strings, const RecordingDetails::Image& image) {
  // No time means the image has no place in the recording, which is different from a time of zero:
  // zero goes on to the clock.
  if (!image.time) return strings.words(imagesAddedLater);
  return ElapsedClock::panel(imageSeconds(image.time->value));
}

// Nothing is returned both for other kinds and for an attendee image without a count, so a caller
// can leave the line out. A count of zero is a result of its own and gets words saying so.
std::optional<std::string> imageNamesRead(const Strings& strings, const RecordingDetails::Image& image) {
  if (image.kind != ImageKind::attendees || !image.namesRead) return std::nullopt;
  if (*image.namesRead == 0) return strings.words(imagesNamesNone);
  return strings.fill(imagesNamesReadFormat, {A::count("count", *image.namesRead)});
}

// Follows the same three cases as imageNamesRead, but with the keys of a full sentence;
// imageSpoken adds it to the spoken text.
std::optional<std::string> imageNamesSentence(const Strings& strings, const RecordingDetails::Image& image) {
  if (image.kind != ImageKind::attendees || !image.namesRead) return std::nullopt;
  if (*image.namesRead == 0) return strings.words(imagesNamesSentenceNone);
  return strings.fill(imagesNamesSentenceFormat, {A::count("count", *image.namesRead)});
}

std::string imageSpoken(const Strings& strings, const RecordingDetails::Image& image) {
  if (image.kind == ImageKind::attendees) {
    // Without a names sentence the last argument is empty, and trimming removes the blank that the
    // format would leave at the end.
    return std::string(
        base::trimmed(strings.fill(imagesAttendeesSpokenFormat,
                                   {A::text("time", image.time ? imageSpokenTime(strings, image.time->value)
                                                               : strings.words(imagesAddedLater)),
                                    A::text("names", imageNamesSentence(strings, image).value_or(""))}),
                      base::blanks));
  }
  // Kinds other than attendees have a separate format for a missing time, since the words for a
  // moment can't be filled without one.
  if (!image.time) return strings.fill(imagesSpokenAddedLaterFormat, {A::text("kind", imageKind(strings, image.kind))});
  return strings.fill(
      imagesSpokenFormat,
      {A::text("kind", imageKind(strings, image.kind)),
       A::text("minutes", DisplayFormats::timeInWords(imageSeconds(image.time->value), strings.locale()))});
}

std::string imageKindMissing(const Strings& strings, ImageKind kind) {
  return strings.fill(imagesCaptionFormat,
                      {A::text("kind", imageKind(strings, kind)), A::text("state", strings.words(imagesMissing))});
}

// Each half exists only when its count is at least 1. With 4 placed and 2 later the two phrases
// meet in the joining format; with 4 and 0 the placed phrase stands alone.
std::string imagesPlacedLine(const Strings& strings, std::int64_t placed, std::int64_t later) {
  std::optional<std::string> placedText;
  std::optional<std::string> laterText;
  if (placed >= 1) placedText = strings.fill(imagesPlacedFormat, {A::count("count", placed)});
  if (later >= 1) laterText = strings.fill(imagesPlacedLaterFormat, {A::count("count", later)});
  if (placedText && laterText)
    return strings.fill(imagesPlacedLineBothFormat, {A::text("placed", *placedText), A::text("later", *laterText)});
  // At most one phrase exists here. When both counts are below 1 the format is filled with empty
  // text.
  return strings.fill(imagesPlacedLineOneFormat, {A::text("text", placedText.value_or(laterText.value_or("")))});
}

// Parts keep the order they have in the summary, and none is left out here, not even one with a
// count of zero. No parts give an empty string.
std::string imagesSummary(const Strings& strings, const ImageSummary& summary) {
  std::string joined;
  for (const auto& entry : summary.parts) {
    if (!joined.empty()) joined += ", ";
    joined += strings.fill(partKey(entry.part), {A::count("count", entry.count)});
  }
  return joined;
}

// Title and detail are chosen together by kind, so that the question and its explanation always
// speak of the same sort of image.
TitleAndDetail imageRemoveSheet(const Strings& strings, ImageKind kind) {
  switch (kind) {
    case ImageKind::screenshot:
      return {strings.words(imagesRemoveScreenshotTitle), strings.words(imagesRemoveScreenshotDetail)};
    case ImageKind::photo:
      return {strings.words(imagesRemovePhotoTitle), strings.words(imagesRemovePhotoDetail)};
    case ImageKind::dropped:
      return {strings.words(imagesRemoveDroppedTitle), strings.words(imagesRemoveDroppedDetail)};
    case ImageKind::still:
      return {strings.words(imagesRemoveStillTitle), strings.words(imagesRemoveStillDetail)};
    case ImageKind::attendees:
      return {strings.words(imagesRemoveAttendeesTitle), strings.words(imagesRemoveAttendeesDetail)};
  }
  // A value outside the cases gives an empty title and an empty detail.
  return {};
}

// Tallies the images by what removal means for them, writes one sentence per group and joins these
// into the detail. For two dropped images, one photo and three screenshots, the first sentence
// joins the dropped count with the single-photo words, the second counts three without a copy, and
// the title counts six.
TitleAndDetail imagesRemoveManySheet(const Strings& strings, const std::vector<RecordingDetails::Image>& images) {
  std::int64_t dropped = 0, photos = 0, stills = 0, withoutCopy = 0;
  for (const auto& image : images) {
    switch (image.kind) {
      case ImageKind::dropped:
        ++dropped;
        break;
      case ImageKind::photo:
        ++photos;
        break;
      case ImageKind::still:
        ++stills;
        break;
      // Both kinds share one tally because the same sentence covers them.
      case ImageKind::screenshot:
      case ImageKind::attendees:
        ++withoutCopy;
        break;
    }
  }
  std::vector<std::string> sentences;
  if (dropped >= 1) {
    auto droppedText = strings.fill(imagesRemoveManyDroppedFormat, {A::count("count", dropped)});
    // Photos have no sentence of their own when dropped images are present: their words are joined
    // to that sentence instead, with keys made for following it.
    if (photos < 1) {
      sentences.push_back(strings.fill(imagesRemoveManyAloneFormat, {A::text("dropped", droppedText)}));
    } else {
      // The photo words carry no number, only a form for one and a form for several.
      auto photoWords = strings.words(photos == 1 ? imagesRemoveManyPhotoAfterOne : imagesRemoveManyPhotoAfterMany);
      sentences.push_back(
          strings.fill(imagesRemoveManyJoinedFormat, {A::text("dropped", droppedText), A::text("photos", photoWords)}));
    }
  } else if (photos >= 1) {
    sentences.push_back(strings.words(photos == 1 ? imagesRemoveManyPhotoOne : imagesRemoveManyPhotoMany));
  }
  if (stills >= 1) sentences.push_back(strings.fill(imagesRemoveManyStillsFormat, {A::count("count", stills)}));
  if (withoutCopy >= 1)
    sentences.push_back(strings.fill(imagesRemoveManyNoCopyFormat, {A::count("count", withoutCopy)}));

  TitleAndDetail sheet;
  // The blank goes before every sentence but the first, so the detail neither starts nor ends with
  // an added one.
  for (const auto& sentence : sentences) sheet.detail += (sheet.detail.empty() ? "" : " ") + sentence;
  sheet.title = strings.fill(imagesRemoveManyTitleFormat, {A::count("count", std::int64_t(images.size()))});
  return sheet;
}

// Zero added wins over the skipped count, so 0 added and 5 skipped reads as nothing new. With 3
// added and 2 skipped, each number fills a phrase of its own before the two are joined, because
// each needs its own word form.
std::string screenshotAdded(const Strings& strings, std::int64_t added, std::int64_t skipped) {
  if (added == 0) return strings.words(dropNothingNew);
  if (skipped == 0) return strings.fill(screenshotAddedFormat, {A::count("count", added)});
  return strings.fill(screenshotAddedAndSkippedFormat,
                      {A::text("added", strings.fill(screenshotAddedPartFormat, {A::count("count", added)})),
                       A::text("skipped", strings.fill(screenshotSkippedPartFormat, {A::count("count", skipped)}))});
}

}  // namespace tallowmere::L10n
