/*
 * Turns a snapshot of the app's state into one DiagnosticsFile. DiagnosticsBuilder::make calls a
 * helper for most sections, and the helpers read the State and the AppEnvironment inside it
 * without changing either. Facts that may be absent are tested first, and a section without them
 * keeps its defaults. States and choices become fixed tokens, while the user name and the OpenAI
 * key are reduced to yes or no. Some helpers do more than copy: they read transcripts, the secret
 * store or the files beside the record store.
 */
#include "core/DiagnosticsFile/DiagnosticsBuilder.hpp"
#include "core/Store/RecordStoreFiles.hpp"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string_view>
#include <variant>

#include "base/EnumText.hpp"
#include "core/Capture/CaptureEngine.hpp"
#include "core/Capture/SessionClock.hpp"
#include "core/Configuration/RemoteConfigHolder.hpp"
#include "core/Diagnostics/SigningFacts.hpp"
#include "core/DiagnosticsFile/DiagnosticsTokens.hpp"
#include "core/Environment/LoginItem.hpp"
#include "core/Environment/MachineFacts.hpp"
#include "core/Secrets/SecretStore.hpp"
#include "core/Settings/AccountSettings.hpp"
#include "core/Settings/LibrarySettings.hpp"
#include "core/Settings/OpenAIKeyState.hpp"
#include "core/Settings/RecordingSettings.hpp"
#include "core/Settings/TranscriptionSettings.hpp"
#include "core/Settings/UpdateChannel.hpp"
#include "core/Settings/UpdateSettings.hpp"
#include "core/Settings/WindowSettings.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Transcript/TranscriptStore.hpp"
#include "packages/logging/KeptLog.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {
namespace {

using marlowgate::DiagnosticToken;
using marlowgate::Timestamp;

// The same notChosen state gets two words: with no folder chosen, recordings report "own_storage"
// and transcripts "not_chosen". The switch has no default, so a compiler that warns about
// unhandled enumerators can point out a new choice.
DiagnosticToken folderToken(DiagnosticsBuilder::FolderChoice choice, bool isRecordings) {
  switch (choice) {
    case DiagnosticsBuilder::FolderChoice::chosen:
      return DiagnosticToken("chosen");
    case DiagnosticsBuilder::FolderChoice::unreachable:
      return DiagnosticToken("unreachable");
    case DiagnosticsBuilder::FolderChoice::notChosen:
      break;
  }
  return isRecordings ? DiagnosticToken("own_storage") : DiagnosticToken("not_chosen");
}

// The microphone's and the camera's permissions have the same three states and the same tokens.
template <typename Permission>
DiagnosticToken permissionToken(Permission permission) {
  switch (permission) {
    case Permission::allowed:
      return DiagnosticToken("allowed");
    case Permission::refused:
      return DiagnosticToken("refused");
    // Leaves the switch so that the return below also serves as the fallback, which gives the
    // function a result on every path.
    case Permission::notAsked:
      break;
  }
  return DiagnosticToken("not_asked");
}

DiagnosticToken storeStateToken(AppModelStoreState state) {
  switch (state) {
    case AppModelStoreState::rebuilt:
      return DiagnosticToken("rebuilt");
    case AppModelStoreState::unreadable:
      return DiagnosticToken("unreadable");
    case AppModelStoreState::newerVersion:
      return DiagnosticToken("newer_version");
    // The ok state shares the final return, so a value outside the listed states would also read
    // as "ok". A new state needs its own case.
    case AppModelStoreState::ok:
      break;
  }
  return DiagnosticToken("ok");
}

DiagnosticToken updateOutcomeToken(DiagnosticsBuilder::UpdateCheckOutcome outcome) {
  switch (outcome) {
    case DiagnosticsBuilder::UpdateCheckOutcome::found:
      return DiagnosticToken("found");
    case DiagnosticsBuilder::UpdateCheckOutcome::failed:
      return DiagnosticToken("failed");
    // Shares the final return, so a new outcome without a case of its own would be reported as
    // "none_found".
    case DiagnosticsBuilder::UpdateCheckOutcome::noneFound:
      break;
  }
  return DiagnosticToken("none_found");
}

// A moment kept as a platform time, at the local offset in force then.
Timestamp diagnosticsMoment(std::chrono::system_clock::time_point at) { return Timestamp::inLocalZone(at); }

// The build text as a decimal whole number (an optional sign, digits only); one that does not read
// counts as the largest number, so it never asks for an update.
std::int64_t buildNumber(std::string_view text) {
  // A copy used only for the check; text keeps its sign for the conversion. "+-5" fails here,
  // because one sign is removed and the rest must be digits.
  std::string_view digits = text;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::numeric_limits<std::int64_t>::max();
  // std::from_chars reads a minus sign but not a plus, so the plus has to go: "+1204" gives 1204
  // and "-5" gives -5. The check above has already ruled out empty text, which front() needs.
  if (text.front() == '+') text.remove_prefix(1);
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Digits alone can still overflow 64 bits. Such a number gets the same largest value as text
  // that does not read, whatever its sign.
  if (error != std::errc() || end != text.data() + text.size()) return std::numeric_limits<std::int64_t>::max();
  return value;
}

marlowgate::DiagnosticsRunning runningOf(const DiagnosticsBuilder::State& state) {
  const AppEnvironment& environment = state.environment;
  marlowgate::DiagnosticsRunning::Given given;
  given.appVersion = environment.appInfo.version;
  given.build = environment.appInfo.build;
  given.commit = environment.appInfo.commit;
  given.treeModified = environment.appInfo.treeWasModified;
  // Without machine facts these members keep the defaults of Given, and the app's own version and
  // build are still reported.
  if (environment.machine) {
    given.osVersion = environment.machine->osVersion();
    given.osBuild = environment.machine->osBuild();
    given.model = environment.machine->modelIdentifier();
    given.locale = environment.machine->localeIdentifier();
    given.machineClass = diagnostics::tokenOf(environment.machine->machineClass());
    given.translated = environment.machine->isRunningTranslated();
  }
  const SigningFacts& signing = state.signing ? *state.signing : static_cast<const SigningFacts&>(NoSigningFacts());
  given.signingIdentifier = signing.identifier();
  given.sandboxed = signing.isSandboxed();
  given.entitlements = signing.entitlements();
  given.installID = environment.identifiers.installID;
  given.stalls = state.stalls;
  given.longestStallMs = state.longestStallMs;
  return marlowgate::DiagnosticsRunning(given);
}

// Tells whether a usable key exists without passing the key on. The setting is asked first, so the
// secret store is not read when no key is recorded. After that a failed read, a missing entry and
// an empty key all count as not saved.
bool openAIKeySaved(const AppEnvironment& environment) {
  const OpenAIKeyState stored = environment.settings.transcription().openAIKeyState();
  if (stored == OpenAIKeyState::none || !environment.secrets) return false;
  auto read = environment.secrets->read(SecretAccount::openAIKey);
  return read && *read && !(*read)->empty();
}

// Gathers the choices and permissions in force. Settings come straight from their stores, while
// the folder, microphone, camera and notification states come from the State, where the caller has
// already worked them out.
DiagnosticsFile::Setup setupOf(const DiagnosticsBuilder::State& state) {
  const AppEnvironment& environment = state.environment;
  const Settings& settings = environment.settings;
  DiagnosticsFile::Setup setup;
  setup.engine = diagnostics::tokenOf(state.engine);
  setup.openAIKeySaved = openAIKeySaved(environment);
  // Only whether a name was entered is kept; a name that is blank counts as not entered.
  setup.nameEntered = !diagnostics::isBlank(settings.transcription().userName());
  setup.transcriptsFolder = folderToken(state.transcriptsFolder, false);
  setup.markdownCopy = settings.library().markdownCopyOn();
  setup.recordingsFolder = folderToken(state.recordingsFolder, true);
  setup.microphonePermission = permissionToken(state.microphonePermission);
  setup.hasReceivedSystemAudio = settings.recording().hasReceivedSystemAudio();
  setup.microphoneOn = settings.recording().microphoneOn();
  setup.systemAudioOn = settings.recording().systemAudioOn();
  // Unlike the capture engine and the login item, openAIModels is used without a null test, so the
  // environment has to supply it.
  setup.openAIModelsLoaded = environment.transcription.openAIModels->loaded();
  setup.maximumRecordingHours = settings.recording().maximumRecordingHours();
  setup.screenOn = settings.recording().screenOn();
  // Without a capture engine there is nothing to ask, and the field keeps its default. With one,
  // each answer other than allowed becomes "not_granted".
  if (environment.recording.capture)
    setup.screenPermission = environment.recording.capture->screenPermission() == ScreenPermission::allowed
                                 ? DiagnosticToken("allowed")
                                 : DiagnosticToken("not_granted");
  setup.screenQuality = diagnostics::tokenOf(settings.recording().screenQuality());
  // A missing login item is reported as off, the same as one that is switched off.
  setup.opensAtLogin = environment.loginItem && environment.loginItem->isOn();
  setup.meetingWindowShown = settings.windows().meetingWindowShown();
  setup.cameraOn = settings.recording().cameraOn();
  setup.cameraPermission = permissionToken(state.cameraPermission);
  setup.notificationPermission = state.notificationPermission.permission;
  setup.notificationAlerts = state.notificationPermission.alerts;
  setup.meetingAttendeesOpen = settings.windows().meetingAttendeesOpen();
  setup.meetingScreenshotsOpen = settings.windows().meetingScreenshotsOpen();
  // A transport given in the State wins over the setting. Anything other than tallowmere is then
  // reported as "own_key".
  const auto transport =
      state.transcriptionTransport ? state.transcriptionTransport : settings.transcription().transcriptionTransport();
  setup.transcriptionTransport = transport == TranscriptionTransportChoice::tallowmere ? DiagnosticToken("tallowmere")
                                                                                       : DiagnosticToken("own_key");
  return setup;
}

// The transcript a failed transcription left in its folder, when it has gaps.
std::optional<Transcript> partialLeftBehind(const FoundRecording::Readable& readable,
                                            const TranscriptStore* transcripts) {
  if (!transcripts) return std::nullopt;
  // Reads the transcript from the recording's folder, since a failed state carries none of its own
  // in this count. It runs once for each failed transcription, and a transcript that cannot be
  // read counts as none.
  auto transcript = transcripts->read(readable.folder);
  if (transcript && transcript->hasGaps()) return transcript;
  return std::nullopt;
}

// Adds one finished recording to the transcription counts. It raises one of in progress, failed,
// complete, received or waiting, and a complete or received one also raises either held or named.
// Partial is counted on top. A complete transcript with gaps that is held with one voice unnamed
// thus adds one each to complete, partial and held.
void countTranscription(DiagnosticsFile::Counts& counts, const FoundRecording::Readable& readable,
                        const TranscriptionState& state, const TranscriptStore* transcripts) {
  // The held test: a transcript held back with voices still to name, else a named one.
  auto held = [&counts](const std::optional<Transcript>& transcript) {
    // Needs both the hold time and a voice without a name. A held transcript whose voices are all
    // named counts as named, and so does a state that carries no transcript.
    if (transcript && transcript->heldAt && !transcript->voicesNeedingNames().empty())
      ++counts.transcriptsHeld;
    else
      ++counts.transcriptsNamed;
  };
  auto gaps = [&counts](const std::optional<Transcript>& transcript) {
    if (transcript && transcript->hasGaps()) ++counts.transcriptsPartial;
  };
  std::visit(
      [&](const auto& value) {
        using Case = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<Case, TranscriptionState::InProgress>) {
          ++counts.transcriptionsInProgress;
        } else if constexpr (std::is_same_v<Case, TranscriptionState::Failed>) {
          ++counts.transcriptionsFailed;
          if (partialLeftBehind(readable, transcripts)) ++counts.transcriptsPartial;
        } else if constexpr (std::is_same_v<Case, TranscriptionState::Complete>) {
          ++counts.transcriptionsComplete;
          gaps(value.transcript);
          held(value.transcript);
        } else if constexpr (std::is_same_v<Case, TranscriptionState::Received>) {
          ++counts.transcriptsReceived;
          gaps(value.transcript);
          held(value.transcript);
        } else if constexpr (std::is_same_v<Case, TranscriptionState::TranscriptOnly>) {
          // Transcribed on another of the person's computers: complete, without a working result here.
          ++counts.transcriptionsComplete;
          gaps(value.transcript);
          held(value.transcript);
        } else {
          // Takes whatever state has no branch above, so a new alternative in TranscriptionState
          // would be counted as waiting until it gets its own branch.
          ++counts.transcriptionsWaiting;
          if (readable.details.isStoppedAtMaximumAwaitingTranscribe()) ++counts.transcriptionsStoppedAtMaximum;
        }
      },
      state.value);
}

