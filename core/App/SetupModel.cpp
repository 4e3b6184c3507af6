/*
 * Holds the person's choices for recording and transcription, and derives from them which route a
 * transcription takes and whether it may start. A setter changes the field, writes the settings,
 * calls changed() and then tells the log and the listeners. What depends on key, account, service
 * and choice is worked out at each call by transport(), route() and readiness(); resolveTransport
 * hands the resulting route on. Key checks run on the serial queue and post their answers to the
 * main queue, where they reach the model through the weak cell self_.
 */
#include "core/App/SetupModel.hpp"
#include "base/Text.hpp"
#include "core/App/ServiceWords.hpp"
#include "core/App/SetupCapture.hpp"
#include "core/App/SetupFolders.hpp"
#include "core/Environment/UsageWords.hpp"
#include "core/Service/ServiceClient.hpp"

#include <unicode/ubrk.h>
#include <unicode/utext.h>

#include <algorithm>

#include "base/MainQueue.hpp"
#include "base/SerialQueue.hpp"
#include "core/Capture/CaptureEngine.hpp"
#include "core/Capture/SessionClock.hpp"
#include "core/Consent/LegalDocuments.hpp"
#include "core/Events/ProgramEvents.hpp"
#include "core/Logging/ErrorCode.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Logging/LogEvent.hpp"
#include "core/Secrets/SecretStore.hpp"
#include "core/Settings/EngineRule.hpp"
#include "core/Settings/MaximumLength.hpp"
#include "core/Settings/RecordingSettings.hpp"
#include "core/Settings/TranscriptionSettings.hpp"
#include "core/Settings/WindowSettings.hpp"
#include "core/Transcription/OpenAIModelsInForce.hpp"
#include "core/Transcription/TranscriptionRouteHolder.hpp"
#include "packages/consent/ConsentLedger.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

namespace {

using marlowgate::ConsentState;
using marlowgate::LogValue;

// The last four characters a person sees; all of them when there are fewer.
std::string lastFourOf(const std::string& text) {
  // Counts characters as ICU breaks them, so that a multi-byte one is not cut in half. The text is
  // UTF-8, and the positions are byte offsets that substr can take.
  UErrorCode status = U_ZERO_ERROR;
  UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
  UBreakIterator* breaks = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
  // Stands when ICU cannot be used: the last four bytes.
  std::string out = text.size() > 4 ? text.substr(text.size() - 4) : text;
  if (U_SUCCESS(status)) {
    ubrk_setUText(breaks, utext, &status);
    int32_t at = ubrk_last(breaks);
    // For "abcdef" the steps go from 6 back to 2, leaving "cdef"; for "abc" they stop at 0 and the
    // whole text stays.
    for (int i = 0; i < 4 && at > 0; ++i) at = ubrk_previous(breaks);
    if (U_SUCCESS(status) && at >= 0) out = text.substr(static_cast<std::size_t>(at));
  }
  ubrk_close(breaks);
  utext_close(utext);
  return out;
}

}  // namespace

SetupModel::SetupModel(AppEnvironment environment, std::shared_ptr<RecordingStore> store, base::MainQueue& mainQueue)
    : environment_(std::move(environment)),
      store_(std::move(store)),
      mainQueue_(mainQueue),
      notifier_(mainQueue),
      self_(std::make_shared<SetupModel*>(this)) {
  queue_ = std::make_unique<base::SerialQueue>("app.tallowmere.setup");
  // Holds the bare queue pointer, which queue_ owns, so no copy of this function may be called
  // after the model is gone.
  background = [queue = queue_.get()](Work work) { queue->async(std::move(work)); };

  const auto& settings = environment_.settings;
  onThisComputerIsAvailable_ = environment_.transcription.offersOnThisComputer &&
                               environment_.transcription.engineMachineClass == MachineClass::arm64;
  // The stored engine passes through the rule, so engine_ can differ from what the settings keep;
  // onThisComputerSaved looks for that.
  engine_ = EngineRule::engine(settings.transcription().engine(), environment_.transcription.engineMachineClass,
                               environment_.transcription.offersOnThisComputer);
  userName_ = settings.transcription().userName();
  maximumRecordingHours_ = settings.recording().maximumRecordingHours();
  meetingWindowShown_ = settings.windows().meetingWindowShown();
  if (environment_.transcription.speechModels) speechModels_ = environment_.transcription.speechModels->state();
  key_ = savedKey();
  transportChoice_ = settings.transcription().transcriptionTransport();
  SetupPartHost& host = *this;
  // The parts come last: their constructors read the environment through the host, and
  // SetupFolders calls changed() on it.
  capture_ = std::make_unique<SetupCapture>(host);
  folders_ = std::make_unique<SetupFolders>(host);

  environment_.consentLedger->observe([main = &mainQueue_, weak = std::weak_ptr(self_)] {
    // Posted, so that this change to the model happens on the main queue; the cell is looked at
    // there, where a model gone meanwhile shows.
    main->post([weak] {
      auto alive = weak.lock();
      if (!alive || !*alive) return;
      ++(*alive)->ledgerChanges_;
      (*alive)->changed();
    });
  });
}

