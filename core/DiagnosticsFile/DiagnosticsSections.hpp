#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "packages/formats/Timestamp.hpp"
#include "packages/logging/DiagnosticToken.hpp"
#include "packages/logging/VersionText.hpp"

namespace marlowgate {
class ObjectWriter;
}

// The app-wide sections of the diagnostics file. Each holds flags, counts, moments and tokens
// only (a token cannot be made from free text, see DiagnosticToken), is written and never read,
// and lists its JSON keys in declaration order as `keys`: the file's field paths are made from
// those lists, and a test holds each list to what `encode` writes. An absent optional is left out
// of its object, never written as null.
namespace tallowmere::diagnostics {

using marlowgate::DiagnosticToken;
using marlowgate::Timestamp;

struct Setup {
  DiagnosticToken engine{"openai"};
  bool openAIKeySaved = false;
  bool nameEntered = false;
  DiagnosticToken transcriptsFolder{"not_chosen"};
  bool markdownCopy = false;
  DiagnosticToken recordingsFolder{"own_storage"};
  DiagnosticToken microphonePermission{"not_asked"};
  bool hasReceivedSystemAudio = false;
  bool microphoneOn = true;
  bool systemAudioOn = true;
  bool openAIModelsLoaded = false;
  std::int64_t maximumRecordingHours = 4;
  bool screenOn = false;
  DiagnosticToken screenPermission{"not_granted"};
  DiagnosticToken screenQuality{"smallest"};
  bool opensAtLogin = false;
  bool meetingWindowShown = true;
  bool cameraOn = false;
  DiagnosticToken cameraPermission{"not_asked"};
  DiagnosticToken notificationPermission{"unknown"};
  DiagnosticToken notificationAlerts{"unknown"};
  bool meetingAttendeesOpen = true;
  bool meetingScreenshotsOpen = true;
  DiagnosticToken transcriptionTransport{"own_key"};

  static constexpr std::array<std::string_view, 24> keys{"engine",
                                                         "openAIKeySaved",
                                                         "nameEntered",
                                                         "transcriptsFolder",
                                                         "markdownCopy",
                                                         "recordingsFolder",
                                                         "microphonePermission",
                                                         "hasReceivedSystemAudio",
                                                         "microphoneOn",
                                                         "systemAudioOn",
                                                         "openAIModelsLoaded",
                                                         "maximumRecordingHours",
                                                         "screenOn",
                                                         "screenPermission",
                                                         "screenQuality",
                                                         "opensAtLogin",
                                                         "meetingWindowShown",
                                                         "cameraOn",
                                                         "cameraPermission",
                                                         "notificationPermission",
                                                         "notificationAlerts",
                                                         "meetingAttendeesOpen",
                                                         "meetingScreenshotsOpen",
                                                         "transcriptionTransport"};
  bool operator==(const Setup&) const = default;
};

struct Counts {
  std::int64_t recordingsRecording = 0;
  std::int64_t recordingsFinished = 0;
  std::int64_t recordingsUnreadable = 0;
  std::int64_t recordingsFromANewerVersion = 0;
  std::int64_t foldersLookedIn = 0;
  std::int64_t foldersUnreachable = 0;
  std::int64_t eventsQueued = 0;
  std::int64_t transcriptionsWaiting = 0;
  std::int64_t transcriptionsInProgress = 0;
  std::int64_t transcriptionsFailed = 0;
  std::int64_t transcriptionsComplete = 0;
  std::int64_t transcriptsHeld = 0;
  std::int64_t transcriptsNamed = 0;
  std::int64_t transcriptionsStoppedAtMaximum = 0;
  std::int64_t copiesWritten = 0;
  std::int64_t copiesWaiting = 0;
  std::int64_t copiesMoved = 0;
  std::int64_t exportsCompleted = 0;
  std::int64_t exportsFailed = 0;
  std::int64_t recordingsWithVideo = 0;
  std::int64_t speakerResets = 0;
  std::int64_t recordingsIncluded = 0;
  std::int64_t recordsImported = 0;
  std::int64_t recordsImporting = 0;
  std::int64_t imagesKept = 0;
  std::int64_t imagesBytes = 0;
  std::int64_t screenshotsTaken = 0;
  std::int64_t stillsSaved = 0;
  std::int64_t screenRecordingsRemoved = 0;
  std::int64_t screenBytesFreed = 0;
  std::int64_t cameraRecordingsRemoved = 0;
  std::int64_t recordingsWithCamera = 0;
  std::int64_t transcriptsPartial = 0;
  std::int64_t recordsMerged = 0;
  std::int64_t mergesFailed = 0;
  std::int64_t transcriptsReceived = 0;

