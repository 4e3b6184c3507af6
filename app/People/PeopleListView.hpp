#pragma once

#include <QListView>
#include <functional>
#include <optional>
#include <vector>

#include "app/People/PeopleActions.hpp"
#include "app/People/PersonRowDelegate.hpp"
#include "base/UUID.hpp"
#include "core/Appearance/Colour.hpp"
#include "core/Localization/StringsDeclaration.hpp"

namespace tallowmere {
class PeopleModel;
struct PersonEntry;
}  // namespace tallowmere

namespace tallowmere::app {

class PeopleListModel;

// The people screen's list of person rows. A click selects (Shift extends, Ctrl toggles); a click
// on the name of the one selected person renames; the pill renames and deletes; the records link
// shows the person's records; the context menu offers rename, merge into and delete, or merging a
// multi-selection. The up and down arrows move the selection (Shift extends it); every other key
// goes on to the window. Everything is asked of the people model.
class PeopleListView final : public QListView {
  Q_OBJECT

 public:
  PeopleListView(PeopleModel& model, PeopleListModel& rows, PeopleRowsState& state, const PeopleActions& actions,
                 const L10n::Strings& strings, Appearance appearance, QWidget* parent = nullptr);

  PersonRowDelegate& delegate() const { return *delegate_; }
  // Opens the merge-into list of the person, beside the row (given by the screen).
  std::function<void(const PersonEntry&, const QRect&)> openMergeInto;
  // Deletes the person: at once without records, else through the window's question.
  void deletePerson(const PersonEntry& entry);
  // The person a step away from the selected one, as the arrows move: the first row when none is
  // selected or the selected one is not listed; clamped at both ends. None for an empty list.
  static std::optional<base::UUID> arrowTarget(const std::vector<PersonEntry>& rows,
                                               const std::optional<base::UUID>& selected, int step);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  void hover(int row);
  // The pill's tooltip at that part of the row: why it cannot act, else what it does.
  QString pillTip(int row, PersonRowPart part) const;

  PeopleModel& model_;
  PeopleListModel& rows_;
  PeopleRowsState& state_;
  const PeopleActions& actions_;
  const L10n::Strings& strings_;
  PersonRowDelegate* delegate_ = nullptr;
};

}  // namespace tallowmere::app
