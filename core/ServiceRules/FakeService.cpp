/*
 * Runs the service double in memory: `takeBody` notes a request, applies the failure knobs and
 * yields its body, and `delivered` may drop a finished answer on the way back. Tables, knobs,
 * clock, waits and addresses are shared between threads and guarded by `lock_`, while the request
 * last taken and its fault are kept per thread. `caller`, `rules` and `accountAt` take no lock
 * themselves, so their callers see to it. `snapshot`, `seed` and `restore` copy or change the
 * tables whole, each in one hold.
 */
#include "core/ServiceRules/FakeService.hpp"

#include <algorithm>
#include <chrono>

#include "core/Service/Wire.hpp"
#include "core/ServiceRules/AccountRules.hpp"
#include "core/ServiceRules/DoubleAccounts.hpp"
#include "core/ServiceRules/DoubleApprovals.hpp"
#include "core/ServiceRules/DoubleClientBody.hpp"
#include "core/ServiceRules/DoubleIntake.hpp"
#include "core/ServiceRules/DoubleObjects.hpp"
#include "core/ServiceRules/DoubleReportDesk.hpp"
#include "core/ServiceRules/DoubleShareDesk.hpp"

namespace tallowmere {

namespace {
// The request last taken on this thread, for the lose-answer knob, and the fault that answered it.
thread_local DoubleRequestMatch fakeServiceTaken;
// `takeBody` clears this before it looks for a fault, so one left by an earlier request is not
// taken for this one's.
thread_local std::optional<DoubleFault> fakeServiceFaultTaken;
}  // namespace

std::optional<DoubleFault> FakeService::faultOnThisThread() { return fakeServiceFaultTaken; }

FakeService::FakeService(DoubleClock now)
    : now_(std::move(now)),
      accounts_(std::make_unique<DoubleAccounts>(*this)),
      approvals_(std::make_unique<DoubleApprovals>(*this)),
      objects_(std::make_unique<DoubleObjects>(*this)),
      reportDesk_(std::make_unique<DoubleReportDesk>(*this)),
      shareDesk_(std::make_unique<DoubleShareDesk>(*this)),
      intake_(std::make_unique<DoubleIntake>(*this)) {}

// Defaulted here, where the desk types are complete: the `unique_ptr` members need that to delete
// them.
FakeService::~FakeService() = default;

AccountRules FakeService::rules() { return AccountRules(tables_, knobs_, now_); }

void FakeService::answerDelay() {
  double seconds = 0;
  {
    // Only the read of the knob is under the lock; the wait runs outside it, so other threads are
    // not held up.
    std::lock_guard held(lock_);
    seconds = knobs_.answerDelay;
  }
  // A wait ended early (the holds released) is no reason to leave the call unanswered.
  wait(seconds, holds_.get_token());
}

// A zero or negative delay returns at once. The sleep runs on its own shared pointer, so a
// `setWaits` meanwhile cannot destroy the waits in use.
void FakeService::wait(double seconds, std::stop_token stop) {
  if (doubleSeconds(seconds) > DoubleWaits::Duration::zero())
    currentWaits()->sleep(doubleSeconds(seconds), std::move(stop));
}

std::shared_ptr<DoubleWaits> FakeService::currentWaits() const {
  std::lock_guard held(lock_);
  return waits_;
}

void FakeService::setWaits(std::shared_ptr<DoubleWaits> waits) {
  std::lock_guard held(lock_);
  // Null brings back the steady waits, so `wait` finds something to sleep on after any call.
  waits_ = waits ? std::move(waits) : std::make_shared<SteadyDoubleWaits>();
}

ServiceResult<base::Bytes> FakeService::takeBody(const char* method, std::string path,
                                                 const std::optional<marlowgate::JSONObject>& body) {
  // Only JSON bodies are logged: the bytes put to storage (sealed objects, audio) never are.
  base::Bytes encoded;
  // The client's own bytes, when this thread of calls has them at hand, win over encoding the
  // object again. A missing body, or one that cannot be encoded, goes on as empty bytes.
  if (body)
    encoded = DoubleClientBody::current() ? *DoubleClientBody::current() : Wire::encode(*body).value_or(base::Bytes{});
  bool unreachable = false;
  // Copied before `path` is moved into the log: the fault match below and `losesThisAnswer` both
  // read this copy.
  fakeServiceTaken = DoubleRequestMatch{method, path};
  fakeServiceFaultTaken.reset();
  {
    std::lock_guard held(lock_);
    if (knobs_.keepsRequestLog) tables_.log.push_back(DoubleRequest{method, std::move(path), encoded});
    unreachable = knobs_.unreachable;
    // An unreachable service does not use up the planned fault, which stays set for the first
    // matching request after it.
    if (!unreachable && knobs_.failsNextRequest &&
        knobs_.failsNextRequest->on.matches(fakeServiceTaken.method, fakeServiceTaken.pathPrefix)) {
      fakeServiceFaultTaken = std::exchange(knobs_.failsNextRequest, std::nullopt);
    }
  }
  // The request stays in the log: it shows every call the client attempted.
  if (unreachable) return doubleUnreachable();
  if (const auto& fault = fakeServiceFaultTaken) {
    // A 503 is told as unreachable, without its code or retry time; a 429 is a refusal that
    // carries both.
    if (fault->status >= 500) return doubleUnreachable();
    return doubleRefusal(fault->status, fault->code, fault->retryAfter);
  }
  return encoded;
}

ServiceDone FakeService::take(const char* method, std::string path, const std::optional<marlowgate::JSONObject>& body) {
  auto logged = takeBody(method, std::move(path), body);
  if (!logged) return std::unexpected(logged.error());
  return {};
}

bool FakeService::losesThisAnswer() {
  std::lock_guard held(lock_);
  // The taken request's path is kept whole in `pathPrefix`.
  if (!knobs_.losesNextAnswer || !knobs_.losesNextAnswer->matches(fakeServiceTaken.method, fakeServiceTaken.pathPrefix))
    return false;
  // One answer only: the knob is spent on the first match, and a request that does not match
  // leaves it set.
  knobs_.losesNextAnswer.reset();
  return true;
}

// A failed result passes as it is and does not spend the knob. A success is lost after its work
// was done, so the client hears "unreachable" while the change stands.
ServiceDone FakeService::delivered(ServiceDone result) {
  if (result && losesThisAnswer()) return doubleUnreachable();
  return result;
}

auto FakeService::caller(const std::string& accessToken, bool lockedToo) -> ServiceResult<Caller> {
  auto found = rules().account(accessToken, lockedToo);
  if (!found) return std::unexpected(found.error());
  return Caller{found->account->id, found->session->deviceID};
}

std::optional<base::UUID> FakeService::accountIDAt(const std::string& email) const {
  const DoubleAccount* account = accountAt(email);
  return account ? std::optional(account->id) : std::nullopt;
}

// The address must end in a slash, since the suffixes are joined straight to it.
void FakeService::serveAt(const std::string& address) {
  std::lock_guard held(lock_);
  storageBase_ = address + "storage/";
  reportBase_ = address + "report-storage/";
  transcriptionBase_ = address;
}

DoubleMoment FakeService::currentTime() const {
  std::lock_guard held(lock_);
  return now_();
}

std::optional<DoubleMoment> FakeService::answerDate() const {
  std::lock_guard held(lock_);
  // An offset of 0 still gives a date; only an unset one gives none.
  if (!knobs_.dateOffsetSeconds) return std::nullopt;
  return now_() + std::chrono::seconds(*knobs_.dateOffsetSeconds);
}

std::string FakeService::reportStorageAddress(std::string_view path) const {
  std::lock_guard held(lock_);
  return reportBase_ + std::string(path);
}

std::string FakeService::storageAddress(std::string_view token) const {
  std::lock_guard held(lock_);
  return storageBase_ + std::string(token);
}

void FakeService::tellCodeSent(const DoubleSentCode& sent) {
  std::function<void(const DoubleSentCode&)> hook;
  {
    std::lock_guard held(lock_);
    hook = knobs_.codeSent;
  }
  // Called after the lock is let go, so the hook can itself call methods that take it.
  if (hook) hook(sent);
}

// The pointer leads into `tables_` and is good only while that row stays, so it must not outlive
// the caller's hold.
const DoubleAccount* FakeService::accountAt(const std::string& email) const {
  auto entry = tables_.accounts.find(lowercasedEmail(email));
  return entry == tables_.accounts.end() ? nullptr : &entry->second;
}

DoubleKnobs FakeService::knobs() const {
  std::lock_guard held(lock_);
  return knobs_;
}

void FakeService::changeKnobs(const std::function<void(DoubleKnobs&)>& change) {
  std::lock_guard held(lock_);
  // Run inside the hold, so knobs changed together are seen together.
  change(knobs_);
}

std::vector<DoubleRequest> FakeService::requests() const {
  std::lock_guard held(lock_);
  return tables_.log;
}

void FakeService::setClock(DoubleClock now) {
  std::lock_guard held(lock_);
  now_ = std::move(now);
}

FakeService::Snapshot FakeService::snapshot() const {
  std::lock_guard held(lock_);
  return Snapshot{tables_, data_, reports_};
}

void FakeService::seed(const std::function<void(DoubleTables&, DoubleDataTables&)>& change) {
  std::lock_guard held(lock_);
  change(tables_, data_);
  // The change may have removed objects the feed's index points at.
  feed_.forgetAll();
}

void FakeService::restore(Snapshot kept) {
  std::lock_guard held(lock_);
  // The log is set aside because the kept tables carry the log of their own time: restored after
  // ten requests, a snapshot taken at three still leaves ten.
  auto log = std::move(tables_.log);
  tables_ = std::move(kept.tables);
  tables_.log = std::move(log);
  data_ = std::move(kept.data);
  reports_ = std::move(kept.reports);
  feed_.forgetAll();
}

}  // namespace tallowmere
