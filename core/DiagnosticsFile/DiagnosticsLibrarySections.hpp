/*
 * Holds plain value records for the library side of the diagnostics file. Each record pairs its
 * data members with a compile-time tuple called fields, which ties a key to a pointer to a member,
 * so that one list can drive code that walks the record. The records look nothing up themselves:
 * other code fills the members over their defaults, and two records compare by value. A new member
 * needs both its declaration and an entry in the list, and the compiler does not notice a missing
 * entry.
 */
#pragma once

// The sections of the diagnostics file about this computer's library: the setup, the counts, the store and playback
// (DiagnosticsSections.hpp says what every section keeps to).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/DiagnosticsFile/DiagnosticsFields.hpp"
#include "core/Store/RecordStoreCounts.hpp"
#include "packages/formats/Timestamp.hpp"
#include "packages/logging/DiagnosticToken.hpp"

namespace tallowmere::diagnostics {

using marlowgate::DiagnosticToken;
using marlowgate::Timestamp;

// Settings and permissions, reduced to flags, tokens and one number. A saved key and an entered
// name appear only as yes or no, and the two folders as tokens such as not_chosen and own_storage,
// not as paths. A new setting has to be reduced in the same way before it gets a member here.
struct Setup {
  DiagnosticToken engine{"openai"};
  bool openAIKeySaved = false;
  bool nameEntered = false;
  DiagnosticToken transcriptsFolder{"not_chosen"};
  bool markdownCopy = false;
  DiagnosticToken recordingsFolder{"own_storage"};
  DiagnosticToken microphonePermission{"not_asked"};
  bool hasReceivedSystemAudio = false;
  // This flag and the next start as true, as do meetingWindowShown, meetingAttendeesOpen and
  // meetingScreenshotsOpen. A default Setup is therefore not an all-off state, and code that skips
  // one of these reports it as on.
  bool microphoneOn = true;
  bool systemAudioOn = true;
  bool openAIModelsLoaded = false;
  // Whole hours only, so 90 minutes has no exact value here.
  std::int64_t maximumRecordingHours = 4;
  bool screenOn = false;
  // The permissions start from different tokens: not_granted here, not_asked for the microphone
  // and the camera, unknown for notifications. No single token marks a permission that was left at
  // its default.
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

  // The list stands after the members because the initializer of a static member sees only names
  // declared above it, unlike the default values of ordinary members. The tuple deduces its type
  // from the entries, so flags, tokens and a number can share one list. The key is a separate
  // string: renaming a member does not rename its key.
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
  // Compares the members in declaration order and stops at the first difference. The tuple is
  // static and takes no part, so a member missing from the list still counts here. If a member's
  // type had no operator==, this one would be deleted, and the error would appear only where two
  // Setups are compared.
  bool operator==(const Setup&) const = default;
};

// Totals that start at 0 and are not tied to each other. A 0 does not tell a total that was
// counted and came to nothing from one that was never filled in.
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
  // An amount in bytes, like screenBytesFreed below, not a number of items. The width matters
  // here: 5,000,000,000 bytes fit in 64 bits, while a signed 32-bit integer ends at 2,147,483,647.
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

  // The members share one type, so an entry that pairs a key with the wrong member still compiles.
  // With the key copiesMoved set against copiesWaiting, 3 waiting copies would be reported as 3
  // moved ones. Check the string against the pointer in each entry that is added or changed.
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
  // Starts as ok, so code that finds the store in another state has to set it. In a brace
  // initializer the inherited counts come first and this member second.
  DiagnosticToken state{"ok"};

  // Apart from state, these members are inherited, so a pointer such as &Store::records has the
  // type of a pointer into the base class that declares it, and field has to accept that type too.
  // One key differs from its member: userNameStale goes under recordsWaitingForUserName. A count
  // added to the base does not enter the list by itself.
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
  // Compares the inherited counts first, through the base's own operator==, and then state. Two
  // Stores can therefore be unequal though their listed fields agree, if a count outside the list
  // differs.
  bool operator==(const Store&) const = default;
};

// Two separate tallies. Nothing here keeps failed at or below started, and both start at 0, so a
// failure rate worked out from them has to allow for division by zero.
struct Playback {
  std::int64_t started = 0;
  std::int64_t failed = 0;

  static constexpr std::tuple fields{field("started", &Playback::started), field("failed", &Playback::failed)};
  bool operator==(const Playback&) const = default;
};

}  // namespace tallowmere::diagnostics
