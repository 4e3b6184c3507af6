#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/Bytes.hpp"
#include "base/Files.hpp"
#include "base/UUID.hpp"
#include "core/Capture/ScreenQualitySet.hpp"
#include "core/Environment/AppInfo.hpp"
#include "core/Formats/DeviceKinds.hpp"
#include "core/Secrets/Identifiers.hpp"
#include "core/Settings/ExportFormat.hpp"
#include "core/Settings/MachineClass.hpp"
#include "core/Settings/Settings.hpp"
#include "core/Settings/TranscriptionEngine.hpp"
#include "core/Transcription/OpenAIModels.hpp"
#include "packages/logging/KeptLogOpening.hpp"

namespace base {
class FileLocks;
}  // namespace base

namespace marlowgate {
class ConsentLedger;
class Events;
class Log;
struct SharedEvent;
}  // namespace marlowgate

namespace tallowmere {

class AccountKeyStore;
class CaptureEngine;
class EventContextHolder;
class RecoveryKey;
class TallowmereEvent;
class TranscriptionRouteHolder;
class RemoteConfigHolder;
class DiskSpace;
class EventSink;
class FolderAccess;
class ImageMetadata;
class LoginCheck;
class LoginItem;
class MachineFacts;
class Notifier;
class OpenAIKeyChecking;
class SavedVoices;
class SecretStore;
class ServiceClient;
class SessionClock;
class SigningFacts;
class SleepGuard;
class SpeechModels;
class TextRecognizer;
class TrackPlayback;
class Transcriber;
class TranscriptionTransport;
class Trash;
using marlowgate::Events;
using marlowgate::SharedEvent;

// The one value that carries every outside dependency of the application's logic. Copies share
// the services it holds (the event queue, the event sink and the holders of the event context and
// the transcription route). `make` alone gives a complete environment in which every platform
// interface is an inert or in-memory double; the application shell builds the live environment
// with the same construction and then replaces the replaceable fields with the Linux services.
struct AppEnvironment {
  using WallClock = std::function<std::chrono::system_clock::time_point()>;
  struct BitRates {
    int average = 0;  // bits per second
    int peak = 0;
    bool operator==(const BitRates&) const = default;
  };

  static constexpr std::string_view appID = "tallowmere";
  static constexpr std::string_view deviceKind = "linux";
  // The "service" attribute of this program's items in the Secret Service.
  static constexpr std::string_view secretService = "app.tallowmere";

  // Never fails. A data folder that cannot be made is passed over; a kept log that was newer or
  // unreadable, a newer event queue or settings, and identifiers that could not be kept are
  // logged (category storage) once the log exists; the environment is built anyway.
  static AppEnvironment make(std::filesystem::path dataFolder, std::shared_ptr<KeyValueStore> store,
                             std::shared_ptr<SecretStore> secrets, std::shared_ptr<MachineFacts> machine,
                             AppInfo appInfo, bool logsEachEvent, WallClock clock = {});

  // Fixed: set by `make` only.
  std::filesystem::path dataFolder;
  Settings settings;
  std::shared_ptr<SecretStore> secrets;
  Identifiers identifiers;
  // The one log of the process, over the kept log "kept-log.jsonl" in the data folder.
  std::shared_ptr<marlowgate::Log> log;
  std::shared_ptr<Events> events;
  std::shared_ptr<MachineFacts> machine;
  AppInfo appInfo;
  bool logsEachEvent = false;
  marlowgate::KeptLogOpening keptLogOpening;
  // The consent, share and terms ledgers in the data folder, for the user identifier.
  std::shared_ptr<marlowgate::ConsentLedger> consentLedger;
  // Whether the usage events wait for the terms: while it holds and the current terms are not
  // agreed, no event is queued. The application model turns it on; parts tested on their own
  // record as before.
  std::shared_ptr<std::atomic<bool>> eventsAwaitTerms = std::make_shared<std::atomic<bool>>(false);
  // The remote configuration in force (the built-in one until the configuration model applies
  // another) and the one waiting for the application to be idle.
  std::shared_ptr<RemoteConfigHolder> remoteConfig;

