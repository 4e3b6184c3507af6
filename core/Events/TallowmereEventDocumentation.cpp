/*
 * Describes a given kind of event: its wire name, what happened, and its properties with their
 * types and allowed words. The descriptions are data returned by one switch; two helpers supply
 * the words for error codes, and most other lists come from EventWords through wordsOf. Those
 * lists are read at each call, so a word added to one appears here without an edit, while the
 * sentence that explains it does not. TallowmereEvent::document asks for one description for each
 * kind it lists.
 */
#include <string>
#include <vector>

#include "core/Events/EventWords.hpp"
#include "core/Events/TallowmereEvent.hpp"
#include "core/Logging/ErrorCode.hpp"

namespace tallowmere {

namespace {

using Doc = marlowgate::EventDocumentation;
using OneOf = Doc::OneOf;
using Count = Doc::Count;
using Flag = Doc::Flag;
using UUIDType = Doc::UUIDType;

// Gives the text of each code in allErrorCodes, in that list's order. It serves the three kinds
// whose `code` may be any error of the application: transcription_failed, error_shown and
// report_failed. A code added to that list therefore widens what all three may carry.
std::vector<std::string> errorCodeWords() {
  std::vector<std::string> words;
  for (ErrorCode code : allErrorCodes()) words.emplace_back(literal(code).text());
  return words;
}

// The narrower list for sync_failed, which may carry two codes only. Each SyncFailure goes through
// usage::error first, so its word is the literal of that error and not a second spelling kept
// here. The two are named by hand: another SyncFailure would have to be added to this list as
// well.
std::vector<std::string> syncFailureWords() {
  return {std::string(literal(usage::error(usage::SyncFailure::unreachable)).text()),
          std::string(literal(usage::error(usage::SyncFailure::refused)).text())};
}

}  // namespace

// The braces fill a description by position: the name, the sentence, then the properties, each as
// name, type and explanation. The name is spelled out here and not taken from nameLiteral, so
// renaming an event means changing both. Property names must likewise match those put into the
// event's EventProperties, since the service checks events against what is described.
marlowgate::EventDocumentation TallowmereEvent::documentation(Kind kind) {
  // There is no default case, so a compiler that warns of unhandled enumerators can point at a
  // kind added without a description. The cases follow the order of the enumeration, which makes a
  // gap easy to find by eye.
  switch (kind) {
    // The properties signedIn, syncOn and engine come back in daily_state. This event counts
    // openings, while the daily one also covers a computer on which the app stays open for days,
    // so the two should not be added up.
    case Kind::appOpened:
      return {"app_opened",
              "The app was opened.",
              {{"signedIn", Flag{}, "Whether this computer is signed in to an account."},
               {"syncOn", Flag{}, "Whether Sync is on."},
               {"engine", OneOf{usage::wordsOf<usage::EngineWord>()}, "Which engine."},
               {"openedAtLogin", Flag{}, "Whether it opened at login rather than by the person."}}};
    // The sentence for recordID is repeated word for word in ten kinds and shares no constant, so
    // a new wording has to be made in each. The id is the link between events: the same one in
    // recording_started, transcription_completed and record_opened shows that they concern one
    // record.
    case Kind::recordingStarted:
      return {"recording_started",
              "A recording started.",
              {{"sources", OneOf{usage::wordsOf<usage::RecordedSources>()}, "Which sources were switched on."},
               {"recordID", UUIDType{},
                "The record's id, so that its recording, transcription and opening can be joined. Never its title."}}};
    // The length comes in two grains, a bucket and a number of minutes. Because the minutes are
    // rounded up, a recording of five seconds counts as 1 and not as 0.
    case Kind::recordingFinished:
      return {"recording_finished",
              "A recording was finished.",
              {{"length", OneOf{usage::wordsOf<usage::LengthBucket>()}, "The recording's length, as a bucket."},
               {"minutes", Count{},
                "The recording's length in whole minutes, rounded up: 42 for 41 minutes and a second, 60 for an hour."},
               {"recordID", UUIDType{},
                "The record's id, so that its recording, transcription and opening can be joined. Never its title."}}};
    // There is no recordID here, so a discarded recording cannot be joined to its
    // recording_started by id.
    case Kind::recordingDiscarded:
      return {
          "recording_discarded",
          "A recording was discarded.",
          {{"minutes", Count{},
            "The recording's length in whole minutes, rounded up: 42 for 41 minutes and a second, 60 for an hour."}}};
    // The outcome is known only when the question has ended, by a click or by the countdown, so
    // the event belongs to that moment and not to the one when the limit was reached.
    case Kind::recordingLimitReached:
      return {
          "recording_limit_reached",
          "A recording reached its maximum length and the window asked whether to go on.",
          {{"outcome", OneOf{usage::wordsOf<usage::LimitOutcome>()},
            "What happened: the recording was extended, finished with \"Finish now\", or stopped by the countdown."},
           {"length", OneOf{usage::wordsOf<usage::LengthBucket>()}, "The recording's length, as a bucket."}}};
    case Kind::attendeesAdded:
      return {"attendees_added",
              "Attendees were added to a meeting.",
              {{"method", OneOf{usage::wordsOf<usage::AttendeeMethod>()}, "How they were added."},
               {"count", Count{}, "How many."},
               {"where", OneOf{usage::wordsOf<usage::AttendeePlace>()},
                "Where: the meeting window while recording, or the Library on a record."}}};
    // Count sets no upper bound. The range 0 to 3 stands in the sentence alone, so a change to the
    // levels has to be made there too.
    case Kind::markMade:
      return {"mark_made",
              "A \"speaking now\" mark was made.",
              {{"level", Count{}, "The person's sample level after the mark, 0 to 3. Never the person or the time."}}};
    // What recording_finished calls `minutes` is `audioMinutes` here and in
    // transcription_completed. The rounding is the same, so 41 minutes and a second is 42 under
    // either name.
    case Kind::transcriptionStarted:
      return {"transcription_started",
              "A transcription started.",
              {{"engine", OneOf{usage::wordsOf<usage::EngineWord>()}, "Which engine."},
               {"length", OneOf{usage::wordsOf<usage::LengthBucket>()}, "The recording's length, as a bucket."},
               {"audioMinutes", Count{}, "The recording's length in whole minutes, rounded up."},
               {"recordID", UUIDType{},
                "The record's id, so that its recording, transcription and opening can be joined. Never its title."}}};
    // Both `length` and `duration` use the words of LengthBucket but measure different things: the
    // recording, and the work on it. An hour's recording transcribed in 95 seconds has 60 in
    // audioMinutes and 95 in seconds, so speed is to be worked out from the counts and not from
    // the buckets.
    case Kind::transcriptionCompleted:
      return {"transcription_completed",
              "A transcription completed.",
              {{"engine", OneOf{usage::wordsOf<usage::EngineWord>()}, "Which engine."},
               {"length", OneOf{usage::wordsOf<usage::LengthBucket>()}, "The recording's length, as a bucket."},
               {"duration", OneOf{usage::wordsOf<usage::LengthBucket>()}, "How long it took, as a bucket."},
               {"audioMinutes", Count{}, "The recording's length in whole minutes, rounded up."},
               {"recordID", UUIDType{},
                "The record's id, so that its recording, transcription and opening can be joined. Never its title."},
               {"seconds", Count{}, "How long it took, in whole seconds."}}};
    // The two part counts add up to the whole: 3 back and 2 not back means 5 parts. Their names
    // have underscores where recordID has capitals. The spelling is part of what the service
    // receives, so making the names uniform would change the vocabulary.
    case Kind::transcriptionFailed:
      return {"transcription_failed",
              "A transcription failed.",
              {{"code", OneOf{errorCodeWords()}, "The error's code."},
               {"parts_done", Count{}, "How many parts came back."},
               {"parts_missing", Count{}, "How many parts did not."},
               {"engine", OneOf{usage::wordsOf<usage::EngineWord>()}, "Which engine."},
               {"recordID", UUIDType{},
                "The record's id, so that its recording, transcription and opening can be joined. Never its title."}}};
    // Three counts and no recordID, so a naming cannot be joined to the transcription it followed.
    case Kind::voicesNamed:
      return {"voices_named",
              "The voices of a meeting were named.",
              {{"named", Count{}, "How many voices were named."},
               {"remembered", Count{}, "How many were remembered."},
               {"left", Count{}, "How many were left unnamed."}}};
    case Kind::transcriptSaved:
      return {
          "transcript_saved",
          "A transcript was saved.",
          {{"engine", OneOf{usage::wordsOf<usage::EngineWord>()}, "Which engine."},
           {"timing", OneOf{usage::wordsOf<usage::SaveTiming>()}, "Whether it was held for names or saved at once."}}};
    // Only the setting's word is carried, so switching one on and then off gives two events that
    // look alike. Where the new state is wanted there is a kind of its own, such as
    // login_item_changed with `on` or screen_quality_changed with `choice`.
    case Kind::settingChanged:
      return {"setting_changed",
              "A setting was changed.",
              {{"setting", OneOf{usage::wordsOf<usage::ChangedSetting>()}, "Which setting. Never its value."}}};
    // Here `name` is a property holding the feature's word. The event's own name stays
    // feature_used whichever feature it was.
    case Kind::featureUsed:
      return {"feature_used",
              "A feature was used.",
              {{"name", OneOf{usage::wordsOf<usage::UsedFeature>()}, "Which feature."},
               {"entry", OneOf{usage::wordsOf<usage::EntryMethod>()},
                "From the app, from an App Intent, or by the app's launch."}}};
    // An empty last list means the event has no properties: its name and the envelope are all it
    // tells. The other kinds that end in empty braces are to be read the same way.
    case Kind::diagnosticsSaved:
      return {"diagnostics_saved", "A diagnostics file was saved.", {}};
    case Kind::errorShown:
      return {
          "error_shown", "An error was shown to the user.", {{"code", OneOf{errorCodeWords()}, "The error's code."}}};
    // The count is of records adopted from files, so a first launch on a computer without
    // recordings gives 0, which is no sign of a failure.
    case Kind::storeRebuilt:
      return {"store_rebuilt",
              "The record store was built from the recordings' files: at the first launch, after a file that could not "
              "be read, or after an upgrade that failed.",
              {{"reason", OneOf{usage::wordsOf<usage::StoreRebuildReason>()}, "Why it was built."},
               {"records", Count{}, "How many records it adopted."}}};
    // The name speaks of a recording, but records are what is counted. Five records deleted at
    // once are one event with a count of 5, so the number deleted is the sum of the counts and not
    // the number of events.
    case Kind::recordingDeleted:
      return {"recording_deleted",
              "Records were deleted from the Library, one or several at once.",
              {{"count", Count{}, "How many records were deleted."}}};
    // A word that is no longer recorded keeps its explanation, since events from earlier may still
    // carry it.
    case Kind::speakerNamed:
      return {"speaker_named",
              "A speaker was named in the transcript.",
              {{"method", OneOf{usage::wordsOf<usage::NamingMethod>()},
                "How the name was given. Never the name. `confirmed_suggestion` is a suggested name kept as offered. "
                "`merged` is no longer recorded: naming never merges two voices."}}};
    // A copy that was not written is recorded under this name too, so the event alone does not
    // show that a file exists; `outcome` has to be read with it.
    case Kind::markdownCopyWritten:
      return {
          "markdown_copy_written",
          "A markdown copy of a transcript was written to the chosen folder, rewritten after an edit, or not written.",
          {{"reason", OneOf{usage::wordsOf<usage::CopyReason>()}, "What called for it."},
           {"outcome", OneOf{usage::wordsOf<usage::CopyOutcome>()}, "What came of it."}}};
    // The flag voice_made is about one case only, a move to a person of the record who had no
    // voice yet. For a move to a speaker who is already in the transcript it is false.
    case Kind::turnReassigned:
      return {
          "turn_reassigned",
          "A turn of a transcript was moved to another speaker.",
          {{"to", OneOf{usage::wordsOf<usage::ReassignTarget>()}, "What kind of speaker it was moved to. Never who."},
           {"voice_made", Flag{}, "Whether a voice was made for a person of the record who had none."}}};
    case Kind::transcriptJumped:
      return {"transcript_jumped",
              "The transcript was scrolled to a turn chosen outside it, and the playhead moved there.",
              {{"from", OneOf{usage::wordsOf<usage::JumpSource>()},
                "Where the turn was chosen: the speakers view, or the strip beside the scroller."}}};
    // An export that finishes is export_completed, one of the events shared by several apps, and
    // so has no case in this switch. A whole export cancelled after 12 of 40 records gives 12 in
    // `records`. A value of 0 may be an export of one record or a whole export stopped before its
    // first, so it does not tell the two apart.
    case Kind::exportStopped:
      return {"export_stopped",
              "An export of a transcript, or the whole export, did not finish.",
              {{"reason", OneOf{usage::wordsOf<usage::ExportStopReason>()},
                "Why: a file could not be written, Cancel was clicked during the whole export, or the disk chosen had "
                "too little space."},
               {"records", Count{},
                "How many records the whole export had written when it stopped; 0 for an export of one record."}}};
    // The camera has a list of its own, CameraStopReason, so a reason that applies to both
    // recordings, such as a full disk, has to be a word in each list.
    case Kind::screenRecordingStopped:
      return {"screen_recording_stopped",
              "The screen recording stopped while the recording went on.",
              {{"reason", OneOf{usage::wordsOf<usage::ScreenStopReason>()},
                "Why: switched off, the disk full, the permission withdrawn, or the capture failed."}}};
    // The flag gives the state after the act: hiding the pane sends `shown` as false. The flag
    // `on` in login_item_changed and in day_headings_changed works the same way.
    case Kind::videoPaneToggled:
      return {"video_pane_toggled",
              "The Library's video pane was shown or hidden by its toggle on the player's bar.",
              {{"shown", Flag{}, "Whether the pane now shows."}}};
    // The number before may lie on either side of the number after. With 3 labels from the
    // transcription, a voice made by hand gives 4 before and 3 after, while two voices merged give
    // 2 before and 3 after.
    case Kind::speakersReset:
      return {
          "speakers_reset",
          "A record's speakers were put back to the labels the transcription gave, every name, merge and move undone.",
          {{"before", Count{}, "How many speakers the record had before. Never who."},
           {"after", Count{}, "How many it has after, one for each of the transcription's labels."}}};
    case Kind::loginItemChanged:
      return {"login_item_changed",
              "\"Open at Login\" was turned on or off in the menu-bar panel's menu.",
              {{"on", Flag{}, "Whether the app now opens at login."}}};
    // The sentence names the three qualities by hand, while the words come from ScreenQualityWord.
    // A fourth quality would enter the list by itself but not the sentence; the same holds for the
    // other sentences that spell out their words.
    case Kind::screenQualityChanged:
      return {"screen_quality_changed",
              "The screen recording's quality was chosen in Settings.",
              {{"choice", OneOf{usage::wordsOf<usage::ScreenQualityWord>()},
                "Which quality: smallest, balanced or sharpest."}}};
    // The same length, minutes and recordID as in recording_finished, so an imported record can be
    // joined to its transcription in the same way as a recorded one.
    case Kind::recordImported:
      return {
          "record_imported",
          "An audio file was imported into the Library and became a record.",
          {{"kind", OneOf{usage::wordsOf<usage::ImportedKind>()}, "The file's kind, by its extension. Never its name."},
           {"length", OneOf{usage::wordsOf<usage::LengthBucket>()}, "The recording's length, as a bucket."},
           {"minutes", Count{},
            "The recording's length in whole minutes, rounded up: 42 for 41 minutes and a second, 60 for an hour."},
           {"recordID", UUIDType{},
            "The record's id, so that its recording, transcription and opening can be joined. Never its title."}}};
    case Kind::meetingWindowShown:
      return {"meeting_window_shown",
              "The meeting window appeared.",
              {{"how", OneOf{usage::wordsOf<usage::MeetingWindowShowing>()},
                "By itself when a recording started, or from the panel's row."}}};
    case Kind::meetingWindowClosed:
      return {"meeting_window_closed", "The meeting window was closed by the person; the recording went on.", {}};
    // This is a running number and not the number taken in this act: three screenshots send 1, 2
    // and 3. Summing them would give 6, so the highest value is the one to use. The count in
    // still_saved runs the same way, but over the record's stills.
    case Kind::screenshotTaken:
      return {"screenshot_taken",
              "A screenshot was taken from the meeting window and kept with the record.",
              {{"count", Count{}, "How many screenshots this recording has so far. Nothing of the picture."}}};
    case Kind::imageOpened:
      return {"image_opened",
              "An image of a record was opened full size in the Library.",
              {{"kind", OneOf{usage::wordsOf<usage::ImageKind>()}, "What kind of image. Never the picture."}}};
    // The kind is what the image became in the record. It comes from the list that image_opened
    // and image_removed also use, so the three events can be compared kind by kind.
    case Kind::imageAdded:
      return {"image_added",
              "An image was added to a record in the Library.",
              {{"how", OneOf{usage::wordsOf<usage::ImageAdding>()}, "Dropped on the record, or pasted."},
               {"kind", OneOf{usage::wordsOf<usage::ImageKind>()}, "What kind of image it became."}}};
    case Kind::imageRemoved:
      return {"image_removed",
              "An image was removed from a record in the Library.",
              {{"kind", OneOf{usage::wordsOf<usage::ImageKind>()}, "What kind of image it was."}}};
    case Kind::stillSaved:
      return {"still_saved",
              "A still was saved from the screen recording at the playhead, as an image of the record.",
              {{"count", Count{}, "How many stills the record has so far."}}};
    // SizeBucket belongs to this event. recording_sent and recording_downloaded use
    // RecordingSizeBucket and share_encrypted uses ShareSizeBucket, so a word found in two of the
    // lists need not stand for the same range.
    case Kind::screenRecordingRemoved:
      return {"screen_recording_removed",
              "The screen recording was removed from a record, its audio and transcript kept.",
              {{"length", OneOf{usage::wordsOf<usage::LengthBucket>()}, "The recording's length, as a bucket."},
               {"size", OneOf{usage::wordsOf<usage::SizeBucket>()}, "The video's size, as a bucket."}}};
    case Kind::cameraRecordingStopped:
      return {"camera_recording_stopped",
              "The camera's recording stopped while the recording went on.",
              {{"reason", OneOf{usage::wordsOf<usage::CameraStopReason>()},
                "Why: switched off, the disk full, the permission withdrawn, the camera lost, or the recording "
                "finished."}}};
    case Kind::cameraRecordingRemoved:
      return {"camera_recording_removed", "The camera's recording was removed from a record, the rest kept.", {}};
    case Kind::transcriptionRetried:
      return {
          "transcription_retried",
          "A failed transcription was started again from the Library.",
          {{"from", OneOf{usage::wordsOf<usage::RetrySource>()},
            "Where: the button under the error, File › Retry Transcription, or the row's menu. Never which record."}}};
    case Kind::dayHeadingsChanged:
      return {"day_headings_changed",
              "View › Show Day Headings was switched on or off in the Library.",
              {{"on", Flag{}, "Whether the list is now grouped under day headings."}}};
    // A share and not a height in pixels, so windows of different sizes can be compared: a pane
    // 270 high in a column of 600 gives 45.
    case Kind::videoPaneResized:
      return {"video_pane_resized",
              "The Library's video pane was given more or less of the column by dragging its divider or by its keys.",
              {{"percent", Count{}, "The pane's share of the column's height, in whole percent."}}};
    // Turns that are selected and then let go leave no event. Copying selected turns also fits
    // transcript_copied, whose `scope` tells the selection from the whole transcript, so one act
    // may stand under both names and the two should not be added up.
    case Kind::turnsSelected:
      return {"turns_selected",
              "Several turns selected in the Library's transcript were moved or copied together. Recorded on the act, "
              "not on a click.",
              {{"count", Count{}, "How many turns were selected. Never which."}}};
    case Kind::transcriptCopied:
      return {"transcript_copied",
              "A transcript, or turns of it, was put on the clipboard as markdown and plain text.",
              {{"scope", OneOf{usage::wordsOf<usage::CopyScope>()},
                "What was copied: the whole transcript, the selected turns by Ctrl+C, or the selected turns by the "
                "turn's menu."},
               {"turns", Count{}, "How many turns were copied. Never the words."}}};
    case Kind::peopleScreenOpened:
      return {"people_screen_opened", "The People screen was opened from the Library's sidebar or rail.", {}};
    case Kind::seriesScreenOpened:
      return {"series_screen_opened", "The Series screen was opened from the Library's sidebar or rail.", {}};
    // The count is of records that named the person, so it is 0 for someone no record named.
    case Kind::personDeleted:
      return {"person_deleted",
              "A person was deleted from the People screen; the records stay and their voices are unnamed again.",
              {{"records", Count{}, "How many records named them. Never who."},
               {"hadVoice", Flag{}, "Whether they had a saved voice, which goes with them."}}};
    // The direction matters: the count belongs to the person who disappears and not to the one
    // kept. Merging someone named in 4 records into someone named in 10 gives 4.
    case Kind::personMerged:
      return {"person_merged",
              "A person was merged into another on the People screen.",
              {{"records", Count{}, "How many records named the person merged away. Never who."},
               {"from", OneOf{usage::wordsOf<usage::PersonMergeSource>()},
                "How the merge was asked for: by giving one the other's name, by Merge Into… on one person, or by "
                "Merge… on several selected."}}};
    case Kind::recordEdited:
      return {"record_edited",
              "One of a record's editable fields was changed in the Library's facts pane: its title, its people, its "
              "series or its group.",
              {{"field", OneOf{usage::wordsOf<usage::EditedField>()}, "Which field. Never what it says."}}};
    // The count is taken from before the merge and the length from after it: three records made
    // into one give a count of 3 and the bucket of the single record that results.
    case Kind::recordsMerged:
      return {"records_merged",
              "Several records were merged into one from the Library's list.",
              {{"count", Count{}, "How many records were merged. Never which."},
               {"length", OneOf{usage::wordsOf<usage::LengthBucket>()}, "The merged record's length, as a bucket."}}};
    // Which account it was is not a property. The envelope's accountID tells that, and the service
    // reads it from the session.
    case Kind::accountSignedIn:
      return {
          "account_signed_in", "This computer was signed in to a Tallowmere account in Settings. Never the email.", {}};
    case Kind::accountSignedOut:
      return {"account_signed_out",
              "This computer was signed out of its account in Settings; everything on the computer stays.",
              {}};
    case Kind::accountDeleted:
      return {"account_deleted",
              "The account was deleted from Settings.",
              {{"localDataDeleted", Flag{}, "Whether \"Also delete all data on this computer\" was ticked."}}};
    // Sync has one kind for each direction instead of a flag. The state at a given time is
    // therefore that of the later of the two events, or syncOn in app_opened and daily_state.
    case Kind::syncTurnedOn:
      return {"sync_turned_on", "The Sync switch in Settings was turned on.", {}};
    case Kind::syncTurnedOff:
      return {"sync_turned_off", "The Sync switch in Settings was turned off.", {}};
    // The images are already part of the other two counts: 3 sent, 2 received and 1 image means
    // five objects moved, not six. A pass that moved nothing leaves no event, so a quiet day does
    // not mean that Sync is off or failing.
    case Kind::syncCompleted:
      return {"sync_completed",
              "A sync pass sent or received something. Counts only, never which records.",
              {{"sent", Count{}, "Objects sent: details files, transcripts and images."},
               {"received", Count{}, "Objects received and applied, deletions among them."},
               {"images", Count{}, "Images among those sent and received."},
               {"conflictsKept", Count{}, "Losing copies kept beside their files."}}};
    // Once an outage means that the events count outages and not attempts: ten failed tries in a
    // row within one outage are a single event.
    case Kind::syncFailed:
      return {"sync_failed",
              "Sync stopped short, once an outage.",
              {{"code", OneOf{syncFailureWords()}, "Why: the service not reached, or a received file not written."}}};
    // Two of the counts differ in nature. `records` is a standing total that must not be summed
    // over days, while recordingsPreviousDay belongs to the day before the event, so Tuesday's
    // event tells of Monday and can be summed.
    case Kind::dailyState:
      return {"daily_state",
              "Once a local day, at launch, on waking or within the hour, the computer's state.",
              {{"signedIn", Flag{}, "Whether this computer is signed in to an account."},
               {"syncOn", Flag{}, "Whether Sync is on."},
               {"engine", OneOf{usage::wordsOf<usage::EngineWord>()}, "Which engine."},
               {"records", Count{}, "How many records the Library holds."},
               {"recordingsPreviousDay", Count{}, "How many recordings were finished the local day before."},
               {"loginItem", Flag{}, "Whether the app opens at login."}}};
    case Kind::recordOpened:
      return {"record_opened",
              "A record was opened in the Library.",
              {{"from", OneOf{usage::wordsOf<usage::OpenSource>()},
                "From where: the list, a search, a shared link or a notification."},
               {"recordID", UUIDType{},
                "The record's id, so that its recording, transcription and opening can be joined. Never its title."}}};
    // The terms and the policy are numbered apart, so the two counts in one event may differ.
    case Kind::termsAccepted:
      return {"terms_accepted",
              "The terms of service and the privacy policy were agreed.",
              {{"termsVersion", Count{}, "The terms' version agreed."},
               {"policyVersion", Count{}, "The policy's version agreed."}}};
    // It has to be recorded while reporting is still on, since events are sent only then; made
    // after the switch, it would not go out.
    case Kind::usageReportingTurnedOff:
      return {"usage_reporting_turned_off",
              "Usage reporting was turned off; the last event sent until it is turned on again.",
              {}};
    case Kind::recoveryKeyShown:
      return {"recovery_key_shown", "The recovery key was shown again after this computer's login. Never the key.", {}};
    case Kind::recoveryKeyReplaced:
      return {"recovery_key_replaced", "A new recovery key replaced the old one. Never the key.", {}};
    case Kind::recordingSent:
      return {"recording_sent",
              "A recording file this computer made was sent whole to the service, sealed. Never which.",
              {{"kind", OneOf{usage::wordsOf<usage::RecordingKind>()},
                "An audio track, the screen recording or the camera recording."},
               {"sizeBucket", OneOf{usage::wordsOf<usage::RecordingSizeBucket>()}, "How large it was, as a bucket."}}};
    // The kind and the size use the same lists as recording_sent, so what is sent and what is
    // fetched can be compared. A reason is found only on this side, where a file comes because
    // something asked for it.
    case Kind::recordingDownloaded:
      return {"recording_downloaded",
              "A recording file another device made was fetched to this computer. Never which.",
              {{"kind", OneOf{usage::wordsOf<usage::RecordingKind>()},
                "An audio track, the screen recording or the camera recording."},
               {"sizeBucket", OneOf{usage::wordsOf<usage::RecordingSizeBucket>()}, "How large it was, as a bucket."},
               {"reason", OneOf{usage::wordsOf<usage::DownloadReason>()},
                "What asked for it: a play, a clip in Name speakers, or an export."}}};
    // Files are counted and not records: one record may have an audio track, a screen recording
    // and a camera recording, which would make 3.
    case Kind::downloadedRecordingsRemoved:
      return {"downloaded_recordings_removed",
              "Downloaded copies of other devices' recordings were removed from this computer.",
              {{"count", Count{}, "How many files."},
               {"by", OneOf{usage::wordsOf<usage::RemovedBy>()},
                "Whether the disk ran short of space or the person removed them in Settings."}}};
    // These two words are written out here and do not come from wordsOf, as are those of `with` in
    // record_shared, `answer` in deletion_question_answered and `transcript` in report_submitted.
    // A new word for one of the four has to be typed at its place. Here `no` also means that Sync
    // was turned off.
    case Kind::recordingsSyncAnswered:
      return {"recordings_sync_answered",
              "The one-time sheet \"Recordings now sync too\" was answered, on a computer whose Sync was on before "
              "recordings synced.",
              {{"answer", OneOf{{"yes", "no"}}, "Sync recordings too, or Not now, which turns Sync off."}}};
    // An approval has two sides with events of their own: the new computer records the request and
    // the approval, the signed-in one the sheet and its answer. A request that is refused or runs
    // out leaves no device_approved; how it ended is in device_approval_answered.
    case Kind::deviceApprovalRequested:
      return {"device_approval_requested",
              "On a new computer, a request to be approved from a device already signed in was made, after the email's "
              "code.",
              {}};
    case Kind::deviceApproved:
      return {"device_approved",
              "On a new computer, the request was approved from a signed-in device and the account key opened.",
              {}};
    case Kind::deviceApprovalShown:
      return {"device_approval_shown",
              "On a signed-in computer, the sheet with another device's request and its code was shown.",
              {{"deviceKind", OneOf{usage::wordsOf<usage::ApprovalDeviceKind>()}, "The kind of device asking."}}};
    // Not every ending is a choice. The third wrong code and the passing of ten minutes close a
    // request as well, so this event does not prove that someone pressed a button.
    case Kind::deviceApprovalAnswered:
      return {"device_approval_answered",
              "On a signed-in computer, how another device's request ended.",
              {{"answer", OneOf{usage::wordsOf<usage::ApprovalAnswerWord>()},
                "Approved, Not me, three wrong codes, or past its ten minutes."}}};
    case Kind::acknowledgementsOpened:
      return {"acknowledgements_opened",
              "The acknowledgements of the open-source software the app ships were opened.",
              {{"from", OneOf{usage::wordsOf<usage::AcknowledgementsSource>()},
                "From the link beside the version in Settings, or the app's menu."}}};
    case Kind::webOpened:
      return {"web_opened",
              "View on the Web opened the web app in the browser, signed in and unlocked. Never the address, the code "
              "or the key.",
              {{"from", OneOf{usage::wordsOf<usage::WebOpenSource>()},
                "The Account tab's button, the File menu, a record's context menu or its view."}}};
    // The word transcript_images means the transcript and the pictures, not the pictures alone. A
    // true ongoingAsked says only that the link puts the question; a yes to it is a separate
    // event, standing_share_agreed.
    case Kind::recordShared:
      return {"record_shared",
              "A link to a record was handed to an app to send. Never the person, the link or its key.",
              {{"recordID", UUIDType{},
                "The record's id, so that its recording, transcription and opening can be joined. Never its title."},
               {"with", OneOf{{"transcript", "transcript_images"}},
                "What the copy holds: the transcript and the details, and the pictures with them."},
               {"via", OneOf{usage::wordsOf<usage::ShareViaWord>()}, "The app the share menu handed the link to."},
               {"ongoingAsked", Flag{}, "Whether the link asks to share every meeting the two are both in."}}};
    // Without a recordID this cannot be joined to record_shared; it serves for sizes alone.
    case Kind::shareEncrypted:
      return {"share_encrypted",
              "A share's copy was encrypted on this computer and sent. Never which record.",
              {{"sizeBucket", OneOf{usage::wordsOf<usage::ShareSizeBucket>()},
                "How large the sealed copy was, as a bucket."}}};
    // The recordID leads back to record_shared or record_shared_automatically, and `kind` tells
    // which of the two ways the record had been shared.
    case Kind::shareWithdrawn:
      return {"share_withdrawn",
              "The person withdrew a share from this computer.",
              {{"recordID", UUIDType{},
                "The record's id, so that its recording, transcription and opening can be joined. Never its title."},
               {"kind", OneOf{usage::wordsOf<usage::ShareKindWord>()},
                "A link, or a record shared by every meeting we are both in."}}};
    // This is the asker's event and standing_share_agreed that of the person who says yes. Neither
    // says who, so an ask cannot be paired with its answer from the properties.
    case Kind::standingShareRequested:
      return {"standing_share_requested",
              "The person asked another to share every meeting they are both in. Never who.",
              {}};
    case Kind::standingShareAgreed:
      return {"standing_share_agreed",
              "The person agreed to another's ask to share every meeting they are both in. Never who.",
              {}};
    // The side in `by` is seen from this computer. One pause is by this person for whoever made it
    // and by the other for whoever it was made with, so the two readings are not two pauses.
    case Kind::standingSharePaused:
      return {"standing_share_paused",
              "Sharing every meeting was paused, as this computer read it. Never with whom.",
              {{"by", OneOf{usage::wordsOf<usage::SharingBy>()}, "This person, or the other."}}};
    case Kind::standingShareStopped:
      return {"standing_share_stopped",
              "Sharing every meeting was stopped, as this computer read it. Never with whom.",
              {{"by", OneOf{usage::wordsOf<usage::SharingBy>()}, "This person, or the other."},
               {"sharedDeleted", Flag{}, "Whether what was shared was deleted for both."}}};
    case Kind::recordSharedAutomatically:
      return {"record_shared_automatically",
              "A record was shared by every meeting we are both in once its transcript was final.",
              {{"recordID", UUIDType{},
                "The record's id, so that its recording, transcription and opening can be joined. Never its title."},
               {"recipients", Count{}, "With how many people, never who."}}};
    // The number is that of the waiting update. The build that is running is in the envelope, here
    // as in update_declined.
    case Kind::updateOffered:
      return {"update_offered",
              "An update was downloaded and waits to install, said in the panel.",
              {{"build", Count{}, "The update's build number."}}};
    case Kind::updateDeclined:
      return {"update_declined",
              "An update was left for the next launch, by Install next time or the required update's Later.",
              {{"build", Count{}, "The update's build number."}}};
    // A computer that last ran build 120 and now starts 125 gives 120 in fromBuild and 125 in the
    // envelope. The next start of 125 is no newer than the last build run, so it gives no event.
    case Kind::updateInstalled:
      return {"update_installed",
              "This launch runs a newer build than the last one this computer ran; the build number is the envelope's.",
              {{"fromBuild", Count{}, "The build this computer updated from."}}};
    // Being below the minimum does not by itself stop recording. With build 125 running, a minimum
    // of 130 and only 128 in the feed, `available` is false and recording goes on; once the feed
    // holds 130 for this computer, it is refused.
    case Kind::updateRequired:
      return {"update_required",
              "This build is below the remote configuration's minimum, at launch.",
              {{"minimumBuild", Count{}, "The configuration's minimum build."},
               {"available", Flag{},
                "Whether the update feed holds a build at or above it that this computer may install; recording is "
                "refused only then."}}};
    // The build may be absent, and the property entries carry no mark for that. Only the sentence
    // says so, and whoever reads the events has to allow for it.
    case Kind::updateChecked:
      return {"update_checked",
              "A check for updates started by a person, from Check Now in Settings or Check for Updates… in the app's "
              "menu, ended. A check the app starts by itself records none.",
              {{"from", OneOf{usage::wordsOf<usage::UpdateCheckOrigin>()},
                "Where the check was started: the Updates card in Settings, or the app's menu."},
               {"outcome", OneOf{usage::wordsOf<usage::UpdateCheckOutcome>()},
                "What the check found: no newer build, a newer build, or the feed could not be read."},
               {"build", Count{}, "The found build's number; absent unless the outcome is found."}}};
    // More than ten means that the eleventh confirmed deletion within an hour brings the question
    // and the tenth does not. One answer covers the whole group, whose size is in `records`.
    case Kind::deletionQuestionAnswered:
      return {"deletion_question_answered",
              "The person answered the question about deletions this computer held and did not carry out by itself. "
              "Never which records.",
              {{"reason", OneOf{usage::wordsOf<usage::HeldDeletionWord>()},
                "A shared record's deletion this computer could not confirm, or more than ten confirmed deletions "
                "within an hour."},
               {"answer", OneOf{{"trash", "keep"}}, "Move to Trash, or Keep."},
               {"records", Count{}, "How many records the answer was for."}}};
    case Kind::reportOpened:
      return {"report_opened",
              "The Report a Bug window was opened.",
              {{"signedIn", Flag{}, "Whether the computer was signed in."}}};
    // The properties tell the report's shape and nothing of its content. `transcript` concerns the
    // spoken description, so it has something to act on only when hasRecording is true.
    case Kind::reportSubmitted:
      return {
          "report_submitted",
          "A problem report was submitted. No report's id and no word of it.",
          {{"hasRecording", Flag{}, "Whether it has a spoken description."},
           {"images", Count{}, "How many pictures."},
           {"hasText", Flag{}, "Whether it has words."},
           {"transcript", OneOf{{"wanted", "not_wanted"}}, "Whether its spoken description is to be transcribed."}}};
    case Kind::reportFailed:
      return {"report_failed",
              "A problem report could not be sent and the window said so.",
              {{"code", OneOf{errorCodeWords()}, "Which error."}}};
    case Kind::reportAbandoned:
      return {"report_abandoned",
              "The Report a Bug window was closed without sending.",
              {{"hadContent", Flag{}, "Whether anything had been entered."}}};
    // The click is recorded whatever came of it, so these events count tries. Only those with the
    // result for added stand for a picture in the report.
    case Kind::reportScreenshotTaken:
      return {
          "report_screenshot_taken",
          "Take a screenshot was clicked in the Report a Bug window. Never the picture.",
          {{"result", OneOf{usage::wordsOf<usage::ReportScreenshotResult>()}, "Added, nothing to take, or failed."}}};
    // A refused file is recorded as well: with ten pictures already there, an eleventh gives an
    // event but no picture.
    case Kind::reportImageDropped:
      return {"report_image_dropped",
              "A file was dropped on the Report a Bug window. Never its name.",
              {{"result", OneOf{usage::wordsOf<usage::ReportImageResult>()},
                "Added, not an image, too large, or past the ten."}}};
    case Kind::reportRecordingMade:
      return {"report_recording_made",
              "A spoken description was recorded in the Report a Bug window.",
              {{"seconds", Count{}, "Its length in whole seconds."}}};
    // Reports still waiting to be sent are counted, so the number can be higher than that of the
    // reports the service has received.
    case Kind::myReportsOpened:
      return {"my_reports_opened",
              "The My reports window was opened.",
              {{"count", Count{}, "How many reports it lists, those not sent yet among them."}}};
    // The status is the one at the moment of opening and is not corrected later.
    // report_message_added draws on the same list, so the two can be compared status by status.
    case Kind::reportPageOpened:
      return {"report_page_opened",
              "A report's page was opened in My reports. Never the report's id.",
              {{"status", OneOf{usage::wordsOf<usage::ReportStatusWord>()}, "The report's status when it happened."}}};
    case Kind::reportMessageAdded:
      return {"report_message_added",
              "The person added a message to a report. Never its words.",
              {{"status", OneOf{usage::wordsOf<usage::ReportStatusWord>()}, "The report's status when it happened."}}};
    case Kind::reportWithdrawn:
      return {"report_withdrawn", "The person withdrew a report. Never which.", {}};
  }
  // Reached only by a value that is none of the enumerators, such as a number cast to Kind. The
  // caller then gets an empty description without a name, where running off the end of the
  // function would be undefined behaviour.
  return {};
}

}  // namespace tallowmere
