/*
 * Follows requests of new computers from first listing to final answer. `listen` takes up each
 * listed request and passes it to `offer`, which shows it and starts the rounds; a `round` runs
 * `watch` over the followed ids, and the status read there leads to `offerAgain`, `check` or
 * `settle`. The maps, sets and shown entries belong to the main thread, so queue code reaches them
 * through `onMain` and compares the generation it began with. An answer is put into `owed_` before
 * it is sent, so one the service could not be reached for goes out again in a later round.
 */
#include "core/AccountModel/ApprovalWatcher.hpp"

#include <algorithm>

#include "base/Overloaded.hpp"
#include "base/SerialQueue.hpp"
#include "core/Account/DeviceApproval.hpp"
#include "core/Account/DeviceModel.hpp"
#include "core/Events/AccountEvents.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Settings/AccountSettings.hpp"
#include "core/Settings/Settings.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

namespace {

using Phase = ApprovalWatcher::Shown::Phase;

constexpr std::chrono::seconds watcherFirstDelay{1};
constexpr std::chrono::seconds watcherLongestDelay{60};

bool watcherUnreachable(const ServiceError& error) { return std::holds_alternative<ServiceUnreachable>(error); }

// A refusal that says the service will never take this answer for the request.
bool watcherRefusedForGood(const ServiceError& error) {
  const auto* refused = std::get_if<ServiceRefused>(&error);
  // Other refusals return false, so `settle` keeps the answer owed and a later round sends it
  // again.
  return refused && refused->code.starts_with("approval.");
}

usage::ApprovalDeviceKind watcherKindWord(const std::string& kind) {
  // A kind without a matching word is counted as `mac` in the event; the shown entry keeps the
  // text as it was sent.
  return usage::fromWord<usage::ApprovalDeviceKind>(kind).value_or(usage::ApprovalDeviceKind::mac);
}

}  // namespace

// `pauses_` is held by pointer, which lets the destructor end it between closing the two account
// queues.
ApprovalWatcher::ApprovalWatcher(std::shared_ptr<AccountModel> account, base::MainQueue& mainQueue)
    : account_(std::move(account)),
      mainQueue_(mainQueue),
      notifier_(mainQueue),
      pauses_(std::make_unique<base::SerialQueue>("app.tallowmere.approval-pauses")),
      answering_(mainQueue, "app.tallowmere.approval-answers"),
      listening_(mainQueue, "app.tallowmere.approval-listen") {}

ApprovalWatcher::~ApprovalWatcher() {
  // The stop request has to come first: it ends the pause and the long poll that the closing
  // queues would otherwise wait for.
  stop();
  // A call of the watcher may wait inside the account for a step on this very thread.
  account_->close();
  // A round under way ends by handing its pause to the pauses' queue: it unwinds before that queue
  // goes. A pause under way then ends at once (stopped), and the closed queue starts no round.
  answering_.close();
  pauses_.reset();
  listening_.close();
}

bool ApprovalWatcher::accountAllows() const {
  return account_->state().isOpen() && key_.has_value() && account_->session().has_value();
}

void ApprovalWatcher::logUnreachable() const {
  account_->environment().log->error(LogCategories::account, "approval.unreachable");
}

void ApprovalWatcher::recordAnswer(usage::ApprovalAnswerWord answer) const {
  account_->environment().record(events::deviceApprovalAnswered(answer));
}

void ApprovalWatcher::start() {
  if (*isRunning_) return;
  auto key = account_->accountKey();
  // `accountAllows` cannot serve here, since it also asks for `key_`, which is set only below.
  if (!account_->state().isOpen() || !key || !account_->session()) return;
  key_ = Key{*key, account_->session()->accountID};
  isRunning_.set(true);
  // The generation and the token travel by value with the work, so a loop of an earlier run keeps
  // its own stopped token and cannot mistake itself for the new run.
  const std::uint64_t generation = ++generation_;
  const std::stop_token stop = stop_.get_token();
  // A copy: changing `pollInterval` or `longPollSeconds` while running takes effect at the next
  // start.
  pace_ = Pace{account_->approval().approvalPause, pollInterval, longPollSeconds};
  listening_.start([this, generation, stop, pace = pace_] { listen(generation, stop, pace); });
}

