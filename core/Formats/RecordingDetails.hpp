#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/EnumText.hpp"
#include "base/UUID.hpp"
#include "core/Formats/DeviceKinds.hpp"
#include "core/Formats/RecordingAdditions.hpp"
#include "core/Formats/RecordingAudio.hpp"
#include "core/Formats/RecordingEvents.hpp"
#include "core/Formats/RecordingPeople.hpp"
#include "core/Formats/RecordingVideos.hpp"
#include "packages/formats/Seconds.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

using marlowgate::Seconds;
using marlowgate::Timestamp;

// The details of one recording, "details.json" in its record folder. The file is the truth:
// every change is a read, a change of this value and a write of the whole document.
//
// Two kinds of time are never mixed: `Seconds` on the recording's own time line (cuts left
// out) for every "at", "time" and length, and `Timestamp` moments for every key ending in "At".
// Deleted attendees and marks stay in their arrays as tombstones (see the edits below).
struct RecordingDetails {
  enum class State { recording, finished, importing };
  enum class EndReason { finished, recovered, diskFull, writeFailed, maximum };
  using Source = RecordingSource;
  enum class Origin { recorded, file };
  using AudioFormat = RecordingAudioFormat;

  // ---- audio (RecordingAudio.hpp) ----
  using Silence = RecordingSilence;
  using Device = RecordingDevice;
  using Track = RecordingTrack;
  using SourceSwitch = RecordingSourceSwitch;

  // ---- screen and camera videos (RecordingVideos.hpp) ----
  using OffStretch = VideoOffStretch;
  using Screen = ScreenVideo;
  using Camera = CameraVideo;

  // ---- people and events (RecordingPeople.hpp, RecordingEvents.hpp) ----
  using Attendee = RecordingAttendee;
  using Mark = RecordingMark;
  using Cut = RecordingCut;
  using Extension = RecordingExtension;
  using SystemEvent = RecordingSystemEvent;
  using RaisedError = RecordingError;

  // ---- origin and additions (RecordingAdditions.hpp) ----
  using ImportedFile = RecordingImportedFile;
  using Image = RecordingImage;
  using Join = RecordingJoin;
  using Received = RecordingReceived;
  using TranscriptionFailure = RecordingTranscriptionFailure;

  // ---- the document's fields, in the order of encoding and of `fieldPaths` ----
  base::UUID id;
  Timestamp createdAt;
  Timestamp updatedAt;
  Timestamp startedAt;
  State state = State::recording;
  std::optional<EndReason> endReason;
  Seconds length;
  std::string title;
  std::vector<Attendee> attendees;
  std::vector<Mark> marks;
  std::vector<Cut> cuts;
  std::vector<Track> tracks;
  std::optional<Seconds> firstSoundOffset;
  std::vector<Source> sourcesAtStart;
  std::vector<SourceSwitch> sourceSwitches;
  std::vector<SystemEvent> systemEvents;
  std::vector<RaisedError> errors;
  std::int64_t screenshotsRead = 0;
  std::int64_t attendeesFromScreenshots = 0;
  std::optional<Timestamp> maximumReachedAt;
  std::optional<Seconds> maximumSeconds;
  std::vector<Extension> extensions;
  std::optional<Timestamp> transcribeRequestedAt;
  std::optional<Screen> screen;
  Origin source = Origin::recorded;
  std::optional<ImportedFile> file;
  std::vector<Image> images;
  std::optional<Camera> camera;
  std::optional<std::vector<Join>> joins;  // absent and empty differ: [] needs version 6
  std::optional<Received> received;
  std::optional<TranscriptionFailure> transcriptionFailure;

  bool operator==(const RecordingDetails&) const = default;

  // Microphone then system for a captured recording; the tracks' sources for an imported one.
  std::vector<Source> audioSources() const;
  // The dotted path of every leaf field, for the format's documentation; read off the list of fields
  // that the reader and the writer use (RecordingDetailsCoding.cpp).
  static std::vector<std::string> fieldPaths();

  // ---- queries and edits (the caller passes every time; nothing reads a clock) ----
  std::vector<Attendee> presentAttendees() const;
  // Present marks, stably sorted by `at`.
  std::vector<Mark> presentMarks() const;
  std::vector<Mark> marksOf(const base::UUID& attendeeID) const;
  bool isStoppedAtMaximumAwaitingTranscribe() const;

  void setTitle(const std::string& newTitle, const Timestamp& time);
  void renameAttendee(const base::UUID& attendeeID, const std::string& name, const Timestamp& time);
  base::UUID addAttendee(const std::string& name, const base::UUID& attendeeID, const Timestamp& time);
  // The marks it tombstoned, for undo.
  std::vector<base::UUID> removeAttendee(const base::UUID& attendeeID, const Timestamp& time);
  void restoreAttendee(const base::UUID& attendeeID, const std::vector<base::UUID>& markIDs, const Timestamp& time);
  base::UUID addMark(const base::UUID& attendeeID, double second, const base::UUID& markID, const Timestamp& time);
  void deleteMark(const base::UUID& markID, Mark::DeletedReason reason, const Timestamp& time);
  void restoreMarks(const std::vector<base::UUID>& markIDs, const Timestamp& time);
  std::vector<base::UUID> clearMarks(const base::UUID& attendeeID, const Timestamp& time);
  // The new mark, or nothing when no present mark has the identifier or it is already the target's.
  std::optional<base::UUID> moveMark(const base::UUID& markID, const base::UUID& targetAttendeeID,
                                     const Timestamp& time);
  void undoMoveMark(const base::UUID& movedMarkID, const base::UUID& originalMarkID, const Timestamp& time);
  void noteScreenshotRead(std::int64_t attendeesAdded, const Timestamp& time);