  static constexpr std::array<std::string_view, 36> keys{"recordingsRecording",
                                                         "recordingsFinished",
                                                         "recordingsUnreadable",
                                                         "recordingsFromANewerVersion",
                                                         "foldersLookedIn",
                                                         "foldersUnreachable",
                                                         "eventsQueued",
                                                         "transcriptionsWaiting",
                                                         "transcriptionsInProgress",
                                                         "transcriptionsFailed",
                                                         "transcriptionsComplete",
                                                         "transcriptsHeld",
                                                         "transcriptsNamed",
                                                         "transcriptionsStoppedAtMaximum",
                                                         "copiesWritten",
                                                         "copiesWaiting",
                                                         "copiesMoved",
                                                         "exportsCompleted",
                                                         "exportsFailed",
                                                         "recordingsWithVideo",
                                                         "speakerResets",
                                                         "recordingsIncluded",
                                                         "recordsImported",
                                                         "recordsImporting",
                                                         "imagesKept",
                                                         "imagesBytes",
                                                         "screenshotsTaken",
                                                         "stillsSaved",
                                                         "screenRecordingsRemoved",
                                                         "screenBytesFreed",
                                                         "cameraRecordingsRemoved",
                                                         "recordingsWithCamera",
                                                         "transcriptsPartial",
                                                         "recordsMerged",
                                                         "mergesFailed",
                                                         "transcriptsReceived"};
  bool operator==(const Counts&) const = default;
};

struct Store {
  DiagnosticToken state{"ok"};
  std::int64_t schemaVersion = 0;
  std::optional<Timestamp> lastReconciledAt{};
  std::int64_t records = 0;
  std::int64_t recordsMissing = 0;
  std::int64_t recordsDeleted = 0;
  std::int64_t people = 0;
  std::int64_t peopleDeleted = 0;
  std::int64_t peopleMerged = 0;
  std::int64_t recordsWaitingForUserName = 0;
  std::int64_t series = 0;
  std::int64_t projects = 0;
  std::int64_t places = 0;
  std::int64_t photos = 0;
  std::int64_t shares = 0;
  std::int64_t indexedTranscripts = 0;
  std::int64_t filesSetAside = 0;
  std::int64_t devices = 0;
  std::int64_t events = 0;

  static constexpr std::array<std::string_view, 19> keys{"state",
                                                         "schemaVersion",
                                                         "lastReconciledAt",
                                                         "records",
                                                         "recordsMissing",
                                                         "recordsDeleted",
                                                         "people",
                                                         "peopleDeleted",
                                                         "peopleMerged",
                                                         "recordsWaitingForUserName",
                                                         "series",
                                                         "projects",
                                                         "places",
                                                         "photos",
                                                         "shares",
                                                         "indexedTranscripts",
                                                         "filesSetAside",
                                                         "devices",
                                                         "events"};
  bool operator==(const Store&) const = default;
};

struct Playback {
  std::int64_t started = 0;
  std::int64_t failed = 0;

  static constexpr std::array<std::string_view, 2> keys{"started", "failed"};
  bool operator==(const Playback&) const = default;
};

struct Account {
  bool signedIn = false;
  std::optional<Timestamp> recoveryKeyShownAt{};
  std::optional<Timestamp> recoveryKeyMadeAt{};
  std::int64_t approvalsGiven = 0;
  std::int64_t approvalsReceived = 0;
  std::optional<DiagnosticToken> lastWebOpen{};
  std::optional<Timestamp> lastWebOpenAt{};

