/*
 * Describes one recording as a plain value that can be copied and compared, with the choices its
 * columns may hold. RecordRows fills it from the records table and writes it back, and
 * RecordStoreSnapshot carries a list of them. The tables at the end give every choice its fixed
 * text.
 */
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Bytes.hpp"
#include "base/EnumText.hpp"
#include "base/UUID.hpp"
#include "core/Settings/TranscriptionEngine.hpp"
#include "core/Store/Rows/DetailsChoices.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

// One recording as the library lists it: a plain value, never a live database object.
struct RecordRow {
  enum class State { recording, waiting, transcribing, failed, stopped, transcribed, held, named, importing };
  enum class Availability { present, missing, unreachable };
  enum class CopyState { written, waiting, moved };

  // One image of the stack drawn on the record's list row.
  struct StackedImage {
    base::UUID id;
    std::string fileName;  // under the record folder's "images" folder
    bool operator==(const StackedImage&) const = default;
  };

  base::UUID id;  // the details file's id
  marlowgate::Timestamp createdAt;
  marlowgate::Timestamp updatedAt;
  // Set on a deleted record, whose row stays in the table; isDeleted() looks at nothing else.
  std::optional<marlowgate::Timestamp> deletedAt;
  base::UUID deviceID;
  std::string folderPath;
  std::string title;
  marlowgate::Timestamp startedAt;
  // In seconds; 0 when the column holds no readable length.
  double length = 0;
  State state = State::waiting;
  std::optional<std::string> failureCode;
  Availability availability = Availability::present;
  bool audioAvailable = false;
  std::optional<TranscriptionEngine> engine;
  // The total that the next two counts are taken from: with 5 voices, 2 named and 1 not a
  // participant, voicesToName() gives 2.
  std::int64_t voices = 0;
  std::int64_t voicesNamed = 0;
  std::int64_t voicesNotParticipant = 0;
  marlowgate::Timestamp detailsUpdatedAt;
  std::optional<marlowgate::Timestamp> transcriptUpdatedAt;
  std::optional<marlowgate::Timestamp> indexedAt;
  std::optional<std::string> markdownFileName;
  std::optional<base::Bytes> markdownFolderBookmark;
  std::optional<base::UUID> seriesID;
  std::optional<base::UUID> projectID;
  std::optional<marlowgate::Timestamp> markdownWrittenAt;
  std::optional<CopyState> markdownState;
  std::optional<base::UUID> madeOnDeviceID;
  bool markdownRenameDue = false;
  bool hasVideo = false;
  RecordOrigin source = RecordOrigin::recorded;
  bool hasCameraVideo = false;
  std::int64_t imageCount = 0;
  std::vector<StackedImage> imageStack;  // at most three, newest first

  bool isDeleted() const { return deletedAt.has_value(); }
  // The voices still waiting for a name; never below 0.
  std::int64_t voicesToName() const;
  std::filesystem::path folder() const { return std::filesystem::path(folderPath); }

  // Compares every field, the bookkeeping moments included, so a row whose updatedAt alone changed
  // is unequal, and so is a snapshot holding it.
  bool operator==(const RecordRow&) const = default;
};

}  // namespace tallowmere

template <>
struct base::EnumTexts<tallowmere::RecordRow::State> {
  using E = tallowmere::RecordRow::State;
  // The count is written out: a new state needs its own entry and a larger count. A larger count
  // without the entry would still compile and leave a last pair of State::recording with an empty
  // text.
  static constexpr std::array<std::pair<E, std::string_view>, 9> cases{{
      {E::recording, "recording"},
      {E::waiting, "waiting"},
      {E::transcribing, "transcribing"},
      {E::failed, "failed"},
      {E::stopped, "stopped"},
      {E::transcribed, "transcribed"},
      {E::held, "held"},
      {E::named, "named"},
      {E::importing, "importing"},
  }};
};

template <>
struct base::EnumTexts<tallowmere::RecordRow::Availability> {
  using E = tallowmere::RecordRow::Availability;
  static constexpr std::array<std::pair<E, std::string_view>, 3> cases{
      {{E::present, "present"}, {E::missing, "missing"}, {E::unreachable, "unreachable"}}};
};

template <>
struct base::EnumTexts<tallowmere::RecordRow::CopyState> {
  using E = tallowmere::RecordRow::CopyState;
  static constexpr std::array<std::pair<E, std::string_view>, 3> cases{
      {{E::written, "written"}, {E::waiting, "waiting"}, {E::moved, "moved"}}};
};