// Copies the running totals from the State, then goes through the whole scan once. The recordings
// counted here are not limited by mostRecordings, so these numbers can exceed the list that make
// writes.
DiagnosticsFile::Counts countsOf(const DiagnosticsBuilder::State& state) {
  DiagnosticsFile::Counts counts;
  counts.foldersLookedIn = state.scan.foldersLookedIn;
  counts.foldersUnreachable = state.scan.foldersUnreachable;
  counts.eventsQueued = state.eventsQueued;
  // Only the state of each copy is counted; the record id is not used.
  for (const auto& [id, copy] : state.copies) {
    switch (copy) {
      case RecordRow::CopyState::written:
        ++counts.copiesWritten;
        break;
      case RecordRow::CopyState::waiting:
        ++counts.copiesWaiting;
        break;
      case RecordRow::CopyState::moved:
        ++counts.copiesMoved;
        break;
    }
  }
  counts.exportsCompleted = state.exportsCompleted;
  counts.exportsFailed = state.exportsFailed;
  counts.speakerResets = state.speakerResets;
  counts.recordsMerged = state.recordsMerged;
  counts.mergesFailed = state.mergesFailed;
  counts.recordingsIncluded = state.recordingsIncluded;
  counts.screenshotsTaken = state.screenshotsTaken;
  counts.stillsSaved = state.stillsSaved;
  counts.screenRecordingsRemoved = state.screenRecordingsRemoved;
  counts.screenBytesFreed = state.screenBytesFreed;
  counts.cameraRecordingsRemoved = state.cameraRecordingsRemoved;

  for (const FoundRecording& found : state.scan.recordings) {
    // Tested before readable(), so that a recording from a newer version is counted as such and
    // not as unreadable as well.
    if (std::holds_alternative<FoundRecording::NewerVersion>(found.value)) {
      ++counts.recordingsFromANewerVersion;
      continue;
    }
    const auto* readable = found.readable();
    if (!readable) {
      ++counts.recordingsUnreadable;
      continue;
    }
    const RecordingDetails& details = readable->details;
    // Counts video still kept: a screen recording with a removal time no longer counts. This
    // stands before the switch on the state, so a recording still being made or imported is
    // included, as are its images.
    if (details.screen && !details.screen->removedAt) ++counts.recordingsWithVideo;
    if (details.camera && !details.camera->removedAt) ++counts.recordingsWithCamera;
    if (details.source == RecordingDetails::Origin::file) ++counts.recordsImported;
    for (const auto& image : details.images) {
      ++counts.imagesKept;
      counts.imagesBytes += image.bytes;
    }
    switch (details.state) {
      case RecordingDetails::State::recording:
        ++counts.recordingsRecording;
        break;
      case RecordingDetails::State::importing:
        ++counts.recordsImporting;
        break;
      case RecordingDetails::State::finished: {
        ++counts.recordingsFinished;
        // A finished recording may have no entry in the scan's states; it is then counted as a
        // default TranscriptionState instead of being left out.
        auto entry = state.scan.states.find(details.id);
        countTranscription(counts, *readable, entry != state.scan.states.end() ? entry->second : TranscriptionState{},
                           state.transcripts.get());
        break;
      }
    }
  }
  return counts;
}