  static constexpr std::array<std::string_view, 7> keys{"signedIn",       "recoveryKeyShownAt", "recoveryKeyMadeAt",
                                                        "approvalsGiven", "approvalsReceived",  "lastWebOpen",
                                                        "lastWebOpenAt"};
  bool operator==(const Account&) const = default;
};

struct Keys {
  bool present = false;
  std::vector<DiagnosticToken> copies{};

  static constexpr std::array<std::string_view, 2> keys{"present", "copies"};
  bool operator==(const Keys&) const = default;
};

struct Sync {
  bool on = false;
  std::optional<Timestamp> lastSuccessAt{};
  std::int64_t pendingUploads = 0;
  std::int64_t conflictsKept = 0;
  std::int64_t revisionBehind = 0;
  std::int64_t imagesPending = 0;
  std::int64_t imagesTooLarge = 0;
  std::int64_t recordsWithoutTranscript = 0;
  std::int64_t imagesMissing = 0;
  std::int64_t objectsUnreadable = 0;
  std::int64_t passesLastHour = 0;
  std::int64_t emptyPassesLastHour = 0;
  std::optional<Timestamp> lastPassAt{};
  std::int64_t lastPassMilliseconds = 0;
  std::int64_t deletionsUnproved = 0;
  std::int64_t deletionsHeld = 0;
  std::int64_t deletionsKept = 0;
  std::int64_t olderVersionsRefused = 0;

  static constexpr std::array<std::string_view, 18> keys{"on",
                                                         "lastSuccessAt",
                                                         "pendingUploads",
                                                         "conflictsKept",
                                                         "revisionBehind",
                                                         "imagesPending",
                                                         "imagesTooLarge",
                                                         "recordsWithoutTranscript",
                                                         "imagesMissing",
                                                         "objectsUnreadable",
                                                         "passesLastHour",
                                                         "emptyPassesLastHour",
                                                         "lastPassAt",
                                                         "lastPassMilliseconds",
                                                         "deletionsUnproved",
                                                         "deletionsHeld",
                                                         "deletionsKept",
                                                         "olderVersionsRefused"};
  bool operator==(const Sync&) const = default;
};

struct RecordingSyncSection {
  std::int64_t sentAudio = 0;
  std::int64_t sentScreen = 0;
  std::int64_t sentCamera = 0;
  std::int64_t waitingAudio = 0;
  std::int64_t waitingScreen = 0;
  std::int64_t waitingCamera = 0;
  std::int64_t failedAudio = 0;
  std::int64_t failedScreen = 0;
  std::int64_t failedCamera = 0;
  std::int64_t downloads = 0;
  DiagnosticToken downloadedBytesBucket{"under_100mb"};
  // The stored answer's own spelling: "notAsked", "yes" or "no" (not a token: it has a capital).
  std::string answer = "notAsked";

  static constexpr std::array<std::string_view, 12> keys{
      "sentAudio",   "sentScreen",   "sentCamera",   "waitingAudio", "waitingScreen",         "waitingCamera",
      "failedAudio", "failedScreen", "failedCamera", "downloads",    "downloadedBytesBucket", "answer"};
  // The size class of the downloaded total, in decimal units with the lower edge inclusive.
  static DiagnosticToken bytesBucket(std::int64_t bytes);
  bool operator==(const RecordingSyncSection&) const = default;
};

struct SharesSection {
  std::int64_t sent = 0;
  std::int64_t claimed = 0;
  std::int64_t removed = 0;
  std::int64_t received = 0;

  static constexpr std::array<std::string_view, 4> keys{"sent", "claimed", "removed", "received"};
  bool operator==(const SharesSection&) const = default;
};

struct SharingSection {
  std::int64_t people = 0;
  std::int64_t recordsSharedAutomatically = 0;
  std::int64_t keptBack = 0;

  static constexpr std::array<std::string_view, 3> keys{"people", "recordsSharedAutomatically", "keptBack"};
  bool operator==(const SharingSection&) const = default;
};

struct ConfigurationSection {
  std::optional<marlowgate::VersionText> version{};
  DiagnosticToken source{"bundled"};
  std::optional<Timestamp> fetchedAt{};
  std::optional<Timestamp> appliedAt{};
  std::int64_t killSwitchesOn = 0;
  std::int64_t minimumBuild = 0;
  bool updateRequired = false;

