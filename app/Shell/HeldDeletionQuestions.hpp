#pragma once

#include <functional>
#include <memory>

#include "base/ChangeNotifier.hpp"
#include "core/AccountModel/SyncStatus.hpp"
#include "core/Localization/Sentences/SharingSentences.hpp"

namespace tallowmere {
class AppModel;
}  // namespace tallowmere

namespace tallowmere::app {

// The shell's question about records whose deletion reached this computer from the service and was
// held back here until the person agrees. One question at a time, in a modal alert, and only while
// the program may ask: it is the active application and no modal window or sheet is open. Asked
// after start-up, when the program becomes active, when the account's sync status changes, and
// once more after each answer, so that the next question follows at once. The answer goes to the
// model, which keeps the records or moves them to the Trash off the main thread. Nothing is asked
// while a sync pass runs, so that one question covers everything one pass held.
class HeldDeletionQuestions {
  // The tests' way to its parts (app/Shell/tests/ShellParts.hpp).
  friend class HeldDeletionQuestionsParts;

 public:
  struct Hooks {
    // Whether the program is the active application; by default what Qt says of it.
    std::function<bool()> isActive;
    // Puts the question; true for Move to Trash. By default the modal alert of `Questions`.
    std::function<bool(const L10n::TitleAndBody&)> ask;
  };

  // Follows the account's sync status from the start.
  HeldDeletionQuestions(std::shared_ptr<AppModel> model, const L10n::Strings& strings, Hooks hooks = {});
  HeldDeletionQuestions(const HeldDeletionQuestions&) = delete;
  HeldDeletionQuestions& operator=(const HeldDeletionQuestions&) = delete;

  // Puts the first waiting question, unless one is on screen or being answered, or the program may
  // not ask now; a question not asked now is asked at the next of the occasions above.
  void askIfNeeded();

 private:
  void syncMayHaveChanged();

  std::shared_ptr<AppModel> model_;
  const L10n::Strings& strings_;
  Hooks hooks_;
  // Shared with the answer's callback, which may come back after this object went.
  std::shared_ptr<bool> asking_ = std::make_shared<bool>(false);
  SyncStatus syncSeen_;
  base::Observation syncFollowed_;
};

}  // namespace tallowmere::app