// Without an open store there are no counts to copy, so the files set aside are looked for beside
// record-store.sqlite in the data folder. The state token is set first and is therefore given in
// both cases.
DiagnosticsFile::Store storeOf(const DiagnosticsBuilder::State& state) {
  DiagnosticsFile::Store store;
  store.state = storeStateToken(state.storeState);
  if (!state.store) {
    store.filesSetAside = RecordStoreFiles::filesSetAside(state.environment.dataFolder / "record-store.sqlite");
    return store;
  }
  // Assigns only the RecordStoreCounts part of the section, so the counts come over in one step.
  static_cast<RecordStoreCounts&>(store) = *state.store;
  return store;
}

// Fills two sections from the same account facts. Without an account both stay at their defaults,
// even if the settings hold approvals or a web opening is known.
void fillAccount(const DiagnosticsBuilder::State& state, DiagnosticsFile::Account& account,
                 DiagnosticsFile::Keys& keys) {
  if (!state.account) return;
  const Settings& settings = state.environment.settings;
  account.signedIn = state.account->signedIn;
  account.recoveryKeyShownAt = state.account->recoveryKeyShownAt;
  account.recoveryKeyMadeAt = state.account->recoveryKeyMadeAt;
  // A negative stored number becomes 0, so -1 is written as 0. The explicit type lets the setting
  // and the literal be compared whatever integer type the setting has.
  account.approvalsGiven = std::max<std::int64_t>(settings.account().approvalsGiven(), 0);
  account.approvalsReceived = std::max<std::int64_t>(settings.account().approvalsReceived(), 0);
  if (state.lastWebOpen) {
    account.lastWebOpen = DiagnosticToken::kept(state.lastWebOpen->word);
    // Set even when the word above gave no token, so the moment of the opening is kept by itself.
    account.lastWebOpenAt = diagnosticsMoment(state.lastWebOpen->at);
  }
  keys.present = state.account->keysPresent;
  for (KeyCopyKind kind : state.account->copies) keys.copies.push_back(diagnostics::tokenOf(kind));
}