SetupModel::~SetupModel() {
  *self_ = nullptr;
  // The cell is cleared first, so an answer still waiting on the main queue finds no model; then
  // the queue that may be running a key check is shut down.
  queue_->shutdown();
}

SetupModel::Date SetupModel::now() const { return environment_.clock->wallTime(); }

void SetupModel::settingChanged(usage::ChangedSetting setting) {
  environment_.log->event(LogCategories::interface, LogEvent::settingsChanged);
  environment_.record(events::settingChanged(setting));
}

// Simple choices.

void SetupModel::setUserName(const std::string& name) {
  if (name == userName_) return;
  // Only the name from before the first change of an edit is kept, so that userNameEditingEnded
  // can compare the whole edit and tell the listeners once.
  if (!nameWhenEditingBegan_) nameWhenEditingBegan_ = userName_;
  userName_ = name;
  environment_.settings.transcription().setUserName(name);
  changed();
}

void SetupModel::userNameEditingEnded() {
  if (!nameWhenEditingBegan_) return;
  auto began = *std::exchange(nameWhenEditingBegan_, std::nullopt);
  if (began == userName_) return;  // an edit that came back to the old name leaves no trace
  settingChanged(usage::ChangedSetting::name);
  userNameChanged.notify(userName_);
}

void SetupModel::setMaximumRecordingHours(std::int64_t hours) {
  const auto& choices = MaximumLength::choices;
  // A length that is not among the choices is ignored, not moved to the nearest one.
  if (hours == maximumRecordingHours_ || std::find(choices.begin(), choices.end(), hours) == choices.end()) return;
  maximumRecordingHours_ = hours;
  environment_.settings.recording().setMaximumRecordingHours(hours);
  changed();
  settingChanged(usage::ChangedSetting::maximumRecordingLength);
  maximumChanged.notify(hours);
}

void SetupModel::setMeetingWindowShown(bool shown) {
  if (shown == meetingWindowShown_) return;
  meetingWindowShown_ = shown;
  environment_.settings.windows().setMeetingWindowShown(shown);
  changed();
  settingChanged(usage::ChangedSetting::meetingWindow);
}

void SetupModel::refreshSpeechModels() {
  if (!environment_.transcription.speechModels) return;
  auto state = environment_.transcription.speechModels->state();
  if (state == speechModels_) return;
  speechModels_ = state;
  changed();
}

// Engine, transport, route and readiness.

void SetupModel::chooseEngine(TranscriptionEngine engine) {
  if (engine == engine_) return;
  if (engine == TranscriptionEngine::onThisComputer && !onThisComputerIsAvailable_) return;
  engine_ = engine;
  environment_.settings.transcription().setEngine(engine);
  changed();
  settingChanged(usage::ChangedSetting::engine);
  transcriptionSetupChanged.notify();
}

