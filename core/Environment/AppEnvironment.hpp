#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/Capture/ScreenQualitySet.hpp"
#include "core/Environment/AccountEnvironment.hpp"
#include "core/Environment/AppInfo.hpp"
#include "core/Environment/ConfigurationEnvironment.hpp"
#include "core/Environment/FileEnvironment.hpp"
#include "core/Environment/MediaEnvironment.hpp"
#include "core/Environment/RecordingEnvironment.hpp"
#include "core/Environment/SenderEnvironment.hpp"
#include "core/Environment/TranscriptionEnvironment.hpp"
#include "core/Secrets/Identifiers.hpp"
#include "core/Settings/ExportFormat.hpp"
#include "core/Settings/Settings.hpp"
#include "packages/logging/KeptLogOpening.hpp"

namespace marlowgate {
class ConsentLedger;
class Events;
class Log;
struct SharedEvent;
}  // namespace marlowgate

namespace tallowmere {

class EventContextHolder;
class EventSink;
class LoginCheck;
class LoginItem;
class MachineFacts;
class Notifier;
class SavedVoices;
class SecretStore;
class SessionClock;
class SigningFacts;
class TallowmereEvent;
using marlowgate::Events;
using marlowgate::SharedEvent;

// The one value that carries every outside dependency of the application's logic. Copies share
// the services it holds (the event queue, the event sink and the holders of the event context and
// the transcription route). `make` alone gives a complete environment in which every platform
// interface is an inert or in-memory double; the application shell builds the live environment
// with the same construction and then replaces the replaceable fields with the Linux services.
struct AppEnvironment {
  using WallClock = std::function<std::chrono::system_clock::time_point()>;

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
  std::shared_ptr<EventSink> eventSink;
  std::shared_ptr<EventContextHolder> eventContext;

  // Replaceable by whoever builds the environment.
  std::shared_ptr<SessionClock> clock;
  std::shared_ptr<LoginItem> loginItem;
  std::shared_ptr<LoginCheck> loginCheck;
  std::shared_ptr<SigningFacts> signing;
  std::shared_ptr<Notifier> notifier;
  std::shared_ptr<SavedVoices> savedVoices;

  // By concern; each group marks its own fixed fields, the rest are replaceable.
  RecordingEnvironment recording;
  MediaEnvironment media;
  TranscriptionEnvironment transcription;
  AccountEnvironment account;
  SenderEnvironment senders;
  FileEnvironment files;
  ConfigurationEnvironment configuration;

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
