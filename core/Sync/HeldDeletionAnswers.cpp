/*
 * Turns the held deletions in the store into questions and applies the person's answers to them.
 * Questions are built from the holds with no answer yet, and the record IDs each one carries are
 * what keep and moveToTrash take. Both answers go through answerHeld, which reads each hold again,
 * so one that was answered or removed since the question was built is skipped and not counted.
 */
#include "core/Sync/HeldDeletionAnswers.hpp"

#include <algorithm>

#include "core/Store/RecordStore.hpp"
#include "core/Store/Shares/ShareRow.hpp"
#include "core/Store/Shares/StoreShares.hpp"
#include "core/Store/Sync/StoreSync.hpp"
#include "core/Sync/SharingSeals.hpp"

namespace tallowmere {

HeldDeletionAnswers::HeldDeletionAnswers(std::shared_ptr<RecordStore> store, RecordDeletionCarrier carrier,
                                         std::shared_ptr<SharingSeals> sealer, std::shared_ptr<const base::Clock> clock)
    : store_(std::move(store)), carrier_(std::move(carrier)), sealer_(std::move(sealer)), clock_(std::move(clock)) {}

std::vector<HeldDeletion> HeldDeletionAnswers::waiting() const {
  auto holds = store_->sync().heldDeletions();
  std::erase_if(holds, [](const HeldDeletion& hold) { return hold.answer.has_value(); });
  return holds;
}

std::vector<HeldDeletionQuestion> HeldDeletionAnswers::questions() const {
  std::vector<base::UUID> shared, many;
  std::optional<HeldDeletion> onlyShared;
  for (const auto& hold : waiting()) {
    if (hold.reason == HeldDeletion::Reason::sharedUnproved) {
      shared.push_back(hold.recordID);
      // Overwritten by each shared hold, so it is meaningful just when there is exactly one; the
      // branch for several does not read it.
      onlyShared = hold;
    } else {
      many.push_back(hold.recordID);
    }
  }
  std::vector<HeldDeletionQuestion> questions;
  if (shared.size() == 1) {
    auto record = store_->record(onlyShared->recordID);
    std::optional<std::string> otherName;
    if (onlyShared->otherAccountID) {
      for (const auto& [personID, sharing] : store_->shares().peopleSharing()) {
        // The first sharing with the deleting account ends the search. A person with an empty name
        // leaves otherName unset, so the name on the received share can still fill it in.
        if (sharing.accountID != *onlyShared->otherAccountID) continue;
        for (const auto& person : store_->people())
          if (person.id == personID && !person.name.empty()) otherName = person.name;
        break;
      }
    }
    const auto received = store_->shares().received(onlyShared->recordID);
    if (!otherName && received && received->from && !received->from->empty()) otherName = received->from;
    questions.push_back(
        {HeldDeletionQuestion::OneShared{record ? record->title : std::string(), otherName, received.has_value()},
         HeldDeletion::Reason::sharedUnproved, shared});
  } else if (shared.size() > 1) {
    // One record without a received share is enough to make this false: with three records of
    // which two were received, allReceived is false.
    const bool allReceived = std::ranges::all_of(
        shared, [&](const base::UUID& recordID) { return store_->shares().received(recordID).has_value(); });
    questions.push_back({HeldDeletionQuestion::SeveralShared{static_cast<std::int64_t>(shared.size()), allReceived},
                         HeldDeletion::Reason::sharedUnproved, shared});
  }
  if (!many.empty())
    questions.push_back(
        {HeldDeletionQuestion::Many{static_cast<std::int64_t>(many.size())}, HeldDeletion::Reason::many, many});
  return questions;
}

template <typename Answer>
std::int64_t HeldDeletionAnswers::answerHeld(const std::vector<base::UUID>& recordIDs, Answer answer) {
  std::int64_t answered = 0;
  for (const auto& recordID : recordIDs) {
    auto hold = store_->sync().heldDeletion(recordID);
    if (!hold || hold->answer) continue;
    if (answer(recordID, *hold)) ++answered;
  }
  return answered;
}

std::int64_t HeldDeletionAnswers::keep(const std::vector<base::UUID>& recordIDs) {
  return answerHeld(recordIDs, [&](const base::UUID& recordID, const HeldDeletion&) {
    (void)store_->sync().keepHeldDeletion(recordID, marlowgate::Timestamp::inLocalZone(clock_->now()));
    for (auto share : store_->shares().shares(recordID)) {
      // Only sent and claimed shares change; a share in another state is not written again.
      if (share.state != ShareState::sent && share.state != ShareState::claimed) continue;
      share.state = ShareState::deleted;
      (void)store_->shares().putShare(share, marlowgate::Timestamp::inLocalZone(clock_->now()));
    }
    return true;
  });
}

std::int64_t HeldDeletionAnswers::moveToTrash(const std::vector<base::UUID>& recordIDs) {
  return answerHeld(recordIDs, [&](const base::UUID& recordID, const HeldDeletion& hold) {
    auto state = store_->sync().syncObject(SyncObjectKind::details, recordID);
    // A hold without a positive revision passes 0, which makes the carrier leave the details state
    // unwritten. Otherwise the higher number wins, so the stored revision does not go back: a hold
    // at 4 with a state at 6 gives 6, a hold at 0 with the same state gives 0.
    const std::int64_t revision = hold.revision <= 0 ? 0 : std::max(hold.revision, state ? state->revision : 0);
    auto carried = carrier_.carryOut(recordID, revision, state ? state->sentUpdatedAt : std::nullopt);
    // An error and a refused move to the Trash both leave the hold in place and uncounted, so it
    // can be answered again.
    if (!carried || !carried->carried) return false;
    (void)store_->sync().removeHeldDeletion(recordID, marlowgate::Timestamp::inLocalZone(clock_->now()));
    if (sealer_) (void)sealer_->passOn(recordID);
    return true;
  });
}

}  // namespace tallowmere