void ApprovalWatcher::stop() {
  // Raised before the state is cleared; main-thread steps still queued from the old run then find
  // a different number and change nothing.
  ++generation_;
  isRunning_.set(false);
  // Pauses under way end at once, and so does a long poll's hold; whatever a poll brings after
  // this is dropped.
  stop_.request_stop();
  // A stop source stays stopped once asked, so the next start needs a new one.
  stop_ = std::stop_source();
  approvers_.clear();
  owed_.clear();
  known_.clear();
  watching_.clear();
  // Left true, this would make `startRound` return at once in the next run, and no request would
  // be followed.
  roundRunning_ = false;
  shown_.set({});
  key_.reset();
}

void ApprovalWatcher::listen(std::uint64_t generation, std::stop_token stop, Pace pace) {
  auto service = account_->service();
  const std::int64_t wait = pace.longPollSeconds;
  auto delay = std::chrono::duration_cast<std::chrono::nanoseconds>(watcherFirstDelay);
  while (!stop.stop_requested()) {
    // Checked before each poll, so a sign-out or a lost session stops the watcher here without
    // anyone calling `stop`.
    const bool goOn = listening_.onMain([&] {
      if (generation != generation_ || !*isRunning_) return false;
      if (!accountAllows()) {
        // The parameter `stop` hides the method, hence `this->`.
        this->stop();
        return false;
      }
      return true;
    });
    if (!goOn) return;
    auto listed = account_->authorized<std::vector<PendingApproval>>(
        [&](const std::string& token) { return service->approvals().pendingApprovals(token, wait, stop); });
    if (stop.stop_requested()) return;
    if (listed) {
      delay = watcherFirstDelay;
      std::size_t fresh = 0;
      for (const auto& pending : *listed) {
        const bool take = listening_.onMain([&] {
          // The id is marked as known before the offer is made, so a request listed by several
          // polls gets one entry and one code.
          if (generation != generation_ || known_.contains(pending.id)) return false;
          known_.insert(pending.id);
          return true;
        });
        if (!take) continue;
        ++fresh;
        offer(pending, generation);
      }
      // Answered polls follow one another at once; but an answer of requests already taken up
      // comes back at once too, so it waits one pause before the next poll rather than spinning.
      if (!listed->empty() && fresh == 0) pace.pause(pace.pollInterval, stop);
      continue;
    }
    if (watcherUnreachable(listed.error())) listening_.onMain([&] { logUnreachable(); });
    pace.pause(delay, stop);
    // The wait doubles with each failure in a row: 1, 2, 4, 8, 16, 32, then 60 seconds, and starts
    // at 1 again after an answered poll.
    delay = std::min<std::chrono::nanoseconds>(delay * 2, watcherLongestDelay);
  }
}

void ApprovalWatcher::offer(const PendingApproval& pending, std::uint64_t generation) {
  auto service = account_->service();
  ApprovalApprover approver(pending.id, DeviceApproval::makeCode());
  auto offer = approver.offer();
  // The id stays in `known_`, so this request is not tried again before the next start.
  if (!offer) return;
  auto sent = account_->authorized<void>(
      [&](const std::string& token) { return service->approvals().offerApproval(token, pending.id, *offer); });
  listening_.onMain([&] {
    if (generation != generation_) return;
    if (!sent) {
      // Unreachable: offered anew, with a new code, when a later answer still lists it. Any other
      // failure drops the request until the next start.
      if (watcherUnreachable(sent.error())) known_.erase(pending.id);
      return;
    }
    // Approver and entry are made only after the service took the offer, so no code is shown that
    // the new computer could not use yet.
    approvers_.insert_or_assign(pending.id, approver);
    auto shown = *shown_;
    shown.push_back(Shown{pending.id, pending.deviceKind, DeviceModel::accepted(pending.deviceModel.value_or("")),
                          pending.requestedAt, approver.code(), Phase::waiting});
    shown_.set(std::move(shown));
    account_->environment().record(events::deviceApprovalShown(watcherKindWord(pending.deviceKind)));
    watching_.insert(pending.id);
    startRound();
  });
}

void ApprovalWatcher::startRound() {
  // One chain of rounds serves all requests. A request added while it runs is picked up by the
  // next round, which copies `watching_` anew.
  if (roundRunning_) return;
  roundRunning_ = true;
  const std::uint64_t generation = generation_;
  const std::stop_token stop = stop_.get_token();
  answering_.start([this, generation, stop, pace = pace_] { round(generation, stop, pace); });
}

