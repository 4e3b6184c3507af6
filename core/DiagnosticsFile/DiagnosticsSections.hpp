#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/DiagnosticsFile/DiagnosticsFields.hpp"
#include "core/Store/RecordStoreCounts.hpp"
#include "core/Sync/SyncCounts.hpp"
#include "packages/formats/Timestamp.hpp"
#include "packages/logging/DiagnosticToken.hpp"
#include "packages/logging/VersionText.hpp"

namespace marlowgate {
class ObjectWriter;
}

// The app-wide sections of the diagnostics file. Each holds flags, counts, moments and tokens
// only (a token cannot be made from free text, see DiagnosticToken), is written and never read,
// and lists its fields once, as `fields` (DiagnosticsFields.hpp): `encode` writes that list, and
// the file's field paths are made from the keys read off it. An absent optional is left
// out of its object, never written as null.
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

  static constexpr std::tuple fields{field("engine", &Setup::engine),
                                     field("openAIKeySaved", &Setup::openAIKeySaved),
                                     field("nameEntered", &Setup::nameEntered),
                                     field("transcriptsFolder", &Setup::transcriptsFolder),
                                     field("markdownCopy", &Setup::markdownCopy),
                                     field("recordingsFolder", &Setup::recordingsFolder),
                                     field("microphonePermission", &Setup::microphonePermission),
                                     field("hasReceivedSystemAudio", &Setup::hasReceivedSystemAudio),
                                     field("microphoneOn", &Setup::microphoneOn),
                                     field("systemAudioOn", &Setup::systemAudioOn),
                                     field("openAIModelsLoaded", &Setup::openAIModelsLoaded),
                                     field("maximumRecordingHours", &Setup::maximumRecordingHours),
                                     field("screenOn", &Setup::screenOn),
                                     field("screenPermission", &Setup::screenPermission),
                                     field("screenQuality", &Setup::screenQuality),
                                     field("opensAtLogin", &Setup::opensAtLogin),
                                     field("meetingWindowShown", &Setup::meetingWindowShown),
                                     field("cameraOn", &Setup::cameraOn),
                                     field("cameraPermission", &Setup::cameraPermission),
                                     field("notificationPermission", &Setup::notificationPermission),
                                     field("notificationAlerts", &Setup::notificationAlerts),
                                     field("meetingAttendeesOpen", &Setup::meetingAttendeesOpen),
                                     field("meetingScreenshotsOpen", &Setup::meetingScreenshotsOpen),
                                     field("transcriptionTransport", &Setup::transcriptionTransport)};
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

  static constexpr std::tuple fields{field("recordingsRecording", &Counts::recordingsRecording),
                                     field("recordingsFinished", &Counts::recordingsFinished),
                                     field("recordingsUnreadable", &Counts::recordingsUnreadable),
                                     field("recordingsFromANewerVersion", &Counts::recordingsFromANewerVersion),
                                     field("foldersLookedIn", &Counts::foldersLookedIn),
                                     field("foldersUnreachable", &Counts::foldersUnreachable),
                                     field("eventsQueued", &Counts::eventsQueued),
                                     field("transcriptionsWaiting", &Counts::transcriptionsWaiting),
                                     field("transcriptionsInProgress", &Counts::transcriptionsInProgress),
                                     field("transcriptionsFailed", &Counts::transcriptionsFailed),
                                     field("transcriptionsComplete", &Counts::transcriptionsComplete),
                                     field("transcriptsHeld", &Counts::transcriptsHeld),
                                     field("transcriptsNamed", &Counts::transcriptsNamed),
                                     field("transcriptionsStoppedAtMaximum", &Counts::transcriptionsStoppedAtMaximum),
                                     field("copiesWritten", &Counts::copiesWritten),
                                     field("copiesWaiting", &Counts::copiesWaiting),
                                     field("copiesMoved", &Counts::copiesMoved),
                                     field("exportsCompleted", &Counts::exportsCompleted),
                                     field("exportsFailed", &Counts::exportsFailed),
                                     field("recordingsWithVideo", &Counts::recordingsWithVideo),
                                     field("speakerResets", &Counts::speakerResets),
                                     field("recordingsIncluded", &Counts::recordingsIncluded),
                                     field("recordsImported", &Counts::recordsImported),
                                     field("recordsImporting", &Counts::recordsImporting),
                                     field("imagesKept", &Counts::imagesKept),
                                     field("imagesBytes", &Counts::imagesBytes),
                                     field("screenshotsTaken", &Counts::screenshotsTaken),
                                     field("stillsSaved", &Counts::stillsSaved),
                                     field("screenRecordingsRemoved", &Counts::screenRecordingsRemoved),
                                     field("screenBytesFreed", &Counts::screenBytesFreed),
                                     field("cameraRecordingsRemoved", &Counts::cameraRecordingsRemoved),
                                     field("recordingsWithCamera", &Counts::recordingsWithCamera),
                                     field("transcriptsPartial", &Counts::transcriptsPartial),
                                     field("recordsMerged", &Counts::recordsMerged),
                                     field("mergesFailed", &Counts::mergesFailed),
                                     field("transcriptsReceived", &Counts::transcriptsReceived)};
  bool operator==(const Counts&) const = default;
};

