// This computer joining an account through one of the account's signed-in computers: the request
// by e-mailed code, the status read every two seconds, the typed code proved over SRP-6a, retries
// after wrong codes, and the grant opened into the account key and a session.
//
// Every status check runs on the account's queue, so there is one status read at a time: a typed
// code's check waits for the poll's, and the grant can only be taken once. The poll's pauses run
// on a queue of their own and end at once when the poll stops.
#include "core/AccountModel/AccountApproval.hpp"

#include <condition_variable>
#include <mutex>

#include "base/SerialQueue.hpp"
#include "core/Account/AccountKeyStore.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/AccountModel/AccountPartHost.hpp"
#include "core/AccountModel/AccountSync.hpp"
#include "core/AccountModel/AccountTexts.hpp"
#include "core/Events/AccountEvents.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Settings/AccountSettings.hpp"
#include "core/Settings/Settings.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

namespace {

using Case = AccountOutcome::Case;
using Kind = ApprovalStep::Kind;

bool approvalUnreachable(const ServiceError& error) { return std::holds_alternative<ServiceUnreachable>(error); }

}  // namespace

AccountApproval::AccountApproval(AccountModel& model, AccountPartHost& host)
    : model_(model),
      host_(host),
      approvalStep_(model.changeNotifier()),
      devices_(model.changeNotifier()),
      devicesReadAt_(model.changeNotifier()),
      devicesUnreached_(model.changeNotifier(), false),
      approvalPauses_(std::make_unique<base::SerialQueue>("app.tallowmere.approval-poll")) {
  // Until the application gives one on the clock that counts through sleep: the ordinary one.
  approvalPause = [](std::chrono::nanoseconds duration, std::stop_token stop) {
    std::mutex lock;
    std::condition_variable_any wake;
    std::unique_lock held(lock);
    wake.wait_for(held, stop, duration, [] { return false; });
  };
}

AccountApproval::~AccountApproval() = default;

void AccountApproval::endPauses() {
  // A pause under way ends at once; its next check never starts on the closed queue.
  approvalPoll_.request_stop();
  approvalPauses_.reset();
}

void AccountApproval::startApproval(std::string email, Done done) {
  host_.queue().start<AccountOutcome>(
      [this, email = std::move(email)] {
        return host_.startCodeChallenge(
            email, [this](const std::string& address) { return model_.service()->approvals().approvalStart(address); });
      },
      std::move(done));
}

void AccountApproval::requestApproval(std::string emailCode, Done done) {
  host_.queue().start<AccountOutcome>(
      [this, emailCode = std::move(emailCode)]() -> AccountOutcome {
        struct Asking {
          std::optional<base::UUID> challenge;
          bool signedIn = false;
        };
        auto asking = host_.queue().onMain([this] {
          return Asking{host_.challengeID(), model_.session().has_value()};
        });
        if (asking.signedIn) return AccountOutcome::of(Case::refused);
        if (!asking.challenge) return AccountOutcome::of(Case::codeWrong);
        ApprovalRequester requester;
        auto ticket = model_.service()->approvals().requestApproval(*asking.challenge, emailCode, host_.thisDevice(),
                                                                    requester.srpA(), requester.publicKey());
        if (!ticket) return outcomeOf(ticket.error(), host_.log());
        host_.queue().onMain([&] {
          host_.challengeID().reset();
          // A request still under way is replaced without telling the service: it lapses there.
          approval_ = PendingRequest{*ticket, std::move(requester), std::nullopt, std::nullopt, 0, false, std::nullopt};
          approvalStep_.set(ApprovalStep::waiting());
          host_.record(events::deviceApprovalRequested());
          pollApproval();
        });
        return AccountOutcome::done();
      },
      std::move(done));
}

void AccountApproval::typeApprovalCode(std::string code) {
  if (!DeviceApproval::isWellFormed(code) || !approval_) return;
  approval_->typedCode = std::move(code);
  approvalStep_.set(ApprovalStep::checking());
  host_.queue().start([this] { checkApproval(); });
}

void AccountApproval::cancelApproval(Finished finished) {
  stopApprovalPoll();
  const bool underWay = approval_ && *approvalStep_ &&
                        ((*approvalStep_)->kind == Kind::code || (*approvalStep_)->kind == Kind::waiting ||
                         (*approvalStep_)->kind == Kind::checking);
  std::optional<ApprovalTicket> ticket;
  if (underWay) ticket = approval_->ticket;
  // Cleared at once: a check still out finds no request of its id and drops its answer.
  approval_.reset();
  approvalStep_.set(std::nullopt);
  host_.setCodeEmail(std::nullopt);
  host_.challengeID().reset();
  if (!ticket) {
    if (finished) host_.mainQueue().post(std::move(finished));
    return;
  }
  host_.queue().start<bool>(
      [this, ticket = *ticket] {
        // Its failure changes nothing here: the request lapses on the service.
        (void)model_.service()->approvals().endApproval(ticket.token, ticket.id, ApprovalEndReason::cancelled);
        return true;
      },
      [finished = std::move(finished)](bool) {
        if (finished) finished();
      });
}

