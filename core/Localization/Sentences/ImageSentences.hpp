#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Formats/RecordingDetails.hpp"
#include "core/Localization/Sentences/TitleAndDetail.hpp"
#include "core/Localization/Strings.hpp"
#include "core/Media/ImageSummary.hpp"

// Sentences about a record's images: kind words, when an image was taken, names read from an
// attendee screenshot, the spoken text of an image, summaries and the questions before removal.
namespace tallowmere::L10n {

using ImageKind = RecordingDetails::Image::Kind;

std::string imageKind(const Strings& strings, ImageKind kind);
// When the image was taken, as the transcript's clock shows that moment ("00:00:35"), or that it
// was added after the recording. A screen reader hears the moment in words (`imageSpoken`).
std::string imageTime(const Strings& strings, const RecordingDetails::Image& image);
// How many names were read: only for an attendee screenshot that was read.
std::optional<std::string> imageNamesRead(const Strings& strings, const RecordingDetails::Image& image);
std::optional<std::string> imageNamesSentence(const Strings& strings, const RecordingDetails::Image& image);
std::string imageSpoken(const Strings& strings, const RecordingDetails::Image& image);
std::string imageKindMissing(const Strings& strings, ImageKind kind);
std::string imagesPlacedLine(const Strings& strings, std::int64_t placed, std::int64_t later);
std::string imagesSummary(const Strings& strings, const ImageSummary& summary);
TitleAndDetail imageRemoveSheet(const Strings& strings, ImageKind kind);
// The question before several images are removed: which originals stay, which copies are lost.
TitleAndDetail imagesRemoveManySheet(const Strings& strings, const std::vector<RecordingDetails::Image>& images);
std::string screenshotAdded(const Strings& strings, std::int64_t added, std::int64_t skipped);

}  // namespace tallowmere::L10n
