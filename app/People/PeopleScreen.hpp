#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>

#include "app/People/PeopleActions.hpp"
#include "app/People/PersonRowDelegate.hpp"
#include "base/ChangeNotifier.hpp"
#include "base/UUID.hpp"
#include "core/Appearance/Colour.hpp"
#include "core/Localization/StringsDeclaration.hpp"

class QComboBox;
class QLabel;

namespace tallowmere {
class PeopleModel;
}  // namespace tallowmere

namespace tallowmere::app {

class FindBox;
class PeopleLineView;
class PeopleListModel;
class PeopleListView;
class PersonNameEditor;
class ScreenHead;
class SortMenu;

// The people screen of the library window's middle area: the head with the library's counts, the
// find box, the order and the show filter, the result line of the last people act with its undo,
// the line of a refused act, and the list of person rows. It reads the people model after each of
// its notices and asks it for everything; it decides nothing itself.
class PeopleScreen final : public QWidget {
  Q_OBJECT
  // The tests' way to its parts (app/People/tests/PeopleViewParts.hpp).
  friend class PeopleScreenParts;

 public:
  PeopleScreen(PeopleModel& model, PeopleActions actions, const L10n::Strings& strings, Appearance appearance,
               QWidget* parent = nullptr);
  ~PeopleScreen() override;

  void refresh();

  ScreenHead& head() const { return *head_; }
  SortMenu& sortMenu() const { return *sort_; }
  PeopleLineView& line() const { return *line_; }
  QLabel& refusal() const { return *refusal_; }
  PeopleListView& list() const { return *list_; }
  PeopleListModel& rows() const { return *rows_; }
  // The rename field while a person is renamed.
  PersonNameEditor* editor() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void refreshIfShown();
  void refreshRename();

  PeopleModel& model_;
  PeopleActions actions_;
  const L10n::Strings& strings_;
  Appearance appearance_;
  PeopleRowsState state_;
  base::Observation observation_;
  ScreenHead* head_ = nullptr;
  FindBox* find_ = nullptr;
  SortMenu* sort_ = nullptr;
  QComboBox* show_ = nullptr;
  PeopleLineView* line_ = nullptr;
  QLabel* refusal_ = nullptr;
  PeopleListModel* rows_ = nullptr;
  PeopleListView* list_ = nullptr;
  QPointer<PersonNameEditor> editor_;
  std::optional<base::UUID> editorFor_;
  bool stale_ = true;  // the model changed while the screen was hidden
};

}  // namespace tallowmere::app