void AccountApproval::clearApprovalStep() {
  if (!approval_) approvalStep_.set(std::nullopt);
}

void AccountApproval::stopApprovalPoll() {
  approvalPoll_.request_stop();
  approvalPoll_ = std::stop_source();
}

void AccountApproval::pollApproval() {
  stopApprovalPoll();
  const std::stop_token stop = approvalPoll_.get_token();
  // Taken here, on the main thread: the poll never reads a setting that changes under it.
  const PollPause pause{approvalPause, approvalPollInterval};
  // The first check runs at once.
  host_.queue().start([this, stop, pause] {
    if (stop.stop_requested()) return;
    checkApproval();
    scheduleApprovalCheck(stop, pause);
  });
}

// From the account's queue: the pause begins once the check before it has finished.
void AccountApproval::scheduleApprovalCheck(std::stop_token stop, const PollPause& pause) {
  if (stop.stop_requested()) return;
  approvalPauses_->async([this, stop, pause] {
    pause.pause(pause.interval, stop);
    if (stop.stop_requested()) return;
    host_.queue().start([this, stop, pause] {
      if (stop.stop_requested()) return;
      if (!host_.queue().onMain([this] { return approval_.has_value(); })) return;
      checkApproval();
      scheduleApprovalCheck(stop, pause);
    });
  });
}

void AccountApproval::endApproval(ApprovalEnding ending, marlowgate::LogCode code) {
  host_.log().error(LogCategories::account, code);
  stopApprovalPoll();
  approval_.reset();
  approvalStep_.set(ApprovalStep::ended(ending));
}

void AccountApproval::checkApproval() {
  auto pending = host_.queue().onMain([this] { return approval_; });
  if (!pending) return;
  auto status = model_.service()->approvals().approval(pending->ticket.id, pending->ticket.token);
  if (!status) {
    host_.queue().onMain([&] {
      if (!isCurrentApproval(pending->ticket.id)) return;
      const auto& error = status.error();
      if (approvalUnreachable(error) || std::holds_alternative<ServiceBadAnswer>(error)) {
        if (!approval_->unreachableLogged) host_.log().error(LogCategories::account, "approval.unreachable");
        approval_->unreachableLogged = true;
        return;
      }
      // Any refusal: lapsed, spent, unknown. The request cannot go on.
      endApproval(ApprovalEnding::expired, "approval.expired");
    });
    return;
  }

  enum class Next { nothing, prove, repost, complete };
  std::optional<base::Bytes> repost, retryA;
  std::optional<PendingRequest> current;
  const Next next = host_.queue().onMain([&]() -> Next {
    if (approval_) approval_->unreachableLogged = false;
    if (!isCurrentApproval(pending->ticket.id)) return Next::nothing;
    const auto step = *approvalStep_;
    const std::int64_t wrong = status->wrongCodes;
    switch (status->state) {
      case ApprovalState::waiting:
        if (!step || step->kind == Kind::checking)
          approvalStep_.set(wrong <= 0 ? ApprovalStep::waiting() : ApprovalStep::code(wrong));
        return Next::nothing;
      case ApprovalState::offered: {
        if (!status->offer) return Next::nothing;
        const auto& offerB = status->offer->srpB;
        // A proof of this very offer that never reached the service goes again.
        if (approval_->unsentProof && approval_->provenOffer == offerB) {
          repost = approval_->unsentProof;
          return Next::repost;
        }
        if (approval_->typedCode && approval_->provenOffer != offerB) {
          current = approval_;
          return Next::prove;
        }
        if (step && step->kind == Kind::checking) {
          if (!approval_->typedCode && approval_->provenOffer && approval_->provenOffer != offerB) {
            // A new offer after a wrong code, and nothing typed for it yet.
            approval_->provenOffer.reset();
            approval_->unsentProof.reset();
            approvalStep_.set(ApprovalStep::code(wrong));
          }
          return Next::nothing;
        }
        approvalStep_.set(ApprovalStep::code(wrong));
        return Next::nothing;
      }
      case ApprovalState::proving:
        approval_->unsentProof.reset();
        approvalStep_.set(ApprovalStep::checking());
        return Next::nothing;
      case ApprovalState::retrying: {
        if (approval_->retriedAt >= wrong) return Next::nothing;
        host_.log().error(LogCategories::account, "approval.wrong_code");
        ApprovalRequester renewed = approval_->requester;
        renewed.retry();
        approval_->requester = renewed;
        approval_->retriedAt = wrong;
        approval_->typedCode.reset();
        approval_->provenOffer.reset();
        approval_->unsentProof.reset();
        approvalStep_.set(ApprovalStep::code(wrong));
        retryA = renewed.srpA();
        return Next::nothing;
      }
      case ApprovalState::approved:
        current = approval_;
        return Next::complete;
      case ApprovalState::delivered:
        // Handed out without this computer taking it over.
        endApproval(ApprovalEnding::expired, "approval.expired");
        return Next::nothing;
      case ApprovalState::ended:
        if (status->endedReason == "wrong_codes")
          endApproval(ApprovalEnding::wrongCodes, "approval.wrong_code");
        else if (status->endedReason == "not_me")
          endApproval(ApprovalEnding::refused, "approval.refused");
        else
          endApproval(ApprovalEnding::expired, "approval.expired");
        return Next::nothing;
    }
    return Next::nothing;
  });

  switch (next) {
    case Next::prove:
      proveApproval(*current, *status);
      break;
    case Next::repost:
      postProof(*pending, *status, *repost);
      break;
    case Next::complete:
      completeApproval(*status, *current);
      break;
    case Next::nothing:
      // A retry's new A: its outcome changes nothing and it is not sent twice for one count.
      if (retryA) (void)model_.service()->approvals().retryApproval(pending->ticket.token, pending->ticket.id, *retryA);
      break;
  }
}

