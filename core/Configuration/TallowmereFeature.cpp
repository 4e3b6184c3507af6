/*
 * Keeps the names and the place of each feature in one table, which every lookup here searches
 * from the top. The conversions in both directions and the set of known names read the same rows,
 * so they cannot drift apart.
 */
#include "core/Configuration/TallowmereFeature.hpp"

namespace tallowmere {

namespace {

// `raw` and `literal` are two spellings of one feature, such as "pdfExport" and "pdf_export". Kill
// switches in the configuration are matched against `literal`.
struct FeatureNames {
  TallowmereFeature feature;
  std::string_view raw;
  std::string_view literal;
  SwitchedOffPlace place;
};

// The size must grow with the rows. Too many rows do not compile, but too few do: the rest are
// filled with empty names, and an empty name would then enter the known set.
constexpr std::array<FeatureNames, 15> names{{
    {TallowmereFeature::openAITranscription, "openAITranscription", "openai_transcription",
     SwitchedOffPlace::openAIEngine},
    {TallowmereFeature::localTranscription, "localTranscription", "local_transcription", SwitchedOffPlace::localEngine},
    {TallowmereFeature::nameSuggestions, "nameSuggestions", "name_suggestions", SwitchedOffPlace::names},
    {TallowmereFeature::screenshotReading, "screenshotReading", "screenshot_reading", SwitchedOffPlace::screenshots},
    {TallowmereFeature::voiceLibrary, "voiceLibrary", "voice_library", SwitchedOffPlace::other},
    {TallowmereFeature::markdownCopy, "markdownCopy", "markdown_copy", SwitchedOffPlace::other},
    {TallowmereFeature::pdfExport, "pdfExport", "pdf_export", SwitchedOffPlace::other},
    {TallowmereFeature::screenRecording, "screenRecording", "screen_recording", SwitchedOffPlace::other},
    {TallowmereFeature::importAudio, "importAudio", "import_audio", SwitchedOffPlace::other},
    {TallowmereFeature::cameraRecording, "cameraRecording", "camera_recording", SwitchedOffPlace::other},
    {TallowmereFeature::sync, "sync", "sync", SwitchedOffPlace::other},
    {TallowmereFeature::recordingsSync, "recordingsSync", "recordings_sync", SwitchedOffPlace::other},
    {TallowmereFeature::sharing, "sharing", "sharing", SwitchedOffPlace::other},
    {TallowmereFeature::standingSharing, "standingSharing", "standing_sharing", SwitchedOffPlace::other},
    {TallowmereFeature::tallowmereTranscription, "tallowmereTranscription", "tallowmere_transcription",
     SwitchedOffPlace::other},
}};

const FeatureNames& namesOf(TallowmereFeature feature) {
  for (const auto& entry : names)
    if (entry.feature == feature) return entry;
  return names.front();  // unreachable: every case is listed
}

}  // namespace

// The views returned here point at string literals, so they outlive any caller.
std::string_view toText(TallowmereFeature feature) { return namesOf(feature).raw; }
std::string_view literal(TallowmereFeature feature) { return namesOf(feature).literal; }
SwitchedOffPlace switchedOffPlace(TallowmereFeature feature) { return namesOf(feature).place; }

// The match is exact: "pdfExport" is found, while "pdf_export" gives nothing here and is found by
// `featureFromLiteral`. "sync" reads in both, as its two spellings are the same.
std::optional<TallowmereFeature> featureFromText(std::string_view raw) {
  for (const auto& entry : names)
    if (entry.raw == raw) return entry.feature;
  return std::nullopt;
}

std::optional<TallowmereFeature> featureFromLiteral(std::string_view text) {
  for (const auto& entry : names)
    if (entry.literal == text) return entry.feature;
  return std::nullopt;
}

// Built from the table on the first call and then shared. A new row is thereby accepted as a kill
// switch name by `RemoteConfig::knownFeatures` without a second list to change.
const std::set<std::string>& knownFeatureLiterals() {
  static const std::set<std::string> literals = [] {
    std::set<std::string> out;
    // `emplace` builds the string in place; a string_view does not convert to std::string
    // implicitly, so `insert` would need an explicit conversion.
    for (const auto& entry : names) out.emplace(entry.literal);
    return out;
  }();
  return literals;
}

}  // namespace tallowmere