TranscriptionTransportChoice SetupModel::transport() const {
  // An explicit choice wins whatever the account says. Without one the transport follows the
  // facts: signed in, no key and a service that offers transcription give the service; saving a
  // key or signing out gives ownKey.
  if (transportChoice_) return *transportChoice_;
  // A key being replaced still counts, since the secret store keeps it until the new one is
  // written.
  bool noOwnKey = !(replacedKey_ && replacedKey_->isSaved()) && !key_.isSaved();
  return accountSignedIn_ && noOwnKey && serviceOffered() ? TranscriptionTransportChoice::tallowmere
                                                          : TranscriptionTransportChoice::ownKey;
}

bool SetupModel::serviceOffered() const {
  if (serviceSaidNotOffered_) return false;
  return environment_.account.service && environment_.account.service->transcriptionBaseURL().has_value();
}

bool SetupModel::hasService() const {
  // NoService stands for having none, so a pointer that is set is not enough.
  return environment_.account.service && !dynamic_cast<const NoService*>(environment_.account.service.get());
}

TranscriptionRoute SetupModel::route() const {
  // OpenAIRoute is also the fallback, so it proves neither that ownKey was chosen nor that a key
  // is saved: the service chosen while signed out ends here too.
  if (transport() == TranscriptionTransportChoice::ownKey || !accountSignedIn_ || !serviceOffered())
    return OpenAIRoute{};
  auto address = environment_.account.service->transcriptionBaseURL();
  if (!address) return OpenAIRoute{};
  return TallowmereRoute{*address};
}

bool SetupModel::consented() const {
  (void)ledgerChanges_;
  // This gate holds for both routes; past it, the own key's route needs nothing more, while the
  // service's route also needs the ledger to allow its purpose.
  if (environment_.transcription.consentToSend && !environment_.transcription.consentToSend()) return false;
  if (std::holds_alternative<OpenAIRoute>(route())) return true;
  return environment_.consentLedger->allows(purposeID(TallowmerePurpose::tallowmereTranscription));
}

bool SetupModel::onThisComputerSaved() const {
  // Asks the settings, not engine_, which the rule may have moved to another engine. It turns
  // false once chooseEngine stores a new one.
  return environment_.settings.transcription().engine() == TranscriptionEngine::onThisComputer &&
         !onThisComputerIsAvailable_;
}

TranscriptionReadiness SetupModel::readiness() const {
  TranscriptionReadiness::Inputs in;
  in.engine = engine_;
  // The key being replaced goes before the field, so that transcription can go on while a new key
  // is typed or checked.
  if (replacedKey_ && replacedKey_->isSaved())
    in.keyState = replacedKey_->state;
  else if (key_.isSaved())
    in.keyState = key_.state;
  in.speechModels = speechModels_;
  auto feature = engine_ == TranscriptionEngine::openAI ? TallowmereFeature::openAITranscription
                                                        : TallowmereFeature::localTranscription;
  in.engineSwitchedOff = killSwitch(feature).has_value();
  in.transport = transport();
  in.signedIn = accountSignedIn_;
  in.serviceOffered = serviceOffered();
  in.consented = consented();
  // A "no" that could not be written counts as taken back too: the ledger no longer allows it.
  in.takenBack = newest(TallowmerePurpose::openaiTranscription) &&
                 !environment_.consentLedger->allows(purposeID(TallowmerePurpose::openaiTranscription));
  in.onThisComputerSaved = onThisComputerSaved();
  return TranscriptionReadiness::evaluate(in);
}

std::optional<marlowgate::ConsentRecord> SetupModel::newest(TallowmerePurpose purpose) const {
  return environment_.consentLedger->latest(purposeID(purpose));
}

bool SetupModel::newestIsGranted(TallowmerePurpose purpose) const {
  auto record = newest(purpose);
  // A "no" that could not be written leaves a "yes" as the newest record while the ledger allows
  // nothing: that grant no longer counts, so a new choice records it again.
  return record && record->state == ConsentState::granted && environment_.consentLedger->allows(purposeID(purpose));
}

// Each call hands the ledger a new record, so the callers look at newest or newestIsGranted first.
// The ledger's answer is dropped here, and newestIsGranted asks the ledger anew.
void SetupModel::record(TallowmerePurpose purpose, ConsentState state) {
  std::optional<std::int64_t> words;
  if (purpose == TallowmerePurpose::tallowmereTranscription) words = 1;
  (void)environment_.consentLedger->record(marlowgate::ConsentRecord{
      purposeID(purpose), state, marlowgate::Timestamp::inLocalZone(now()), LegalDocuments::policyVersion,
      environment_.appInfo.version, marlowgate::ChangedBy::person, words});
}