// The store's own counts, of which the section writes those it lists, and the store's state.
struct Store : RecordStoreCounts {
  DiagnosticToken state{"ok"};

  static constexpr std::tuple fields{field("state", &Store::state),
                                     field("schemaVersion", &Store::schemaVersion),
                                     field("lastReconciledAt", &Store::lastReconciledAt),
                                     field("records", &Store::records),
                                     field("recordsMissing", &Store::recordsMissing),
                                     field("recordsDeleted", &Store::recordsDeleted),
                                     field("people", &Store::people),
                                     field("peopleDeleted", &Store::peopleDeleted),
                                     field("peopleMerged", &Store::peopleMerged),
                                     field("recordsWaitingForUserName", &Store::userNameStale),
                                     field("series", &Store::series),
                                     field("projects", &Store::projects),
                                     field("places", &Store::places),
                                     field("photos", &Store::photos),
                                     field("shares", &Store::shares),
                                     field("indexedTranscripts", &Store::indexedTranscripts),
                                     field("filesSetAside", &Store::filesSetAside),
                                     field("devices", &Store::devices),
                                     field("events", &Store::events)};
  bool operator==(const Store&) const = default;
};

struct Playback {
  std::int64_t started = 0;
  std::int64_t failed = 0;

  static constexpr std::tuple fields{field("started", &Playback::started), field("failed", &Playback::failed)};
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

  static constexpr std::tuple fields{field("signedIn", &Account::signedIn),
                                     field("recoveryKeyShownAt", &Account::recoveryKeyShownAt),
                                     field("recoveryKeyMadeAt", &Account::recoveryKeyMadeAt),
                                     field("approvalsGiven", &Account::approvalsGiven),
                                     field("approvalsReceived", &Account::approvalsReceived),
                                     field("lastWebOpen", &Account::lastWebOpen),
                                     field("lastWebOpenAt", &Account::lastWebOpenAt)};
  bool operator==(const Account&) const = default;
};

struct Keys {
  bool present = false;
  std::vector<DiagnosticToken> copies{};

  static constexpr std::tuple fields{field("present", &Keys::present), field("copies", &Keys::copies)};
  bool operator==(const Keys&) const = default;
};

// The record sync's own counts, and whether sync is on.
struct Sync : SyncCounts {
  bool on = false;

  static constexpr std::tuple fields{field("on", &Sync::on),
                                     field("lastSuccessAt", &Sync::lastSuccessAt),
                                     field("pendingUploads", &Sync::pendingUploads),
                                     field("conflictsKept", &Sync::conflictsKept),
                                     field("revisionBehind", &Sync::revisionBehind),
                                     field("imagesPending", &Sync::imagesPending),
                                     field("imagesTooLarge", &Sync::imagesTooLarge),
                                     field("recordsWithoutTranscript", &Sync::recordsWithoutTranscript),
                                     field("imagesMissing", &Sync::imagesMissing),
                                     field("objectsUnreadable", &Sync::objectsUnreadable),
                                     field("passesLastHour", &Sync::passesLastHour),
                                     field("emptyPassesLastHour", &Sync::emptyPassesLastHour),
                                     field("lastPassAt", &Sync::lastPassAt),
                                     field("lastPassMilliseconds", &Sync::lastPassMilliseconds),
                                     field("deletionsUnproved", &Sync::deletionsUnproved),
                                     field("deletionsHeld", &Sync::deletionsHeld),
                                     field("deletionsKept", &Sync::deletionsKept),
                                     field("olderVersionsRefused", &Sync::olderVersionsRefused)};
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

  static constexpr std::tuple fields{field("sentAudio", &RecordingSyncSection::sentAudio),
                                     field("sentScreen", &RecordingSyncSection::sentScreen),
                                     field("sentCamera", &RecordingSyncSection::sentCamera),
                                     field("waitingAudio", &RecordingSyncSection::waitingAudio),
                                     field("waitingScreen", &RecordingSyncSection::waitingScreen),
                                     field("waitingCamera", &RecordingSyncSection::waitingCamera),
                                     field("failedAudio", &RecordingSyncSection::failedAudio),
                                     field("failedScreen", &RecordingSyncSection::failedScreen),
                                     field("failedCamera", &RecordingSyncSection::failedCamera),
                                     field("downloads", &RecordingSyncSection::downloads),
                                     field("downloadedBytesBucket", &RecordingSyncSection::downloadedBytesBucket),
                                     field("answer", &RecordingSyncSection::answer)};
  // The size class of the downloaded total, in decimal units with the lower edge inclusive.
  static DiagnosticToken bytesBucket(std::int64_t bytes);
  bool operator==(const RecordingSyncSection&) const = default;
};

