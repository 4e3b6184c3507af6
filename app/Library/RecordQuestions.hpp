#pragma once

#include <QPointer>
#include <functional>
#include <optional>
#include <set>

#include "app/Library/DestructiveQuestionSheet.hpp"
#include "base/UUID.hpp"

namespace tallowmere {
class LibraryModel;
namespace L10n {
class Strings;
}
}  // namespace tallowmere

namespace tallowmere::app {

// The questions the library window asks before an act on records that cannot be taken back.
// Each decides whether it is asked at all, words itself from the catalogue and, on the act
// button, hands the act to the library model. Shown as a sheet of the window, one at a time as
// the person answers them. Main thread only.
class RecordQuestions {
 public:
  RecordQuestions(LibraryModel& library, const L10n::Strings& strings, QWidget& window);

  // The question before deleting these records: one record by its title, any other number by
  // the count of those that may be deleted now. None when nothing of them would be deleted.
  std::optional<DestructiveQuestionSheet::Question> deletion(const std::set<base::UUID>& ids) const;
  // Asks before deleting; a single record is first made the shown one, so the person sees what
  // they are about to lose.
  void askToDelete(const std::set<base::UUID>& ids);

  // Told when a question has been answered and its sheet is gone.
  std::function<void()> closed;

  // The question on screen, if any.
  DestructiveQuestionSheet* shown() const { return shown_; }

 private:
  void ask(DestructiveQuestionSheet::Question question);

  LibraryModel& library_;
  const L10n::Strings& strings_;
  QWidget& window_;
  QPointer<DestructiveQuestionSheet> shown_;
};

}  // namespace tallowmere::app
