/*
 * Builds the words a screen reader hears for an image; for a missing file the usual words become
 * the "image" argument of a second, localized sentence.
 */
#include "app/Images/ImageSpoken.hpp"

#include "core/Localization/Keys.hpp"
#include "core/Localization/Sentences/ImageSentences.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {

std::string imageSpokenWords(const L10n::Strings& strings, const RecordingDetails::Image& image, bool missing) {
  std::string spoken = L10n::imageSpoken(strings, image);
  if (!missing) return spoken;
  return strings.fill(L10n::imagesSpokenMissingFormat, {L10n::Argument::text("image", spoken)});
}

}  // namespace tallowmere::app
