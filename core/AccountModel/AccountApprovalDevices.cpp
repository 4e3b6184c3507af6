// The account's devices as the account tab lists them, and signing one of them out.
#include "core/AccountModel/AccountApproval.hpp"

#include "core/Account/AccountLocalItems.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/AccountModel/KeptDevices.hpp"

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
          devicesUnreached_.set(std::holds_alternative<ServiceUnreachable>(listed.error()));
          if (answer) answer(std::nullopt);
          return;
        }
        // The account may have ended while the read was under way: nothing is kept for it.
        const auto& session = model_.session();
        if (!model_.state().signedIn || !session) {
          if (answer) answer(std::nullopt);
          return;
        }
        // Kept to the millisecond, as the kept document writes it.
        const KeptDevices kept{session->accountID, *listed,
                               std::chrono::floor<std::chrono::milliseconds>(model_.now())};
        // Written when the list changed, else at most every few minutes while the tab reads it
        // every ten seconds: a launch while the service is down tells the moment to within that.
        if (kept.devices != *devices_ || !keptAt_ || kept.readAt - *keptAt_ >= keptAtMost) {
          if (auto document = kept.encoded()) host_.localItems().keepDevices(*document);
          keptAt_ = kept.readAt;
        }
        devices_.set(kept.devices);
        devicesReadAt_.set(kept.readAt);
        devicesUnreached_.set(false);
        if (answer) answer(std::move(*listed));
      });
}

void AccountApproval::restoreDevices(const base::UUID& accountID) {
  auto document = host_.localItems().keptDevices();
  auto kept = document ? KeptDevices::decoded(*document) : std::nullopt;
  if (!kept || kept->accountID != accountID) return;
  devices_.set(std::move(kept->devices));
  devicesReadAt_.set(kept->readAt);
  keptAt_ = kept->readAt;
}

void AccountApproval::forgetDevices() {
  keptAt_.reset();
  devices_.set(std::nullopt);
  devicesReadAt_.set(std::nullopt);
  devicesUnreached_.set(false);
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
