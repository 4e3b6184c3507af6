#pragma once

#include <QDialog>
#include <QPointer>
#include <vector>

#include "app/People/PeopleActions.hpp"
#include "core/Appearance/Colour.hpp"
#include "core/Localization/StringsDeclaration.hpp"
#include "core/People/PeopleUsageEvents.hpp"

class QWidget;

namespace tallowmere {
class PeopleModel;
}  // namespace tallowmere

namespace tallowmere::app {

// The library window's questions before people acts, as window-modal sheets: deleting a person
// (Return and Escape cancel), merging one person into another and merging several into one
// (Return merges, Escape cancels). On a yes the sheet closes and the act goes to the people model,
// which registers its undo.
class PeopleQuestions {
 public:
  PeopleQuestions(PeopleModel& model, const L10n::Strings& strings, Appearance appearance, QWidget& window);

  // The screens' actions, asking through this object.
  PeopleActions actions();
  void askPerson(const PersonQuestion& question, PersonMergeSource from);
  // Asks nothing when fewer than two of the people are known.
  void askToMergePeople(const std::vector<base::UUID>& people);
  // The sheet up now, if any.
  QDialog* shown() const { return shown_; }

 private:
  void open(QDialog* sheet);

  PeopleModel& model_;
  const L10n::Strings& strings_;
  Appearance appearance_;
  QWidget& window_;
  QPointer<QDialog> shown_;
};

}  // namespace tallowmere::app
