/*
 * Describes one recording file as the store keeps it: what it belongs to, where its copy came from
 * and how far its transfer has got. The enums carry the source and the state, and the text tables
 * at the end pair each value with its word. Those words are also written out in the SQL of
 * beginSync, so renaming one means changing the statements and the stored rows with it.
 */
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/EnumText.hpp"
#include "base/UUID.hpp"
#include "core/Store/Sync/SyncObjectKind.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

// Who holds a recording file on this computer.
enum class RecordingFileSource { recorded, imported, downloaded };
// Where a recording file stands in sync.
enum class RecordingFileState {
  waiting,
  sending,
  sent,
  onService,
  stillOnMaker,
  downloading,
  downloaded,
  noRoom,
  unreadable,
  failed
};

// One recording file of a record (a track, the screen or the camera recording) and its sync
// state. Never a byte of the file.
struct RecordingFileRow {
  base::UUID id;
  base::UUID recordID;
  SyncObjectKind kind = SyncObjectKind::audio;
  std::string fileName;
  // Empty when there is no copy from any of the sources; beginSync deletes such rows.
  std::optional<RecordingFileSource> source;
  std::int64_t size = 0;
  RecordingFileState state = RecordingFileState::waiting;
  std::optional<base::UUID> uploadID;
  std::int64_t partsDone = 0;
  std::int64_t revision = 0;
  std::optional<std::int64_t> objectSize;
  std::optional<marlowgate::Timestamp> sentAt;
  std::optional<marlowgate::Timestamp> downloadedAt;
  std::optional<marlowgate::Timestamp> lastPlayedAt;
  std::optional<std::string> lastCode;
  std::optional<base::UUID> accountID;
  bool isDeleted = false;

  // An empty source equals neither value, so it answers false.
  bool isOwn() const { return source == RecordingFileSource::recorded || source == RecordingFileSource::imported; }
  // A size of 0 falls back to objectSize: 0 with an objectSize of 12 shows 12, and with neither
  // known it shows 0.
  std::int64_t shownSize() const { return size > 0 ? size : objectSize.value_or(0); }
  bool operator==(const RecordingFileRow&) const = default;
};

}  // namespace tallowmere

template <>
struct base::EnumTexts<tallowmere::RecordingFileSource> {
  using E = tallowmere::RecordingFileSource;
  static constexpr std::array<std::pair<E, std::string_view>, 3> cases{{
      {E::recorded, "recorded"},
      {E::imported, "imported"},
      {E::downloaded, "downloaded"},
  }};
};

template <>
struct base::EnumTexts<tallowmere::RecordingFileState> {
  using E = tallowmere::RecordingFileState;
  // The array length must match the entries; too large a length would leave trailing pairs of
  // waiting and an empty word.
  static constexpr std::array<std::pair<E, std::string_view>, 10> cases{{
      {E::waiting, "waiting"},
      {E::sending, "sending"},
      {E::sent, "sent"},
      {E::onService, "onService"},
      {E::stillOnMaker, "stillOnMaker"},
      {E::downloading, "downloading"},
      {E::downloaded, "downloaded"},
      {E::noRoom, "noRoom"},
      {E::unreadable, "unreadable"},
      {E::failed, "failed"},
  }};
};
