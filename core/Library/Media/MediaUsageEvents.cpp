/*
 * Translates the library's image kinds and ways of adding into the usage types and builds the
 * events from them. Image events and the log word share one translation, mediaImageKind. opened
 * and removed pick the event by kind. Nothing is stored or sent here: the caller gets the event
 * back.
 */
#include "core/Library/Media/MediaUsageEvents.hpp"

#include "core/Events/LibraryEvents.hpp"
#include "core/Events/ProgramEvents.hpp"

namespace tallowmere {

namespace {

// Without a default case, compilers that warn about enums can point out a kind that was added but
// not translated.
usage::ImageKind mediaImageKind(MediaUsageEvents::ImageKind kind) {
  using K = MediaUsageEvents::ImageKind;
  switch (kind) {
    case K::screenshot:
      return usage::ImageKind::screenshot;
    case K::photo:
      return usage::ImageKind::photo;
    case K::dropped:
      return usage::ImageKind::dropped;
    case K::still:
      return usage::ImageKind::still;
    case K::attendees:
      return usage::ImageKind::attendees;
  }
  // Reached only by a value outside the cases above, which then counts as a screenshot.
  return usage::ImageKind::screenshot;
}

}  // namespace

marlowgate::LogToken MediaUsageEvents::kindToken(ImageKind kind) { return usage::logToken(mediaImageKind(kind)); }

TallowmereEvent MediaUsageEvents::imageAdded(ImageAdding how, ImageKind kind) {
  // Whatever is not dropped is reported as pasted, so a further way of adding needs its own branch
  // here.
  return events::imageAdded(how == ImageAdding::dropped ? usage::ImageAdding::dropped : usage::ImageAdding::pasted,
                            mediaImageKind(kind));
}

TallowmereEvent MediaUsageEvents::imageOpened(ImageKind kind) { return events::imageOpened(mediaImageKind(kind)); }

TallowmereEvent MediaUsageEvents::imageRemoved(ImageKind kind) { return events::imageRemoved(mediaImageKind(kind)); }

TallowmereEvent MediaUsageEvents::screenshotOpened() {
  return events::featureUsed(usage::UsedFeature::screenshotOpened, usage::EntryMethod::app);
}

TallowmereEvent MediaUsageEvents::screenshotRemoved() {
  return events::featureUsed(usage::UsedFeature::screenshotRemoved, usage::EntryMethod::app);
}

TallowmereEvent MediaUsageEvents::opened(ImageKind kind) {
  // The split is made here and in removed, not in imageOpened, which builds an image event even
  // for attendees.
  return kind == ImageKind::attendees ? screenshotOpened() : imageOpened(kind);
}

TallowmereEvent MediaUsageEvents::removed(ImageKind kind) {
  return kind == ImageKind::attendees ? screenshotRemoved() : imageRemoved(kind);
}

TallowmereEvent MediaUsageEvents::stillSaved(std::int64_t stillsOfTheRecord) {
  return events::stillSaved(stillsOfTheRecord);
}

TallowmereEvent MediaUsageEvents::screenRecordingRemoved(double lengthSeconds, std::int64_t bytes) {
  // The event receives the buckets, not the exact seconds and bytes.
  return events::screenRecordingRemoved(usage::lengthBucket(lengthSeconds), usage::sizeBucket(bytes));
}

TallowmereEvent MediaUsageEvents::cameraRecordingRemoved() { return events::cameraRecordingRemoved(); }

}  // namespace tallowmere
