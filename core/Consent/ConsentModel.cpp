#include "core/Consent/ConsentModel.hpp"

#include <cmath>
#include <limits>

#include "base/MainQueue.hpp"
#include "core/Consent/LegalDocuments.hpp"
#include "core/Consent/TallowmerePurpose.hpp"

namespace tallowmere {

namespace {

using marlowgate::ChangedBy;
using marlowgate::ConsentLedger;
using marlowgate::ConsentRecord;
using marlowgate::ConsentState;

const marlowgate::PurposeID usagePurpose = purposeID(TallowmerePurpose::usageReporting);

// Whole units of a length, rounded up, at least 1. A length that is not a finite positive number
// counts as the smallest amount, so that a sending is never recorded as nothing.
std::int64_t roundedUpAtLeastOne(double value) {
  if (!std::isfinite(value) || value <= 1) return 1;
  if (value >= static_cast<double>(std::numeric_limits<std::int64_t>::max()))
    return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(std::ceil(value));
}

ConsentModel::Result firstFailure(ConsentModel::Result so_far, const ConsentModel::Result& next) {
  return so_far ? next : so_far;
}

}  // namespace

ConsentModel::ConsentModel(Dependencies dependencies)
    : dependencies_(std::move(dependencies)),
      notifier_(*dependencies_.mainQueue),
      self_(std::make_shared<ConsentModel*>(this)) {
  // Records made by anyone, on any thread, reach the interface through the main queue.
  dependencies_.ledger->observe([main = dependencies_.mainQueue, weak = std::weak_ptr(self_)] {
    main->post([weak] {
      auto alive = weak.lock();
      if (alive && *alive) (*alive)->ledgerChanged();
    });
  });
}

void ConsentModel::ledgerChanged() {
  // An acceptance taken over from the account puts the defaults in force as one made here does.
  (void)recordDefaultsIfNeeded();
  changed();
}

ConsentModel::~ConsentModel() { *self_ = nullptr; }

void ConsentModel::changed() {
  ++changes_;
  notifier_.notifyChanged();
}

marlowgate::Timestamp ConsentModel::now() const {
  return marlowgate::Timestamp::inLocalZone(dependencies_.clock->now());
}

ConsentModel::Result ConsentModel::record(const marlowgate::PurposeID& purpose, ConsentState state, ChangedBy by,
                                          std::optional<std::int64_t> wordsVersion) {
  auto result = dependencies_.ledger->record(
      ConsentRecord{purpose, state, now(), LegalDocuments::policyVersion, dependencies_.appVersion, by, wordsVersion});
  changed();
  return result;
}

ConsentModel::Result ConsentModel::recordUsage(bool on, ChangedBy by) {
  Result result;
  for (auto purpose : purposesOnByDefault)
    result = firstFailure(result, record(purposeID(purpose), on ? ConsentState::granted : ConsentState::withdrawn, by));
  return result;
}

bool ConsentModel::machineUsage() const {
  const auto& ledger = *dependencies_.ledger;
  if (ledger.consentOpening() == ConsentLedger::Opening::unreadable) return false;
  if (!ledger.latest(usagePurpose)) return ledger.consentOpening() != ConsentLedger::Opening::readInPart;
  return ledger.allows(usagePurpose);
}

ConsentModel::Result ConsentModel::recordDefaultsIfNeeded() {
  const auto& ledger = *dependencies_.ledger;
  if (ledger.latest(usagePurpose)) return {};
  // The defaults come into force with the terms that state them: before the person has agreed to
  // anything, nothing is recorded as their answer, and nothing on by default may leave.
  auto acceptance = currentAcceptance();
  if (!acceptance) return {};
  // Only over a file read whole (or none yet): a lost line may have been the person's "no".
  auto opening = ledger.consentOpening();
  if (opening == ConsentLedger::Opening::unreadable || opening == ConsentLedger::Opening::readInPart) return {};
  // Whoever accepted the terms accepted their defaults: the person here, or their account.
  auto by = acceptance->surface == marlowgate::Surface::linuxDesktop ? ChangedBy::person : ChangedBy::account;
  Result result;
  for (auto purpose : purposesOnByDefault)
    result = firstFailure(result, record(purposeID(purpose), ConsentState::defaultOn, by));
  return result;
}

std::optional<marlowgate::TermsRecord> ConsentModel::currentAcceptance() const {
  if (!termsAccepted()) return std::nullopt;
  return dependencies_.ledger->latestTerms();
}

ConsentModel::Result ConsentModel::turnUsage(bool on, bool signedIn) {
  if (signedIn) setAccountUsage(on);
  if (on == machineUsage()) return {};
  // Recorded while the ledger still allows usage reporting.
  if (!on && dependencies_.usageReportingTurnedOff) dependencies_.usageReportingTurnedOff();
  auto result = recordUsage(on, ChangedBy::person);
  usageTurned.notify(on, ChangedBy::person);
  return result;
}

ConsentModel::Result ConsentModel::followAccount(bool usage, bool atSignIn) {
  setAccountUsage(usage);
  if (usage == machineUsage()) return {};
  auto result = recordUsage(usage, ChangedBy::account);
  if (atSignIn) setSignInDiffered(usage);
  usageTurned.notify(usage, ChangedBy::account);
  return result;
}

void ConsentModel::accountEnded() {
  setAccountUsage(std::nullopt);
  setSignInDiffered(std::nullopt);
}

ConsentModel::Result ConsentModel::acceptTerms() {
  auto result = dependencies_.ledger->record(
      marlowgate::TermsRecord{LegalDocuments::termsVersion, LegalDocuments::policyVersion, dependencies_.appVersion,
                              now(), marlowgate::Surface::linuxDesktop});
  // An acceptance that was not written is not counted, and not reported as made.
  if (!result) {
    changed();
    return result;
  }
  // The defaults first, so that the event of the acceptance may leave with what follows it.
  result = recordDefaultsIfNeeded();
  if (dependencies_.termsAcceptedEvent)
    dependencies_.termsAcceptedEvent(LegalDocuments::termsVersion, LegalDocuments::policyVersion);
  changed();
  return result;
}

bool ConsentModel::answered(const std::optional<ConsentRecord>& newest, const marlowgate::PurposeID& purpose,
                            bool on) const {
  // A "no" that could not be written leaves a "yes" as the newest record while the ledger allows
  // nothing: a new "yes" must then be recorded, not taken as given.
  return newest && marlowgate::allows(newest->state) == on && dependencies_.ledger->allows(purpose) == on;
}

ConsentModel::Result ConsentModel::setOpenAI(bool on) {
  auto newest = openAIRecord();
  if (answered(newest, purposeID(TallowmerePurpose::openaiTranscription), on)) return {};
  if (!newest && !on) return {};
  auto result = record(purposeID(TallowmerePurpose::openaiTranscription),
                       on ? ConsentState::granted : ConsentState::withdrawn, ChangedBy::person);
  transcriptionConsentChanged.notify();
  return result;
}

ConsentModel::Result ConsentModel::setTallowmereTranscription(bool on) {
  auto newest = tallowmereRecord();
  if (answered(newest, purposeID(TallowmerePurpose::tallowmereTranscription), on)) return {};
  if (!newest && !on) return {};
  Result result;
  // Turning on is recorded by the setup model together with the change of transport.
  if (newest && !on)
    result = record(purposeID(TallowmerePurpose::tallowmereTranscription), ConsentState::withdrawn, ChangedBy::person,
                    tallowmereWordsVersion);
  tallowmereTranscriptionTurned.notify(on);
  transcriptionConsentChanged.notify();
  return result;
}

ConsentModel::Result ConsentModel::setSync(bool on) {
  return record(purposeID(TallowmerePurpose::cloudSync), on ? ConsentState::granted : ConsentState::withdrawn,
                ChangedBy::person);
}

bool ConsentModel::termsAccepted() const { return termsAgreed(*dependencies_.ledger); }

bool ConsentModel::termsAgreed(const marlowgate::ConsentLedger& ledger) {
  return ledger.termsAccepted(LegalDocuments::termsVersion, LegalDocuments::policyVersion);
}

bool ConsentModel::usageMaySend(const marlowgate::ConsentLedger& ledger) {
  return termsAgreed(ledger) && ledger.allows(usagePurpose);
}

bool ConsentModel::crashReportsMayWait(const marlowgate::ConsentLedger& ledger) {
  const auto crashPurpose = purposeID(TallowmerePurpose::crashReporting);
  if (ledger.latest(crashPurpose)) return ledger.allows(crashPurpose);
  // A lost line may have been the person's "no"; after the terms, no answer means none was given.
  const auto opening = ledger.consentOpening();
  const bool readWhole = opening == ConsentLedger::Opening::absent || opening == ConsentLedger::Opening::read;
  return readWhole && !termsAgreed(ledger);
}

std::optional<ConsentModel::Date> ConsentModel::earlierAcceptance() const {
  if (termsAccepted()) return std::nullopt;
  auto newest = dependencies_.ledger->latestTerms();
  if (!newest) return std::nullopt;
  return newest->at.date();
}

bool ConsentModel::usageOn() const { return accountUsage_ ? *accountUsage_ : machineUsage(); }

std::optional<ConsentModel::Date> ConsentModel::usageOffSince() const {
  if (usageOn()) return std::nullopt;
  auto newest = usageRecord();
  if (newest && !marlowgate::allows(newest->state)) return newest->at.date();
  return std::nullopt;
}

std::optional<ConsentRecord> ConsentModel::usageRecord() const { return dependencies_.ledger->latest(usagePurpose); }
std::optional<ConsentRecord> ConsentModel::syncRecord() const {
  return dependencies_.ledger->latest(purposeID(TallowmerePurpose::cloudSync));
}
std::optional<ConsentRecord> ConsentModel::openAIRecord() const {
  return dependencies_.ledger->latest(purposeID(TallowmerePurpose::openaiTranscription));
}
std::optional<ConsentRecord> ConsentModel::tallowmereRecord() const {
  return dependencies_.ledger->latest(purposeID(TallowmerePurpose::tallowmereTranscription));
}
bool ConsentModel::openAIAllowed() const {
  return dependencies_.ledger->allows(purposeID(TallowmerePurpose::openaiTranscription));
}
bool ConsentModel::tallowmereAllowed() const {
  return dependencies_.ledger->allows(purposeID(TallowmerePurpose::tallowmereTranscription));
}
std::vector<marlowgate::ShareRecord> ConsentModel::shares() const { return dependencies_.ledger->sharesNewestFirst(); }

void ConsentModel::setAccountUsage(std::optional<bool> value) {
  if (value == accountUsage_) return;
  accountUsage_ = value;
  notifier_.notifyChanged();
}

void ConsentModel::setSignInDiffered(std::optional<bool> value) {
  if (value == signInDiffered_) return;
  signInDiffered_ = value;
  notifier_.notifyChanged();
}

ConsentModel::Result ConsentModel::recordTranscriptionShare(ConsentLedger& ledger, double seconds,
                                                            const marlowgate::Timestamp& at, bool throughTallowmere,
                                                            std::optional<std::string> reference) {
  auto purpose =
      throughTallowmere ? TallowmerePurpose::tallowmereTranscription : TallowmerePurpose::openaiTranscription;
  auto recipient = throughTallowmere ? throughTallowmereRecipient : openAIRecipient;
  std::int64_t minutes = roundedUpAtLeastOne(std::isfinite(seconds) ? seconds / 60 : seconds);
  return ledger.record(marlowgate::ShareRecord{
      purposeID(purpose), std::string(recipient), {{"audio", minutes}}, at, std::move(reference), std::nullopt});
}

ConsentModel::Result ConsentModel::recordReportShare(ConsentLedger& ledger, std::string supportID,
                                                     std::optional<double> recordingSeconds, std::int64_t pictures,
                                                     bool hasText, std::int64_t wordsVersion,
                                                     const marlowgate::Timestamp& at) {
  std::vector<marlowgate::SentItem> sent;
  if (recordingSeconds) sent.push_back({"recording", roundedUpAtLeastOne(*recordingSeconds)});
  if (pictures > 0) sent.push_back({"images", pictures});
  if (hasText) sent.push_back({"text", 1});
  sent.push_back({"diagnostics", 1});
  return ledger.record(marlowgate::ShareRecord{purposeID(TallowmerePurpose::problemReport), "tallowmere",
                                               std::move(sent), at, std::move(supportID), wordsVersion});
}

}  // namespace tallowmere
