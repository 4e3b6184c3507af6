#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/Bytes.hpp"
#include "core/Formats/DeviceKinds.hpp"
#include "packages/formats/CodingDeclarations.hpp"

namespace tallowmere {

// The models document: every tunable number of transcription through the outside
// speech-to-text service (model name, address, part lengths, reference-clip limits, progress
// estimate). It is installed beside the program as "OpenAIModels.json" and read once at launch;
// it is never written into the data folder, so it carries only `formatVersion` and `kind`.
struct OpenAIModels {
  static constexpr std::int64_t currentVersion = 3;
  static constexpr const char* documentKind = "openai-models";
  static constexpr const char* fileName = "OpenAIModels.json";
  static constexpr double shippedAudioSecondsPerSecond = 2.7;
  static constexpr double shippedProgressStopFraction = 0.9;

  std::int64_t formatVersion = currentVersion;
  std::string kind = documentKind;
  std::string diarizeModel = "gpt-4o-transcribe-diarize";
  // Request paths such as "v1/audio/transcriptions" are appended to it. Always https.
  std::string baseURL = "https://api.openai.com/";
  double partSeconds = 600;        // recorded tracks (microphone, system audio)
  double importPartSeconds = 600;  // an imported file's track
  double referenceClipMinSeconds = 3;
  double referenceClipMaxSeconds = 9.5;
  std::int64_t maxReferences = 4;
  double audioSecondsPerSecond = shippedAudioSecondsPerSecond;
  double progressStopFraction = shippedProgressStopFraction;

  enum class LoadFailure { notJSON, wrongKind, newerVersion, fieldMissing, outOfRange };

  // What launch keeps: the document in force and whether it came from the installed file.
  struct Shipped;

  // The document built into the program.
  static OpenAIModels builtIn() { return OpenAIModels{}; }
  // One document from its bytes. Versions up to ours are used as read, missing optional keys
  // taking their defaults; there are no upgrade steps.
  [[nodiscard]] static std::expected<OpenAIModels, LoadFailure> load(base::ByteView bytes);
  // The installed document in `folder`, or the built-in one (loaded false) when it is missing,
  // unreadable or fails `load`.
  static Shipped shipped(const std::filesystem::path& folder);

  // Pretty-printed, keys sorted, "/" unescaped, one final line feed.
  std::string encoded() const;
  // A copy using `model` when it is given and not empty (used as is, untrimmed).
  OpenAIModels with(const std::optional<std::string>& model) const;
  // The part length for a track of this source.
  double partSecondsFor(RecordingSource source) const;

  static const std::vector<std::string>& fieldPaths();

  bool operator==(const OpenAIModels&) const = default;
};

struct OpenAIModels::Shipped {
  OpenAIModels models;
  bool loaded = false;
};

void decode(marlowgate::ObjectReader& in, OpenAIModels& models);
void encode(marlowgate::ObjectWriter& out, const OpenAIModels& models);

}  // namespace tallowmere
