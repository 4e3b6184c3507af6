// The account's devices as the account tab lists them, and signing one of them out.
#include "core/AccountModel/AccountApproval.hpp"

#include "core/AccountModel/AccountModel.hpp"

namespace tallowmere {

void AccountApproval::loadDevices(std::function<void(std::optional<std::vector<AccountDevice>>)> answer) {
  if (!model_.state().signedIn) {
    host_.mainQueue().post([answer = std::move(answer)] {
      if (answer) answer(std::nullopt);
    });
    return;
  }
  auto service = model_.service();
  model_.signedIn<std::vector<AccountDevice>>(
      [service](const std::string& token) { return service->approvals().devices(token); },
      [this, answer = std::move(answer)](ServiceResult<std::vector<AccountDevice>> listed) {
        // A failed read keeps the list read before: the card decides what to show.
        if (!listed) {
          if (answer) answer(std::nullopt);
          return;
        }
        devices_.set(*listed);
        if (answer) answer(std::move(*listed));
      });
}

void AccountApproval::signOutDevice(base::UUID id, Done done) {
  auto service = model_.service();
  model_.signedIn<void>(
      [service, id](const std::string& token) { return service->approvals().signOutDevice(token, id); },
      [this, id, done = std::move(done)](ServiceDone signedOut) {
        if (!signedOut) {
          auto outcome = outcomeOf(signedOut.error(), host_.log());
          if (done) done(outcome);
          return;
        }
        if (*devices_) {
          auto remaining = **devices_;
          std::erase_if(remaining, [&](const AccountDevice& device) { return device.id == id; });
          devices_.set(std::move(remaining));
        }
        if (done) done(AccountOutcome::done());
      });
}

}  // namespace tallowmere
