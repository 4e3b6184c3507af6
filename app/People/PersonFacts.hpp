#pragma once

#include <QWidget>
#include <functional>

#include "app/People/PeopleActions.hpp"
#include "core/Appearance/Colour.hpp"
#include "core/Localization/StringsDeclaration.hpp"
#include "core/People/PersonEntry.hpp"

class QPushButton;

namespace tallowmere {
class PeopleModel;
}  // namespace tallowmere

namespace tallowmere::app {

// The facts of the one selected person on the people screen: the name, how much and when, how
// they took part, their first records with a link to all, a hint, and rename, merge into and
// delete (the user can only be renamed), disabled and explained while the person is blocked.
class PersonFacts final : public QWidget {
  Q_OBJECT

 public:
  PersonFacts(PeopleModel& model, const PersonEntry& entry, const PeopleActions& actions, const L10n::Strings& strings,
              Appearance appearance, QWidget* parent = nullptr);

  // Opens the merge-into list under the button (given by the pane).
  std::function<void(const PersonEntry&, const QRect&)> openMergeInto;
  QPushButton* button(const char* identifier) const;
};

// The facts of several selected people: how many, who, in how many records together, and merging
// them into one (disabled while any of them is blocked, with the first reason under it).
class PeopleSelectionFacts final : public QWidget {
  Q_OBJECT

 public:
  PeopleSelectionFacts(PeopleModel& model, const std::vector<PersonEntry>& people, const PeopleActions& actions,
                       const L10n::Strings& strings, Appearance appearance, QWidget* parent = nullptr);
};

}  // namespace tallowmere::app
