#pragma once

#include <QWidget>

#include "app/People/PeopleActions.hpp"
#include "core/Appearance/Colour.hpp"
#include "core/Localization/StringsDeclaration.hpp"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tallowmere {
class PeopleModel;
}  // namespace tallowmere

namespace tallowmere::app {

// The rename field of a person row, laid over the row's name, with the merge offer under the row
// while the typed name is another person's: a heading, a button naming that person with their
// records, and a sentence of what a merge does. Every keystroke goes to the people model's draft;
// Return (or the offer's button) keeps the rename, and a rename that meets another person's name
// hands the merge question to the window; Escape cancels. Losing the focus keeps the rename open.
class PersonNameEditor final : public QWidget {
  Q_OBJECT
  // The tests' way to its parts (app/People/tests/PeopleViewParts.hpp).
  friend class PersonNameEditorParts;

 public:
  PersonNameEditor(PeopleModel& model, const PeopleActions& actions, const L10n::Strings& strings,
                   Appearance appearance, QWidget* parent);

  // Reads the draft and the merge target again; answers the height the row needs.
  int refresh();
  // Where the field sits inside the editor (the row's name).
  void placeField(const QRect& field);
  QLineEdit& field() const { return *field_; }
  QWidget& offer() const { return *offer_; }
  // The row height without the offer.
  int rowHeight = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void keep();

  PeopleModel& model_;
  const PeopleActions& actions_;
  const L10n::Strings& strings_;
  QLineEdit* field_ = nullptr;
  QWidget* offer_ = nullptr;
  QPushButton* offerButton_ = nullptr;
  QLabel* sentence_ = nullptr;
};

}  // namespace tallowmere::app
