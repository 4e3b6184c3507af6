// The background sender of usage events the model makes for the program: the service client,
// consent, the signed-in account and its token, the network path, and a return of the network
// that also sends the waiting problem reports.
#include <memory>
#include <mutex>
#include <random>

#include "base/MainQueue.hpp"
#include "core/App/AppModel.hpp"
#include "core/App/EventsSender.hpp"
#include "core/App/SignedInSenders.hpp"
#include "core/Capture/SessionClock.hpp"
#include "core/Consent/ConsentModel.hpp"
#include "core/Consent/TallowmerePurpose.hpp"
#include "core/Environment/EventContextHolder.hpp"
#include "core/Reports/ReportSender.hpp"
#include "packages/consent/ConsentLedger.hpp"

namespace tallowmere {
namespace {

// A random fraction in [0, 1) for the sender's back-off stretch; called on the sender's queue.
std::function<double()> senderRandom() {
  struct Source {
    std::mutex lock;
    std::mt19937_64 engine{std::random_device{}()};
  };
  return [source = std::make_shared<Source>()] {
    std::lock_guard guard(source->lock);
    return std::uniform_real_distribution<double>(0.0, 1.0)(source->engine);
  };
}

}  // namespace

void AppModel::makeEventsSender() {
  if (eventsSender_) return;  // the owner's
  if (!networkPath_) {
    eventsSender_ = std::make_shared<NoEventsSender>();
    return;
  }
  const auto& env = environment_;
  const auto senders = signedInSenders();
  std::weak_ptr<AppModel> weak = weak_from_this();
  auto& main = mainQueue_;
  eventsSender_ = EventsSender::make({
      .events = env.events,
      .service = env.service,
      .consent = [ledger = env.consentLedger] {
        return ledger && ledger->allows(purposeID(TallowmerePurpose::usageReporting));
      },
      .signedInAccount = [context = env.eventContext] { return context->accountID(); },
      .authorize = senders.events,
      // On the sender's queue: the consent model follows the account on the main thread.
      .accountTurnedOff = [weak, &main] {
        main.post([weak] {
          if (auto model = weak.lock(); model && !model->quitting_) (void)model->consent_->followAccount(false, false);
        });
      },
      .log = env.log,
      .now = [clock = env.clock] { return clock->wallTime(); },
      .after = nullptr,
      .random = senderRandom(),
      .path = networkPath_,
      // The problem reports waiting for the network go as well.
      .networkReturned = [weak, &main] {
        main.post([weak] {
          if (auto model = weak.lock(); model && !model->quitting_) model->reportSender_->sendWaiting();
        });
      },
  });
}

}  // namespace tallowmere
