#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/UUID.hpp"
#include "core/Account/KeyCopy.hpp"
#include "core/Capture/CapturePermissions.hpp"
#include "core/DiagnosticsFile/DiagnosticsFile.hpp"
#include "core/Environment/AppEnvironment.hpp"
#include "core/Environment/AppModelStoreState.hpp"
#include "core/Environment/NotificationPermission.hpp"
#include "core/Logging/ErrorCode.hpp"
#include "core/Recordings/FoundRecording.hpp"
#include "core/Recordings/RecordingStore.hpp"
#include "core/Settings/RecordingsSyncAnswer.hpp"
#include "core/Settings/TranscriptionEngine.hpp"
#include "core/Settings/TranscriptionTransportChoice.hpp"
#include "core/Store/RecordStoreCounts.hpp"
#include "core/Store/Rows/RecordRow.hpp"
#include "core/Store/Shares/SharingCounts.hpp"
#include "core/Sync/RecordingSyncCounts.hpp"
#include "core/Sync/SyncCounts.hpp"
#include "core/Transcript/TranscriptionState.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

struct DiagnosticsState;
class SigningFacts;
class TranscriptStore;

// Makes the diagnostics file from one snapshot of the program (`State`), the only place a file
// is made. The application model fills the state: on the main thread what its models hold, then,
// wherever the file is made, a fresh scan of the recording folders and the record store's counts.
// The builder never reaches back into live components; besides the state it reads only the
// environment's services (settings, secret store, capture engine, login item, event queue, log,
// remote configuration, clock) and two kinds of file: the transcript of a recording whose
// transcription failed, and the names of store files set aside. Never fails.
struct DiagnosticsBuilder {
  enum class FolderChoice { chosen, notChosen, unreachable };

  // The recording in progress and its live length.
  struct Active {
    base::UUID id{};
    double length = 0;  // seconds
    bool operator==(const Active&) const = default;
  };

  // Facts of the parts of the program that talk to the service. Each is absent until its part
  // runs in this program, and the file then says that nothing of it is known or running: no
  // account, sync off, zero counts, no moments; never a guessed value.
  struct AccountFacts {
    bool signedIn = false;
    std::optional<marlowgate::Timestamp> recoveryKeyShownAt{};
    std::optional<marlowgate::Timestamp> recoveryKeyMadeAt{};
    bool keysPresent = false;
    std::vector<KeyCopyKind> copies{};
    bool operator==(const AccountFacts&) const = default;
  };
  // The record sync's own figures (core/Sync).
  using SyncCounts = tallowmere::SyncCounts;
  struct SyncFacts {
    bool on = false;
    std::optional<marlowgate::Timestamp> lastSuccessAt{};  // the record store's sync cursor
    SyncCounts counts{};
    bool operator==(const SyncFacts&) const = default;
  };
  struct UsageEventFacts {
    std::optional<marlowgate::Timestamp> lastDailyState{};
    std::optional<marlowgate::Timestamp> lastBatchStoredAt{};
    std::int64_t rejectedSinceLaunch = 0;
    bool operator==(const UsageEventFacts&) const = default;
  };
  struct WebOpen {
    std::string word{};  // "opened", "handover.refused" or "handover.unreachable"
    std::chrono::system_clock::time_point at{};
    bool operator==(const WebOpen&) const = default;
  };
  // By recording-file kind: "audio", "screen", "camera" (core/Sync).
  using RecordingSyncCounts = tallowmere::RecordingSyncCounts;
  struct RecordingSyncFacts {
    RecordingSyncCounts counts{};
    RecordingsSyncAnswer answer = RecordingsSyncAnswer::notAsked;
    bool operator==(const RecordingSyncFacts&) const = default;
  };
  struct ConfigurationFacts {
    std::optional<marlowgate::Timestamp> fetchedAt{};
    std::optional<marlowgate::Timestamp> appliedAt{};
    bool operator==(const ConfigurationFacts&) const = default;
  };
  enum class UpdateCheckOutcome { noneFound, found, failed };
  struct UpdateFacts {
    std::optional<marlowgate::Timestamp> lastCheckAt{};
    std::optional<std::int64_t> waitingBuild{};
    std::optional<ErrorCode> lastFailure{};
    std::optional<bool> lastCheckByHand{};
    std::optional<UpdateCheckOutcome> lastCheckOutcome{};
    bool operator==(const UpdateFacts&) const = default;
  };
  struct CrashReportFacts {
    std::int64_t sent = 0;
    std::optional<marlowgate::Timestamp> lastSentAt{};
    std::int64_t waiting = 0;
    std::int64_t dropped = 0;
    bool operator==(const CrashReportFacts&) const = default;
  };
  struct ReportFacts {
    std::int64_t sent = 0;
    std::int64_t waiting = 0;
    std::optional<marlowgate::Timestamp> lastSentAt{};
    std::optional<std::string> lastFailureCode{};
    bool operator==(const ReportFacts&) const = default;
  };
  struct ReportsWatchFacts {
    std::int64_t unseen = 0;
    std::optional<marlowgate::Timestamp> lastCheckedAt{};
    bool operator==(const ReportsWatchFacts&) const = default;
  };

