// Withdrawing shares: through the shares pass while one runs; signed out, only what never left
// this computer can be withdrawn.
#include "core/Library/DeleteSharing.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibrarySharesPass.hpp"
#include "core/Library/LibrarySharing.hpp"
#include "core/Library/LibrarySharingApp.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Shares/StoreShares.hpp"

namespace tallowmere {

std::shared_ptr<LibrarySharesPass> LibrarySharing::sharesPass() const {
  return sharing_ ? sharing_->sharesPass() : nullptr;
}

// A pending share is on no service yet: marked withdrawn here it is never sent, and the next
// signed-in pass withdraws any copy of it the service holds. A share the service has must not
// look withdrawn while its link still opens, so it is refused until a pass can withdraw it.
SharesDone LibrarySharing::withdrawSignedOut(const base::UUID& shareID, bool claimedIsLive) {
  auto store = sharingStore();
  if (!store) return std::unexpected(SharesFailure{ShareRefusal::notAllowed});
  auto row = store->shares().share(shareID);
  if (!row || row->isDeleted) return {};
  switch (row->state) {
    case ShareState::pending:
      row->state = ShareState::withdrawn;
      if (store->shares().putShare(*row, host_.now()) != RecordStore::Outcome::done)
        return std::unexpected(SharesFailure{ShareRefusal::notAllowed});
      return {};
    case ShareState::sent:
      return std::unexpected(SharesFailure{ShareRefusal::notAllowed});
    case ShareState::claimed:
      if (claimedIsLive) return std::unexpected(SharesFailure{ShareRefusal::notAllowed});
      return {};
    case ShareState::withdrawn:
    case ShareState::deleted:
      return {};
  }
  return {};
}

void LibrarySharing::withdrawShare(const base::UUID& shareID, SharingDone done) {
  withdrawFailed.set(std::nullopt);
  auto settle = [this, shareID](const SharesDone& outcome) {
    if (!outcome) {
      withdrawFailed.set(shareID);
      return;
    }
    if (*sentLine && (*sentLine)->shareID == shareID) sentLine.set(std::nullopt);
    bumpShares();
  };
  auto pass = sharesPass();
  if (!pass) {
    // A claimed link was opened already: withdrawing it takes nothing back, as with a pass.
    auto outcome = withdrawSignedOut(shareID, false);
    settle(outcome);
    done(outcome);
    return;
  }
  pass->withdraw(shareID, [weak = model_.weak_from_this(), settle, done = std::move(done)](SharesDone outcome) {
    auto model = weak.lock();
    if (!model) return;
    settle(outcome);
    done(std::move(outcome));
  });
}

void LibrarySharing::withdrawKeepingMine(const base::UUID& shareID, SharingDone done) {
  auto pass = sharesPass();
  if (!pass) {
    auto outcome = withdrawSignedOut(shareID, true);
    if (outcome) bumpShares();
    done(outcome);
    return;
  }
  pass->withdrawKeepingMine(shareID, [weak = model_.weak_from_this(), done = std::move(done)](SharesDone outcome) {
    auto model = weak.lock();
    if (!model) return;
    if (outcome) model->sharing().bumpShares();
    done(std::move(outcome));
  });
}

void LibrarySharing::stopSharingKeepingMine(const DeleteSharing& sharing, SharingDone done) {
  stopNext(sharing, 0, std::move(done));
}

// One share after the other, in list order: the waiting links first, then the every-meeting
// shares. Each step starts only once the one before it answered.
void LibrarySharing::stopNext(DeleteSharing sharing, std::size_t next, SharingDone done) {
  const std::size_t links = sharing.waiting.size();
  if (next >= links + sharing.ongoing.size()) {
    done({});
    return;
  }
  auto then = [weak = model_.weak_from_this(), sharing, next, done](SharesDone outcome) mutable {
    auto model = weak.lock();
    if (!model) return;
    if (!outcome) {
      done(std::move(outcome));
      return;
    }
    model->sharing().stopNext(std::move(sharing), next + 1, std::move(done));
  };
  if (next < links)
    withdrawShare(sharing.waiting[next].shareID, std::move(then));
  else
    withdrawKeepingMine(sharing.ongoing[next - links].shareID, std::move(then));
}

}  // namespace tallowmere