  // Replaceable by whoever builds the environment.
  std::optional<base::Bytes> bundledRemoteConfig;
  std::optional<base::Bytes> remoteConfigPublicKey;
  std::string remoteConfigEnvironment = "staging";
  std::shared_ptr<CaptureEngine> capture;
  std::shared_ptr<SleepGuard> sleepGuard;
  std::shared_ptr<DiskSpace> disk;
  std::optional<BitRates> screenBitRateOverride;
  std::shared_ptr<LoginItem> loginItem;
  std::shared_ptr<FolderAccess> folders;
  std::shared_ptr<Trash> trash;
  std::shared_ptr<SessionClock> clock;
  double countdownSeconds = 60;
  std::shared_ptr<SigningFacts> signing;
  std::function<base::files::FileResult<void>(base::ByteView, const std::filesystem::path&)> writeFile;
  bool recordingWritesOnItsOwn = false;
  std::shared_ptr<OpenAIKeyChecking> keyCheck;
  std::shared_ptr<SpeechModels> speechModels;
  OpenAIModels openAIModels = OpenAIModels::builtIn();
  bool openAIModelsLoaded = false;
  std::shared_ptr<Notifier> notifier;

  // Fixed.
  std::shared_ptr<EventSink> eventSink;
  // The one lock per file for every writer of a file that several parts of the program change
  // (a record's details, its working result, its transcript).
  std::shared_ptr<base::FileLocks> fileLocks;
  std::shared_ptr<EventContextHolder> eventContext;

  // Replaceable.
  std::function<std::string()> deviceName;
  std::shared_ptr<ServiceClient> service;
  std::shared_ptr<AccountKeyStore> accountKeys;
  bool syncRunsOnItsOwn = true;
  // Seconds between the sync passes of an idle computer in place of the usual five minutes: a
  // debug build's setting, for trying two computers on one machine without waiting.
  std::optional<double> syncPollSeconds;
  bool eventsSendOnItsOwn = true;
  bool reportsWatchOnItsOwn = true;
  bool crashReportsOnItsOwn = true;
  std::function<base::UUID()> makeAccountID;
  std::function<RecoveryKey()> makeRecoveryKey;
  std::shared_ptr<LoginCheck> loginCheck;
  std::shared_ptr<TrackPlayback> trackPlayback;
  std::function<AudioDeviceKind()> outputDeviceKind;
  std::shared_ptr<SavedVoices> savedVoices;
  std::shared_ptr<TextRecognizer> textRecognizer;
  // The capture dates in dropped images' metadata.
  std::shared_ptr<ImageMetadata> imageMetadata;
  std::shared_ptr<TranscriptionTransport> transcriptionTransport;
  std::optional<double> maximumLengthOverrideSeconds;
  bool logsMicrophoneLevel = false;
  std::optional<double> importHoldSeconds;
  // Blocks for that many seconds on the monotonic clock.
  std::function<void(double seconds)> copySleep;
  // Whether audio may be sent to the outside speech-to-text service at all: by default, whether
  // the consent ledger allows "openai_transcription".
  std::function<bool()> consentToSend;
  bool watchesRecordingFolders = false;
  std::optional<std::string> transcriptionShareReference;
  std::function<std::shared_ptr<Transcriber>(TranscriptionEngine, const AppEnvironment&)> makeTranscriber;

  // Fixed.
  std::shared_ptr<TranscriptionRouteHolder> transcriptionRoute;

  // Replaceable.
  MachineClass engineMachineClass = MachineClass::x86_64;
  bool offersOnThisComputer = false;

  // The application's own "Recordings" folder inside the data folder.
  std::filesystem::path recordingsFolder() const { return dataFolder / "Recordings"; }
  // The video settings of a quality, with the bit-rate override applied when set.
  ScreenQualitySet screenQualitySet(ScreenQuality quality) const;

  // The one entry for usage events; never fails and never waits for the disk. With
  // `logsEachEvent` each is also logged.
  void record(const TallowmereEvent& event) const;
  void record(const SharedEvent& event) const;
  void recordAccountCreated() const;
  void recordExportCompleted(ExportFormat format, bool withRecording) const;
  void recordWholeExportCompleted(bool includingRecordings) const;

 private:
  AppEnvironment(Settings settings) : settings(std::move(settings)) {}
};

}  // namespace tallowmere