 private:
  void tombstone(std::size_t markIndex, Mark::DeletedReason reason, const Timestamp& time);
  // Tombstones the attendee's present marks for `reason` and answers them.
  std::vector<base::UUID> tombstoneMarksOf(const base::UUID& attendeeID, Mark::DeletedReason reason,
                                           const Timestamp& time);
};

// The file name of a track of this source: "microphone.caf", "system.caf", "file.caf".
std::string trackFileName(RecordingDetails::Source source);

}  // namespace tallowmere

// ---- the stored texts of the closed lists ----

template <>
struct base::EnumTexts<tallowmere::RecordingDetails::State> {
  using E = tallowmere::RecordingDetails::State;
  static constexpr auto cases = std::to_array<std::pair<E, std::string_view>>(
      {{E::recording, "recording"}, {E::finished, "finished"}, {E::importing, "importing"}});
};

template <>
struct base::EnumTexts<tallowmere::RecordingDetails::EndReason> {
  using E = tallowmere::RecordingDetails::EndReason;
  static constexpr auto cases = std::to_array<std::pair<E, std::string_view>>({{E::finished, "finished"},
                                                                               {E::recovered, "recovered"},
                                                                               {E::diskFull, "disk_full"},
                                                                               {E::writeFailed, "write_failed"},
                                                                               {E::maximum, "maximum"}});
};

template <>
struct base::EnumTexts<tallowmere::RecordingDetails::Origin> {
  using E = tallowmere::RecordingDetails::Origin;
  static constexpr auto cases =
      std::to_array<std::pair<E, std::string_view>>({{E::recorded, "recorded"}, {E::file, "file"}});
};

template <>
struct base::EnumTexts<tallowmere::RecordingDetails::AudioFormat> {
  using E = tallowmere::RecordingDetails::AudioFormat;
  static constexpr auto cases = std::to_array<std::pair<E, std::string_view>>({{E::cafPCM16, "caf_pcm16"}});
};

template <>
struct base::EnumTexts<tallowmere::RecordingDetails::Silence::Cause> {
  using E = tallowmere::RecordingDetails::Silence::Cause;
  static constexpr auto cases = std::to_array<std::pair<E, std::string_view>>({{E::lateFirstSound, "late_first_sound"},
                                                                               {E::sourceOff, "source_off"},
                                                                               {E::sourceRestart, "source_restart"},
                                                                               {E::deviceChange, "device_change"},
                                                                               {E::nothingReceived, "nothing_received"},
                                                                               {E::allZeros, "all_zeros"},
                                                                               {E::sourceStopped, "source_stopped"},
                                                                               {E::overrun, "overrun"},
                                                                               {E::mergedGap, "merged_gap"}});
};

template <>
struct base::EnumTexts<tallowmere::RecordingDetails::Device::Reason> {
  using E = tallowmere::RecordingDetails::Device::Reason;
  static constexpr auto cases =
      std::to_array<std::pair<E, std::string_view>>({{E::fallback, "fallback"}, {E::retried, "retried"}});
};

template <>
struct base::EnumTexts<tallowmere::RecordingDetails::OffStretch::Cause> {
  using E = tallowmere::RecordingDetails::OffStretch::Cause;
  static constexpr auto cases =
      std::to_array<std::pair<E, std::string_view>>({{E::switchedOff, "switched_off"},
                                                     {E::displayAsleep, "display_asleep"},
                                                     {E::permissionRevoked, "permission_revoked"},
                                                     {E::diskFull, "disk_full"},
                                                     {E::failed, "failed"},
                                                     {E::mergedGap, "merged_gap"}});
};

template <>
struct base::EnumTexts<tallowmere::RecordingDetails::Mark::DeletedReason> {
  using E = tallowmere::RecordingDetails::Mark::DeletedReason;
  static constexpr auto cases = std::to_array<std::pair<E, std::string_view>>({{E::undone, "undone"},
                                                                               {E::removed, "removed"},
                                                                               {E::reassigned, "reassigned"},
                                                                               {E::attendeeRemoved, "attendee_removed"},
                                                                               {E::cleared, "cleared"}});
};

template <>
struct base::EnumTexts<tallowmere::RecordingDetails::Cut::Cause> {
  using E = tallowmere::RecordingDetails::Cut::Cause;
  static constexpr auto cases =
      std::to_array<std::pair<E, std::string_view>>({{E::pause, "pause"}, {E::sleep, "sleep"}});
};

template <>
struct base::EnumTexts<tallowmere::RecordingDetails::SystemEvent::Kind> {
  using E = tallowmere::RecordingDetails::SystemEvent::Kind;
  static constexpr auto cases = std::to_array<std::pair<E, std::string_view>>({{E::screenLocked, "screen_locked"},
                                                                               {E::screenUnlocked, "screen_unlocked"},
                                                                               {E::sleep, "sleep"},
                                                                               {E::wake, "wake"}});
};

template <>
struct base::EnumTexts<tallowmere::RecordingDetails::Image::Kind> {
  using E = tallowmere::RecordingDetails::Image::Kind;
  static constexpr auto cases = std::to_array<std::pair<E, std::string_view>>({{E::screenshot, "screenshot"},
                                                                               {E::photo, "photo"},
                                                                               {E::dropped, "dropped"},
                                                                               {E::still, "still"},
                                                                               {E::attendees, "attendees"}});
};

template <>
struct base::EnumTexts<tallowmere::RecordingDetails::Received::How> {
  using E = tallowmere::RecordingDetails::Received::How;
  static constexpr auto cases =
      std::to_array<std::pair<E, std::string_view>>({{E::link, "link"}, {E::ongoing, "ongoing"}});
};
