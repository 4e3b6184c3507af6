#pragma once

#include <QListView>
#include <QWidget>
#include <optional>

#include "base/ChangeNotifier.hpp"
#include "base/UUID.hpp"
#include "core/Appearance/Colour.hpp"
#include "core/Localization/StringsDeclaration.hpp"

class QLabel;

namespace tallowmere {
class PeopleModel;
}  // namespace tallowmere

namespace tallowmere::app {

class FindBox;
class ScreenHead;
class SeriesListModel;
class SeriesListView;
class SortMenu;

// The series screen of the library window's middle area: the head with the library's counts, the
// find box and the order (while the library has any series; else a sentence that none repeats),
// and the list of series rows. A click selects a row; its records link shows the series' records.
class SeriesScreen final : public QWidget {
  Q_OBJECT
  // The tests' way to its parts (app/People/tests/PeopleViewParts.hpp).
  friend class SeriesScreenParts;

 public:
  SeriesScreen(PeopleModel& model, const L10n::Strings& strings, Appearance appearance, QWidget* parent = nullptr);
  ~SeriesScreen() override;

  void refresh();
  ScreenHead& head() const { return *head_; }
  SeriesListModel& rows() const { return *rows_; }
  QListView& list() const;
  QLabel& empty() const { return *empty_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  PeopleModel& model_;
  const L10n::Strings& strings_;
  Appearance appearance_;
  base::Observation observation_;
  ScreenHead* head_ = nullptr;
  QWidget* controls_ = nullptr;
  FindBox* find_ = nullptr;
  SortMenu* sort_ = nullptr;
  QLabel* empty_ = nullptr;
  SeriesListModel* rows_ = nullptr;
  SeriesListView* list_ = nullptr;
};

}  // namespace tallowmere::app
