#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <cstdio>
#include <cstdlib>

#include "base/EnumText.hpp"
#include "core/Events/NamingMethod.hpp"
#include "core/Logging/ErrorCode.hpp"
#include "packages/events/EventToken.hpp"
#include "packages/logging/FixedText.hpp"
#include "packages/logging/LogName.hpp"

// The closed lists of values that usage events carry, each case with its word. The words are
// wire values read by the service and by whoever reads the collected data, so each is fixed as
// written here. Lists whose cases mirror a type of a later area (the engine, the screen quality,
// shares, held deletions, report statuses) are kept here too, so that every word is in one place;
// the areas that own those types turn them into these.
namespace tallowmere::usage {

enum class LengthBucket {
  underOneMinute,
  oneToFive,
  fiveToFifteen,
  fifteenToThirty,
  thirtyToSixty,
  sixtyToOneTwenty,
  overOneTwenty
};
enum class RecordedSources {
  microphone,
  system,
  both,
  microphoneAndScreen,
  systemAndScreen,
  bothAndScreen,
  microphoneAndCamera,
  systemAndCamera,
  bothAndCamera,
  microphoneAndScreenAndCamera,
  systemAndScreenAndCamera,
  bothAndScreenAndCamera
};
enum class LimitOutcome { extended, finished, timedOut };
enum class AttendeeMethod { typed, pasted, screenshot };
enum class AttendeePlace { meetingWindow, library };
enum class SaveTiming { held, immediate };
enum class ChangedSetting {
  engine,
  name,
  transcriptsFolder,
  recordingsFolder,
  microphoneSwitch,
  systemAudioSwitch,
  maximumRecordingLength,
  markdownCopySwitch,
  screenSwitch,
  meetingWindow,
  cameraSwitch,
  cameraDevice,
  updates,
  updateChannel,
  transcriptionTransport,
  reportEmails
};
enum class UsedFeature {
  transcribeWithOpenAI,
  transcribeOnThisComputer,
  suggestNames,
  readScreenshot,
  useVoiceLibrary,
  meetingDetails,
  markChanged,
  nameSpeakers,
  attendeeRename,
  libraryOpened,
  recordRenamed,
  recordDeleted,
  playRecord,
  screenshotOpened,
  screenshotRemoved
};
enum class EntryMethod { app, intent, launch };
enum class StoreRebuildReason { firstLaunch, unreadable, upgradeFailed };
enum class CopyReason { completed, titleChanged, attendeesChanged, speakersNamed, renamed, turnMoved, speakersReset };
enum class CopyOutcome { written, waiting, moved };
enum class ReassignTarget { named, unnamed, user };
enum class RetrySource { errorButton, fileMenu, rowMenu };
enum class PersonMergeSource { rename, menu, selection };
enum class EditedField { title, people, series, group };
enum class CopyScope { whole, selection, turns };
enum class JumpSource { speakersView, strip };
enum class ExportStopReason { failed, cancelled, notEnoughSpace };
enum class ScreenStopReason { switchedOff, diskFull, permissionRevoked, failed };
enum class ImportedKind { m4a, mp3, wav, aiff, caf, mp4, mov, other };
enum class MeetingWindowShowing { byItself, fromPanel };
enum class ImageKind { screenshot, photo, dropped, still, attendees };
enum class ImageAdding { dropped, pasted };
enum class SizeBucket { under10MB, under100MB, under500MB, under2GB, over2GB };
enum class CameraStopReason { switchedOff, diskFull, permissionRevoked, cameraLost, finished };
enum class RecordingKind { audio, screen, camera };
enum class RecordingSizeBucket { under100MB, upTo1GB, upTo5GB, over5GB };
enum class DownloadReason { play, clip, forExport };
enum class RemovedBy { space, person };
enum class ShareSizeBucket { under1MB, upTo10MB, upTo100MB, over100MB };
enum class SharingBy { me, them };
enum class ReportScreenshotResult { added, nothingToTake, failed };
enum class ReportImageResult { added, notImage, tooLarge, limit };
enum class ApprovalDeviceKind { mac, iphone, web };
enum class ApprovalAnswerWord { approved, notMe, wrongCodes, expired };
enum class WebOpenSource { settings, menu, recordMenu, recordView };
enum class AcknowledgementsSource { settings, menu };
enum class OpenSource { list, search, share, notification };
enum class UpdateCheckOrigin { settings, menu };
enum class UpdateCheckOutcome { noneFound, found, failed };
enum class EngineWord { onThisComputer, openAI };
enum class ScreenQualityWord { smallest, balanced, sharpest };
enum class ShareViaWord { messages, mail, copy, other };
enum class HeldDeletionWord { sharedUnproved, many };
enum class ShareKindWord { link, standing };
enum class ReportStatusWord { received, acknowledged, waiting, inSprint, fixed, notABug, closed };
enum class SyncFailure { unreachable, refused };

// One case of a list and its word.
template <typename E>
struct WordCase {
  E value;
  marlowgate::FixedText word;
};

// The words of one list, in declaration order.
template <typename E>
struct Words;

template <>
struct Words<LengthBucket> {
  static constexpr std::array<WordCase<LengthBucket>, 7> cases{{
      {LengthBucket::underOneMinute, "under_1_min"},
      {LengthBucket::oneToFive, "1_to_5_min"},
      {LengthBucket::fiveToFifteen, "5_to_15_min"},
      {LengthBucket::fifteenToThirty, "15_to_30_min"},
      {LengthBucket::thirtyToSixty, "30_to_60_min"},
      {LengthBucket::sixtyToOneTwenty, "60_to_120_min"},
      {LengthBucket::overOneTwenty, "over_120_min"},
  }};
};
template <>
struct Words<RecordedSources> {
  static constexpr std::array<WordCase<RecordedSources>, 12> cases{{
      {RecordedSources::microphone, "microphone"},
      {RecordedSources::system, "system"},
      {RecordedSources::both, "both"},
      {RecordedSources::microphoneAndScreen, "microphone_screen"},
      {RecordedSources::systemAndScreen, "system_screen"},
      {RecordedSources::bothAndScreen, "both_screen"},
      {RecordedSources::microphoneAndCamera, "microphone_camera"},
      {RecordedSources::systemAndCamera, "system_camera"},
      {RecordedSources::bothAndCamera, "both_camera"},
      {RecordedSources::microphoneAndScreenAndCamera, "microphone_screen_camera"},
      {RecordedSources::systemAndScreenAndCamera, "system_screen_camera"},
      {RecordedSources::bothAndScreenAndCamera, "both_screen_camera"},
  }};
};
template <>
struct Words<LimitOutcome> {
  static constexpr std::array<WordCase<LimitOutcome>, 3> cases{{
      {LimitOutcome::extended, "extended"},
      {LimitOutcome::finished, "finished"},
      {LimitOutcome::timedOut, "timed_out"},
  }};
};
template <>
struct Words<AttendeeMethod> {
  static constexpr std::array<WordCase<AttendeeMethod>, 3> cases{{
      {AttendeeMethod::typed, "typed"},
      {AttendeeMethod::pasted, "pasted"},
      {AttendeeMethod::screenshot, "screenshot"},
  }};
};
template <>
struct Words<AttendeePlace> {
  static constexpr std::array<WordCase<AttendeePlace>, 2> cases{{
      {AttendeePlace::meetingWindow, "meeting"},
      {AttendeePlace::library, "library"},
  }};
};
template <>
struct Words<SaveTiming> {
  static constexpr std::array<WordCase<SaveTiming>, 2> cases{{
      {SaveTiming::held, "held"},
      {SaveTiming::immediate, "immediate"},
  }};
};
template <>
struct Words<ChangedSetting> {
  static constexpr std::array<WordCase<ChangedSetting>, 16> cases{{
      {ChangedSetting::engine, "engine"},
      {ChangedSetting::name, "name"},
      {ChangedSetting::transcriptsFolder, "transcripts_folder"},
      {ChangedSetting::recordingsFolder, "recordings_folder"},
      {ChangedSetting::microphoneSwitch, "microphone_switch"},
      {ChangedSetting::systemAudioSwitch, "system_audio_switch"},
      {ChangedSetting::maximumRecordingLength, "maximum_recording_length"},
      {ChangedSetting::markdownCopySwitch, "markdown_copy"},
      {ChangedSetting::screenSwitch, "screen_switch"},
      {ChangedSetting::meetingWindow, "meeting_window"},
      {ChangedSetting::cameraSwitch, "camera_switch"},
      {ChangedSetting::cameraDevice, "camera_device"},
      {ChangedSetting::updates, "updates"},
      {ChangedSetting::updateChannel, "update_channel"},
      {ChangedSetting::transcriptionTransport, "transcription_transport"},
      {ChangedSetting::reportEmails, "report_emails"},
  }};
};
template <>
struct Words<UsedFeature> {
  static constexpr std::array<WordCase<UsedFeature>, 15> cases{{
      {UsedFeature::transcribeWithOpenAI, "openai_transcription"},
      {UsedFeature::transcribeOnThisComputer, "local_transcription"},
      {UsedFeature::suggestNames, "name_suggestions"},
      {UsedFeature::readScreenshot, "screenshot_reading"},
      {UsedFeature::useVoiceLibrary, "voice_library"},
      {UsedFeature::meetingDetails, "meeting_details"},
      {UsedFeature::markChanged, "mark_changed"},
      {UsedFeature::nameSpeakers, "name_speakers"},
      {UsedFeature::attendeeRename, "attendee_rename"},
      {UsedFeature::libraryOpened, "library_opened"},
      {UsedFeature::recordRenamed, "record_renamed"},
      {UsedFeature::recordDeleted, "record_deleted"},
      {UsedFeature::playRecord, "play_record"},
      {UsedFeature::screenshotOpened, "screenshot_opened"},
      {UsedFeature::screenshotRemoved, "screenshot_removed"},
  }};
};
template <>
struct Words<EntryMethod> {
  static constexpr std::array<WordCase<EntryMethod>, 3> cases{{
      {EntryMethod::app, "app"},
      {EntryMethod::intent, "intent"},
      {EntryMethod::launch, "launch"},
  }};
};
template <>
struct Words<StoreRebuildReason> {
  static constexpr std::array<WordCase<StoreRebuildReason>, 3> cases{{
      {StoreRebuildReason::firstLaunch, "first_launch"},
      {StoreRebuildReason::unreadable, "unreadable"},
      {StoreRebuildReason::upgradeFailed, "upgrade_failed"},
  }};
};
template <>
struct Words<NamingMethod> {
  static constexpr std::array<WordCase<NamingMethod>, 9> cases{{
      {NamingMethod::typed, "typed"},
      {NamingMethod::chosenFromRecord, "chosen_from_record"},
      {NamingMethod::chosenFromLibrary, "chosen_from_library"},
      {NamingMethod::proposal, "proposal"},
      {NamingMethod::merged, "merged"},
      {NamingMethod::notParticipant, "not_participant"},
      {NamingMethod::speakersView, "speakers_view"},
      {NamingMethod::confirmedSuggestion, "confirmed_suggestion"},
      {NamingMethod::voiceLine, "voice_line"},
  }};
};
template <>
struct Words<CopyReason> {
  static constexpr std::array<WordCase<CopyReason>, 7> cases{{
      {CopyReason::completed, "completed"},
      {CopyReason::titleChanged, "title_changed"},
      {CopyReason::attendeesChanged, "attendees_changed"},
      {CopyReason::speakersNamed, "speakers_named"},
      {CopyReason::renamed, "renamed"},
      {CopyReason::turnMoved, "turn_moved"},
      {CopyReason::speakersReset, "speakers_reset"},
  }};
};
template <>
struct Words<CopyOutcome> {
  static constexpr std::array<WordCase<CopyOutcome>, 3> cases{{
      {CopyOutcome::written, "written"},
      {CopyOutcome::waiting, "waiting"},
      {CopyOutcome::moved, "moved"},
  }};
};
template <>
struct Words<ReassignTarget> {
  static constexpr std::array<WordCase<ReassignTarget>, 3> cases{{
      {ReassignTarget::named, "named"},
      {ReassignTarget::unnamed, "unnamed"},
      {ReassignTarget::user, "user"},
  }};
};
template <>
struct Words<RetrySource> {
  static constexpr std::array<WordCase<RetrySource>, 3> cases{{
      {RetrySource::errorButton, "error_button"},
      {RetrySource::fileMenu, "file_menu"},
      {RetrySource::rowMenu, "row_menu"},
  }};
};
template <>
struct Words<PersonMergeSource> {
  static constexpr std::array<WordCase<PersonMergeSource>, 3> cases{{
      {PersonMergeSource::rename, "rename"},
      {PersonMergeSource::menu, "menu"},
      {PersonMergeSource::selection, "selection"},
  }};
};
template <>
struct Words<EditedField> {
  static constexpr std::array<WordCase<EditedField>, 4> cases{{
      {EditedField::title, "title"},
      {EditedField::people, "people"},
      {EditedField::series, "series"},
      {EditedField::group, "group"},
  }};
};
template <>
struct Words<CopyScope> {
  static constexpr std::array<WordCase<CopyScope>, 3> cases{{
      {CopyScope::whole, "whole"},
      {CopyScope::selection, "selection"},
      {CopyScope::turns, "turns"},
  }};
};
template <>
struct Words<JumpSource> {
  static constexpr std::array<WordCase<JumpSource>, 2> cases{{
      {JumpSource::speakersView, "speakers_view"},
      {JumpSource::strip, "strip"},
  }};
};
template <>
struct Words<ExportStopReason> {
  static constexpr std::array<WordCase<ExportStopReason>, 3> cases{{
      {ExportStopReason::failed, "failed"},
      {ExportStopReason::cancelled, "cancelled"},
      {ExportStopReason::notEnoughSpace, "not_enough_space"},
  }};
};
template <>
struct Words<ScreenStopReason> {
  static constexpr std::array<WordCase<ScreenStopReason>, 4> cases{{
      {ScreenStopReason::switchedOff, "switched_off"},
      {ScreenStopReason::diskFull, "disk_full"},
      {ScreenStopReason::permissionRevoked, "permission_revoked"},
      {ScreenStopReason::failed, "failed"},
  }};
};
template <>
struct Words<ImportedKind> {
  static constexpr std::array<WordCase<ImportedKind>, 8> cases{{
      {ImportedKind::m4a, "m4a"},
      {ImportedKind::mp3, "mp3"},
      {ImportedKind::wav, "wav"},
      {ImportedKind::aiff, "aiff"},
      {ImportedKind::caf, "caf"},
      {ImportedKind::mp4, "mp4"},
      {ImportedKind::mov, "mov"},
      {ImportedKind::other, "other"},
  }};
};
template <>
struct Words<MeetingWindowShowing> {
  static constexpr std::array<WordCase<MeetingWindowShowing>, 2> cases{{
      {MeetingWindowShowing::byItself, "by_itself"},
      {MeetingWindowShowing::fromPanel, "from_panel"},
  }};
};
template <>
struct Words<ImageKind> {
  static constexpr std::array<WordCase<ImageKind>, 5> cases{{
      {ImageKind::screenshot, "screenshot"},
      {ImageKind::photo, "photo"},
      {ImageKind::dropped, "dropped"},
      {ImageKind::still, "still"},
      {ImageKind::attendees, "attendees"},
  }};
};
template <>
struct Words<ImageAdding> {
  static constexpr std::array<WordCase<ImageAdding>, 2> cases{{
      {ImageAdding::dropped, "dropped"},
      {ImageAdding::pasted, "pasted"},
  }};
};
template <>
struct Words<SizeBucket> {
  static constexpr std::array<WordCase<SizeBucket>, 5> cases{{
      {SizeBucket::under10MB, "under_10_mb"},
      {SizeBucket::under100MB, "10_to_100_mb"},
      {SizeBucket::under500MB, "100_to_500_mb"},
      {SizeBucket::under2GB, "500_mb_to_2_gb"},
      {SizeBucket::over2GB, "over_2_gb"},
  }};
};
template <>
struct Words<CameraStopReason> {
  static constexpr std::array<WordCase<CameraStopReason>, 5> cases{{
      {CameraStopReason::switchedOff, "switched_off"},
      {CameraStopReason::diskFull, "disk_full"},
      {CameraStopReason::permissionRevoked, "permission_revoked"},
      {CameraStopReason::cameraLost, "camera_lost"},
      {CameraStopReason::finished, "finished"},
  }};
};
template <>
struct Words<RecordingKind> {
  static constexpr std::array<WordCase<RecordingKind>, 3> cases{{
      {RecordingKind::audio, "audio"},
      {RecordingKind::screen, "screen"},
      {RecordingKind::camera, "camera"},
  }};
};
template <>
struct Words<RecordingSizeBucket> {
  static constexpr std::array<WordCase<RecordingSizeBucket>, 4> cases{{
      {RecordingSizeBucket::under100MB, "under_100mb"},
      {RecordingSizeBucket::upTo1GB, "100mb_to_1gb"},
      {RecordingSizeBucket::upTo5GB, "1gb_to_5gb"},
      {RecordingSizeBucket::over5GB, "over_5gb"},
  }};
};
template <>
struct Words<DownloadReason> {
  static constexpr std::array<WordCase<DownloadReason>, 3> cases{{
      {DownloadReason::play, "play"},
      {DownloadReason::clip, "clip"},
      {DownloadReason::forExport, "export"},
  }};
};
template <>
struct Words<RemovedBy> {
  static constexpr std::array<WordCase<RemovedBy>, 2> cases{{
      {RemovedBy::space, "space"},
      {RemovedBy::person, "person"},
  }};
};
template <>
struct Words<ShareSizeBucket> {
  static constexpr std::array<WordCase<ShareSizeBucket>, 4> cases{{
      {ShareSizeBucket::under1MB, "under_1mb"},
      {ShareSizeBucket::upTo10MB, "1mb_to_10mb"},
      {ShareSizeBucket::upTo100MB, "10mb_to_100mb"},
      {ShareSizeBucket::over100MB, "over_100mb"},
  }};
};
template <>
struct Words<SharingBy> {
  static constexpr std::array<WordCase<SharingBy>, 2> cases{{
      {SharingBy::me, "me"},
      {SharingBy::them, "them"},
  }};
};
template <>
struct Words<ReportScreenshotResult> {
  static constexpr std::array<WordCase<ReportScreenshotResult>, 3> cases{{
      {ReportScreenshotResult::added, "added"},
      {ReportScreenshotResult::nothingToTake, "nothing_to_take"},
      {ReportScreenshotResult::failed, "failed"},
  }};
};
template <>
struct Words<ReportImageResult> {
  static constexpr std::array<WordCase<ReportImageResult>, 4> cases{{
      {ReportImageResult::added, "added"},
      {ReportImageResult::notImage, "not_image"},
      {ReportImageResult::tooLarge, "too_large"},
      {ReportImageResult::limit, "limit"},
  }};
};
template <>
struct Words<ApprovalDeviceKind> {
  static constexpr std::array<WordCase<ApprovalDeviceKind>, 3> cases{{
      {ApprovalDeviceKind::mac, "mac"},
      {ApprovalDeviceKind::iphone, "iphone"},
      {ApprovalDeviceKind::web, "web"},
  }};
};
template <>
struct Words<ApprovalAnswerWord> {
  static constexpr std::array<WordCase<ApprovalAnswerWord>, 4> cases{{
      {ApprovalAnswerWord::approved, "approved"},
      {ApprovalAnswerWord::notMe, "not_me"},
      {ApprovalAnswerWord::wrongCodes, "wrong_codes"},
      {ApprovalAnswerWord::expired, "expired"},
  }};
};
template <>
struct Words<WebOpenSource> {
  static constexpr std::array<WordCase<WebOpenSource>, 4> cases{{
      {WebOpenSource::settings, "settings"},
      {WebOpenSource::menu, "menu"},
      {WebOpenSource::recordMenu, "record_menu"},
      {WebOpenSource::recordView, "record_view"},
  }};
};
template <>
struct Words<AcknowledgementsSource> {
  static constexpr std::array<WordCase<AcknowledgementsSource>, 2> cases{{
      {AcknowledgementsSource::settings, "settings"},
      {AcknowledgementsSource::menu, "menu"},
  }};
};
template <>
struct Words<OpenSource> {
  static constexpr std::array<WordCase<OpenSource>, 4> cases{{
      {OpenSource::list, "list"},
      {OpenSource::search, "search"},
      {OpenSource::share, "share"},
      {OpenSource::notification, "notification"},
  }};
};
template <>
struct Words<UpdateCheckOrigin> {
  static constexpr std::array<WordCase<UpdateCheckOrigin>, 2> cases{{
      {UpdateCheckOrigin::settings, "settings"},
      {UpdateCheckOrigin::menu, "menu"},
  }};
};
template <>
struct Words<UpdateCheckOutcome> {
  static constexpr std::array<WordCase<UpdateCheckOutcome>, 3> cases{{
      {UpdateCheckOutcome::noneFound, "none_found"},
      {UpdateCheckOutcome::found, "found"},
      {UpdateCheckOutcome::failed, "failed"},
  }};
};
template <>
struct Words<EngineWord> {
  static constexpr std::array<WordCase<EngineWord>, 2> cases{{
      {EngineWord::onThisComputer, "on_this_mac"},
      {EngineWord::openAI, "openai"},
  }};
};
template <>
struct Words<ScreenQualityWord> {
  static constexpr std::array<WordCase<ScreenQualityWord>, 3> cases{{
      {ScreenQualityWord::smallest, "smallest"},
      {ScreenQualityWord::balanced, "balanced"},
      {ScreenQualityWord::sharpest, "sharpest"},
  }};
};
template <>
struct Words<ShareViaWord> {
  static constexpr std::array<WordCase<ShareViaWord>, 4> cases{{
      {ShareViaWord::messages, "messages"},
      {ShareViaWord::mail, "mail"},
      {ShareViaWord::copy, "copy"},
      {ShareViaWord::other, "other"},
  }};
};
template <>
struct Words<HeldDeletionWord> {
  static constexpr std::array<WordCase<HeldDeletionWord>, 2> cases{{
      {HeldDeletionWord::sharedUnproved, "shared_unproved"},
      {HeldDeletionWord::many, "many"},
  }};
};
template <>
struct Words<ShareKindWord> {
  static constexpr std::array<WordCase<ShareKindWord>, 2> cases{{
      {ShareKindWord::link, "link"},
      {ShareKindWord::standing, "standing"},
  }};
};
template <>
struct Words<ReportStatusWord> {
  static constexpr std::array<WordCase<ReportStatusWord>, 7> cases{{
      {ReportStatusWord::received, "received"},
      {ReportStatusWord::acknowledged, "acknowledged"},
      {ReportStatusWord::waiting, "waiting"},
      {ReportStatusWord::inSprint, "in_sprint"},
      {ReportStatusWord::fixed, "fixed"},
      {ReportStatusWord::notABug, "not_a_bug"},
      {ReportStatusWord::closed, "closed"},
  }};
};

template <typename E>
concept WordList = requires {
  Words<E>::cases;
};

// The case's word as a token of the vocabulary.
template <WordList E>
constexpr marlowgate::EventToken token(E value) {
  return marlowgate::EventToken(Words<E>::cases[static_cast<std::size_t>(value)].word);
}

// Every case, in declaration order.
template <WordList E>
std::vector<E> allCases() {
  std::vector<E> all;
  for (const auto& entry : Words<E>::cases) all.push_back(entry.value);
  return all;
}

// Every word, in declaration order: what a description lists as the words a property allows.
template <WordList E>
std::vector<std::string> wordsOf() {
  std::vector<std::string> words;
  for (const auto& entry : Words<E>::cases) words.emplace_back(entry.word.text());
  return words;
}

// The case whose word is exactly `word` (letter case included), if any.
template <WordList E>
std::optional<E> fromWord(std::string_view word) {
  for (const auto& entry : Words<E>::cases)
    if (entry.word.text() == word) return entry.value;
  return std::nullopt;
}

// The case whose word is the stored text of a value of another area's type, for the types whose
// texts are these words. A value without such a word is a programming error and stops the program.
template <WordList W, base::HasEnumTexts E>
W sameWord(E value) {
  auto found = fromWord<W>(base::toText(value));
  if (!found) {
    std::fprintf(stderr, "no usage word for \"%.*s\"\n", static_cast<int>(base::toText(value).size()),
                 base::toText(value).data());
    std::abort();
  }
  return *found;
}

// The word as a log token, for the lines that name a naming method, a copy's reason or an imported
// file's kind.
template <WordList E>
constexpr marlowgate::LogToken logToken(E value) {
  return marlowgate::LogToken(Words<E>::cases[static_cast<std::size_t>(value)].word);
}

// Why sync stopped short; written as the dotted code of its error.
ErrorCode error(SyncFailure failure);

// A length in seconds as a bucket: with m minutes, the first of m < 1, 5, 15, 30, 60, 120 (every
// bound strict); a negative length is under a minute, a length that is not a number over 120.
LengthBucket lengthBucket(double seconds);
// Whole minutes, rounded up; 0 unless the seconds are more than 0.
std::int64_t wholeMinutes(double seconds);
// Sizes in decimal bytes, each bucket named by its upper bound.
SizeBucket sizeBucket(std::int64_t bytes);
RecordingSizeBucket recordingSizeBucket(std::int64_t bytes);
ShareSizeBucket shareSizeBucket(std::int64_t bytes);
// An imported file's kind by its extension (without the dot), in any letter case.
ImportedKind importedKind(std::string_view extension);

}  // namespace tallowmere::usage
