/*
 * Ties each ErrorCode to its fixed text and to whether the person sees it, in one table built at
 * compile time. Going from a code to its row is a plain array index, so the table must stay in the
 * order the enum is declared; a static_assert stops the build when it does not. The small
 * functions at the end read one column each, and errorCodeFromText goes the other way, from text
 * back to code. The table is constant and nothing here changes state, so the functions can be
 * called in any order and from several threads.
 */
#include "core/Logging/ErrorCode.hpp"

#include "core/Logging/LiteralTable.hpp"

namespace tallowmere {
namespace {

// One row of the table. Rows are filled by position, so reordering these members means rewriting
// every row. All members must be usable in constant expressions, because the table is constexpr
// and is checked while compiling. To add a code, put its row at the same position as the code has
// in the enum; the array is sized by errorCodeCount, so a row beyond that count does not compile.
struct Entry {
  // Repeats what the row's position already says. Lookup by code never reads it; it is there for
  // the order check, for listing all the codes, and for giving a code back when searching by text.
  ErrorCode code;
  // Written out by hand and not derived from the enumerator's name. Some prefixes differ by
  // little: reportSendFailed is under "report." but reportsFetchFailed under "reports.", and
  // shareRefusals such as shareWrongKey are under "share." while sharingAskFailed is under
  // "sharing.". This text is also what errorCodeFromText looks for, so after a rename, text saved
  // earlier under the old spelling no longer leads to its code.
  marlowgate::FixedText literal;
  // Set row by row, since neither position nor prefix decides it. The shown rows do not form one
  // block: import.kind_refused is shown and stands after capture.screen_finish_timed_out, which is
  // not. Near names differ too: storage.store_newer_version is shown, storage.newer_version is
  // not.
  bool shownToUser;
};

// Shown failures are the ones with a message of their own; the rest only reach the log.
constexpr std::array<Entry, errorCodeCount> entries{{
    {ErrorCode::capturePermissionDenied, "capture.permission_denied", true},
    {ErrorCode::captureSystemAudioSilent, "capture.system_audio_silent", true},
    {ErrorCode::captureDeviceLost, "capture.device_lost", true},
    {ErrorCode::captureMicrophoneFellBack, "capture.microphone_fell_back", true},
    {ErrorCode::captureDiskFull, "capture.disk_full", true},
    {ErrorCode::captureWriteFailed, "capture.write_failed", true},
    {ErrorCode::storageRecordingsFolderUnreachable, "storage.recordings_folder_unreachable", true},
    {ErrorCode::formatNewerVersion, "format.newer_version", true},
    {ErrorCode::openAIKeyRejected, "openai.key_rejected", true},
    {ErrorCode::openAIUnreachable, "openai.unreachable", true},
    {ErrorCode::diagnosticsSaveFailed, "diagnostics.save_failed", true},
    {ErrorCode::engineUnreachable, "engine.unreachable", true},
    {ErrorCode::engineKeyRejected, "engine.key_rejected", true},
    {ErrorCode::engineFailed, "engine.failed", true},
    {ErrorCode::transcriptWriteFailed, "transcript.write_failed", true},
    {ErrorCode::transcriptFolderUnreachable, "transcript.folder_unreachable", true},
    {ErrorCode::attendeesScreenshotUnreadable, "attendees.screenshot_unreadable", true},
    {ErrorCode::storageClipUnavailable, "storage.clip_unavailable", true},
    {ErrorCode::storageStoreNewerVersion, "storage.store_newer_version", true},
    {ErrorCode::storageStoreUnreadable, "storage.store_unreadable", true},
    {ErrorCode::storageStoreWriteFailed, "storage.store_write_failed", true},
    {ErrorCode::playbackUnavailable, "playback.unavailable", true},
    {ErrorCode::exportWriteFailed, "export.write_failed", true},
    {ErrorCode::exportNotEnoughSpace, "export.not_enough_space", true},
    {ErrorCode::exportFolderNotEmpty, "export.folder_not_empty", true},
    {ErrorCode::captureScreenDiskFull, "capture.screen_disk_full", true},
    {ErrorCode::captureScreenPermissionRevoked, "capture.screen_permission_revoked", true},
    {ErrorCode::captureScreenFailed, "capture.screen_failed", true},
    {ErrorCode::transcriptResetFailed, "transcript.reset_failed", true},
    {ErrorCode::formatUnreadable, "format.unreadable", false},
    {ErrorCode::formatUpgradeFailed, "format.upgrade_failed", false},
    {ErrorCode::storageNewerVersion, "storage.newer_version", false},
    {ErrorCode::storageUserIDMismatch, "storage.user_id_mismatch", false},
    {ErrorCode::storageKeptLogReset, "storage.kept_log_reset", false},
    {ErrorCode::storageSecretsUnavailable, "storage.secrets_unavailable", false},
    {ErrorCode::storageFoldersUnreachable, "storage.folders_unreachable", false},
    {ErrorCode::captureOverrun, "capture.overrun", false},
    {ErrorCode::captureSourceError, "capture.source_error", false},
    {ErrorCode::engineRequestRejected, "engine.request_rejected", false},
    {ErrorCode::engineBadReply, "engine.bad_reply", false},
    {ErrorCode::engineConversionFailed, "engine.conversion_failed", false},
    {ErrorCode::engineResultDiscarded, "engine.result_discarded", false},
    {ErrorCode::storageStoreUpgradeFailed, "storage.store_upgrade_failed", false},
    {ErrorCode::storageRecordDuplicate, "storage.record_duplicate", false},
    {ErrorCode::storageDeleteFailed, "storage.delete_failed", false},
    {ErrorCode::transcriptCopyRenameFailed, "transcript.copy_rename_failed", false},
    {ErrorCode::appMainThreadStalled, "app.main_thread_stalled", false},
    {ErrorCode::captureScreenFinishTimedOut, "capture.screen_finish_timed_out", false},
    {ErrorCode::importKindRefused, "import.kind_refused", true},
    {ErrorCode::importTooLong, "import.too_long", true},
    {ErrorCode::importDecodeFailed, "import.decode_failed", true},
    {ErrorCode::captureScreenshotFailed, "capture.screenshot_failed", true},
    {ErrorCode::imagesWriteFailed, "images.write_failed", true},
    {ErrorCode::detailsScreenshotWriteFailed, "details.screenshot_write_failed", true},
    {ErrorCode::screenRemoveFailed, "screen.remove_failed", true},
    {ErrorCode::cameraRemoveFailed, "camera.remove_failed", true},
    {ErrorCode::captureCameraDiskFull, "capture.camera_disk_full", true},
    {ErrorCode::captureCameraPermissionRevoked, "capture.camera_permission_revoked", true},
    {ErrorCode::captureCameraInUse, "capture.camera_in_use", true},
    {ErrorCode::captureCameraFailed, "capture.camera_failed", true},
    {ErrorCode::importAbandoned, "import.abandoned", false},
    {ErrorCode::imagesMissing, "images.missing", false},
    {ErrorCode::engineTimedOut, "engine.timed_out", true},
    {ErrorCode::accountCodeWrong, "account.code_wrong", true},
    {ErrorCode::accountEmailTaken, "account.email_taken", true},
    {ErrorCode::accountPasswordWrong, "account.password_wrong", true},
    {ErrorCode::accountUnreachable, "account.unreachable", true},
    {ErrorCode::accountRateLimited, "account.rate_limited", true},
    {ErrorCode::accountDisabled, "account.disabled", true},
    {ErrorCode::keysPasswordWrong, "keys.password_wrong", false},
    {ErrorCode::keysRecoveryWrong, "keys.recovery_wrong", false},
    {ErrorCode::keysMissingOnDevice, "keys.missing_on_device", false},
    {ErrorCode::keysServiceRefused, "keys.service_refused", false},
    {ErrorCode::keysRecoveryCopyUnopened, "keys.recovery_copy_unopened", false},
    {ErrorCode::keysSettingsRefused, "keys.settings_refused", false},
    {ErrorCode::eventsSendFailed, "events.send_failed", false},
    {ErrorCode::eventsEventRejected, "events.event_rejected", false},
    {ErrorCode::eventsOverCap, "events.over_cap", false},
    {ErrorCode::configSignatureInvalid, "config.signature_invalid", false},
    {ErrorCode::configWrongEnvironment, "config.wrong_environment", false},
    {ErrorCode::configUnreadable, "config.unreadable", false},
    {ErrorCode::configFetchFailed, "config.fetch_failed", false},
    {ErrorCode::configMinimumBuildUnavailable, "config.minimum_build_unavailable", false},
    {ErrorCode::updateDownloadFailed, "update.download_failed", true},
    {ErrorCode::updateSignatureInvalid, "update.signature_invalid", true},
    {ErrorCode::updateInstallFailed, "update.install_failed", false},
    {ErrorCode::updateFeedUnreadable, "update.feed_unreadable", false},
    {ErrorCode::updateCheckFailed, "update.check_failed", true},
    {ErrorCode::updateCheckNotStarted, "update.check_not_started", false},
    {ErrorCode::crashSendFailed, "crash.send_failed", false},
    {ErrorCode::crashReportRefused, "crash.report_refused", false},
    {ErrorCode::crashPayloadUnreadable, "crash.payload_unreadable", false},
    {ErrorCode::engineAllowanceUsed, "engine.allowance_used", true},
    {ErrorCode::engineServiceUnreachable, "engine.service_unreachable", true},
    {ErrorCode::engineServiceRefused, "engine.service_refused", true},
    {ErrorCode::engineServiceNotOffered, "engine.service_not_offered", true},
    {ErrorCode::syncUnreachable, "sync.unreachable", false},
    {ErrorCode::syncConflictKept, "sync.conflict_kept", false},
    {ErrorCode::syncNewerFormat, "sync.newer_format", false},
    {ErrorCode::syncRefused, "sync.refused", false},
    {ErrorCode::syncUnreadable, "sync.unreadable", false},
    {ErrorCode::syncDeletionUnproved, "sync.deletion_unproved", false},
    {ErrorCode::syncOlderVersionRefused, "sync.older_version_refused", false},
    {ErrorCode::syncDeletionsHeld, "sync.deletions_held", false},
    {ErrorCode::syncRecordingSendFailed, "sync.recording_send_failed", false},
    {ErrorCode::syncRecordingDownloadFailed, "sync.recording_download_failed", false},
    {ErrorCode::syncRecordingPartUnreadable, "sync.recording_part_unreadable", false},
    {ErrorCode::syncNoSpaceForDownload, "sync.no_space_for_download", false},
    {ErrorCode::captureChunkDropped, "capture.chunk_dropped", false},
    {ErrorCode::libraryMergeFailed, "library.merge_failed", false},
    {ErrorCode::approvalWrongCode, "approval.wrong_code", false},
    {ErrorCode::approvalExpired, "approval.expired", false},
    {ErrorCode::approvalRefused, "approval.refused", false},
    {ErrorCode::approvalUnreachable, "approval.unreachable", false},
    {ErrorCode::approvalKeyMismatch, "approval.key_mismatch", false},
    {ErrorCode::appAcknowledgementsUnavailable, "app.acknowledgements_unavailable", false},
    {ErrorCode::handoverUnreachable, "handover.unreachable", false},
    {ErrorCode::handoverRefused, "handover.refused", false},
    {ErrorCode::shareEncryptFailed, "share.encrypt_failed", false},
    {ErrorCode::shareSendFailed, "share.send_failed", false},
    {ErrorCode::shareNoAgreement, "share.no_agreement", false},
    {ErrorCode::sharePaused, "share.paused", false},
    {ErrorCode::sharePinMismatch, "share.pin_mismatch", false},
    {ErrorCode::shareNoPin, "share.no_pin", false},
    {ErrorCode::shareAlreadyClaimed, "share.already_claimed", false},
    {ErrorCode::shareUnreadable, "share.unreadable", false},
    {ErrorCode::shareRemoved, "share.removed", false},
    {ErrorCode::shareWrongKey, "share.wrong_key", false},
    {ErrorCode::shareRecordMissing, "share.record_missing", false},
    {ErrorCode::sharingAskFailed, "sharing.ask_failed", false},
    {ErrorCode::sharingProofRejected, "sharing.proof_rejected", false},
    {ErrorCode::reportSendFailed, "report.send_failed", true},
    {ErrorCode::reportMicrophoneRefused, "report.microphone_refused", true},
    {ErrorCode::reportMicrophoneFailed, "report.microphone_failed", true},
    {ErrorCode::reportImageNotImage, "report.image_not_image", true},
    {ErrorCode::reportImageTooLarge, "report.image_too_large", true},
    {ErrorCode::reportNothingToScreenshot, "report.nothing_to_screenshot", true},
    {ErrorCode::reportScreenshotFailed, "report.screenshot_failed", true},
    {ErrorCode::reportRecordingUnprepared, "report.recording_unprepared", true},
    {ErrorCode::reportRecordingSilent, "report.recording_silent", true},
    {ErrorCode::reportUploadFailed, "report.upload_failed", false},
    {ErrorCode::reportTranscriptFailed, "report.transcript_failed", false},
    {ErrorCode::reportDraftUnreadable, "report.draft_unreadable", false},
    {ErrorCode::reportDiagnosticsTooLarge, "report.diagnostics_too_large", false},
    {ErrorCode::reportAttachmentSwept, "report.attachment_swept", false},
    {ErrorCode::reportsFetchFailed, "reports.fetch_failed", false},
    {ErrorCode::reportMessageFailed, "report.message_failed", false},
    {ErrorCode::reportWithdrawFailed, "report.withdraw_failed", false},
    {ErrorCode::notificationsPermissionFailed, "notifications.permission_failed", false},
    {ErrorCode::notificationsShowFailed, "notifications.show_failed", false},
    {ErrorCode::engineCertificateRefused, "engine.certificate_refused", true},
    {ErrorCode::openAICertificateRefused, "openai.certificate_refused", true},
}};

// entryOf depends on this. If the rows for formatUnreadable and formatUpgradeFailed were swapped,
// each code would silently get the other's text; with both rows marked as not shown, the flag
// would give no hint of it. Checking at compile time means the lookup needs no search and no test
// at run time.
static_assert(LiteralTable::inDeclarationOrder<&Entry::code>(entries),
              "one entry per code, in the order the codes are declared");

// Uses the code's numeric value as the index, so the enum has to count up from zero without gaps.
// For example, capturePermissionDenied is the first row, index 0, and gives
// "capture.permission_denied" and true. The index is not checked against the size, so the code
// must be a declared enumerator; a number from elsewhere must not be cast to ErrorCode and passed
// in unchecked. The reference stays valid for the whole run because the table is static.
const Entry& entryOf(ErrorCode code) { return entries[static_cast<std::size_t>(code)]; }

}  // namespace

// Lists the codes in table order, which the assertion above makes the enum's order too, so the
// element at index i is the code whose value is i. A new row appears here without further work.
const std::array<ErrorCode, errorCodeCount>& allErrorCodes() {
  // Computed by the compiler from the code column. Being static, it outlives the call, which is
  // what allows a reference to be returned; callers share this one array and get it as const.
  static constexpr auto all = LiteralTable::allValues<&Entry::code>(entries);
  return all;
}

// Hands out the text in its FixedText form, for callers that need that type and not just the
// characters.
marlowgate::FixedText literal(ErrorCode code) { return entryOf(code).literal; }
// Reads through the row in the static table and not through the by-value result of literal(), so
// no temporary FixedText is involved in the returned view. For captureDiskFull it gives
// "capture.disk_full".
std::string_view toText(ErrorCode code) { return entryOf(code).literal.text(); }
// Built from the same literal as toText, so the log and the text form of a code cannot drift
// apart.
marlowgate::LogCode logCode(ErrorCode code) { return marlowgate::LogCode(entryOf(code).literal); }
// Only reports the flag; showing a message is up to the caller. It is true for captureDeviceLost
// and false for captureOverrun.
bool isShownToUser(ErrorCode code) { return entryOf(code).shownToUser; }

// The inverse of toText: "capture.disk_full" leads back to captureDiskFull. The result is optional
// because the text may come from anywhere and need not belong to a row, so callers have to handle
// an empty result before using the code.
std::optional<ErrorCode> errorCodeFromText(std::string_view text) {
  // The search is by text, so the row order that entryOf needs plays no part in what matches. It
  // does require the literals to be distinct: if two rows shared one, the text could lead back to
  // only one of their codes. The order assertion is given only the code column, so keep this in
  // mind when adding a row.
  return LiteralTable::valueOfText<&Entry::code>(entries, text);
}

}  // namespace tallowmere
