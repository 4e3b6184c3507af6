/*
 * Reads, checks and writes the models document. Bytes pass through decoding, then the kind,
 * version and range checks in `load`, and the first failure decides the reason returned. `shipped`
 * wraps this for the installed file and drops the reason, falling back to the built-in document
 * with `loaded` false.
 */
#include "core/Transcription/OpenAIModels.hpp"

#include <cmath>

#include "base/Files.hpp"
#include "core/Transcription/SecureAddress.hpp"
#include "packages/formats/JSONCoding.hpp"
#include "packages/formats/RecordCoding.hpp"

namespace tallowmere {

namespace {

template <typename Coder, typename Record>
void codeOpenAIModels(Coder& coder, Record& record) {
  // These keys are required, unlike the `fieldOr` ones below, which have a default.
  MARLOWGATE_FIELDS(coder, record, formatVersion, kind, diarizeModel, baseURL, partSeconds, referenceClipMinSeconds,
                    referenceClipMaxSeconds, maxReferences);
  coder.fieldOr("audioSecondsPerSecond", record.audioSecondsPerSecond, OpenAIModels::shippedAudioSecondsPerSecond);
  coder.fieldOr("progressStopFraction", record.progressStopFraction, OpenAIModels::shippedProgressStopFraction);
  // Has to follow the fields above, because its default is the partSeconds just read: a document
  // with partSeconds 300 and no importPartSeconds gets 300 for both, not the built-in 600.
  coder.fieldOr("importPartSeconds", record.importPartSeconds, record.partSeconds);
}

}  // namespace

MARLOWGATE_CODED_BY(OpenAIModels, codeOpenAIModels)

namespace {

// NaN fails every comparison, so it fails every rule.
bool inRange(const OpenAIModels& m) {
  // Zero is allowed for maxReferences but not for the lengths and rates. The two clip limits may
  // be equal, and the stop fraction may be exactly 1.
  return m.partSeconds > 0 && m.importPartSeconds > 0 && m.referenceClipMinSeconds > 0 &&
         m.referenceClipMaxSeconds >= m.referenceClipMinSeconds && m.maxReferences >= 0 && isSecureAddress(m.baseURL) &&
         !m.diarizeModel.empty() && m.audioSecondsPerSecond > 0 && m.progressStopFraction > 0 &&
         m.progressStopFraction <= 1;
}

}  // namespace

std::expected<OpenAIModels, OpenAIModels::LoadFailure> OpenAIModels::load(base::ByteView bytes) {
  auto decoded = marlowgate::decodeJSON<OpenAIModels>(base::textOf(bytes));
  if (!decoded) {
    // Only a key can be missing: a document of just `null` has no keys at all, and is no object.
    const bool keyMissing =
        decoded.error().failure == marlowgate::FormatFailure::fieldMissing && !decoded.error().path.empty();
    // Every other decoding failure is reported as notJSON.
    return std::unexpected(keyMissing ? LoadFailure::fieldMissing : LoadFailure::notJSON);
  }
  // The kind is checked before the version, so another kind of document with a high version number
  // is called wrongKind, not newerVersion.
  if (decoded->kind != documentKind) return std::unexpected(LoadFailure::wrongKind);
  if (decoded->formatVersion > currentVersion) return std::unexpected(LoadFailure::newerVersion);
  if (!inRange(*decoded)) return std::unexpected(LoadFailure::outOfRange);
  return *decoded;
}

OpenAIModels::Shipped OpenAIModels::shipped(const std::filesystem::path& folder) {
  auto bytes = base::files::readFile(folder / fileName);
  if (!bytes) return {builtIn(), false};
  auto loaded = load(*bytes);
  if (!loaded) return {builtIn(), false};
  return {std::move(*loaded), true};
}

std::string OpenAIModels::encoded() const {
  auto text = marlowgate::encodeJSON(*this, marlowgate::JSONStyle::pretty);
  // Every field is a plain number or text; only a non-finite number cannot be written.
  return text ? *text + "\n" : std::string();
}

OpenAIModels OpenAIModels::with(const std::optional<std::string>& model) const {
  OpenAIModels copy = *this;
  if (model && !model->empty()) copy.diarizeModel = *model;
  return copy;
}

double OpenAIModels::partSecondsFor(RecordingSource source) const {
  // Any source other than an imported file takes the recorded-track length.
  return source == RecordingSource::file ? importPartSeconds : partSeconds;
}

const std::vector<std::string>& OpenAIModels::fieldPaths() { return marlowgate::listedPathsOnce<OpenAIModels>(); }

}  // namespace tallowmere