// Joins the sync's counts with two facts held beside them, whether it is on and when it last
// succeeded. Without sync facts the section says off, with default counts.
DiagnosticsFile::Sync syncOf(const DiagnosticsBuilder::State& state) {
  DiagnosticsFile::Sync sync;
  if (!state.syncState) return sync;
  const auto& facts = *state.syncState;
  static_cast<SyncCounts&>(sync) = facts.counts;
  sync.on = facts.on;
  // The counts' own time goes first and the separate one only fills a gap. This must follow the
  // base assignment, which would otherwise overwrite the filled value.
  if (!sync.lastSuccessAt) sync.lastSuccessAt = facts.lastSuccessAt;
  return sync;
}

DiagnosticsFile::RecordingSyncSection recordingSyncOf(const DiagnosticsBuilder::State& state) {
  DiagnosticsFile::RecordingSyncSection section;
  if (!state.recordingSync) return section;
  const auto& counts = state.recordingSync->counts;
  // Looks up without inserting, since the maps are const, and gives 0 for a kind with no entry.
  // Kinds other than the three asked for below appear in no field.
  auto of = [](const std::map<std::string, std::int64_t>& byKind, const char* kind) {
    auto found = byKind.find(kind);
    return found == byKind.end() ? std::int64_t{0} : found->second;
  };
  section.sentAudio = of(counts.sentByKind, "audio");
  section.sentScreen = of(counts.sentByKind, "screen");
  section.sentCamera = of(counts.sentByKind, "camera");
  section.waitingAudio = of(counts.waitingByKind, "audio");
  section.waitingScreen = of(counts.waitingByKind, "screen");
  section.waitingCamera = of(counts.waitingByKind, "camera");
  section.failedAudio = of(counts.failedByKind, "audio");
  section.failedScreen = of(counts.failedByKind, "screen");
  section.failedCamera = of(counts.failedByKind, "camera");
  section.downloads = counts.downloads;
  // The exact total stops here: the section receives only its size class.
  section.downloadedBytesBucket = DiagnosticsFile::RecordingSyncSection::bytesBucket(counts.downloadedBytes);
  section.answer = std::string(base::toText(state.recordingSync->answer));
  return section;
}

