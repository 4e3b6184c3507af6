#pragma once

#include <QFrame>
#include <functional>

#include "app/People/PeopleActions.hpp"
#include "core/Appearance/Colour.hpp"
#include "core/Localization/StringsDeclaration.hpp"
#include "core/People/PersonEntry.hpp"

class QLineEdit;
class QVBoxLayout;

namespace tallowmere {
class PeopleModel;
}  // namespace tallowmere

namespace tallowmere::app {

// The popup in which the person picks whom a person is merged into: a heading naming the person,
// a find field, and every other person (the user first, then by name), each with their records; a
// person whose records are being recorded or cannot be reached is greyed with the reason and
// cannot be chosen. Choosing closes the popup, then hands the merge question to the window.
class MergeIntoList final : public QFrame {
  Q_OBJECT

 public:
  MergeIntoList(PeopleModel& model, PersonEntry person, const PeopleActions& actions, const L10n::Strings& strings,
                Appearance appearance, QWidget* parent = nullptr);

  // Shows the popup beside `anchor` (global coordinates), placed to stay on its screen.
  void popUp(const QRect& anchor);
  QLineEdit& find() const { return *find_; }
  // The rows shown, as their buttons.
  QList<QWidget*> rows() const;

 private:
  void fill();

  PeopleModel& model_;
  PersonEntry person_;
  const PeopleActions& actions_;
  const L10n::Strings& strings_;
  Appearance appearance_;
  QLineEdit* find_ = nullptr;
  QWidget* list_ = nullptr;
  QVBoxLayout* rows_ = nullptr;
};

}  // namespace tallowmere::app