void ApprovalWatcher::round(std::uint64_t generation, std::stop_token stop, const Pace& pace) {
  if (stop.stop_requested()) return;
  auto ids = answering_.onMain([&] {
    // A stale round leaves `roundRunning_` alone: `stop` has already cleared it, and a newer run
    // may have set it again.
    if (generation != generation_) return std::set<base::UUID>{};
    // Nothing left to follow: the next offer starts the rounds again.
    if (watching_.empty()) roundRunning_ = false;
    return watching_;
  });
  if (ids.empty()) return;
  for (const auto& id : ids) {
    if (stop.stop_requested()) return;
    watch(id, generation);
  }
  // The pause runs on its own queue, so `answering_` stays free meanwhile, for instance for the
  // call `notMe` makes.
  pauses_->async([this, generation, stop, pace] {
    pace.pause(pace.pollInterval, stop);
    if (stop.stop_requested()) return;
    answering_.start([this, generation, stop, pace] { round(generation, stop, pace); });
  });
}

void ApprovalWatcher::watch(const base::UUID& id, std::uint64_t generation) {
  // Asked again for each id, because `notMe` may have taken it out since the round copied the set.
  const bool stillWatched = answering_.onMain([&] { return generation == generation_ && watching_.contains(id); });
  if (!stillWatched) return;
  // An answer the service has not taken yet goes again before the status is read.
  if (answering_.onMain([&] { return owed_.contains(id); })) return settle(id, generation);
  auto service = account_->service();
  auto status = account_->authorized<ApprovalStatus>(
      [&](const std::string& token) { return service->approvals().approval(id, token); });
  if (!status) return;  // read again one pause later, without a line
  switch (status->state) {
    case ApprovalState::waiting:
      return offerAgain(id, generation);
    case ApprovalState::proving:
      return check(id, *status, generation);
    case ApprovalState::delivered:
      answering_.onMain([&] { watching_.erase(id); });
      return;
    case ApprovalState::ended:
      answering_.onMain([&] {
        if (generation != generation_) return;
        // Only an entry still waiting is closed and recorded. An approved or refused one had its
        // answer recorded already and stays until the person dismisses it.
        if (phaseOf(id) == Phase::waiting) {
          if (status->endedReason == "wrong_codes") recordAnswer(usage::ApprovalAnswerWord::wrongCodes);
          if (status->endedReason == "expired") recordAnswer(usage::ApprovalAnswerWord::expired);
          close(id);
        }
        watching_.erase(id);
      });
      return;
    // The id stays followed and its status is read again in the next round.
    default:
      return;
  }
}

void ApprovalWatcher::check(const base::UUID& id, const ApprovalStatus& status, std::uint64_t generation) {
  struct Held {
    ApprovalApprover approver;
    Key key;
  };
  // The approver is copied out so that the proof is checked on this queue and not on the main
  // thread.
  auto held = answering_.onMain([&]() -> std::optional<Held> {
    auto found = approvers_.find(id);
    if (generation != generation_ || found == approvers_.end() || !key_) return std::nullopt;
    return Held{found->second, *key_};
  });
  // With a part of the proof absent nothing is owed, and the next round reads the status again.
  if (!held || !status.srpM1 || !status.srpA || !status.publicKey) return;
  auto grant =
      held->approver.approve(*status.srpM1, *status.srpA, *status.publicKey, held->key.accountKey, held->key.accountID);
  answering_.onMain([&] {
    if (generation != generation_) return;
    if (grant)
      owed_.insert_or_assign(id, OwedApproval{*grant});
    else
      owed_.insert_or_assign(id, OwedWrongCode{grant.error() == DeviceApprovalError::ended});
    // The approver counts wrong proofs: its state goes back.
    if (approvers_.contains(id)) approvers_.insert_or_assign(id, held->approver);
  });
  settle(id, generation);
}

template <typename Value>
std::optional<Value> ApprovalWatcher::heldEntry(const std::map<base::UUID, Value>& entries, const base::UUID& id,
                                                std::uint64_t generation) {
  // The map is passed by reference but looked into only here on the main thread; the caller's
  // queue works on the copy.
  return answering_.onMain([&]() -> std::optional<Value> {
    auto found = entries.find(id);
    if (generation != generation_ || found == entries.end()) return std::nullopt;
    return found->second;
  });
}