// The fetch and apply times come from the State, while the version, source and limits come from
// the holder of the remote configuration. Either can be absent without affecting the other.
DiagnosticsFile::ConfigurationSection configurationOf(const DiagnosticsBuilder::State& state) {
  DiagnosticsFile::ConfigurationSection section;
  if (state.configuration) {
    section.fetchedAt = state.configuration->fetchedAt;
    section.appliedAt = state.configuration->appliedAt;
  }
  if (state.environment.configuration.remoteConfig) {
    // Two short holds of the holder's lock: a copy of the configuration, then its source.
    const RemoteConfig applied = state.environment.configuration.remoteConfig->applied();
    const marlowgate::ConfigSource source = state.environment.configuration.remoteConfig->source();
    // The version, kill switches and minimum build are all read from the one copy in applied, so
    // they belong to the same configuration.
    section.version = marlowgate::VersionText::make(applied.document.version);
    // If the source's text does not yield a token, "bundled" stands in, so the field has a value
    // either way.
    section.source = DiagnosticToken::kept(marlowgate::toText(source)).value_or(DiagnosticToken("bundled"));
    section.killSwitchesOn = applied.killSwitchCount();
    section.minimumBuild = applied.minimumBuild();
  }
  // Strictly below: with a minimum of 1205, build 1204 needs an update and build 1205 does not. A
  // build text that does not read becomes the largest number and needs none. Without a remote
  // configuration the section's default minimum is used.
  section.updateRequired = buildNumber(state.environment.appInfo.build) < section.minimumBuild;
  return section;
}

