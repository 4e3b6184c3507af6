#include "core/DiagnosticsFile/DiagnosticsSections.hpp"

#include "core/DiagnosticsFile/DiagnosticsWriting.hpp"
#include "packages/formats/ObjectWriter.hpp"

namespace tallowmere::diagnostics {

DiagnosticToken RecordingSyncSection::bytesBucket(std::int64_t bytes) {
  if (bytes >= 5'000'000'000) return DiagnosticToken("over_5gb");
  if (bytes >= 1'000'000'000) return DiagnosticToken("1gb_to_5gb");
  if (bytes >= 100'000'000) return DiagnosticToken("100mb_to_1gb");
  return DiagnosticToken("under_100mb");
}

void encode(marlowgate::ObjectWriter& out, const Setup& section) {
  writing::put(out, "engine", section.engine);
  out.field("openAIKeySaved", section.openAIKeySaved);
  out.field("nameEntered", section.nameEntered);
  writing::put(out, "transcriptsFolder", section.transcriptsFolder);
  out.field("markdownCopy", section.markdownCopy);
  writing::put(out, "recordingsFolder", section.recordingsFolder);
  writing::put(out, "microphonePermission", section.microphonePermission);
  out.field("hasReceivedSystemAudio", section.hasReceivedSystemAudio);
  out.field("microphoneOn", section.microphoneOn);
  out.field("systemAudioOn", section.systemAudioOn);
  out.field("openAIModelsLoaded", section.openAIModelsLoaded);
  out.field("maximumRecordingHours", section.maximumRecordingHours);
  out.field("screenOn", section.screenOn);
  writing::put(out, "screenPermission", section.screenPermission);
  writing::put(out, "screenQuality", section.screenQuality);
  out.field("opensAtLogin", section.opensAtLogin);
  out.field("meetingWindowShown", section.meetingWindowShown);
  out.field("cameraOn", section.cameraOn);
  writing::put(out, "cameraPermission", section.cameraPermission);
  writing::put(out, "notificationPermission", section.notificationPermission);
  writing::put(out, "notificationAlerts", section.notificationAlerts);
  out.field("meetingAttendeesOpen", section.meetingAttendeesOpen);
  out.field("meetingScreenshotsOpen", section.meetingScreenshotsOpen);
  writing::put(out, "transcriptionTransport", section.transcriptionTransport);
}

void encode(marlowgate::ObjectWriter& out, const Counts& section) {
  out.field("recordingsRecording", section.recordingsRecording);
  out.field("recordingsFinished", section.recordingsFinished);
  out.field("recordingsUnreadable", section.recordingsUnreadable);
  out.field("recordingsFromANewerVersion", section.recordingsFromANewerVersion);
  out.field("foldersLookedIn", section.foldersLookedIn);
  out.field("foldersUnreachable", section.foldersUnreachable);
  out.field("eventsQueued", section.eventsQueued);
  out.field("transcriptionsWaiting", section.transcriptionsWaiting);
  out.field("transcriptionsInProgress", section.transcriptionsInProgress);
  out.field("transcriptionsFailed", section.transcriptionsFailed);
  out.field("transcriptionsComplete", section.transcriptionsComplete);
  out.field("transcriptsHeld", section.transcriptsHeld);
  out.field("transcriptsNamed", section.transcriptsNamed);
  out.field("transcriptionsStoppedAtMaximum", section.transcriptionsStoppedAtMaximum);
  out.field("copiesWritten", section.copiesWritten);
  out.field("copiesWaiting", section.copiesWaiting);
  out.field("copiesMoved", section.copiesMoved);
  out.field("exportsCompleted", section.exportsCompleted);
  out.field("exportsFailed", section.exportsFailed);
  out.field("recordingsWithVideo", section.recordingsWithVideo);
  out.field("speakerResets", section.speakerResets);
  out.field("recordingsIncluded", section.recordingsIncluded);
  out.field("recordsImported", section.recordsImported);
  out.field("recordsImporting", section.recordsImporting);
  out.field("imagesKept", section.imagesKept);
  out.field("imagesBytes", section.imagesBytes);
  out.field("screenshotsTaken", section.screenshotsTaken);
  out.field("stillsSaved", section.stillsSaved);
  out.field("screenRecordingsRemoved", section.screenRecordingsRemoved);
  out.field("screenBytesFreed", section.screenBytesFreed);
  out.field("cameraRecordingsRemoved", section.cameraRecordingsRemoved);
  out.field("recordingsWithCamera", section.recordingsWithCamera);
  out.field("transcriptsPartial", section.transcriptsPartial);
  out.field("recordsMerged", section.recordsMerged);
  out.field("mergesFailed", section.mergesFailed);
  out.field("transcriptsReceived", section.transcriptsReceived);
}

void encode(marlowgate::ObjectWriter& out, const Store& section) {
  writing::put(out, "state", section.state);
  out.field("schemaVersion", section.schemaVersion);
  out.field("lastReconciledAt", section.lastReconciledAt);
  out.field("records", section.records);
  out.field("recordsMissing", section.recordsMissing);
  out.field("recordsDeleted", section.recordsDeleted);
  out.field("people", section.people);
  out.field("peopleDeleted", section.peopleDeleted);
  out.field("peopleMerged", section.peopleMerged);
  out.field("recordsWaitingForUserName", section.recordsWaitingForUserName);
  out.field("series", section.series);
  out.field("projects", section.projects);
  out.field("places", section.places);
  out.field("photos", section.photos);
  out.field("shares", section.shares);
  out.field("indexedTranscripts", section.indexedTranscripts);
  out.field("filesSetAside", section.filesSetAside);
  out.field("devices", section.devices);
  out.field("events", section.events);
}

void encode(marlowgate::ObjectWriter& out, const Playback& section) {
  out.field("started", section.started);
  out.field("failed", section.failed);
}

void encode(marlowgate::ObjectWriter& out, const Account& section) {
  out.field("signedIn", section.signedIn);
  out.field("recoveryKeyShownAt", section.recoveryKeyShownAt);
  out.field("recoveryKeyMadeAt", section.recoveryKeyMadeAt);
  out.field("approvalsGiven", section.approvalsGiven);
  out.field("approvalsReceived", section.approvalsReceived);
  writing::put(out, "lastWebOpen", section.lastWebOpen);
  out.field("lastWebOpenAt", section.lastWebOpenAt);
}

void encode(marlowgate::ObjectWriter& out, const Keys& section) {
  out.field("present", section.present);
  writing::put(out, "copies", section.copies);
}

void encode(marlowgate::ObjectWriter& out, const Sync& section) {
  out.field("on", section.on);
  out.field("lastSuccessAt", section.lastSuccessAt);
  out.field("pendingUploads", section.pendingUploads);
  out.field("conflictsKept", section.conflictsKept);
  out.field("revisionBehind", section.revisionBehind);
  out.field("imagesPending", section.imagesPending);
  out.field("imagesTooLarge", section.imagesTooLarge);
  out.field("recordsWithoutTranscript", section.recordsWithoutTranscript);
  out.field("imagesMissing", section.imagesMissing);
  out.field("objectsUnreadable", section.objectsUnreadable);
  out.field("passesLastHour", section.passesLastHour);
  out.field("emptyPassesLastHour", section.emptyPassesLastHour);
  out.field("lastPassAt", section.lastPassAt);
  out.field("lastPassMilliseconds", section.lastPassMilliseconds);
  out.field("deletionsUnproved", section.deletionsUnproved);
  out.field("deletionsHeld", section.deletionsHeld);
  out.field("deletionsKept", section.deletionsKept);
  out.field("olderVersionsRefused", section.olderVersionsRefused);
}

void encode(marlowgate::ObjectWriter& out, const RecordingSyncSection& section) {
  out.field("sentAudio", section.sentAudio);
  out.field("sentScreen", section.sentScreen);
  out.field("sentCamera", section.sentCamera);
  out.field("waitingAudio", section.waitingAudio);
  out.field("waitingScreen", section.waitingScreen);
  out.field("waitingCamera", section.waitingCamera);
  out.field("failedAudio", section.failedAudio);
  out.field("failedScreen", section.failedScreen);
  out.field("failedCamera", section.failedCamera);
  out.field("downloads", section.downloads);
  writing::put(out, "downloadedBytesBucket", section.downloadedBytesBucket);
  out.field("answer", section.answer);
}

void encode(marlowgate::ObjectWriter& out, const SharesSection& section) {
  out.field("sent", section.sent);
  out.field("claimed", section.claimed);
  out.field("removed", section.removed);
  out.field("received", section.received);
}

void encode(marlowgate::ObjectWriter& out, const SharingSection& section) {
  out.field("people", section.people);
  out.field("recordsSharedAutomatically", section.recordsSharedAutomatically);
  out.field("keptBack", section.keptBack);
}

void encode(marlowgate::ObjectWriter& out, const ConfigurationSection& section) {
  writing::put(out, "version", section.version);
  writing::put(out, "source", section.source);
  out.field("fetchedAt", section.fetchedAt);
  out.field("appliedAt", section.appliedAt);
  out.field("killSwitchesOn", section.killSwitchesOn);
  out.field("minimumBuild", section.minimumBuild);
  out.field("updateRequired", section.updateRequired);
}

void encode(marlowgate::ObjectWriter& out, const UpdatesSection& section) {
  out.field("on", section.on);
  writing::put(out, "channel", section.channel);
  out.field("lastCheckAt", section.lastCheckAt);
  out.field("updatedFromBuild", section.updatedFromBuild);
  out.field("waitingBuild", section.waitingBuild);
  writing::put(out, "lastFailureCode", section.lastFailureCode);
  out.field("lastCheckByHand", section.lastCheckByHand);
  writing::put(out, "lastCheckOutcome", section.lastCheckOutcome);
}

void encode(marlowgate::ObjectWriter& out, const CrashReportsSection& section) {
  out.field("sent", section.sent);
  out.field("lastSentAt", section.lastSentAt);
  out.field("waiting", section.waiting);
  out.field("dropped", section.dropped);
}

void encode(marlowgate::ObjectWriter& out, const ReportsSection& section) {
  out.field("sent", section.sent);
  out.field("waiting", section.waiting);
  out.field("lastSentAt", section.lastSentAt);
  writing::put(out, "lastFailureCode", section.lastFailureCode);
  out.field("unseen", section.unseen);
  out.field("lastCheckedAt", section.lastCheckedAt);
}

void encode(marlowgate::ObjectWriter& out, const UsageEvents& section) {
  out.field("vocabularyVersion", section.vocabularyVersion);
  out.field("lastDailyState", section.lastDailyState);
  out.field("lastBatchStoredAt", section.lastBatchStoredAt);
  out.field("rejectedSinceLaunch", section.rejectedSinceLaunch);
}

void encode(marlowgate::ObjectWriter& out, const Exports& section) {
  out.field("lastWholeExportRecords", section.lastWholeExportRecords);
  out.field("stopped", section.stopped);
}

}  // namespace tallowmere::diagnostics
