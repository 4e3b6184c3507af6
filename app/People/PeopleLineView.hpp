#pragma once

#include <QWidget>

#include "core/Appearance/Colour.hpp"
#include "core/Localization/StringsDeclaration.hpp"

class QLabel;
class QPushButton;

namespace tallowmere {
class PeopleModel;
}  // namespace tallowmere

namespace tallowmere::app {

// The result line of the last people act, with Undo at its right while the act can be undone.
// The button is disabled while the model refuses the undo, and says why while its records are
// blocked; the two are independent.
class PeopleLineView final : public QWidget {
  Q_OBJECT
  // The tests' way to its parts (app/People/tests/PeopleViewParts.hpp).
  friend class PeopleLineViewParts;

 public:
  PeopleLineView(PeopleModel& model, const L10n::Strings& strings, Appearance appearance, QWidget* parent = nullptr);

  // Reads the line and the undo state; hides itself without a line.
  void refresh();
  QString sentence() const;

 private:
  PeopleModel& model_;
  const L10n::Strings& strings_;
  QLabel* sentence_ = nullptr;
  QPushButton* undo_ = nullptr;
};

}  // namespace tallowmere::app