// The switch, the channel and the build updated from are settings and are always filled. The
// results of checks are added only when the State has them.
DiagnosticsFile::UpdatesSection updatesOf(const DiagnosticsBuilder::State& state) {
  const Settings& settings = state.environment.settings;
  DiagnosticsFile::UpdatesSection section;
  section.on = settings.updates().updatesOn();
  // Any channel other than beta is written as "release".
  section.channel =
      settings.updates().updateChannel() == UpdateChannel::beta ? DiagnosticToken("beta") : DiagnosticToken("release");
  section.updatedFromBuild = settings.updates().updatedFromBuild();
  if (state.updates) {
    section.lastCheckAt = state.updates->lastCheckAt;
    section.waitingBuild = state.updates->waitingBuild;
    // No failure and a failure whose text gives no token both leave the code empty.
    if (state.updates->lastFailure)
      section.lastFailureCode = DiagnosticToken::kept(toText(*state.updates->lastFailure));
    section.lastCheckByHand = state.updates->lastCheckByHand;
    if (state.updates->lastCheckOutcome)
      section.lastCheckOutcome = updateOutcomeToken(*state.updates->lastCheckOutcome);
  }
  return section;
}

// Two independent sources share this section: the sending of reports and the watch for unseen
// ones. Each fills its own fields, so one can be missing while the other is written.
DiagnosticsFile::ReportsSection reportsOf(const DiagnosticsBuilder::State& state) {
  DiagnosticsFile::ReportsSection section;
  if (state.reports) {
    section.sent = state.reports->sent;
    section.waiting = state.reports->waiting;
    section.lastSentAt = state.reports->lastSentAt;
    if (state.reports->lastFailureCode)
      section.lastFailureCode = DiagnosticToken::kept(*state.reports->lastFailureCode);
  }
  if (state.reportsWatch) {
    section.unseen = state.reportsWatch->unseen;
    section.lastCheckedAt = state.reportsWatch->lastCheckedAt;
  }
  return section;
}

// Collects the results of the whole scan for the timing summary, skipping transcriptions that have
// none. It goes by the states and not by the recordings, so the limit on described recordings does
// not shorten it.
std::vector<TranscriptionResult> resultsOf(const RecordingStore::Scan& scan) {
  std::vector<TranscriptionResult> results;
  for (const auto& [id, transcription] : scan.states)
    if (auto result = transcription.result()) results.push_back(std::move(*result));
  return results;
}

}  // namespace

