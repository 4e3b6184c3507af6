#include "app/Library/RecordsListView.hpp"

#include <QCursor>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <utility>

#include "app/Library/DragReading.hpp"
#include "app/Library/DropInvitation.hpp"
#include "app/Library/RecordRowDelegate.hpp"
#include "app/Library/RecordRowMenu.hpp"
#include "app/Library/RecordRowPill.hpp"
#include "app/Library/RecordsListModel.hpp"
#include "app/UI/CopyDrop.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {
RecordsListView::RecordsListView(RecordsListModel& model, std::shared_ptr<LibraryDrops> drops,
                                 const LibraryActions& actions, const L10n::Strings& strings, Appearance appearance,
                                 QWidget* parent)
    : QListView(parent), model_(model), drops_(std::move(drops)), actions_(actions), strings_(strings) {
  setObjectName("library.list");
  setModel(&model);
  delegate_ = new RecordRowDelegate(model, appearance, this);
  connect(delegate_, &RecordRowDelegate::pictureArrived, this, [this] { viewport()->update(); });
  setItemDelegate(delegate_);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setFrameShape(QFrame::NoFrame);
  setMouseTracking(true);  // the hover ground
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  // Rows elide to the pane's width; they never scroll sideways.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setLayoutMode(QListView::Batched);  // a long list paints its first screen before the rest is laid out
  setBatchSize(200);
  setAcceptDrops(true);
  setDropIndicatorShown(false);
  setDragDropMode(QAbstractItemView::DropOnly);
  wheelTurning_ = new QTimer(this);
  wheelTurning_->setSingleShot(true);
  wheelTurning_->setInterval(wheelRestMs);
  connect(wheelTurning_, &QTimer::timeout, this, [this] { letGoOfRows(); });
  overlay_ = new DropInvitation(strings, appearance, viewport());
  pill_ = new RecordRowPill(strings, appearance, viewport());
  // The pill belongs to a row as it was when the pointer came over it: any change of the rows
  // takes it away until the pointer moves again.
  connect(&model, &QAbstractItemModel::modelReset, this, [this] { hidePill(); });
  connect(&model, &QAbstractItemModel::layoutChanged, this, [this] { hidePill(); });
  connect(&model, &QAbstractItemModel::rowsRemoved, this, [this] { hidePill(); });
  connect(&model, &QAbstractItemModel::rowsInserted, this, [this] { hidePill(); });
  connect(&model, &QAbstractItemModel::dataChanged, this, [this] { hidePill(); });
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (!showingSelection_) emit selectionChangedTo(selectedRecords());
  });
}

std::set<base::UUID> RecordsListView::selectedRecords() const {
  std::set<base::UUID> records;
  for (const auto& index : selectionModel()->selectedIndexes()) {
    const auto& value = model_.entry(index.row()).value;
    if (const auto* row = std::get_if<LibraryRow>(&value)) records.insert(row->id);
  }
  return records;
}

void RecordsListView::showSelection(const std::set<base::UUID>& records) {
  if (records == selectedRecords()) return;
  showingSelection_ = true;
  QItemSelection selection;
  for (const auto& record : records)
    if (const int row = model_.indexOf(record); row >= 0) selection.select(model_.index(row), model_.index(row));
  selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
  showingSelection_ = false;
}

bool RecordsListView::changeRows(const std::function<void()>& change) {
  if (holdRows()) return false;
  showingSelection_ = true;
  change();
  showingSelection_ = false;
  return true;
}

bool RecordsListView::holdRows() {
  if (!holdsRows()) return false;
  rowsHeld_ = true;
  return true;
}

bool RecordsListView::holdsRows() const { return buttonDown_ || wheelTurning_->isActive(); }

void RecordsListView::letGoOfRows() {
  if (holdsRows() || !std::exchange(rowsHeld_, false)) return;
  emit rowsHeldBack();
}

void RecordsListView::mousePressEvent(QMouseEvent* event) {
  buttonDown_ = true;
  QListView::mousePressEvent(event);
}

void RecordsListView::mouseReleaseEvent(QMouseEvent* event) {
  QListView::mouseReleaseEvent(event);
  if (event->buttons() != Qt::NoButton) return;
  buttonDown_ = false;
  letGoOfRows();
}

void RecordsListView::wheelEvent(QWheelEvent* event) {
  // Over a list too short to scroll (still empty as a first launch begins to list) nothing is
  // held: the rows that come are all there is to see. At either end of a longer list the wheel
  // holds as it does between them, or a wheel turned on there would meet the rows read again.
  if (verticalScrollBar()->maximum() > 0) wheelTurning_->start();
  QListView::wheelEvent(event);
}

