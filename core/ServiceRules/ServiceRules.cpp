/*
 * Builds the shared state behind every desk and gives the desks their common way in. A call is
 * first recorded by takeBody, where the knobs may answer it with an outage or a refusal, and only
 * then do its checks run on the tables under lock_. Helpers without a lock of their own, such as
 * accountAt, rules and callerWithDigest, count on the caller holding it, while those that take it,
 * such as currentWaits and tellCodeSent, must be called without it.
 */
#include "core/ServiceRules/ServiceRules.hpp"

#include <algorithm>
#include <chrono>

#include "core/Service/Wire.hpp"
#include "core/ServiceRules/AccountRules.hpp"
#include "core/ServiceRules/RulesAccounts.hpp"
#include "core/ServiceRules/RulesApprovals.hpp"
#include "core/ServiceRules/RulesClientBody.hpp"
#include "core/ServiceRules/RulesIntake.hpp"
#include "core/ServiceRules/RulesObjects.hpp"
#include "core/ServiceRules/RulesReportDesk.hpp"
#include "core/ServiceRules/RulesShareDesk.hpp"

namespace tallowmere {

namespace {
// The request last taken on this thread, for the knobs' lost answers, and the fault that answered it.
struct ServiceRulesTaken {
  std::string method;
  std::string path;
};
// Kept per thread because calls on several threads are taken at once without lock_; each thread
// then finds its own request and fault again.
thread_local ServiceRulesTaken serviceRulesTaken;
thread_local std::optional<RuleFault> serviceRulesFaultTaken;
}  // namespace

// Holds until the next takeBody on this thread, which clears it first.
std::optional<RuleFault> ServiceRules::faultOnThisThread() { return serviceRulesFaultTaken; }

// Null knobs are replaced by default ones, so knobs_ is dereferenced elsewhere without a check.
// The desks are declared last in the class, so the tables and locks they reach through their hosts
// are built before them and destroyed after them.
ServiceRules::ServiceRules(RulesClock now, std::shared_ptr<RuleKnobs> knobs)
    : now_(std::move(now)),
      knobs_(knobs ? std::move(knobs) : std::make_shared<RuleKnobs>()),
      accounts_(std::make_unique<RulesAccounts>(lent<RulesGate>(), lent<AccountDeskHost>())),
      approvals_(std::make_unique<RulesApprovals>(lent<RulesGate>(), lent<ApprovalDeskHost>(), lent<RulesHolds>())),
      objects_(std::make_unique<RulesObjects>(lent<RulesGate>(), lent<ObjectDeskHost>(), lent<RulesHolds>())),
      reportDesk_(std::make_unique<RulesReportDesk>(lent<RulesGate>(), lent<ReportDeskHost>())),
      shareDesk_(std::make_unique<RulesShareDesk>(lent<RulesGate>(), lent<ShareDeskHost>())),
      intake_(std::make_unique<RulesIntake>(lent<RulesGate>(), lent<IntakeDeskHost>())),
      web_(std::make_unique<RulesWebReading>(lent<RulesGate>(), lent<ApprovalDeskHost>(), lent<ObjectDeskHost>())) {
  signOnTheRulesClock();
}

// The lambda reads now_ at each call, so a later setClock takes effect without binding again. It
// must not go through currentTime, which would lock a second time.
void ServiceRules::signOnTheRulesClock() {
  // Read under the lock, as every signature and look-up is.
  data_.signedAddresses.useClock([this] { return now_(); });
}

ServiceRules::~ServiceRules() = default;

// Made afresh for each use over the live tables, so use it only while the lock is held.
AccountRules ServiceRules::rules() { return AccountRules(tables_, *knobs_, now_); }

void ServiceRules::answerDelay() {
  const double seconds = knobs_->answerDelay();
  // A wait ended early (the holds released) is no reason to leave the call unanswered.
  wait(seconds, holds_.get_token());
}

// Zero or negative seconds return at once. Otherwise currentWaits takes the lock briefly, so a
// caller holding it would deadlock.
void ServiceRules::wait(double seconds, std::stop_token stop) {
  if (rulesSeconds(seconds) > RulesWaits::Duration::zero())
    currentWaits()->sleep(rulesSeconds(seconds), std::move(stop));
}

std::shared_ptr<RulesWaits> ServiceRules::currentWaits() const {
  std::lock_guard held(lock_);
  // The shared pointer is copied out, so a sleep under way keeps its object alive when setWaits
  // replaces it.
  return waits_;
}

void ServiceRules::setWaits(std::shared_ptr<RulesWaits> waits) {
  std::lock_guard held(lock_);
  waits_ = waits ? std::move(waits) : std::make_shared<SteadyRulesWaits>();
}

ServiceResult<base::Bytes> ServiceRules::takeBody(const char* method, std::string path,
                                                  const std::optional<marlowgate::JSONObject>& body) {
  // Only JSON bodies are logged: the bytes put to storage (sealed objects, audio) never are.
  base::Bytes encoded;
  // Bytes set as the current client body are logged as they are, in place of a fresh encoding. A
  // body that fails to encode is logged as empty.
  if (body)
    encoded = RulesClientBody::current() ? *RulesClientBody::current() : Wire::encode(*body).value_or(base::Bytes{});
  // Saved before path is moved into the log entry, since takeFault and losesThisAnswer need it
  // afterwards.
  serviceRulesTaken = ServiceRulesTaken{method, path};
  // Without this, a fault from an earlier request on the thread would be reported for this one.
  serviceRulesFaultTaken.reset();
  // Taken before it is refused: the knobs see every call the client attempted.
  knobs_->taken(RulesRequest{method, std::move(path), encoded});
  if (knobs_->unreachable()) return rulesUnreachable();
  serviceRulesFaultTaken = knobs_->takeFault(serviceRulesTaken.method, serviceRulesTaken.path);
  if (const auto& fault = serviceRulesFaultTaken) {
    // A fault of 503, say, reaches an in-process client as a plain outage, and its status stays
    // readable through faultOnThisThread; one of 429 becomes a refusal with its code and retry
    // time.
    if (fault->status >= 500) return rulesUnreachable();
    return rulesRefusal(fault->status, fault->code, fault->retryAfter);
  }
  return encoded;
}

ServiceDone ServiceRules::take(const char* method, std::string path,
                               const std::optional<marlowgate::JSONObject>& body) {
  auto logged = takeBody(method, std::move(path), body);
  if (!logged) return std::unexpected(logged.error());
  return {};
}

// Asks about the request last taken on this thread, so call it on the thread that took the call
// and before that thread takes another.
bool ServiceRules::losesThisAnswer() {
  return knobs_->takeLostAnswer(serviceRulesTaken.method, serviceRulesTaken.path);
}

auto ServiceRules::caller(const std::string& accessToken, bool lockedToo) -> ServiceResult<Caller> {
  return callerWithDigest(tokenDigest(accessToken), lockedToo);
}

auto ServiceRules::callerWithDigest(const std::string& accessDigest, bool lockedToo) -> ServiceResult<Caller> {
  return rules().callerWithDigest(accessDigest, lockedToo);
}

ServiceResult<RulesAccounts::AccountSettings> ServiceRules::accountSettings(const std::string& accessToken) {
  return accounts_->accountSettings(accessToken);
}

std::optional<base::UUID> ServiceRules::accountIDAt(const std::string& email) const {
  const RulesAccount* account = accountAt(email);
  return account ? std::optional(account->id) : std::nullopt;
}

// The parts are simply joined, so the address must end with a slash.
void ServiceRules::serveAt(const std::string& address) {
  std::lock_guard held(lock_);
  storageBase_ = address + "storage/";
  reportBase_ = address + "report-storage/";
  transcriptionBase_ = address;
}

RulesMoment ServiceRules::currentTime() const {
  std::lock_guard held(lock_);
  return now_();
}

std::optional<RulesMoment> ServiceRules::answerDate() const {
  const auto offset = knobs_->dateOffsetSeconds();
  // Only a missing offset gives no date; an offset of 0 still gives the rules' clock, and one of
  // -90 gives a moment 90 seconds before it.
  if (!offset) return std::nullopt;
  std::lock_guard held(lock_);
  return now_() + std::chrono::seconds(*offset);
}

std::string ServiceRules::reportStorageAddress(std::string_view path) const {
  std::lock_guard held(lock_);
  return reportBase_ + std::string(path);
}

std::string ServiceRules::storageAddress(std::string_view token) const {
  std::lock_guard held(lock_);
  return storageBase_ + std::string(token);
}

void ServiceRules::tellCodeSent(const RulesSentCode& sent) {
  std::function<void(const RulesSentCode&)> hook;
  {
    std::lock_guard held(lock_);
    // Copied out so that the hook runs without the lock, even if setCodeSent replaces it
    // meanwhile.
    hook = codeSent_;
  }
  if (hook) hook(sent);
}

void ServiceRules::setCodeSent(std::function<void(const RulesSentCode&)> codeSent) {
  std::lock_guard held(lock_);
  codeSent_ = std::move(codeSent);
}

// The pointer leads into the table, so it is good only while the lock is held and the entry stays.
const RulesAccount* ServiceRules::accountAt(const std::string& email) const {
  auto entry = tables_.accounts.find(lowercasedEmail(email));
  return entry == tables_.accounts.end() ? nullptr : &entry->second;
}

void ServiceRules::setClock(RulesClock now) {
  // scoped_lock takes both without a deadlock whatever order other threads use. Holding both lets
  // now_ be read under either one.
  std::scoped_lock held(lock_, clockLock_);
  now_ = std::move(now);
}

// Takes only clockLock_, so it does not wait for a critical section running under lock_.
RulesMoment ServiceRules::nowOffTheLock() const {
  std::lock_guard held(clockLock_);
  return now_();
}

ServiceRules::Snapshot ServiceRules::snapshot() const {
  std::lock_guard held(lock_);
  // One lock spans the three copies, so they show the same moment.
  return Snapshot{tables_, data_, reports_};
}

void ServiceRules::changeTables(const std::function<void(RulesTables&, RulesDataTables&)>& change) {
  std::lock_guard held(lock_);
  change(tables_, data_);
  // The change may have removed objects the feed's index points at.
  feed_.forgetAll();
}

void ServiceRules::signInDevice(const std::string& email, const ServiceDevice& device) {
  std::lock_guard held(lock_);
  // The new session's tokens are dropped, since only the row in the tables is wanted.
  if (const RulesAccount* account = accountAt(email)) (void)rules().makeSession(account->id, device, false);
}

void ServiceRules::restore(Snapshot kept) {
  std::lock_guard held(lock_);
  tables_ = std::move(kept.tables);
  data_ = std::move(kept.data);
  reports_ = std::move(kept.reports);
  // data_ was replaced whole, signed addresses included, so they are bound again to this object's
  // clock.
  signOnTheRulesClock();
  feed_.forgetAll();
}

// The feed's index is not cleared here as it is in changeTables, so visit must leave in place the
// objects it points at. Nor may visit call a member that takes the lock.
void ServiceRules::withTables(const std::function<void(RulesTables&, RulesDataTables&, RulesReportTables&)>& visit) {
  std::lock_guard held(lock_);
  visit(tables_, data_, reports_);
}

}  // namespace tallowmere
