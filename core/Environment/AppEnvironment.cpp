/*
 * Builds the one object through which the application reaches its services, and offers short calls
 * for recording events. make first fills the replaceable fields with defaults, then puts in what
 * the caller gave, and then builds the identifiers, consent ledger, log and event queue, each step
 * using the ones before it. The callbacks it hands out hold the ledger, context and sink weakly,
 * so they never keep those alive. Problems met while opening are collected along the way and
 * logged at the end, once there is a log to write to.
 */
#include "core/Environment/AppEnvironment.hpp"

#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <system_error>
#include <thread>

#include "base/FileLocks.hpp"
#include "base/UUID.hpp"
#include "core/Account/AccountKeyStore.hpp"
#include "core/Account/RecoveryKey.hpp"
#include "core/Capture/DiskSpace.hpp"
#include "core/Capture/SessionClock.hpp"
#include "core/Capture/SleepGuard.hpp"
#include "core/Capture/UnavailableCaptureEngine.hpp"
#include "core/Configuration/RemoteConfigHolder.hpp"
#include "core/Consent/ConsentModel.hpp"
#include "core/Consent/TallowmerePurpose.hpp"
#include "core/Diagnostics/SigningFacts.hpp"
#include "core/Environment/EventContextHolder.hpp"
#include "core/Environment/LoginCheck.hpp"
#include "core/Environment/LoginItem.hpp"
#include "core/Environment/MachineFacts.hpp"
#include "core/Environment/Notifier.hpp"
#include "core/Events/TallowmereEvent.hpp"
#include "core/Formats/SavedVoices.hpp"
#include "core/Logging/ErrorCode.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Logging/LogEvent.hpp"
#include "core/Media/ImageMetadata.hpp"
#include "core/Media/TextRecognizer.hpp"
#include "core/Playback/TrackPlayback.hpp"
#include "core/Recordings/FolderAccess.hpp"
#include "core/Recordings/SystemTrash.hpp"
#include "core/Secrets/SecretStore.hpp"
#include "core/Service/ServiceCertificateCheck.hpp"
#include "core/Service/ServiceClient.hpp"
#include "core/Settings/SpeechModels.hpp"
#include "core/Store/EventSink.hpp"
#include "core/Transcription/OpenAIKeyChecking.hpp"
#include "core/Transcription/TranscriptionRouteHolder.hpp"
#include "core/Transcription/TranscriptionTransport.hpp"
#include "packages/consent/ConsentLedger.hpp"
#include "packages/logging/KeptLog.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

namespace {

std::string hostName() {
  // The buffer starts as zeros and the call is told of one byte less than it holds, so the name
  // ends in a zero even if it was cut short. A failed call gives an empty name.
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return "";
  return name;
}

// Fills every replaceable field with its in-memory default, before anything that can fail.
void giveDefaults(AppEnvironment& env) {
  env.recording.capture = std::make_shared<UnavailableCaptureEngine>();
  env.recording.sleepGuard = std::make_shared<NoSleepGuard>();
  env.files.disk = std::make_shared<SystemDiskSpace>();
  env.loginItem = std::make_shared<ScriptedLoginItem>(false);
  env.files.folders = std::make_shared<NoFolderAccess>();
  env.files.trash = std::make_shared<SystemTrash>();
  env.clock = std::make_shared<SystemClock>();
  env.signing = std::make_shared<NoSigningFacts>();
  env.files.writeFile = [](base::ByteView bytes, const std::filesystem::path& file) {
    return base::files::writeAtomically(file, bytes);
  };
  env.transcription.keyCheck = std::make_shared<NoKeyCheck>();
  env.transcription.speechModels = std::make_shared<SpeechModelsNotBuilt>();
  env.notifier = std::make_shared<NoNotifier>();
  env.account.deviceName = hostName;
  env.account.service = std::make_shared<NoService>();
  env.account.certificateCheck = std::make_shared<NoCertificateCheck>();
  env.account.accountKeys = std::make_shared<LocalOnlyAccountKeyStore>();
  env.account.makeAccountID = [] { return base::UUID::random(); };
  env.account.makeRecoveryKey = [] { return RecoveryKey::make(); };
  env.loginCheck = std::make_shared<FixedLoginCheck>(false);
  env.media.trackPlayback = std::make_shared<NoTrackPlayback>();
  env.media.outputDeviceKind = [] { return AudioDeviceKind::other; };
  env.savedVoices = std::make_shared<NoSavedVoices>();
  env.media.textRecognizer = std::make_shared<NoTextRecognizer>();
  env.media.imageMetadata = std::make_shared<NoImageMetadata>();
  env.transcription.transcriptionTransport = std::make_shared<NoTranscriptionTransport>();
  env.files.copySleep = [](double seconds) {
    // Zero or negative seconds return at once.
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  };
  // The on-device engine is not built, and the outside-service transcriber lives with the
  // transcription queue: until it is given, no engine can be made.
  env.transcription.makeTranscriber = [](TranscriptionEngine, const AppEnvironment&) {
    // The function can be called from the start; it answers with a null pointer for whichever
    // engine is asked for.
    return std::shared_ptr<Transcriber>();
  };
  env.transcription.transcriptionRoute = std::make_shared<TranscriptionRouteHolder>();
}

// What went wrong while opening, each once, in a fixed order.
void logOpeningProblems(const AppEnvironment& env) {
  using marlowgate::LogValue;
  using State = marlowgate::KeptLog::Opening::State;
  // Dereferences the log and the events, which giveDefaults does not set, so it can run only after
  // make has built both. Three of the checks share one error code and are told apart by the kind
  // token: kept_log, event_queue or settings.
  auto& log = *env.log;
  if (env.keptLogOpening.state == State::newerVersion)
    log.error(LogCategories::storage, ErrorCode::storageNewerVersion, {{"kind", LogValue::token("kept_log")}});
  if (env.keptLogOpening.state == State::startedAfresh)
    log.error(LogCategories::storage, ErrorCode::storageKeptLogReset);
  if (!env.events->isWritingToDisk())
    log.error(LogCategories::storage, ErrorCode::storageNewerVersion, {{"kind", LogValue::token("event_queue")}});
  if (env.settings.wereWrittenByANewerBuild())
    log.error(LogCategories::storage, ErrorCode::storageNewerVersion, {{"kind", LogValue::token("settings")}});
  if (!env.identifiers.werePersisted) log.error(LogCategories::storage, ErrorCode::storageSecretsUnavailable);
}

}  // namespace