void SetupModel::resolveTransport() {
  // Does not tell transcriptionSetupChanged: that is left to the callers, which may have more to
  // change first.
  auto current = route();
  environment_.transcription.transcriptionRoute->setRoute(current);
  bool makers = std::holds_alternative<TallowmereRoute>(current);
  // Default consent is written only where no transport was chosen, and not twice: a record of
  // whatever state, a refusal included, keeps it from being written again.
  if (makers && !transportChoice_ && !onThisComputerSaved()) {
    if (!newest(TallowmerePurpose::tallowmereTranscription)) {
      record(TallowmerePurpose::tallowmereTranscription, ConsentState::defaultOn);
      if (!newest(TallowmerePurpose::openaiTranscription))
        record(TallowmerePurpose::openaiTranscription, ConsentState::defaultOn);
    }
  }
  bool savedKey = (replacedKey_ && replacedKey_->isSaved()) || key_.isSaved();
  // A saved key on its own route counts as a grant, but only while the purpose has no record, so
  // consent taken back stays taken back.
  if (!makers && savedKey && !onThisComputerSaved() && !newest(TallowmerePurpose::openaiTranscription))
    record(TallowmerePurpose::openaiTranscription, ConsentState::granted);
  if (!makers && allowanceUsedUntil_) {
    allowanceUsedUntil_.reset();
    changed();
  }
}

bool SetupModel::setTransport(TranscriptionTransportChoice choice) {
  // Compared with the explicit choice, not with transport(): choosing what was derived so far
  // still stores it.
  if (transportChoice_ == choice) return false;
  auto before = transport();
  transportChoice_ = choice;
  environment_.settings.transcription().setTranscriptionTransport(choice);
  changed();
  settingChanged(usage::ChangedSetting::transcriptionTransport);
  // What was learned of the service is forgotten only when the transport really moves. Storing
  // tallowmere where it was derived already keeps a used-up allowance held.
  if (before != choice) {
    allowanceUsedUntil_.reset();
    serviceSaidNotOffered_ = false;
  }
  resolveTransport();
  transcriptionSetupChanged.notify();
  return true;
}

void SetupModel::chooseTransport(TranscriptionTransportChoice choice) {
  bool recorded = false;
  // Consent is recorded before the transport moves, because setTransport tells the listeners,
  // which may ask readiness() at once.
  if (!newestIsGranted(TallowmerePurpose::openaiTranscription)) {
    record(TallowmerePurpose::openaiTranscription, ConsentState::granted);
    recorded = true;
  }
  if (choice == TranscriptionTransportChoice::tallowmere &&
      !newestIsGranted(TallowmerePurpose::tallowmereTranscription)) {
    record(TallowmerePurpose::tallowmereTranscription, ConsentState::granted);
    recorded = true;
  }
  // setTransport returns false without telling anyone when the choice stood already; a newly
  // recorded consent is then told here, so the listeners hear once.
  if (!setTransport(choice) && recorded) transcriptionSetupChanged.notify();
}

void SetupModel::tallowmereTranscriptionSwitched(bool on) {
  if (on) {
    if (!newestIsGranted(TallowmerePurpose::tallowmereTranscription))
      record(TallowmerePurpose::tallowmereTranscription, ConsentState::granted);
    setTransport(TranscriptionTransportChoice::tallowmere);
  } else {
    // Switching off moves the transport and leaves the recorded consent as it is.
    setTransport(TranscriptionTransportChoice::ownKey);
  }
}