void ApprovalWatcher::settle(const base::UUID& id, std::uint64_t generation) {
  auto owed = heldEntry(owed_, id, generation);
  if (!owed) return;
  auto service = account_->service();
  // Both kinds of answer are reduced to done or failed; the count the service returns for a wrong
  // code is not used.
  ServiceDone answered =
      std::visit(base::Overloaded{
                     [&](const OwedApproval& approval) {
                       return account_->authorized<void>([&](const std::string& token) {
                         return service->approvals().approve(token, id, approval.grant);
                       });
                     },
                     [&](const OwedWrongCode&) -> ServiceDone {
                       auto counted = account_->authorized<std::int64_t>(
                           [&](const std::string& token) { return service->approvals().wrongApprovalCode(token, id); });
                       if (!counted) return std::unexpected(counted.error());
                       return {};
                     },
                 },
                 *owed);
  answering_.onMain([&] {
    if (generation != generation_) return;
    if (!answered) {
      // Refused for good, the answer is forgotten. After any other failure it stays in `owed_` and
      // `watch` sends it again next round, with a log line only when the service was unreachable.
      if (watcherRefusedForGood(answered.error()))
        owed_.erase(id);
      else if (watcherUnreachable(answered.error()))
        logUnreachable();
      return;
    }
    owed_.erase(id);
    if (std::holds_alternative<OwedApproval>(*owed)) {
      auto settings = account_->environment().settings;
      // Counted only after the service took the approval; as the owed answer is erased just above,
      // a repeated send cannot count it twice.
      settings.account().setApprovalsGiven(settings.account().approvalsGiven() + 1);
      recordAnswer(usage::ApprovalAnswerWord::approved);
      setPhase(id, Phase::approved);
      watching_.erase(id);
      return;
    }
    // When tries remain, the entry and its code stay and the id is still followed, so a later
    // waiting status leads to `offerAgain`.
    if (std::get<OwedWrongCode>(*owed).ended) {
      recordAnswer(usage::ApprovalAnswerWord::wrongCodes);
      close(id);
      watching_.erase(id);
    }
  });
}

void ApprovalWatcher::offerAgain(const base::UUID& id, std::uint64_t generation) {
  auto approver = heldEntry(approvers_, id, generation);
  if (!approver) return;
  // The same code and verifier, new keys; none once three wrong codes were counted.
  auto offer = approver->offer();
  const bool stored = answering_.onMain([&] {
    if (generation != generation_) return false;
    // `close` does not touch `watching_`, so the status is still read until the service reports an
    // end.
    if (!offer) {
      close(id);
      return false;
    }
    // The approver now holds the new keys, and it is stored before the offer is sent: the proof
    // that comes back has to be checked against these keys.
    if (approvers_.contains(id)) approvers_.insert_or_assign(id, *approver);
    return true;
  });
  if (!stored) return;
  auto service = account_->service();
  // A failure is repeated by itself: the next read finds the request waiting again.
  (void)account_->authorized<void>(
      [&](const std::string& token) { return service->approvals().offerApproval(token, id, *offer); });
}

void ApprovalWatcher::notMe(const base::UUID& id) {
  // Taken out at once, so no later round looks at the request while the refusal waits its turn on
  // the queue.
  watching_.erase(id);
  auto service = account_->service();
  const std::uint64_t generation = generation_;
  answering_.start<bool>(
      [this, service, id] {
        (void)account_->authorized<void>([&](const std::string& token) {
          return service->approvals().endApproval(token, id, ApprovalEndReason::notMe);
        });
        return true;
      },
      [this, id, generation](bool) {
        // Refused here whatever the service answered.
        if (generation != generation_) return;
        recordAnswer(usage::ApprovalAnswerWord::notMe);
        setPhase(id, Phase::refused);
      });
}

void ApprovalWatcher::dismiss(const base::UUID& id) { close(id); }

// Drops the entry with its approver and any owed answer. The id stays in `known_`, so a poll that
// still lists the request does not open it again.
void ApprovalWatcher::close(const base::UUID& id) {
  auto shown = *shown_;
  std::erase_if(shown, [&](const Shown& entry) { return entry.id == id; });
  shown_.set(std::move(shown));
  approvers_.erase(id);
  owed_.erase(id);
}

// Used for a final phase: the approver goes as well, so `check` and `offerAgain` find nothing to
// work with afterwards. An entry already dismissed is not brought back.
void ApprovalWatcher::setPhase(const base::UUID& id, Phase phase) {
  auto shown = *shown_;
  auto entry = std::ranges::find(shown, id, &Shown::id);
  if (entry == shown.end()) return;
  entry->phase = phase;
  shown_.set(std::move(shown));
  approvers_.erase(id);
}

// None for a closed entry, which never equals `waiting`, so `watch` records no second answer for
// it.
std::optional<Phase> ApprovalWatcher::phaseOf(const base::UUID& id) const {
  auto entry = std::ranges::find(*shown_, id, &Shown::id);
  if (entry == shown_->end()) return std::nullopt;
  return entry->phase;
}

}  // namespace tallowmere
