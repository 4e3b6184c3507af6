/*
 * Keeps the clipboard's change count from its own write as the mark of ownership, and clears only
 * while that count still stands; a weak pointer lets a timer outlive the object.
 */
#include "core/App/RecoveryKeyClipboard.hpp"

namespace tallowmere {

std::shared_ptr<RecoveryKeyClipboard> RecoveryKeyClipboard::make(std::shared_ptr<Clipboard> clipboard, Later later) {
  return std::shared_ptr<RecoveryKeyClipboard>(new RecoveryKeyClipboard(std::move(clipboard), std::move(later)));
}

void RecoveryKeyClipboard::copy(const std::string& key) {
  clipboard_->writeConcealedText(key);
  // Read after the write, so that the count includes it.
  heldCount_ = clipboard_->changeCount();
  int copy = ++copies_;
  std::weak_ptr<RecoveryKeyClipboard> self = weak_from_this();
  later_(life, [self, copy] {
    if (auto alive = self.lock()) alive->timedClear(copy);
  });
}

void RecoveryKeyClipboard::timedClear(int copy) {
  // With copies at 0 s and 40 s, the first timer finds copy 1 against 2 at 60 s and leaves; the
  // second clears at 100 s.
  if (copy != copies_ || !heldCount_) return;  // a later copy has its own timer
  clear();
}

void RecoveryKeyClipboard::clear() {
  if (!heldCount_) return;
  auto held = *heldCount_;
  heldCount_.reset();
  // Anything copied since belongs to someone else and stays.
  if (held == clipboard_->changeCount()) clipboard_->clearContents();
}

}  // namespace tallowmere