// Builds the sections into locals where several steps or two sections are involved, and calls the
// simpler helpers directly in the final initialiser. The environment's log and clock are used
// without a null test and must be set.
DiagnosticsFile DiagnosticsBuilder::make(const State& state) {
  const AppEnvironment& environment = state.environment;
  marlowgate::DiagnosticsRunning running = runningOf(state);
  DiagnosticsFile::Setup setup = setupOf(state);
  DiagnosticsFile::Counts counts = countsOf(state);

  std::vector<DiagnosticsFile::Recording> recordings;
  // Describes at most mostRecordings, taken from the front in the scan's order. A shorter scan is
  // described in full, and an empty one gives an empty list.
  const std::size_t described = std::min(state.scan.recordings.size(), DiagnosticsFile::mostRecordings);
  recordings.reserve(described);
  for (std::size_t i = 0; i < described; ++i)
    recordings.push_back(
        recording(state.scan.recordings[i], state.active, state.scan.states, state.copies, state.transcripts.get()));

  // Only an opening that found or created the kept log counts as kept across launches; each other
  // state passes false to the log section.
  const auto opening = environment.keptLogOpening.state;
  const bool keptAcrossLaunches =
      opening == marlowgate::KeptLog::Opening::State::found || opening == marlowgate::KeptLog::Opening::State::created;
  // The flush has to come before DiagnosticsLog is built from the log, so that lines still on
  // their way are part of what it reads.
  environment.log->flush();
  marlowgate::DiagnosticsLog log(*environment.log, keptAcrossLaunches);

  TranscriptionTiming timing = TranscriptionTiming::summarise(resultsOf(state.scan));

  DiagnosticsFile::Account account;
  DiagnosticsFile::Keys keys;
  fillAccount(state, account, keys);

  DiagnosticsFile::SharesSection shares;
  DiagnosticsFile::SharingSection sharing;
  // Both sections are filled by position from the one set of facts, so each list has to follow the
  // member order of its struct.
  if (state.sharing) {
    shares = {state.sharing->sent, state.sharing->claimed, state.sharing->removed, state.sharing->received};
    sharing = {state.sharing->people, state.sharing->recordsSharedAutomatically, state.sharing->keptBack};
  }

  DiagnosticsFile::CrashReportsSection crashReports;
  // The order here is sent, last sent, waiting, dropped. It must match the declaration of
  // CrashReportsSection, because no names are given.
  if (state.crashReports)
    crashReports = {state.crashReports->sent, state.crashReports->lastSentAt, state.crashReports->waiting,
                    state.crashReports->dropped};

  DiagnosticsFile::UsageEvents usageEvents;
  if (state.usageEvents) {
    usageEvents.lastDailyState = state.usageEvents->lastDailyState;
    usageEvents.lastBatchStoredAt = state.usageEvents->lastBatchStoredAt;
    usageEvents.rejectedSinceLaunch = state.usageEvents->rejectedSinceLaunch;
  }

  // Designated initialisers must follow the order in which DiagnosticsFile declares its members,
  // so a new section goes at its declared place. They are also evaluated in that order, which
  // means madeAt is taken after the log was flushed and read. The moved locals are not used again.
  return DiagnosticsFile{
      .userID = environment.identifiers.userID,
      .madeAt = Timestamp::inLocalZone(environment.clock->wallTime()),
      .running = std::move(running),
      .setup = std::move(setup),
      .counts = counts,
      .store = storeOf(state),
      .playback = {state.playbackStarted, state.playbackFailed},
      .account = std::move(account),
      .keys = std::move(keys),
      .syncState = syncOf(state),
      .recordingSync = recordingSyncOf(state),
      .shares = shares,
      .sharing = sharing,
      .configuration = configurationOf(state),
      .updates = updatesOf(state),
      .crashReports = crashReports,
      .reports = reportsOf(state),
      .usageEvents = usageEvents,
      .exports = {state.lastWholeExportRecords, state.wholeExportsStopped},
      .transcriptionTiming = std::move(timing),
      .recordings = std::move(recordings),
      .log = std::move(log),
  };
}

}  // namespace tallowmere
