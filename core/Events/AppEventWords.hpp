/*
 * Defines the closed sets of words that usage events may use about the program itself. Each enum
 * has a Words specialisation whose constexpr table pairs its values with the text that stands for
 * them. Code passes the enum values around, and the text is written in these tables alone. The
 * enum and its table are separate lists, so a value is added, renamed or removed in both.
 */
#pragma once

#include "core/Events/WordList.hpp"

// The words of what usage events tell of the program itself: settings changed, features used, how
// it was entered, the store rebuilt, pages opened and update checks.
namespace tallowmere::usage {

// The word need not mirror the enumerator: markdownCopySwitch is written "markdown_copy", while
// microphoneSwitch keeps its ending as "microphone_switch".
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
// Several words here are phrased differently from their enumerators, such as
// transcribeOnThisComputer, written "local_transcription", so take the word from the table and do
// not derive it from the name.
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
// Has its own type although it shares "settings" and "menu" with the two enums below, so the
// compiler rejects a source meant for another event.
enum class WebOpenSource { settings, menu, recordMenu, recordView };
enum class AcknowledgementsSource { settings, menu };
enum class UpdateCheckOrigin { settings, menu };
enum class UpdateCheckOutcome { noneFound, found, failed };

// The array size is written by hand. A seventeenth entry does not compile until the 16 is raised,
// and the size should not be raised without adding an entry, as std::array does not require its
// initialiser to be full.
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

// Fifteen entries for fifteen features, in the order of the enum, which makes a missing one easy
// to spot by eye.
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

// These words equal their enumerator names, yet they are still spelled out, so renaming an
// enumerator leaves the text unchanged.
template <>
struct Words<EntryMethod> {
  static constexpr std::array<WordCase<EntryMethod>, 3> cases{{
      {EntryMethod::app, "app"},
      {EntryMethod::intent, "intent"},
      {EntryMethod::launch, "launch"},
  }};
};

// Names of two words are written in lower case with an underscore, so firstLaunch becomes
// "first_launch".
template <>
struct Words<StoreRebuildReason> {
  static constexpr std::array<WordCase<StoreRebuildReason>, 3> cases{{
      {StoreRebuildReason::firstLaunch, "first_launch"},
      {StoreRebuildReason::unreadable, "unreadable"},
      {StoreRebuildReason::upgradeFailed, "upgrade_failed"},
  }};
};

// Tells the menu of a record, "record_menu", apart from the program's "menu".
template <>
struct Words<WebOpenSource> {
  static constexpr std::array<WordCase<WebOpenSource>, 4> cases{{
      {WebOpenSource::settings, "settings"},
      {WebOpenSource::menu, "menu"},
      {WebOpenSource::recordMenu, "record_menu"},
      {WebOpenSource::recordView, "record_view"},
  }};
};

// The same two words appear in the table for update checks. A word identifies a value only
// together with the enum it belongs to.
template <>
struct Words<AcknowledgementsSource> {
  static constexpr std::array<WordCase<AcknowledgementsSource>, 2> cases{{
      {AcknowledgementsSource::settings, "settings"},
      {AcknowledgementsSource::menu, "menu"},
  }};
};

template <>
struct Words<UpdateCheckOrigin> {
  static constexpr std::array<WordCase<UpdateCheckOrigin>, 2> cases{{
      {UpdateCheckOrigin::settings, "settings"},
      {UpdateCheckOrigin::menu, "menu"},
  }};
};

// A check that found nothing and a check that failed have separate words, so a failure is not
// counted as being up to date.
template <>
struct Words<UpdateCheckOutcome> {
  static constexpr std::array<WordCase<UpdateCheckOutcome>, 3> cases{{
      {UpdateCheckOutcome::noneFound, "none_found"},
      {UpdateCheckOutcome::found, "found"},
      {UpdateCheckOutcome::failed, "failed"},
  }};
};

}  // namespace tallowmere::usage
