#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/Store/Sync/HeldDeletion.hpp"
#include "core/Sync/HeldDeletionQuestion.hpp"
#include "core/Sync/RecordDeletionCarrier.hpp"

namespace tallowmere {

class RecordStore;
class SharingSeals;

// The questions about deletions from the service held for the person, and the two answers: keep
// (the record stays on this computer) and move to the Trash (the deletion is carried out).
class HeldDeletionAnswers {
 public:
  HeldDeletionAnswers(std::shared_ptr<RecordStore> store, RecordDeletionCarrier carrier,
                      std::shared_ptr<SharingSeals> sealer, std::shared_ptr<const base::Clock> clock);

  std::vector<HeldDeletion> waiting() const;
  // At most one question about shared records, then at most one about many deletions at once.
  std::vector<HeldDeletionQuestion> questions() const;
  // Answers: how many rows this answer changed.
  std::int64_t keep(const std::vector<base::UUID>& recordIDs);
  std::int64_t moveToTrash(const std::vector<base::UUID>& recordIDs);

 private:
  // Gives `answer` each of the records whose deletion is held and not answered yet; how many it
  // answered (it says whether it did).
  template <typename Answer>
  std::int64_t answerHeld(const std::vector<base::UUID>& recordIDs, Answer answer);

  std::shared_ptr<RecordStore> store_;
  RecordDeletionCarrier carrier_;
  std::shared_ptr<SharingSeals> sealer_;  // none while no account key is at hand
  std::shared_ptr<const base::Clock> clock_;
};

}  // namespace tallowmere
