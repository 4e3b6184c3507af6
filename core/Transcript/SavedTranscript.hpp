#pragma once

#include <array>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/Bytes.hpp"
#include "base/EnumText.hpp"
#include "base/UUID.hpp"
#include "core/Transcript/TranscriptionResult.hpp"
#include "core/Transcript/VoiceChoice.hpp"
#include "core/Transcript/VoiceName.hpp"
#include "packages/formats/CodingDeclarations.hpp"
#include "packages/formats/FormatFailure.hpp"

namespace tallowmere {

// The older per-record "transcript.json" of speaker names and the fate of its Markdown copy. The
// program only reads it, so that names chosen before the named transcript existed are carried
// into the first transcript of the record.
struct SavedTranscript {
  enum class State { held, waitingToSave, saved };

  using Name = VoiceName;

  using Choice = VoiceChoice;

  base::UUID id;
  Timestamp createdAt;
  Timestamp updatedAt;
  base::UUID recordingID;
  base::UUID resultID;
  State state = State::held;
  std::optional<Timestamp> heldAt;
  std::optional<Timestamp> savedAt;
  std::optional<std::string> fileName;  // only ever a plain file name
  std::optional<base::Bytes> folderBookmark;
  std::vector<Name> names;

  bool operator==(const SavedTranscript&) const = default;

  std::map<base::UUID, Name> presentChoices() const;
  std::map<base::UUID, std::string> presentNames() const;
  void choose(const Choice& choice, const base::UUID& voiceID, const Timestamp& at);

  static const std::vector<std::string>& fieldPaths();
};

void decode(marlowgate::ObjectReader& in, SavedTranscript& document);
void encode(marlowgate::ObjectWriter& out, const SavedTranscript& document);

namespace FileKinds {
// "saved-transcript", version 2: the first version had no not-a-participant flag.
const marlowgate::FileKind<SavedTranscript>& savedTranscript();
}  // namespace FileKinds

// Reading, writing and removing "transcript.json" in a record folder.
namespace SavedTranscriptFile {

inline constexpr const char* fileName = "transcript.json";

std::optional<SavedTranscript> read(const std::filesystem::path& folder);
[[nodiscard]] std::expected<void, marlowgate::FormatFailure> write(const SavedTranscript& document,
                                                                   const std::filesystem::path& folder,
                                                                   const base::UUID& userID);
void remove(const std::filesystem::path& folder);

}  // namespace SavedTranscriptFile

}  // namespace tallowmere

template <>
struct base::EnumTexts<tallowmere::SavedTranscript::State> {
  using S = tallowmere::SavedTranscript::State;
  static constexpr auto cases = std::to_array<std::pair<S, std::string_view>>(
      {{S::held, "held"}, {S::waitingToSave, "waiting_to_save"}, {S::saved, "saved"}});
};
