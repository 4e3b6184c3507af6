#pragma once

#include <QListView>
#include <functional>
#include <memory>
#include <set>

#include "app/Library/LibraryActions.hpp"
#include "app/Library/RecordRowMenu.hpp"
#include "core/Appearance/Colour.hpp"
#include "core/Library/Media/LibraryDrops.hpp"
#include "core/Localization/StringsDeclaration.hpp"

class QTimer;

namespace tallowmere::app {

class DropInvitation;
class RecordRowPill;
class RecordRowDelegate;
class RecordsListModel;

// The scrolling list of records. It takes file drops over its whole area, rows included: the drag
// is accepted on entering, so the invitation can say what a drop would do or why it cannot, and
// refused while it moves when nothing in it can be imported (or imports are not possible), so a
// refused drop never lands. The library's drag model (`LibraryDrops`) judges the drag, holds the
// invitation and takes the dropped files to the imports.
class RecordsListView final : public QListView {
  Q_OBJECT
  // The tests' way to its parts (app/Library/tests/LibraryViewParts.hpp).
  friend class RecordsListViewParts;

 public:
  RecordsListView(RecordsListModel& model, std::shared_ptr<LibraryDrops> drops, const LibraryActions& actions,
                  const L10n::Strings& strings, Appearance appearance, QWidget* parent = nullptr);

  LibraryDrops::Invitation invitation() const { return drops_->invitation.get(); }
  // The pill of the row under the pointer; hidden while the pointer is over no record.
  RecordRowPill& pill() const { return *pill_; }
  // What the rows' menus ask of the library model.
  RecordRowMenu::ModelActs rowActs;
  // The Delete key on the selected records: what the menu's Delete Record does.
  std::function<void()> deleteSelected;
  // Selects exactly these records, without telling `selectionChangedTo`.
  void showSelection(const std::set<base::UUID>& records);
  // Runs a change of the list's rows: selected rows it removes are no choice of the person's, so
  // the selection they leave behind is not told (the model's own is shown again afterwards).
  // While a mouse button is down on the list the rows stay as they are, so the click ends on the
  // row it began on; and while the wheel turns over it, so that a frame of the scroll never waits
  // for the rows of every record to be read again: the change is not run (answers false) and
  // `rowsHeldBack` is called once the button is up and the wheel has rested `wheelRestMs`, for
  // the change to be asked again.
  bool changeRows(const std::function<void()>& change);
  // True while `changeRows` would hold a change back, noting that one was: a caller that asks
  // first need not read the rows it would be refused.
  bool holdRows();
  // How long after its last notch the wheel counts as turning: notches of a wheel spun come
  // 10-100 ms apart.
  static constexpr int wheelRestMs = 250;
  std::set<base::UUID> selectedRecords() const;

 signals:
  // Every change of the list's selection, as the whole set of selected records.
  void selectionChangedTo(const std::set<base::UUID>&);
  void rowsHeldBack();

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void showInvitation();
  // Shows the pill of the record row at that point of the viewport, or hides it.
  void hover(const QPoint& at);
  void hidePill();
  bool holdsRows() const;
  // The button is up and the wheel at rest (or the list went away): a change held back meanwhile
  // is asked for again.
  void letGoOfRows();

  RecordsListModel& model_;
  std::shared_ptr<LibraryDrops> drops_;
  const LibraryActions& actions_;
  const L10n::Strings& strings_;
  DropInvitation* overlay_ = nullptr;
  RecordRowPill* pill_ = nullptr;
  RecordRowDelegate* delegate_ = nullptr;
  QPersistentModelIndex pillRow_;
  bool showingSelection_ = false;
  bool buttonDown_ = false;
  QTimer* wheelTurning_ = nullptr;  // single-shot, restarted by each notch
  bool rowsHeld_ = false;
};

}  // namespace tallowmere::app
