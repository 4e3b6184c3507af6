/*
 * Forwards written record files to the applier, if there is one, and counts speaker resets.
 */
#include "core/App/AppModel.hpp"
#include "core/Store/Folders/RecordFileApplier.hpp"
#include "core/Store/RecordStore.hpp"

namespace tallowmere {

void AppModel::recordFileWritten(RecordFileApplier::FileChange change, std::optional<RecordStore::Edit> edit) {
  if (fileApplier_) fileApplier_->recordFileWritten(std::move(change), edit);
}

void AppModel::countSpeakerReset() {
  ++state_.speakerResets;
  // The increment bypasses set, so changed is called by hand.
  changed();
}

}  // namespace tallowmere
