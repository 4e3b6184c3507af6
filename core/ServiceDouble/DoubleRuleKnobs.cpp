/*
 * Answers the rules' questions from one set of knobs, with one mutex around every access to it,
 * the logs and the scripted approver. Plain questions copy a single knob out through `get`. The
 * `take…` methods read a knob and spend it within the same locked step, so two threads asking at
 * once cannot both use up a one-shot. Hooks are copied out first and run after the lock is
 * released, whereas the callback given to `change` runs inside it.
 */
#include "core/ServiceDouble/DoubleRuleKnobs.hpp"

#include <utility>

namespace tallowmere {

DoubleKnobs DoubleRuleKnobs::read() const {
  std::lock_guard held(lock_);
  return knobs_;
}

// Several knobs set in one call become visible together, because no other thread can read between
// the edits.
void DoubleRuleKnobs::change(const std::function<void(DoubleKnobs&)>& change) {
  std::lock_guard held(lock_);
  change(knobs_);
}

// Copies come out oldest first, since `bodyTaken` appends at the back and drops from the front.
std::vector<base::Bytes> DoubleRuleKnobs::bodies() const {
  std::lock_guard held(lock_);
  std::vector<base::Bytes> copies;
  copies.reserve(bodies_.size());
  for (const auto& body : bodies_) copies.push_back(body.copy());
  return copies;
}

void DoubleRuleKnobs::setApprover(std::shared_ptr<ScriptedApprover> script) {
  std::lock_guard held(lock_);
  approver_ = std::move(script);
}

void DoubleRuleKnobs::taken(const RulesRequest& request) {
  std::lock_guard held(lock_);
  // Switching the knob off stops further logging but leaves the entries already taken in place.
  if (knobs_.keepsRequestLog) log_.push_back(request);
}

std::vector<RulesRequest> DoubleRuleKnobs::requestsTaken() const {
  std::lock_guard held(lock_);
  return log_;
}

bool DoubleRuleKnobs::unreachable() const { return get(&DoubleKnobs::unreachable); }

std::optional<RuleFault> DoubleRuleKnobs::takeFault(std::string_view method, std::string_view path) {
  std::lock_guard held(lock_);
  // A matching lasting fault wins and is never spent. While it matches, a one-shot fault for the
  // same request stays armed, and it fires only once the lasting one is removed or stops matching.
  if (const auto& lasting = knobs_.failsEveryRequest; lasting && lasting->on.matches(method, path))
    return RuleFault{lasting->status, lasting->code, lasting->retryAfter};
  const auto& fault = knobs_.failsNextRequest;
  // A request that doesn't match leaves the one-shot armed for a later one that does.
  if (!fault || !fault->on.matches(method, path)) return std::nullopt;
  // `fault` refers to the knob itself, so its values have to be copied before the reset empties
  // it.
  RuleFault taken{fault->status, fault->code, fault->retryAfter};
  knobs_.failsNextRequest.reset();
  return taken;
}

bool DoubleRuleKnobs::takeLostAnswer(std::string_view method, std::string_view path) {
  std::lock_guard held(lock_);
  // Only a matching request spends this knob; others pass and leave it set.
  if (!knobs_.losesNextAnswer || !knobs_.losesNextAnswer->matches(method, path)) return false;
  knobs_.losesNextAnswer.reset();
  return true;
}

double DoubleRuleKnobs::answerDelay() const { return get(&DoubleKnobs::answerDelay); }
double DoubleRuleKnobs::rangeDelay() const { return get(&DoubleKnobs::rangeDelay); }
std::optional<std::int64_t> DoubleRuleKnobs::dateOffsetSeconds() const { return get(&DoubleKnobs::dateOffsetSeconds); }

bool DoubleRuleKnobs::refusesEveryEmail() const { return get(&DoubleKnobs::refusesEveryEmail); }
std::optional<SignInParameters> DoubleRuleKnobs::signInSettings() const {
  return get(&DoubleKnobs::scriptedSignInSettings);
}
bool DoubleRuleKnobs::refusesEveryCode() const { return get(&DoubleKnobs::refusesEveryCode); }
std::optional<std::string> DoubleRuleKnobs::fixedCode() const { return get(&DoubleKnobs::fixedCode); }

bool DoubleRuleKnobs::takeDropAfterCommit() {
  std::lock_guard held(lock_);
  // Reads and clears in one step: true for the first caller, then false until a test sets the knob
  // again.
  return std::exchange(knobs_.commitThenDropAnswer, false);
}

bool DoubleRuleKnobs::takeApprovalCallFailure(const std::string& call) {
  std::lock_guard held(lock_);
  auto entry = knobs_.approvalCallsToFail.find(call);
  // Each call name has its own count of failures left. With 2 stored, two calls fail and the third
  // passes; the entry then stays at 0, which acts the same as no entry.
  if (entry == knobs_.approvalCallsToFail.end() || entry->second < 1) return false;
  entry->second -= 1;
  return true;
}

void DoubleRuleKnobs::noticeSent(const std::string& email, const std::string& kind) {
  // The hook is a copy and `get` has already released the lock, so it may call `change` or `read`
  // without deadlocking on this mutex. The rules may still hold their own lock at this point.
  const auto hook = get(&DoubleKnobs::noticeSent);
  if (hook) hook(email, kind);
}

bool DoubleRuleKnobs::refusesHandovers() const { return get(&DoubleKnobs::refusesHandovers); }

std::shared_ptr<ScriptedApprover> DoubleRuleKnobs::approver() const {
  std::lock_guard held(lock_);
  // The caller shares ownership, so a script replaced through `setApprover` meanwhile stays alive
  // until the caller lets go of it.
  return approver_;
}

std::optional<ServedConfiguration> DoubleRuleKnobs::servedConfiguration() const {
  return get(&DoubleKnobs::servedConfiguration);
}
EventsScript DoubleRuleKnobs::eventsScript() const { return get(&DoubleKnobs::eventsScript); }

std::optional<RuleFault> DoubleRuleKnobs::diagnosticsRefusal() const {
  const auto refusal = get(&DoubleKnobs::refusesDiagnosticsWith);
  if (!refusal) return std::nullopt;
  // This fault never carries a retry time, unlike the one from `transcriptionRefusal`.
  return RuleFault{refusal->status, refusal->code, std::nullopt};
}

void DoubleRuleKnobs::diagnosticsReceived(const base::Bytes& body) {
  const auto hook = get(&DoubleKnobs::diagnosticsReceived);
  if (hook) hook(body);
}

void DoubleRuleKnobs::uploadStarting(const SyncUpload& upload) {
  const auto hook = get(&DoubleKnobs::uploadStarting);
  if (hook) hook(upload);
}

void DoubleRuleKnobs::holdPut() {
  // The hook may block for as long as a test likes; the knobs stay readable and changeable from
  // other threads meanwhile, which is also how a test can alter them during the hold.
  const auto hook = get(&DoubleKnobs::holdPuts);
  if (hook) hook();
}

void DoubleRuleKnobs::holdGet() {
  const auto hook = get(&DoubleKnobs::holdGets);
  if (hook) hook();
}

void DoubleRuleKnobs::bodyTaken(const SharedBytes& body) {
  std::lock_guard held(lock_);
  bodies_.push_back(body);
  // `bodyBytes_` must stay equal to the summed sizes of `bodies_`, so each push and pop adjusts it
  // too.
  bodyBytes_ += body.size();
  // Drops the oldest until the rest fit, but never the last one left. With a limit of 10 and
  // bodies of 4 and 5 held, adding 6 makes 15; dropping 4 leaves 11, dropping 5 leaves 6. A lone
  // body of 20 would stay. A lowered limit takes effect only when the next body arrives.
  while (bodies_.size() > 1 && bodyBytes_ > knobs_.keptBodyBytes) {
    bodyBytes_ -= bodies_.front().size();
    bodies_.pop_front();
  }
}

void DoubleRuleKnobs::partPutTaken(const RulesPartPut& put) {
  std::lock_guard held(lock_);
  partPuts_.push_back(put);
}

std::vector<RulesPartPut> DoubleRuleKnobs::partPuts() const {
  std::lock_guard held(lock_);
  return partPuts_;
}

bool DoubleRuleKnobs::refusesEveryRevision() const { return get(&DoubleKnobs::refusesEveryRevision); }
bool DoubleRuleKnobs::refusesRecordings() const { return get(&DoubleKnobs::refusesRecordings); }

bool DoubleRuleKnobs::takePartOutage() {
  std::lock_guard held(lock_);
  // A reference, so that the decrement below changes the knob and not a copy.
  auto& left = knobs_.partsLeftBeforeOutage;
  if (!left) return false;
  // At zero the outage lasts: nothing is spent here, so every later call answers true until the
  // knob is changed. Starting from 2, the answers run false, false, true, true. An unset knob
  // means no outage at all.
  if (*left <= 0) return true;
  --*left;
  return false;
}

std::optional<std::string> DoubleRuleKnobs::shareRefusal() const { return get(&DoubleKnobs::refusesSharesWith); }

bool DoubleRuleKnobs::takeLostCommitAnswer() {
  std::lock_guard held(lock_);
  return std::exchange(knobs_.losesNextCommitAnswer, false);
}

bool DoubleRuleKnobs::hidesClaimsOf(const base::UUID& account) const {
  std::lock_guard held(lock_);
  return knobs_.hidesClaimsOf.contains(account);
}

bool DoubleRuleKnobs::takeClaimOutage() {
  std::lock_guard held(lock_);
  return std::exchange(knobs_.failsNextClaim, false);
}

std::optional<std::string> DoubleRuleKnobs::takeClaimRefusal() {
  std::lock_guard held(lock_);
  // Hands the refusal text to one caller and leaves the knob empty for the next.
  return std::exchange(knobs_.refusesNextClaimWith, std::nullopt);
}

bool DoubleRuleKnobs::takeLostClaimAnswer() {
  std::lock_guard held(lock_);
  return std::exchange(knobs_.losesNextClaimAnswer, false);
}

std::optional<base::UUID> DoubleRuleKnobs::agreementPartnerShown(const base::UUID& agreement) const {
  std::lock_guard held(lock_);
  auto lie = knobs_.answersAgreementWith.find(agreement);
  // No entry means the knobs have nothing to say about this agreement, which differs from an entry
  // naming some partner.
  if (lie == knobs_.answersAgreementWith.end()) return std::nullopt;
  return lie->second;
}

bool DoubleRuleKnobs::agreementWordsFromEitherSide() const { return get(&DoubleKnobs::agreementWordsFromEitherSide); }

std::optional<RulesPartners> DoubleRuleKnobs::partnersServedTo(const base::UUID& device) const {
  std::lock_guard held(lock_);
  auto served = knobs_.partnersServedTo.find(device);
  if (served == knobs_.partnersServedTo.end()) return std::nullopt;
  return served->second;
}

std::optional<std::string> DoubleRuleKnobs::reportRefusal() const { return get(&DoubleKnobs::reportRefusal); }

bool DoubleRuleKnobs::takeReportUploadExpiry() {
  std::lock_guard held(lock_);
  // Counts the other way from `takePartOutage`: the number is how many uploads expire, so 1 gives
  // true once and false from then on.
  if (knobs_.reportUploadExpires <= 0) return false;
  --knobs_.reportUploadExpires;
  return true;
}

bool DoubleRuleKnobs::reportReadsLocked() const { return get(&DoubleKnobs::reportReadsLocked); }

std::optional<RuleFault> DoubleRuleKnobs::transcriptionRefusal() const {
  const auto refusal = get(&DoubleKnobs::transcriptionRefusal);
  if (!refusal) return std::nullopt;
  return RuleFault{refusal->status, refusal->code, refusal->retryAfter};
}

std::optional<std::int64_t> DoubleRuleKnobs::transcriptionCap() const { return get(&DoubleKnobs::capSeconds); }
// The knob says what is offered and the rules ask what is withheld, hence the negation.
bool DoubleRuleKnobs::withholdsTranscription() const { return !get(&DoubleKnobs::offersTranscription); }

}  // namespace tallowmere
