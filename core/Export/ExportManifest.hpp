#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/EnumText.hpp"
#include "base/UUID.hpp"
#include "packages/formats/CodingDeclarations.hpp"
#include "packages/formats/FileKind.hpp"
#include "packages/formats/Seconds.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

// "Tallowmere export.json": written last at the top of a whole-library export folder, it lists
// every record of the library as the export saw it and what became of it. The program never reads
// it back, yet it is a complete versioned document. Optional members are written as null.
struct ExportManifest {
  // What a record's transcription had come to.
  enum class State { complete, transcribing, heldForNaming, failed, missing, recording };
  // Why a record was not exported.
  enum class LeftOutReason { recording, missing };

  struct Stopped {
    std::string reason;  // "cancelled", "failed" or "not_enough_space"
    marlowgate::Timestamp at;
    std::int64_t recordsWritten = 0;
    bool operator==(const Stopped&) const = default;
  };

  struct Record {
    base::UUID id;
    std::string title;
    marlowgate::Timestamp startedAt;
    marlowgate::Seconds length;
    State state = State::complete;
    std::vector<std::string> people;
    std::optional<std::string> folder;  // one name inside the export folder
    std::vector<std::string> files;     // relative to `folder`, in the order written
    bool recordingIncluded = false;
    bool audioAvailable = false;
    bool downloaded = false;
    std::optional<LeftOutReason> leftOutReason;
    marlowgate::Timestamp updatedAt;
    bool operator==(const Record&) const = default;
  };

  marlowgate::Timestamp exportedAt;
  std::string appVersion;
  std::int64_t recordsTotal = 0;
  std::int64_t recordsWritten = 0;
  bool recordingsIncluded = false;
  std::optional<Stopped> stopped;
  std::vector<Record> records;

  static constexpr std::string_view kind = "export-manifest";
  static constexpr std::int64_t currentVersion = 1;
  static constexpr std::string_view fileName = "Tallowmere export.json";
  static const marlowgate::FileKind<ExportManifest>& fileKind();
  static std::vector<std::string> fieldPaths();

  // The document's bytes; nothing when it cannot be encoded.
  std::optional<std::string> data(const base::UUID& userID) const;

  bool operator==(const ExportManifest&) const = default;
};

void decode(marlowgate::ObjectReader& in, ExportManifest& manifest);
void encode(marlowgate::ObjectWriter& out, const ExportManifest& manifest);
void decode(marlowgate::ObjectReader& in, ExportManifest::Stopped& stopped);
void encode(marlowgate::ObjectWriter& out, const ExportManifest::Stopped& stopped);
void decode(marlowgate::ObjectReader& in, ExportManifest::Record& record);
void encode(marlowgate::ObjectWriter& out, const ExportManifest::Record& record);

}  // namespace tallowmere

template <>
struct base::EnumTexts<tallowmere::ExportManifest::State> {
  using E = tallowmere::ExportManifest::State;
  static constexpr std::array<std::pair<E, std::string_view>, 6> cases{{
      {E::complete, "complete"},
      {E::transcribing, "transcribing"},
      {E::heldForNaming, "heldForNaming"},
      {E::failed, "failed"},
      {E::missing, "missing"},
      {E::recording, "recording"},
  }};
};

template <>
struct base::EnumTexts<tallowmere::ExportManifest::LeftOutReason> {
  using E = tallowmere::ExportManifest::LeftOutReason;
  static constexpr std::array<std::pair<E, std::string_view>, 2> cases{
      {{E::recording, "recording"}, {E::missing, "missing"}}};
};