struct SharesSection {
  std::int64_t sent = 0;
  std::int64_t claimed = 0;
  std::int64_t removed = 0;
  std::int64_t received = 0;

  static constexpr std::tuple fields{field("sent", &SharesSection::sent), field("claimed", &SharesSection::claimed),
                                     field("removed", &SharesSection::removed),
                                     field("received", &SharesSection::received)};
  bool operator==(const SharesSection&) const = default;
};

struct SharingSection {
  std::int64_t people = 0;
  std::int64_t recordsSharedAutomatically = 0;
  std::int64_t keptBack = 0;

  static constexpr std::tuple fields{field("people", &SharingSection::people),
                                     field("recordsSharedAutomatically", &SharingSection::recordsSharedAutomatically),
                                     field("keptBack", &SharingSection::keptBack)};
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

  static constexpr std::tuple fields{field("version", &ConfigurationSection::version),
                                     field("source", &ConfigurationSection::source),
                                     field("fetchedAt", &ConfigurationSection::fetchedAt),
                                     field("appliedAt", &ConfigurationSection::appliedAt),
                                     field("killSwitchesOn", &ConfigurationSection::killSwitchesOn),
                                     field("minimumBuild", &ConfigurationSection::minimumBuild),
                                     field("updateRequired", &ConfigurationSection::updateRequired)};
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

  static constexpr std::tuple fields{field("on", &UpdatesSection::on),
                                     field("channel", &UpdatesSection::channel),
                                     field("lastCheckAt", &UpdatesSection::lastCheckAt),
                                     field("updatedFromBuild", &UpdatesSection::updatedFromBuild),
                                     field("waitingBuild", &UpdatesSection::waitingBuild),
                                     field("lastFailureCode", &UpdatesSection::lastFailureCode),
                                     field("lastCheckByHand", &UpdatesSection::lastCheckByHand),
                                     field("lastCheckOutcome", &UpdatesSection::lastCheckOutcome)};
  bool operator==(const UpdatesSection&) const = default;
};

struct CrashReportsSection {
  std::int64_t sent = 0;
  std::optional<Timestamp> lastSentAt{};
  std::int64_t waiting = 0;
  std::int64_t dropped = 0;

  static constexpr std::tuple fields{
      field("sent", &CrashReportsSection::sent), field("lastSentAt", &CrashReportsSection::lastSentAt),
      field("waiting", &CrashReportsSection::waiting), field("dropped", &CrashReportsSection::dropped)};
  bool operator==(const CrashReportsSection&) const = default;
};

struct ReportsSection {
  std::int64_t sent = 0;
  std::int64_t waiting = 0;
  std::optional<Timestamp> lastSentAt{};
  std::optional<DiagnosticToken> lastFailureCode{};
  std::int64_t unseen = 0;
  std::optional<Timestamp> lastCheckedAt{};

  static constexpr std::tuple fields{field("sent", &ReportsSection::sent),
                                     field("waiting", &ReportsSection::waiting),
                                     field("lastSentAt", &ReportsSection::lastSentAt),
                                     field("lastFailureCode", &ReportsSection::lastFailureCode),
                                     field("unseen", &ReportsSection::unseen),
                                     field("lastCheckedAt", &ReportsSection::lastCheckedAt)};
  bool operator==(const ReportsSection&) const = default;
};

struct UsageEvents {
  static constexpr std::int64_t currentVocabulary = 8;
  std::int64_t vocabularyVersion = currentVocabulary;
  std::optional<Timestamp> lastDailyState{};
  std::optional<Timestamp> lastBatchStoredAt{};
  std::int64_t rejectedSinceLaunch = 0;

  static constexpr std::tuple fields{field("vocabularyVersion", &UsageEvents::vocabularyVersion),
                                     field("lastDailyState", &UsageEvents::lastDailyState),
                                     field("lastBatchStoredAt", &UsageEvents::lastBatchStoredAt),
                                     field("rejectedSinceLaunch", &UsageEvents::rejectedSinceLaunch)};
  bool operator==(const UsageEvents&) const = default;
};

struct Exports {
  std::optional<std::int64_t> lastWholeExportRecords{};
  std::int64_t stopped = 0;

  static constexpr std::tuple fields{field("lastWholeExportRecords", &Exports::lastWholeExportRecords),
                                     field("stopped", &Exports::stopped)};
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