void AccountApproval::proveApproval(const PendingRequest& pending, const ApprovalStatus& status) {
  ApprovalRequester requester = pending.requester;
  auto m1 = requester.prove(*pending.typedCode, pending.ticket.id, *status.offer);
  const bool proven = host_.queue().onMain([&] {
    if (!m1) {
      // The typed code stays: the next check tries it again.
      if (isCurrentApproval(pending.ticket.id)) approvalStep_.set(ApprovalStep::code(status.wrongCodes));
      return false;
    }
    if (!isCurrentApproval(pending.ticket.id)) return false;
    // Set before the post, so that a second check does not prove the same code twice.
    approval_->requester = requester;
    approval_->provenOffer = status.offer->srpB;
    approval_->typedCode.reset();
    approval_->unsentProof = *m1;
    return true;
  });
  if (proven) postProof(pending, status, *m1);
}

void AccountApproval::postProof(const PendingRequest& pending, const ApprovalStatus& status, const base::Bytes& m1) {
  auto posted = model_.service()->approvals().proveApproval(pending.ticket.token, pending.ticket.id, m1);
  host_.queue().onMain([&] {
    if (!isCurrentApproval(pending.ticket.id)) return;
    if (posted) {
      approval_->unsentProof.reset();
      approvalStep_.set(ApprovalStep::checking());
      return;
    }
    if (approvalUnreachable(posted.error())) {
      // Kept: posted again at the next check while the service shows the same offer.
      host_.log().error(LogCategories::account, "approval.unreachable");
      return;
    }
    approval_->unsentProof.reset();
    approvalStep_.set(ApprovalStep::code(status.wrongCodes));
  });
}

void AccountApproval::completeApproval(const ApprovalStatus& status, const PendingRequest& pending) {
  const auto endHere = [&](ApprovalEnding ending, marlowgate::LogCode code) {
    host_.queue().onMain([&] {
      if (isCurrentApproval(pending.ticket.id)) endApproval(ending, code);
    });
  };
  if (!status.grant || !status.session || !status.accountID || !status.email)
    return endHere(ApprovalEnding::keyMismatch, "approval.key_mismatch");
  auto key = pending.requester.open(*status.grant, *status.accountID, pending.ticket.id);
  if (!key) {
    host_.dropServiceSession(*status.session);
    return endHere(ApprovalEnding::keyMismatch, "approval.key_mismatch");
  }
  // A key this computer cannot keep would leave it signed in without its records: not approved.
  if (!host_.keepAccountKey(*status.accountID, *key)) {
    host_.dropServiceSession(*status.session);
    return endHere(ApprovalEnding::keyMismatch, "approval.key_mismatch");
  }
  auto held = model_.service()->account().keys(status.session->accessToken);
  const std::vector<KeyCopyKind> copies = held ? held->kinds() : std::vector<KeyCopyKind>{};
  const bool othersSync = AccountSync::othersSync(*model_.service(), status.session->accessToken);
  const bool adopted = host_.queue().onMain([&] {
    // Cancelled meanwhile, or another account signed in: this session is not kept.
    if (!isCurrentApproval(pending.ticket.id) || model_.session()) return false;
    stopApprovalPoll();
    approval_.reset();
    host_.setCodeEmail(std::nullopt);
    model_.adopt(*status.session, *status.accountID, *status.email, false, copies);
    auto& settings = host_.partEnvironment().settings;
    settings.account().setApprovalsReceived(std::max<std::int64_t>(settings.account().approvalsReceived(), 0) + 1);
    host_.record(events::deviceApproved());
    host_.record(events::accountSignedIn());
    model_.sync().joined(othersSync);
    approvalStep_.set(ApprovalStep::approved());
    return true;
  });
  if (!adopted) host_.dropServiceSession(*status.session);
}

}  // namespace tallowmere