void SetupModel::accountChanged(bool signedIn, bool kick) {
  // Taken before the account changes, as is signingIn, which would be false once accountSignedIn_
  // is set.
  auto before = std::make_pair(readiness(), route());
  const bool signingIn = signedIn && !accountSignedIn_;
  if (signedIn != accountSignedIn_) {
    accountSignedIn_ = signedIn;
    changed();
  }
  resolveTransport();
  // resolveTransport may have recorded consent, which readiness() reads, so the comparison comes
  // after it. With kick false the listeners of transcriptionSetupChanged are not told.
  if (kick && std::make_pair(readiness(), route()) != before) transcriptionSetupChanged.notify();
  // Whether the service offers transcription at all is known before a record is sent to it.
  if (signingIn) refreshAllowance();
}

void SetupModel::remoteConfigApplied(const RemoteConfig& config) {
  // The same document again must not clear what the service said since it was applied.
  if (config.document == remoteConfig_.document) return;
  remoteConfig_ = config;
  serviceSaidNotOffered_ = false;
  changed();
  resolveTransport();
}

void SetupModel::setServiceSaidNotOffered(bool value) {
  if (value == serviceSaidNotOffered_) return;
  serviceSaidNotOffered_ = value;
  changed();
}

// The own key.

SetupModel::KeyField SetupModel::savedKey() const {
  auto state = environment_.settings.transcription().openAIKeyState();
  // The state in the settings decides first; with none, the secret store is not read.
  if (state == OpenAIKeyState::none) return KeyField::empty();
  auto bytes = environment_.secrets->read(SecretAccount::openAIKey);
  // A failed read, a missing secret and an empty one all look like no key; the stored state is
  // left alone.
  if (!bytes || !*bytes || (*bytes)->empty()) return KeyField::empty();
  return KeyField::saved(lastFourOf(base::textOf(**bytes)), state);
}

bool SetupOwnKey::isPlausibleKey(const std::string& typed) {
  return std::string(base::trimmed(typed, base::asciiWhiteSpace)).size() >= shortestPlausibleKey;
}

void SetupModel::enterKey(const std::string& typed) {
  auto text = std::string(base::trimmed(typed, base::asciiWhiteSpace));
  // One check at a time: a second entry while one runs is dropped.
  if (text.empty() || key_.kind == KeyField::Case::checking) return;
  if (!base::isVisibleASCII(text)) {  // the key travels in an HTTP header
    // Never sent anywhere: it could not travel in a request header.
    keyCheckAnswered(text, KeyCheckOutcome::rejected);
    return;
  }
  key_ = KeyField::checking();
  changed();
  // The work holds copies and the weak cell, not the model itself, which may go while the check
  // runs.
  background([main = &mainQueue_, weak = std::weak_ptr(self_), check = environment_.transcription.keyCheck, text] {
    // No check to ask counts as couldNotCheck, so the key is kept as unchecked.
    auto outcome = check ? check->check(text) : KeyCheckOutcome::couldNotCheck;
    main->post([weak, text, outcome] {
      auto alive = weak.lock();
      if (alive && *alive) (*alive)->keyCheckAnswered(text, outcome);
    });
  });
}

void SetupModel::keyCheckAnswered(const std::string& text, KeyCheckOutcome outcome) {
  switch (outcome) {
    case KeyCheckOutcome::valid:
      save(text, OpenAIKeyState::valid);
      break;
    case KeyCheckOutcome::rejected:
      if (!replacedKey_) {
        key_ = KeyField::notValid();
      } else {
        // The refused text was not written to the secret store, so the earlier key is still there
        // and returns to the field with its state.
        key_ = *std::exchange(replacedKey_, std::nullopt);
        replacementRefused_ = true;
      }
      changed();
      environment_.log->error(LogCategories::interface, ErrorCode::openAIKeyRejected);
      environment_.record(events::errorShown(ErrorCode::openAIKeyRejected));
      break;
    case KeyCheckOutcome::couldNotCheck:
    case KeyCheckOutcome::noAnswer:
    case KeyCheckOutcome::certificateRefused:
      // The key may well be good: it is kept, unchecked, with why it could not be checked.
      uncheckedKeyKept(text, outcome);
      break;
  }
}

