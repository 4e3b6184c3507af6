#pragma once

#include <string>

#include "core/Formats/RecordingDetails.hpp"
#include "core/Localization/StringsDeclaration.hpp"

namespace tallowmere::app {

// What a screen reader hears for an image wherever it is shown (a cell of the images tab, a row of
// the transcript): its kind and moment, and that its file is missing when it is.
std::string imageSpokenWords(const L10n::Strings& strings, const RecordingDetails::Image& image, bool missing);

}  // namespace tallowmere::app
