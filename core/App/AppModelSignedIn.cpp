// The signed-in calls the application hands out: the transcription route's, the setup's allowance
// read, the background senders' and the engines' service-token supplier. Each holds the account
// model weakly, so none keeps it alive, and looks its session up again at every call.
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "base/MainQueue.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/App/AppModel.hpp"
#include "core/App/SetupModel.hpp"
#include "core/App/SignedInSenders.hpp"
#include "core/Environment/EventContextHolder.hpp"
#include "core/Meeting/MainTimers.hpp"
#include "core/Transcription/TranscriptionRouteHolder.hpp"

namespace tallowmere {

namespace {

ServiceError signedInRefusedToken() { return ServiceRefused{401, "account.session_expired", std::nullopt}; }

// The closure of one sender: its call through the account's signed-in call.
template <typename Answer>
SignedInSenders::Authorize<Answer> senderAuthorize(std::weak_ptr<AccountModel> weak) {
  return [weak](const SignedInSenders::Call<Answer>& call) -> ServiceResult<Answer> {
    auto account = weak.lock();
    if (!account) return std::unexpected(ServiceError{ServiceUnreachable{}});
    return account->authorized(call);
  };
}

// The transcription client's closure: its request is sent as a signed-in call whose reply with
// status 401 counts as a refused token, so the wrapper renews the token and sends it once more.
// Every other outcome goes back as it came; none at all when there is no account or the call
// ended without a reply to hand back.
TranscriptionRouteHolder::Authorized transcriptionAuthorized(std::weak_ptr<AccountModel> weak) {
  return [weak](const TranscriptionRouteHolder::SignedInCall& call) -> std::optional<TransportOutcome> {
    auto account = weak.lock();
    if (!account) return std::nullopt;
    auto sent = account->authorized([&](const std::string& token) -> ServiceResult<TransportOutcome> {
      auto outcome = call(token);
      // The client sent nothing with a token it could not put in a header.
      if (!outcome) return std::unexpected(ServiceError{ServiceBadAnswer{}});
      if (auto* reply = std::get_if<TransportReply>(&*outcome); reply && reply->status == 401)
        return std::unexpected(signedInRefusedToken());
      return std::move(*outcome);
    });
    if (!sent) return std::nullopt;
    return std::move(*sent);
  };
}

}  // namespace

ServiceTokenSupplier AppModel::serviceTokenSupplier() const { return AccountModel::tokenSupplier(account_); }

SignedInSenders AppModel::signedInSenders() const {
  std::weak_ptr<AccountModel> weak = account_;
  // The session's account is mirrored into the event context under its lock, so a sender on its
  // own queue may ask without reaching into the main-thread model.
  auto context = environment_.eventContext;
  return SignedInSenders{
      [weak, context] { return !weak.expired() && context->accountID().has_value(); },
      senderAuthorize<EventsAnswer>(weak),
      senderAuthorize<DiagnosticsAnswer>(weak),
  };
}

void AppModel::wireSignedInCalls() {
  std::weak_ptr<AccountModel> account = account_;
  auto& route = *environment_.transcription.transcriptionRoute;
  route.setAuthorized(transcriptionAuthorized(account));
  std::weak_ptr<AppModel> weak = weak_from_this();
  auto& mainQueue = mainQueue_;
  // The client reads the allowance header on its own queue; the setup takes it on the main thread.
  route.setAllowanceSeen([weak, &mainQueue](const AllowanceHeader& header) {
    mainQueue.post([weak, header] {
      if (auto model = weak.lock()) model->setup_->allowanceSeen(header);
    });
  });
  setup_->after = [timers = meetingTimers_](double seconds, std::function<void()> work) {
    if (timers) (void)timers->after(seconds, std::move(work));
  };
  setup_->fetchAllowance = [account, service = environment_.account.service](
                               std::function<void(std::optional<TranscriptionAllowanceAnswer>)> answer) {
    auto held = account.lock();
    if (!held) return answer(std::nullopt);
    held->signedIn<TranscriptionAllowanceAnswer>(
        AccountCalls::transcriptionAllowance(service),
        [answer = std::move(answer)](ServiceResult<TranscriptionAllowanceAnswer> result) {
          answer(result ? std::optional(std::move(*result)) : std::nullopt);
        });
  };
}

}  // namespace tallowmere