void SetupModel::uncheckedKeyKept(const std::string& text, KeyCheckOutcome outcome) {
  using Why = KeyField::Unchecked;
  const bool certificate = outcome == KeyCheckOutcome::certificateRefused;
  save(text, OpenAIKeyState::unchecked,
       certificate                            ? Why::certificateRefused
       : outcome == KeyCheckOutcome::noAnswer ? Why::noAnswer
                                              : Why::unknown);
  const auto code = certificate ? ErrorCode::openAICertificateRefused : ErrorCode::openAIUnreachable;
  environment_.log->error(LogCategories::interface, code);
  environment_.record(events::errorShown(code));
}

void SetupModel::save(const std::string& text, OpenAIKeyState state, KeyField::Unchecked why) {
  replacementRefused_ = false;
  // The secret goes first: the settings must not call a key valid that the store does not hold.
  auto written = environment_.secrets->write(base::bytesOf(text), SecretAccount::openAIKey);
  if (!written) {
    environment_.log->error(LogCategories::storage, ErrorCode::storageSecretsUnavailable,
                            {{"status", LogValue::status(written.error().status)}});
    // Back to the earlier key, or to an empty field when there was none; settings and route stay
    // as they were.
    key_ = replacedKey_ ? *replacedKey_ : KeyField::empty();
    replacedKey_.reset();
    changed();
    return;
  }
  environment_.settings.transcription().setOpenAIKeyState(state);
  replacedKey_.reset();
  key_ =
      KeyField::saved(lastFourOf(text), state, state == OpenAIKeyState::unchecked ? why : KeyField::Unchecked::unknown);
  changed();
  // Entering a key is taken as consent to use it, also after an earlier refusal.
  if (!newestIsGranted(TallowmerePurpose::openaiTranscription))
    record(TallowmerePurpose::openaiTranscription, ConsentState::granted);
  // With no explicit choice a saved key moves transport() to ownKey, so the route is handed on
  // before the listeners hear.
  resolveTransport();
  transcriptionSetupChanged.notify();
}

void SetupModel::keyWasEdited() {
  replacementRefused_ = false;
  if (key_.kind == KeyField::Case::notValid) key_ = KeyField::empty();
  changed();
}

void SetupModel::replaceKey() {
  if (!key_.isSaved()) return;
  replacementRefused_ = false;
  // Only what the field shows is set aside; the secret stays stored until save overwrites it, so
  // the earlier key remains usable meanwhile.
  replacedKey_ = key_;
  key_ = KeyField::empty();
  changed();
}

void SetupModel::removeKey() {
  auto removed = environment_.secrets->remove(SecretAccount::openAIKey);
  // A secret that could not be removed keeps its state and its place in the field: nothing is
  // changed before the store agrees.
  if (!removed) {
    environment_.log->error(LogCategories::storage, ErrorCode::storageSecretsUnavailable,
                            {{"status", LogValue::status(removed.error().status)}});
    return;
  }
  environment_.settings.transcription().setOpenAIKeyState(OpenAIKeyState::none);
  replacedKey_.reset();
  replacementRefused_ = false;
  key_ = KeyField::empty();
  changed();
  // Without an explicit choice, a signed-in person may now be on the service's route.
  resolveTransport();
}

void SetupModel::markKeyRejected() {
  environment_.settings.transcription().setOpenAIKeyState(OpenAIKeyState::rejected);
  if (key_.isSaved()) {
    key_.state = OpenAIKeyState::rejected;
    changed();
  }
}

void SetupModel::markKeyWorked() {
  // Only the own key's route proves the key; the maker's route uses none of it.
  if (!std::holds_alternative<OpenAIRoute>(route()) || !key_.isSaved() || key_.state != OpenAIKeyState::unchecked)
    return;
  environment_.settings.transcription().setOpenAIKeyState(OpenAIKeyState::valid);
  key_ = KeyField::saved(key_.lastFour, OpenAIKeyState::valid, KeyField::Unchecked::unknown);
  changed();
}

void SetupModel::modelsDocumentChanged() {
  changed();
  // The document also names the host the key goes to, so a key that could not be checked gets
  // another try. One being confirmed already waits for its answer.
  if (!key_.isSaved() || key_.state != OpenAIKeyState::unchecked || key_.confirming) return;
  askKeyCheck(key_.lastFour, &SetupModel::savedKeyRechecked);
}

