// Every-meeting actions from the library: thin steps that turn the library's identifiers into
// what the shares pass needs and hand its answer back.
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibrarySharesPass.hpp"
#include "core/Library/LibrarySharing.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Shares/StoreShares.hpp"

namespace tallowmere {

namespace {

// The pass's answer reaches the view only while the model that asked still exists.
LibrarySharesPass::Done whileModelLives(std::weak_ptr<LibraryModel> model, LibrarySharing::SharingDone done) {
  return [model = std::move(model), done = std::move(done)](SharesDone outcome) {
    if (!model.expired()) done(std::move(outcome));
  };
}

SharesDone actionNotAllowed() { return std::unexpected(SharesFailure{ShareRefusal::notAllowed}); }

}  // namespace

void LibrarySharing::askEveryMeeting(const base::UUID& personID, SharingDone done) {
  // A person who is no partner is refused before the pass is looked at.
  auto partner = sharingPartner(personID);
  auto pass = sharesPass();
  if (!partner || !pass) return done(actionNotAllowed());
  pass->askEveryMeeting(partner->accountID, whileModelLives(model_.weak_from_this(), std::move(done)));
}

void LibrarySharing::agreeEveryMeeting(const base::UUID& agreementID, SharingDone done) {
  auto pass = sharesPass();
  if (!pass) return done(actionNotAllowed());
  pass->agreeEveryMeeting(agreementID, whileModelLives(model_.weak_from_this(), std::move(done)));
}

void LibrarySharing::notNowEveryMeeting(const base::UUID& agreementID, SharingDone done) {
  auto pass = sharesPass();
  if (!pass) return done(actionNotAllowed());
  pass->putAwayAsk(agreementID, whileModelLives(model_.weak_from_this(), std::move(done)));
}

void LibrarySharing::changeEveryMeeting(const base::UUID& agreementID, const SharingChange& change,
                                        const std::optional<base::UUID>& personID, SharingDone done) {
  auto pass = sharesPass();
  if (!pass) return done(actionNotAllowed());
  std::optional<base::UUID> account;
  if (auto store = sharingStore(); store && personID)
    if (auto sharing = store->shares().sharing(*personID)) account = sharing->accountID;
  pass->changeAgreement(agreementID, change, account, whileModelLives(model_.weak_from_this(), std::move(done)));
}

}  // namespace tallowmere
