#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/ChangeNotifier.hpp"
#include "base/Listeners.hpp"
#include "base/QueueDeclarations.hpp"
#include "core/App/SetupOwnKey.hpp"
#include "core/App/SetupPartHost.hpp"
#include "core/Configuration/RemoteConfig.hpp"
#include "core/Consent/TallowmerePurpose.hpp"
#include "core/Environment/AppEnvironment.hpp"
#include "core/Events/EventWords.hpp"
#include "core/Service/ServiceClient.hpp"
#include "core/Settings/OpenAIKeyState.hpp"
#include "core/Settings/SpeechModels.hpp"
#include "core/Settings/TranscriptionReadiness.hpp"
#include "core/Settings/TranscriptionTransportChoice.hpp"
#include "core/Transcription/AllowanceHeader.hpp"
#include "core/Transcription/OpenAIKeyChecking.hpp"
#include "core/Transcription/TranscriptionRoute.hpp"
#include "packages/consent/ConsentRecords.hpp"

namespace tallowmere {

class RecordingStore;
class SetupCapture;
class SetupFolders;

// The person's choices: transcription engine, transport and route with their readiness and
// consents, the own key for the outside speech-to-text service, the maker's allowance, the name,
// the maximum length and the meeting window; the screen quality and the camera (`capture()`) and
// the folders (`folders()`) are parts of their own. Main thread only.
// Every change is written through to the settings at once; there is no separate save.
// Its parts carry out its own work over its settings through what it lends them (`SetupPartHost`).
class SetupModel : private SetupOwnKey, private SetupPartHost {
  // What tests read of it (core/App/tests/AppProbes.hpp).
  friend class SetupModelProbe;

 public:
  using Date = std::chrono::system_clock::time_point;
  using Work = std::function<void()>;

  using KeyField = OwnKeyField;

  struct Allowance {
    std::int64_t usedSeconds = 0;
    std::int64_t capSeconds = 0;
    std::optional<Date> monthEndsAt;
    bool operator==(const Allowance&) const = default;
  };

  // Asks the service for the signed-in account's allowance and calls back on the main thread
  // with the answer, or nothing when no call could be made or it failed.
  using FetchAllowance = std::function<void(std::function<void(std::optional<TranscriptionAllowanceAnswer>)>)>;

  // `store` is the recording store whose chosen folders the model shows and changes.
  SetupModel(AppEnvironment environment, std::shared_ptr<RecordingStore> store, base::MainQueue& mainQueue);
  ~SetupModel();
  SetupModel(const SetupModel&) = delete;
  SetupModel& operator=(const SetupModel&) = delete;

  base::Listeners<> transcriptionSetupChanged;
  base::Listeners<std::int64_t> maximumChanged;  // hours
  base::Listeners<std::string> userNameChanged;
  std::optional<FetchAllowance> fetchAllowance;
  // Runs the work on the main thread once the seconds have passed; installed by the owner.
  using After = std::function<void(double seconds, std::function<void()> work)>;
  std::optional<After> after;
  // A service that answered it has no seconds to give is asked this often whether it has now, so
  // records waiting on its route go on once its owner sets transcription up.
  static constexpr double offerAskedAgainEvery = 300;
  // Where the key check runs; by default the model's own queue. Tests run it in place.
  std::function<void(Work)> background;

  base::ChangeNotifier& changeNotifier() { return notifier_; }

  // Flags the owner sets for the interface.
  bool makingDiagnostics = false;
  bool recordingRuns = false;

  // Simple choices.
  const std::string& userName() const { return userName_; }
  void setUserName(const std::string& name);
  void userNameEditingEnded();
  std::int64_t maximumRecordingHours() const { return maximumRecordingHours_; }
  void setMaximumRecordingHours(std::int64_t hours);
  bool meetingWindowShown() const { return meetingWindowShown_; }
  void setMeetingWindowShown(bool shown);
  const SpeechModelsState& speechModels() const { return speechModels_; }
  void refreshSpeechModels();
  const RemoteConfig& remoteConfig() const { return remoteConfig_; }
  std::optional<KillSwitch> killSwitch(TallowmereFeature feature) const { return remoteConfig_.killSwitch(feature); }

  // Engine, transport, route and readiness.
  TranscriptionEngine engine() const { return engine_; }
  bool onThisComputerIsAvailable() const { return onThisComputerIsAvailable_; }
  void chooseEngine(TranscriptionEngine engine);
  std::optional<TranscriptionTransportChoice> transportChoice() const { return transportChoice_; }
  TranscriptionTransportChoice transport() const;
  bool transportChosen() const { return transportChoice_.has_value(); }
  bool serviceOffered() const;
  // Whether this build talks to a service at all (it has one configured, or its double).
  bool hasService() const;
  TranscriptionRoute route() const;
  bool consented() const;
  bool onThisComputerSaved() const;
  TranscriptionReadiness readiness() const;
  void chooseTransport(TranscriptionTransportChoice choice);
  void tallowmereTranscriptionSwitched(bool on);
  void accountChanged(bool signedIn, bool kick);
  bool accountSignedIn() const { return accountSignedIn_; }
  void remoteConfigApplied(const RemoteConfig& config);
  void resolveTransport();
  void setServiceSaidNotOffered(bool value);
  // Signed in to a service that said it offers no transcription: its route is shown, not to be chosen.
  bool serviceRouteRefused() const;
  int ledgerChanges() const { return ledgerChanges_; }