  using State = DiagnosticsState;

  // The whole file. Flushes the log first (it waits on the log's own queue, so never call it
  // there) and asks the environment's clock for the moment.
  static DiagnosticsFile make(const State& state);

  // The section of one found recording folder: `active` gives the live length of the recording
  // in progress, `states` the transcription states of the scan, `copies` the Markdown-copy states;
  // `transcripts` reads what a failed transcription left behind (none: nothing is read).
  static DiagnosticsFile::Recording recording(const FoundRecording& found, const std::optional<Active>& active,
                                              const std::map<base::UUID, TranscriptionState>& states,
                                              const std::map<base::UUID, RecordRow::CopyState>& copies,
                                              const TranscriptStore* transcripts);
};

// One snapshot of the program, everything the diagnostics file says.
struct DiagnosticsState {
  AppEnvironment environment;
  std::shared_ptr<const SigningFacts> signing{};
  // A scan made for this file, the recording in progress included.
  RecordingStore::Scan scan{};
  // Reads the transcript left by a failed transcription, to tell a partial one.
  std::shared_ptr<const TranscriptStore> transcripts{};
  TranscriptionEngine engine = TranscriptionEngine::openAI;
  DiagnosticsBuilder::FolderChoice transcriptsFolder = DiagnosticsBuilder::FolderChoice::notChosen;
  DiagnosticsBuilder::FolderChoice recordingsFolder = DiagnosticsBuilder::FolderChoice::notChosen;
  MicrophonePermission microphonePermission = MicrophonePermission::notAsked;
  std::optional<DiagnosticsBuilder::Active> active{};
  AppModelStoreState storeState = AppModelStoreState::ok;
  std::optional<RecordStoreCounts> store{};
  std::int64_t playbackStarted = 0;
  std::int64_t playbackFailed = 0;
  // Every record row that has a Markdown-copy state.
  std::map<base::UUID, RecordRow::CopyState> copies{};
  std::int64_t stalls = 0;
  std::int64_t longestStallMs = 0;
  std::int64_t exportsCompleted = 0;
  std::int64_t exportsFailed = 0;
  std::int64_t speakerResets = 0;
  std::int64_t recordsMerged = 0;
  std::int64_t mergesFailed = 0;
  std::int64_t recordingsIncluded = 0;
  std::int64_t screenshotsTaken = 0;
  std::int64_t stillsSaved = 0;
  std::int64_t screenRecordingsRemoved = 0;
  std::int64_t screenBytesFreed = 0;
  std::int64_t cameraRecordingsRemoved = 0;
  CameraPermission cameraPermission = CameraPermission::notAsked;
  NotificationPermission notificationPermission{};
  // The usage events waiting in the queue.
  std::int64_t eventsQueued = 0;
  std::optional<DiagnosticsBuilder::AccountFacts> account{};
  std::optional<DiagnosticsBuilder::SyncFacts> syncState{};
  std::optional<DiagnosticsBuilder::UsageEventFacts> usageEvents{};
  std::optional<DiagnosticsBuilder::WebOpen> lastWebOpen{};
  std::optional<DiagnosticsBuilder::RecordingSyncFacts> recordingSync{};
  std::optional<std::int64_t> lastWholeExportRecords{};
  std::int64_t wholeExportsStopped = 0;
  std::optional<SharingCounts> sharing{};
  std::optional<DiagnosticsBuilder::ConfigurationFacts> configuration{};
  std::optional<DiagnosticsBuilder::UpdateFacts> updates{};
  std::optional<TranscriptionTransportChoice> transcriptionTransport{};
  std::optional<DiagnosticsBuilder::CrashReportFacts> crashReports{};
  std::optional<DiagnosticsBuilder::ReportFacts> reports{};
  std::optional<DiagnosticsBuilder::ReportsWatchFacts> reportsWatch{};
};

}  // namespace tallowmere