  static constexpr std::array<std::string_view, 7> keys{"version",        "source",       "fetchedAt",     "appliedAt",
                                                        "killSwitchesOn", "minimumBuild", "updateRequired"};
  bool operator==(const ConfigurationSection&) const = default;
};

struct UpdatesSection {
  bool on = true;
  DiagnosticToken channel{"release"};
  std::optional<Timestamp> lastCheckAt{};
  std::optional<std::int64_t> updatedFromBuild{};
  std::optional<std::int64_t> waitingBuild{};
  std::optional<DiagnosticToken> lastFailureCode{};
  std::optional<bool> lastCheckByHand{};
  std::optional<DiagnosticToken> lastCheckOutcome{};

  static constexpr std::array<std::string_view, 8> keys{
      "on",           "channel",         "lastCheckAt",     "updatedFromBuild",
      "waitingBuild", "lastFailureCode", "lastCheckByHand", "lastCheckOutcome"};
  bool operator==(const UpdatesSection&) const = default;
};

struct CrashReportsSection {
  std::int64_t sent = 0;
  std::optional<Timestamp> lastSentAt{};
  std::int64_t waiting = 0;
  std::int64_t dropped = 0;

  static constexpr std::array<std::string_view, 4> keys{"sent", "lastSentAt", "waiting", "dropped"};
  bool operator==(const CrashReportsSection&) const = default;
};

struct ReportsSection {
  std::int64_t sent = 0;
  std::int64_t waiting = 0;
  std::optional<Timestamp> lastSentAt{};
  std::optional<DiagnosticToken> lastFailureCode{};
  std::int64_t unseen = 0;
  std::optional<Timestamp> lastCheckedAt{};

  static constexpr std::array<std::string_view, 6> keys{"sent",   "waiting",      "lastSentAt", "lastFailureCode",
                                                        "unseen", "lastCheckedAt"};
  bool operator==(const ReportsSection&) const = default;
};

struct UsageEvents {
  static constexpr std::int64_t currentVocabulary = 8;
  std::int64_t vocabularyVersion = currentVocabulary;
  std::optional<Timestamp> lastDailyState{};
  std::optional<Timestamp> lastBatchStoredAt{};
  std::int64_t rejectedSinceLaunch = 0;

  static constexpr std::array<std::string_view, 4> keys{"vocabularyVersion", "lastDailyState", "lastBatchStoredAt",
                                                        "rejectedSinceLaunch"};
  bool operator==(const UsageEvents&) const = default;
};

struct Exports {
  std::optional<std::int64_t> lastWholeExportRecords{};
  std::int64_t stopped = 0;

  static constexpr std::array<std::string_view, 2> keys{"lastWholeExportRecords", "stopped"};
  bool operator==(const Exports&) const = default;
};

void encode(marlowgate::ObjectWriter& out, const Setup& section);
void encode(marlowgate::ObjectWriter& out, const Counts& section);
void encode(marlowgate::ObjectWriter& out, const Store& section);
void encode(marlowgate::ObjectWriter& out, const Playback& section);
void encode(marlowgate::ObjectWriter& out, const Account& section);
void encode(marlowgate::ObjectWriter& out, const Keys& section);
void encode(marlowgate::ObjectWriter& out, const Sync& section);
void encode(marlowgate::ObjectWriter& out, const RecordingSyncSection& section);
void encode(marlowgate::ObjectWriter& out, const SharesSection& section);
void encode(marlowgate::ObjectWriter& out, const SharingSection& section);
void encode(marlowgate::ObjectWriter& out, const ConfigurationSection& section);
void encode(marlowgate::ObjectWriter& out, const UpdatesSection& section);
void encode(marlowgate::ObjectWriter& out, const CrashReportsSection& section);
void encode(marlowgate::ObjectWriter& out, const ReportsSection& section);
void encode(marlowgate::ObjectWriter& out, const UsageEvents& section);
void encode(marlowgate::ObjectWriter& out, const Exports& section);

}  // namespace tallowmere::diagnostics