  // Where the own key is sent when it is not OpenAI itself: the host of the models document's
  // address, for the words under the key.
  std::optional<std::string> ownKeyGoesElsewhere() const;

  // The own key.
  SetupOwnKey& ownKey() { return *this; }
  const SetupOwnKey& ownKey() const { return *this; }

  // The screen's quality and the camera.
  SetupCapture& capture() { return *capture_; }
  const SetupCapture& capture() const { return *capture_; }

  // The recordings folder and the folder of Markdown copies, both kept as bookmarks, and the
  // switch of the copies.
  SetupFolders& folders() { return *folders_; }
  const SetupFolders& folders() const { return *folders_; }

  // The allowance of the maker's transcription route.
  const std::optional<Allowance>& allowance() const { return allowance_; }
  const std::optional<Date>& allowanceUsedUntil() const { return allowanceUsedUntil_; }
  bool allowanceHeld() const;
  void allowanceSeen(const AllowanceHeader& header);
  void refreshAllowance();
  void markAllowanceUsed();
  void allowanceAnswered(const TranscriptionAllowanceAnswer& answer);
  // At the start: the key saved in an earlier run is checked again, shown as being checked until
  // the answer comes, so the row never says it works on an old word.
  void checkSavedKey();

 private:
  // ---- the own key (SetupOwnKey)
  const KeyField& key() const override { return key_; }
  const std::optional<KeyField>& replacedKey() const override { return replacedKey_; }
  bool replacementRefused() const override { return replacementRefused_; }
  void enterKey(const std::string& typed) override;
  void keyWasEdited() override;
  void replaceKey() override;
  void removeKey() override;
  void markKeyRejected() override;
  void markKeyWorked() override;
  void modelsDocumentChanged() override;

  bool setTransport(TranscriptionTransportChoice choice);
  void keepAskingWhetherOffered();
  void record(TallowmerePurpose purpose, marlowgate::ConsentState state);
  std::optional<marlowgate::ConsentRecord> newest(TallowmerePurpose purpose) const;
  bool newestIsGranted(TallowmerePurpose purpose) const;
  KeyField savedKey() const;
  void save(const std::string& key, OpenAIKeyState state, KeyField::Unchecked why = KeyField::Unchecked::unknown);
  void keyCheckAnswered(const std::string& key, KeyCheckOutcome outcome);
  void uncheckedKeyKept(const std::string& key, KeyCheckOutcome outcome);
  void savedKeyRechecked(const std::string& lastFour, KeyCheckOutcome outcome);
  void askKeyCheck(const std::string& lastFour, void (SetupModel::*answered)(const std::string&, KeyCheckOutcome));
  void savedKeyConfirmed(const std::string& lastFour, KeyCheckOutcome outcome);
  Date now() const;

  // ---- what the parts are lent (SetupPartHost)
  AppEnvironment& partEnvironment() override { return environment_; }
  RecordingStore& recordingStore() override { return *store_; }
  void changed() override { notifier_.notifyChanged(); }
  void settingChanged(usage::ChangedSetting setting) override;

  AppEnvironment environment_;
  std::shared_ptr<RecordingStore> store_;
  base::MainQueue& mainQueue_;
  base::ChangeNotifier notifier_;
  std::shared_ptr<SetupModel*> self_;
  std::unique_ptr<base::SerialQueue> queue_;

  std::optional<std::string> nameWhenEditingBegan_;
  std::optional<KeyField> replacedKey_;
  TranscriptionEngine engine_ = TranscriptionEngine::openAI;
  bool onThisComputerIsAvailable_ = false;
  std::string userName_;
  std::int64_t maximumRecordingHours_ = 4;
  bool meetingWindowShown_ = true;
  KeyField key_;
  bool replacementRefused_ = false;
  SpeechModelsState speechModels_;
  std::optional<TranscriptionTransportChoice> transportChoice_;
  bool accountSignedIn_ = false;
  int ledgerChanges_ = 0;
  bool serviceSaidNotOffered_ = false;
  bool offerAskWaits_ = false;
  std::optional<Allowance> allowance_;
  std::optional<Date> allowanceUsedUntil_;
  RemoteConfig remoteConfig_{RemoteConfig::builtIn()};
  std::unique_ptr<SetupCapture> capture_;
  std::unique_ptr<SetupFolders> folders_;
};

}  // namespace tallowmere
