#pragma once

#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace tallowmere {

// The features the remote configuration can switch off. Each has a raw value (its case name)
// and a literal (the snake_case name that kill switches in configuration documents carry).
enum class TallowmereFeature {
  openAITranscription,
  localTranscription,
  nameSuggestions,
  screenshotReading,
  voiceLibrary,
  markdownCopy,
  pdfExport,
  screenRecording,
  importAudio,
  cameraRecording,
  sync,
  recordingsSync,
  sharing,
  standingSharing,
  tallowmereTranscription,
};

// Where the notice of a switched-off feature is shown.
enum class SwitchedOffPlace { openAIEngine, localEngine, screenshots, names, other };

inline constexpr std::array<TallowmereFeature, 15> allFeatures{
    TallowmereFeature::openAITranscription,
    TallowmereFeature::localTranscription,
    TallowmereFeature::nameSuggestions,
    TallowmereFeature::screenshotReading,
    TallowmereFeature::voiceLibrary,
    TallowmereFeature::markdownCopy,
    TallowmereFeature::pdfExport,
    TallowmereFeature::screenRecording,
    TallowmereFeature::importAudio,
    TallowmereFeature::cameraRecording,
    TallowmereFeature::sync,
    TallowmereFeature::recordingsSync,
    TallowmereFeature::sharing,
    TallowmereFeature::standingSharing,
    TallowmereFeature::tallowmereTranscription,
};

std::string_view toText(TallowmereFeature feature);  // the raw value
std::optional<TallowmereFeature> featureFromText(std::string_view raw);
std::string_view literal(TallowmereFeature feature);
std::optional<TallowmereFeature> featureFromLiteral(std::string_view literal);
SwitchedOffPlace switchedOffPlace(TallowmereFeature feature);
// The literals of every feature: the only names a kill switch may carry.
const std::set<std::string>& knownFeatureLiterals();

}  // namespace tallowmere
