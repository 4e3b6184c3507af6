/*
 * Declares the closed list of log events and the functions that turn an event into its text and
 * back. Each enumerator's implicit number is the index of its row in the table in LogEvent.cpp, so
 * the enum, the count and that table have to change together. Callers only handle the enum and the
 * returned texts; the table itself stays private to the source file.
 */
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "packages/logging/FixedText.hpp"
#include "packages/logging/LogName.hpp"

namespace tallowmere {

// Every kind of thing that happened and is worth a log line, as a dotted lower-case code.
enum class LogEvent {
  // Numbering starts at 0 here and runs without gaps; giving an enumerator an explicit value would
  // break the table lookup. Neighbours need not belong to the same area: namingSpeakerNamed
  // follows playbackStopped.
  appLaunched,
  captureStarted,
  capturePaused,
  captureResumed,
  captureFinished,
  captureDiscarded,
  captureRecovered,
  captureDeviceChanged,
  captureSourceSwitched,
  captureSourceRestarted,
  captureSlept,
  captureWoke,
  captureScreenLocked,
  captureScreenUnlocked,
  settingsChanged,
  eventsRecorded,
  configApplied,
  updatesChecked,
  updatesInstalled,
  updatesCheckRequested,
  crashReportSent,
  storageScanned,
  diagnosticsSaved,
  engineStarted,
  enginePartSent,
  enginePartReceived,
  enginePartSkippedSilent,
  engineRetrying,
  engineRequestEnded,
  enginePartFailed,
  engineResentAfterRelaunch,
  engineCompleted,
  transcriptSaved,
  transcriptHeld,
  transcriptPartial,
  transcriptGapFilled,
  namingDetailsOpened,
  namingMarkMade,
  namingMarkChanged,
  namingWindowOpened,
  namingSaved,
  attendeesScreenshotRead,
  storageStoreOpened,
  storageReconciled,
  storageMigrated,
  playbackStarted,
  playbackStopped,
  namingSpeakerNamed,
  transcriptCopySkippedMoved,
  storageChanged,
  exportStarted,
  exportCompleted,
  exportStopped,
  importStarted,
  importCompleted,
  imagesKept,
  imagesRemoved,
  screenRemoved,
  cameraRemoved,
  captureCameraStarted,
  captureCameraStopped,
  storageDiscardedRowRemoved,
  enginePartsReplanned,
  captureInputDeviceChanged,
  captureInputFormatChanged,
  captureInputDeviceDead,
  captureInputMuted,
  captureEngineConfigurationChanged,
  captureMicrophoneLevel,
  libraryRecordsMerged,
  keysRecoveryReplaced,
  accountSignedOutByService,
  syncChangeToMergedSource,
  syncPasses,
  syncLocalUnreadable,
  engineQueueStoppedUnchanged,
  reportSent,
  reportTranscriptSent,
  reportDraftKept,
  reportDraftEnded,
  notificationsPermissionAnswered,
  captureServerDropped,
  storageScanAsked,
};

// One more than the number of the last event, storageScanAsked, which is 82. It sizes both the
// table and the list of all events.
inline constexpr std::size_t logEventCount = 83;

// Every event, in the order declared above.
const std::array<LogEvent, logEventCount>& allLogEvents();

// The three functions below read the same row and differ only in the type they hand out.
marlowgate::FixedText literal(LogEvent event);
std::string_view toText(LogEvent event);
marlowgate::LogCode logCode(LogEvent event);
// The first event, in declaration order, whose text is `text`.
std::optional<LogEvent> logEventFromText(std::string_view text);

}  // namespace tallowmere