void SetupModel::checkSavedKey() {
  if (!key_.isSaved() || key_.state == OpenAIKeyState::rejected || key_.confirming) return;
  if (!environment_.transcription.keyCheck) return;
  // Set before the question, since askKeyCheck can answer at once and savedKeyConfirmed drops an
  // answer when confirming is off.
  key_.confirming = true;
  changed();
  askKeyCheck(key_.lastFour, &SetupModel::savedKeyConfirmed);
}

// The saved key goes to the check on the background; the answer comes back on the main thread.
void SetupModel::askKeyCheck(const std::string& lastFour,
                             void (SetupModel::*answered)(const std::string&, KeyCheckOutcome)) {
  // The secret is read now, on the caller's thread; lastFour goes along so that the answer can be
  // matched with the key then in the field.
  auto bytes = environment_.secrets->read(SecretAccount::openAIKey);
  if (!bytes || !*bytes || (*bytes)->empty()) {
    ((*this).*answered)(lastFour, KeyCheckOutcome::couldNotCheck);
    return;
  }
  background([main = &mainQueue_, weak = std::weak_ptr(self_), check = environment_.transcription.keyCheck,
              text = base::textOf(**bytes), lastFour, answered] {
    auto outcome = check ? check->check(text) : KeyCheckOutcome::couldNotCheck;
    main->post([weak, lastFour, outcome, answered] {
      auto alive = weak.lock();
      if (alive && *alive) ((**alive).*answered)(lastFour, outcome);
    });
  });
}

void SetupModel::savedKeyConfirmed(const std::string& lastFour, KeyCheckOutcome outcome) {
  // Replaced or removed meanwhile: the answer is about a key no longer shown.
  if (!key_.isSaved() || !key_.confirming || key_.lastFour != lastFour) return;
  key_.confirming = false;
  // Taken as unchecked for now (the settings keep their word): the answer then reads as any recheck's.
  key_.state = OpenAIKeyState::unchecked;
  // Gives the outcome its usual effect, which needs the unchecked state set just above:
  // savedKeyRechecked ignores a key in another state.
  savedKeyRechecked(lastFour, outcome);
  changed();
}

void SetupModel::savedKeyRechecked(const std::string& lastFour, KeyCheckOutcome outcome) {
  // The person replaced or removed the key meanwhile: the answer is about a key no longer shown.
  if (!key_.isSaved() || key_.state != OpenAIKeyState::unchecked || key_.lastFour != lastFour) return;
  using Why = KeyField::Unchecked;
  switch (outcome) {
    case KeyCheckOutcome::valid:
      environment_.settings.transcription().setOpenAIKeyState(OpenAIKeyState::valid);
      key_ = KeyField::saved(lastFour, OpenAIKeyState::valid);
      changed();
      transcriptionSetupChanged.notify();
      return;
    case KeyCheckOutcome::rejected:
      environment_.log->error(LogCategories::interface, ErrorCode::openAIKeyRejected);
      markKeyRejected();
      return;
    case KeyCheckOutcome::couldNotCheck:
    case KeyCheckOutcome::noAnswer:
    case KeyCheckOutcome::certificateRefused:
      // The state stays unchecked and only the reason is new, so readiness does not move and
      // transcriptionSetupChanged is not told.
      key_.unchecked = outcome == KeyCheckOutcome::certificateRefused ? Why::certificateRefused
                       : outcome == KeyCheckOutcome::noAnswer         ? Why::noAnswer
                                                                      : Why::unknown;
      changed();
      return;
  }
}

// The allowance.

bool SetupModel::allowanceHeld() const {
  if (std::holds_alternative<OpenAIRoute>(route()) || !allowanceUsedUntil_) return false;
  // The hold ends by the clock alone, at that very moment; no call to changed() marks it.
  return now() < *allowanceUsedUntil_;
}

void SetupModel::allowanceSeen(const AllowanceHeader& header) {
  // The header's figures come without a month end, so the one known from an earlier answer is
  // kept.
  Allowance seen{header.usedSeconds, header.capSeconds, allowance_ ? allowance_->monthEndsAt : std::nullopt};
  if (seen == allowance_) return;
  allowance_ = seen;
  changed();
}