void RecordsListView::hideEvent(QHideEvent* event) {
  QListView::hideEvent(event);
  buttonDown_ = false;
  wheelTurning_->stop();
  letGoOfRows();
}

void RecordsListView::showInvitation() {
  overlay_->setGeometry(viewport()->rect());
  overlay_->show(drops_->invitation.get());
}

void RecordsListView::dragEnterEvent(QDragEnterEvent* event) {
  if (!event->mimeData()->hasUrls()) return event->ignore();
  // Taken on entering whatever it holds, so that the invitation or the refusal shows.
  drops_->dragOver(DragReading::kinds(event->mimeData()), LibraryDrops::List{});
  showInvitation();
  event->acceptProposedAction();
}

// Refused while imports are not possible in this window, whatever the drag holds.
void RecordsListView::dragMoveEvent(QDragMoveEvent* event) {
  answerCopyDrop(*event,
                 actions_.importFiles && drops_->accepts(DragReading::kinds(event->mimeData()), LibraryDrops::List{}));
}

void RecordsListView::dragLeaveEvent(QDragLeaveEvent* event) {
  drops_->dragEnded();
  showInvitation();
  event->accept();
}

void RecordsListView::dropEvent(QDropEvent* event) {
  const auto taken = actions_.importFiles ? drops_->dropAudio(DragReading::localFiles(event->mimeData())) : 0;
  drops_->dragEnded();
  showInvitation();
  answerCopyDrop(*event, taken > 0);
}

// The selection's ground and words follow the keyboard focus.
void RecordsListView::focusInEvent(QFocusEvent* event) {
  QListView::focusInEvent(event);
  viewport()->update();
}

void RecordsListView::focusOutEvent(QFocusEvent* event) {
  QListView::focusOutEvent(event);
  viewport()->update();
}

void RecordsListView::resizeEvent(QResizeEvent* event) {
  QListView::resizeEvent(event);
  overlay_->setGeometry(viewport()->rect());
}

// A right click on a row that is not selected leaves the selection as it is.
void RecordsListView::contextMenuEvent(QContextMenuEvent* event) {
  const QModelIndex index = indexAt(event->pos());
  if (!index.isValid()) return;
  const auto* row = std::get_if<LibraryRow>(&model_.entry(index.row()).value);
  if (!row) return;
  QMenu menu(this);
  menu.setObjectName("library.row.menu");
  for (const auto& item : RecordRowMenu::items(*row, selectedRecords(), actions_, rowActs)) {
    if (item.divider) {
      menu.addSeparator();
      continue;
    }
    auto* action = menu.addAction(QString::fromStdString(strings_.words(item.words)));
    action->setEnabled(item.enabled());
    if (item.enabled()) connect(action, &QAction::triggered, this, item.act);
  }
  menu.exec(event->globalPos());
}

void RecordsListView::mouseMoveEvent(QMouseEvent* event) {
  QListView::mouseMoveEvent(event);
  hover(event->position().toPoint());
}

void RecordsListView::leaveEvent(QEvent* event) {
  QListView::leaveEvent(event);
  hidePill();
}

void RecordsListView::keyPressEvent(QKeyEvent* event) {
  // The key most keyboards have for it, beside the menu's Ctrl+Backspace.
  if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier && deleteSelected) {
    deleteSelected();
    return event->accept();
  }
  QListView::keyPressEvent(event);
}

void RecordsListView::scrollContentsBy(int dx, int dy) {
  QListView::scrollContentsBy(dx, dy);
  hover(viewport()->mapFromGlobal(QCursor::pos()));
}

void RecordsListView::hover(const QPoint& at) {
  const QModelIndex index = viewport()->rect().contains(at) ? indexAt(at) : QModelIndex();
  const auto* row = index.isValid() ? std::get_if<LibraryRow>(&model_.entry(index.row()).value) : nullptr;
  if (!row) return hidePill();
  if (index != pillRow_ || pill_->isHidden()) {
    pillRow_ = index;
    pill_->setPill(RecordRowMenu::pill(*row, actions_, rowActs));
  }
  pill_->placeIn(visualRect(index));
  delegate_->setPillRoom(pill_->coveredWidth());
}

void RecordsListView::hidePill() {
  pillRow_ = QPersistentModelIndex();
  pill_->hide();
}

}  // namespace tallowmere::app
