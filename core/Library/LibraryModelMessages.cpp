/*
 * Shows passing messages in the library, chooses the standing message about the store, and
 * registers undo steps tied to records. Each undo step has the model and its records as targets,
 * so deleting one record can drop the steps that concern it.
 */
#include "core/Environment/AppModelStoreState.hpp"
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryOutput.hpp"

namespace tallowmere {

void LibraryModel::show(LibraryMessage message) {
  actionMessage.set(std::move(message));
  // The count stands for the pending clearing: a newer message makes the older clearing moot.
  std::uint64_t shown = ++messageShown_;
  std::weak_ptr<LibraryModel> weak = weak_from_this();
  app_->later(messageLingers, [weak, shown] {
    auto model = weak.lock();
    if (!model || model->messageShown_ != shown) return;
    model->actionMessage.set(std::nullopt);
  });
}

std::optional<LibraryMessage> LibraryModel::libraryMessage() const {
  if (app_->storeState() == AppModelStoreState::newerVersion) return LibraryMessage{LibraryMessage::NewerVersion{}};
  if (*rebuiltClosed) return std::nullopt;
  if (app_->storeSnapshot().notice) return LibraryMessage{LibraryMessage::Rebuilt{}};
  return std::nullopt;
}

void LibraryModel::closeRebuiltMessage() {
  rebuiltClosed.set(true);
  app_->clearStoreNotice();
}

void LibraryModel::registerUndo(const std::string& name, std::function<void(LibraryModel&)> undo,
                                const std::vector<base::UUID>& records) {
  // During an undo or redo the step being registered is the inverse, and no group of its own is
  // opened for it.
  bool ownGroup = !undoManager_.isUndoing() && !undoManager_.isRedoing();
  if (ownGroup) undoManager_.beginGroup();
  // The step can outlive the model, so it holds a weak pointer and does nothing once the model is
  // gone.
  std::weak_ptr<LibraryModel> weak = weak_from_this();
  std::vector<UndoManager::Target> targets{this};
  for (const auto& record : records) targets.push_back(recordUndoTarget(record));
  undoManager_.registerUndo(std::move(targets), [weak, undo = std::move(undo)] {
    if (auto model = weak.lock()) undo(*model);
  });
  undoManager_.setActionName(name);
  if (ownGroup) undoManager_.endGroup();
}

// The target is the address of the record's map entry, created on first use, so each step for one
// record shares it.
UndoManager::Target LibraryModel::recordUndoTarget(const base::UUID& recordID) { return &recordUndoTargets_[recordID]; }

void LibraryModel::forgetDeleted(const base::UUID& recordID) {
  forgetUndoOf(recordID);
  // The sources of a deleted merged record were set aside for its undo alone: they follow it.
  output_->endMergeOf(recordID);
}

void LibraryModel::forgetUndoOf(const base::UUID& recordID) {
  if (const auto target = recordUndoTargets_.find(recordID); target != recordUndoTargets_.end()) {
    // Must run before the erase, because the target is an address inside the entry.
    undoManager_.removeAll(&target->second);
    recordUndoTargets_.erase(target);
  }
}

}  // namespace tallowmere