void SetupModel::refreshAllowance() {
  // Asked also while the service is taken not to offer transcription: the answer tells whether it does now.
  const bool serviceRoute = accountSignedIn_ && transportChoice_ != TranscriptionTransportChoice::ownKey &&
                            environment_.account.service && environment_.account.service->transcriptionBaseURL();
  // With no explicit choice the service is asked too, even when a saved key makes ownKey the
  // transport.
  if (!serviceRoute || !fetchAllowance) return;
  (*fetchAllowance)([weak = std::weak_ptr(self_)](std::optional<TranscriptionAllowanceAnswer> answer) {
    auto alive = weak.lock();
    if (!alive || !*alive) return;
    if (answer) {
      (*alive)->allowanceAnswered(*answer);
    } else {
      (*alive)->keepAskingWhetherOffered();  // unanswered: it may answer at the next ask
    }
  });
}

void SetupModel::keepAskingWhetherOffered() {
  // Only an allowance of no seconds is asked again: a part refused all the same waits for a retry.
  const bool offersNone = serviceRouteRefused() && allowance_ && allowance_->capSeconds == 0;
  // offerAskWaits_ keeps one timer pending at most, however often answers come in.
  if (!offersNone || offerAskWaits_ || !after) return;
  offerAskWaits_ = true;
  (*after)(offerAskedAgainEvery, [weak = std::weak_ptr(self_)] {
    auto alive = weak.lock();
    if (!alive || !*alive) return;
    auto* model = *alive;
    // Lowered before the new question, whose answer comes back to keepAskingWhetherOffered and
    // must be able to set the next timer.
    model->offerAskWaits_ = false;
    if (model->serviceRouteRefused()) model->refreshAllowance();
  });
}

void SetupModel::allowanceAnswered(const TranscriptionAllowanceAnswer& answer) {
  // Read before allowance_ is replaced, since the offer below depends on what was known before
  // this answer.
  const bool noneBefore = allowance_ && allowance_->capSeconds == 0;
  Allowance fresh{answer.usedSeconds, answer.capSeconds, answer.monthEndsAt};
  if (fresh != allowance_) {
    allowance_ = fresh;
    changed();
  }
  // A service with no seconds to give offers no transcription; once it has them it offers it again
  // (when that is what kept it back: a refused part is asked again only by a retry), and records
  // waiting on its route go on.
  const bool offers = answer.capSeconds > 0;
  bool settingsMoved = false;
  // No seconds raises the flag. Seconds lower it only if the last allowance was 0: going from 0 to
  // 3600 offers again, while a refusal under 3600 stays.
  if (offers ? serviceSaidNotOffered_ && noneBefore : !serviceSaidNotOffered_) {
    setServiceSaidNotOffered(!offers);
    resolveTransport();
    settingsMoved = true;
  }
  // Seconds left end the hold early: 3000 used of 3600 does, 3600 of 3600 does not.
  if (allowanceUsedUntil_ && answer.usedSeconds < answer.capSeconds) {
    allowanceUsedUntil_.reset();
    changed();
    settingsMoved = true;
  }
  // Told once, after flag, route and hold have all settled.
  if (settingsMoved) transcriptionSetupChanged.notify();
  keepAskingWhetherOffered();
}

std::optional<std::string> SetupModel::ownKeyGoesElsewhere() const {
  if (!environment_.transcription.openAIModels) return std::nullopt;
  return ServiceWords::keyHostOtherThanOpenAI(environment_.transcription.openAIModels->models().baseURL);
}

bool SetupModel::serviceRouteRefused() const { return accountSignedIn_ && serviceSaidNotOffered_ && hasService(); }

void SetupModel::markAllowanceUsed() {
  // The month's end the service gave comes first; without one it is worked out from the present
  // time. The hold lasts until then unless allowanceAnswered or a change of transport ends it
  // sooner.
  allowanceUsedUntil_ =
      allowance_ && allowance_->monthEndsAt ? *allowance_->monthEndsAt : TranscriptionAllowanceAnswer::monthEnd(now());
  changed();
}

}  // namespace tallowmere