AppEnvironment AppEnvironment::make(std::filesystem::path dataFolder, std::shared_ptr<KeyValueStore> store,
                                    std::shared_ptr<SecretStore> secrets, std::shared_ptr<MachineFacts> machine,
                                    AppInfo appInfo, bool logsEachEvent, WallClock clock) {
  // An empty clock would throw when called. The same clock is copied into the log and the event
  // queue below, so a test that passes its own controls the time in both; env.clock is a separate
  // object and is not affected.
  if (!clock) clock = [] { return std::chrono::system_clock::now(); };
  // The settings are built after the data folder exists; the constructor needs one to start.
  (void)base::files::makeFolders(dataFolder);
  // Transcripts, recordings and the account's state live below it: the owner's alone, whatever
  // the umask, and tightened where an earlier build left it open.
  std::error_code ignored;
  // Replaces the whole mode, so group and others lose their access. The form taking an error code
  // does not throw, so a file system that refuses the change does not stop the start.
  std::filesystem::permissions(dataFolder, std::filesystem::perms::owner_all, ignored);
  AppEnvironment env{Settings(std::move(store))};
  giveDefaults(env);
  // The parameters are moved from here on: later steps must read env.dataFolder, env.secrets and
  // env.machine, not the arguments.
  env.dataFolder = std::move(dataFolder);
  env.secrets = std::move(secrets);
  env.machine = std::move(machine);
  env.transcription.engineMachineClass = env.machine->machineClass();
  env.appInfo = std::move(appInfo);
  // The built-in configuration, from the bundle.
  env.configuration.remoteConfig = std::make_shared<RemoteConfigHolder>();
  env.logsEachEvent = logsEachEvent;

  // Comes before the ledger, the kept log and the event queue, since all three are opened with
  // this user ID.
  env.identifiers = Identifiers::load(*env.secrets);
  env.consentLedger = std::make_shared<marlowgate::ConsentLedger>(env.dataFolder, env.identifiers.userID);
  std::weak_ptr<marlowgate::ConsentLedger> ledger = env.consentLedger;
  // The ledger is asked at each call and the answer is not remembered. Once the ledger is gone the
  // answer is no, so nothing counts as consented by default.
  env.transcription.consentToSend = [ledger] {
    auto held = ledger.lock();
    return held && held->allows(purposeID(TallowmerePurpose::openaiTranscription));
  };

  auto keptLog = std::make_shared<marlowgate::KeptLog>(env.dataFolder / "kept-log.jsonl", env.identifiers.userID);
  // The outcome of opening is kept in env because the log that will report it is built from this
  // same object just below.
  env.keptLogOpening = keptLog->opening();
  constexpr marlowgate::FixedText subsystem("app.tallowmere");
  env.log = std::make_shared<marlowgate::Log>(subsystem, keptLog,
                                              [clock] { return marlowgate::Timestamp::inLocalZone(clock()); });

  // Starts with no account and an empty configuration version. The event queue reads the context
  // through the holder whenever it asks, so a change made in the holder reaches later events
  // without rebuilding the queue.
  env.eventContext = std::make_shared<EventContextHolder>(EventContext{
      .appID = std::string(appID),
      .appVersion = env.appInfo.version,
      .build = env.appInfo.build,
      .osVersion = env.machine->osVersion(),
      .machineClass = std::string(base::toText(env.machine->machineClass())),
      .locale = env.machine->localeIdentifier(),
      .installID = env.identifiers.installID,
      .accountID = std::nullopt,
      .platform = std::string(deviceKind),
      .configVersion = "",
  });
  env.eventSink = std::make_shared<EventSink>();
  env.files.fileLocks = std::make_shared<base::FileLocks>();
  std::weak_ptr<EventContextHolder> context = env.eventContext;
  std::weak_ptr<EventSink> sink = env.eventSink;
  env.events = std::make_shared<Events>(Events::Setup{
      .queueFile = env.dataFolder / "event-queue.jsonl",
      .fileUserID = env.identifiers.userID,
      .context =
          [context] {
            auto holder = context.lock();
            return holder ? holder->context() : EventContext{};
          },
      // Whether events leave the machine is the sender's decision; before the terms are agreed
      // none is even kept.
      .consent =
          [await = env.eventsAwaitTerms, ledger = std::weak_ptr(env.consentLedger)] {
            // The flag is read at each call through a captured copy of the pointer, so setting the
            // flag's value takes effect here, while pointing env.eventsAwaitTerms at another flag
            // would not. While it is false the ledger is not consulted; while it is true, a
            // missing ledger counts as terms not agreed.
            if (!await->load()) return true;
            auto held = ledger.lock();
            return held && ConsentModel::termsAgreed(*held);
          },
      .observer =
          [sink](const QueuedEvent& event) {
            // An event that arrives after the sink is gone is simply not passed on.
            if (auto held = sink.lock()) held->take(event);
          },
      .clock = clock,
      .vocabularyVersion = TallowmereEvent::vocabularyVersion,
  });
  // Must stay last: it reads the log, events, settings and identifiers set up above.
  logOpeningProblems(env);
  return env;
}

