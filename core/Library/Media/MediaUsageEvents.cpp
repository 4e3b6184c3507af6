#include "core/Library/Media/MediaUsageEvents.hpp"

namespace tallowmere {

namespace {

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
  return usage::ImageKind::screenshot;
}

}  // namespace

marlowgate::LogToken MediaUsageEvents::kindToken(ImageKind kind) { return usage::logToken(mediaImageKind(kind)); }

TallowmereEvent MediaUsageEvents::imageAdded(ImageAdding how, ImageKind kind) {
  return TallowmereEvent::imageAdded(
      how == ImageAdding::dropped ? usage::ImageAdding::dropped : usage::ImageAdding::pasted, mediaImageKind(kind));
}

TallowmereEvent MediaUsageEvents::imageOpened(ImageKind kind) {
  return TallowmereEvent::imageOpened(mediaImageKind(kind));
}

TallowmereEvent MediaUsageEvents::imageRemoved(ImageKind kind) {
  return TallowmereEvent::imageRemoved(mediaImageKind(kind));
}

TallowmereEvent MediaUsageEvents::screenshotOpened() {
  return TallowmereEvent::featureUsed(usage::UsedFeature::screenshotOpened, usage::EntryMethod::app);
}

TallowmereEvent MediaUsageEvents::screenshotRemoved() {
  return TallowmereEvent::featureUsed(usage::UsedFeature::screenshotRemoved, usage::EntryMethod::app);
}

TallowmereEvent MediaUsageEvents::opened(ImageKind kind) {
  return kind == ImageKind::attendees ? screenshotOpened() : imageOpened(kind);
}

TallowmereEvent MediaUsageEvents::removed(ImageKind kind) {
  return kind == ImageKind::attendees ? screenshotRemoved() : imageRemoved(kind);
}

TallowmereEvent MediaUsageEvents::stillSaved(std::int64_t stillsOfTheRecord) {
  return TallowmereEvent::stillSaved(stillsOfTheRecord);
}

TallowmereEvent MediaUsageEvents::screenRecordingRemoved(double lengthSeconds, std::int64_t bytes) {
  return TallowmereEvent::screenRecordingRemoved(usage::lengthBucket(lengthSeconds), usage::sizeBucket(bytes));
}

TallowmereEvent MediaUsageEvents::cameraRecordingRemoved() { return TallowmereEvent::cameraRecordingRemoved(); }

}  // namespace tallowmere