ScreenQualitySet AppEnvironment::screenQualitySet(ScreenQuality quality) const {
  auto set = ScreenQualitySet::of(quality);
  // An override replaces both rates together, while the rest of the set still follows the chosen
  // quality. The set is a local copy, so the standard values stay as they are.
  if (recording.screenBitRateOverride) {
    set.averageBitRate = recording.screenBitRateOverride->average;
    set.peakBitRate = recording.screenBitRateOverride->peak;
  }
  return set;
}

void AppEnvironment::record(const TallowmereEvent& event) const {
  events->record(event);
  // Only the event's name goes to the log, not its contents. The line is written without regard to
  // what the queue did, so it does not prove that the event was kept: the consent callback may
  // have refused it.
  if (logsEachEvent)
    log->event(LogCategories::events, LogEvent::eventsRecorded,
               {{"name", marlowgate::LogValue::token(event.logName())}});
}

void AppEnvironment::record(const SharedEvent& event) const {
  events->record(event);
  if (logsEachEvent) {
    // The shared events' names are the maker's; the line names the two this application records.
    const bool account = std::holds_alternative<SharedEvent::AccountCreated>(event.value);
    log->event(LogCategories::events, LogEvent::eventsRecorded,
               {{"name", marlowgate::LogValue::token(account ? marlowgate::LogToken("account_created")
                                                             : marlowgate::LogToken("export_completed"))}});
  }
}

void AppEnvironment::recordAccountCreated() const { record(SharedEvent{SharedEvent::AccountCreated{"email"}}); }

void AppEnvironment::recordExportCompleted(ExportFormat format, bool withRecording) const {
  // Only PDF has a word of its own here; any other format is recorded as markdown.
  const marlowgate::EventToken word = format == ExportFormat::pdf ? marlowgate::EventToken("pdf") : "markdown";
  record(SharedEvent{SharedEvent::ExportCompleted{word, withRecording}});
}

void AppEnvironment::recordWholeExportCompleted(bool includingRecordings) const {
  const marlowgate::EventToken word =
      includingRecordings ? marlowgate::EventToken("everything") : "everything_transcripts_only";
  // The recording flag stays empty because the word already tells: true gives "everything", false
  // gives "everything_transcripts_only". A single export passes the flag instead.
  record(SharedEvent{SharedEvent::ExportCompleted{word, std::nullopt}});
}

}  // namespace tallowmere
