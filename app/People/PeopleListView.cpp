/*
 * Turns mouse, keyboard and menu input on painted rows into calls on the people model. A position
 * is first mapped to a row by indexAt() and then to a part of that row by the delegate's partAt(),
 * for clicks and tooltips alike. The view does not set the selection itself: it asks the model,
 * and reads the selected ids back from the shared row state. That same state carries the hovered
 * row and its block from hover() to the delegate.
 */
#include "app/People/PeopleListView.hpp"

#include <QAction>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QToolTip>
#include <algorithm>

#include "app/People/PeopleListModel.hpp"
#include "app/People/PersonRowDelegate.hpp"
#include "app/UI/PaintedRowList.hpp"
#include "app/UI/QtText.hpp"
#include "core/Library/LibraryListFilter.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"
#include "core/People/PeopleModel.hpp"
#include "core/People/PeopleWords.hpp"

namespace tallowmere::app {

// The model, rows, state, actions and strings are all kept by reference, so they must stay alive
// while the view is in use.
PeopleListView::PeopleListView(PeopleModel& model, PeopleListModel& rows, PeopleRowsState& state,
                               const PeopleActions& actions, const L10n::Strings& strings, Appearance appearance,
                               QWidget* parent)
    : QListView(parent), model_(model), rows_(rows), state_(state), actions_(actions), strings_(strings) {
  setObjectName("library.people.list");
  setAccessibleName(qWords(strings, L10n::sidebarPeople));
  setModel(&rows);
  delegate_ = new PersonRowDelegate(rows, state, qWords(strings, L10n::peopleYou), appearance, this);
  setItemDelegate(delegate_);
  makePaintedRowList(*this);  // the people model holds the selection
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setViewportMargins(16, 0, 16, 0);
  setFocusPolicy(Qt::StrongFocus);
  // Neither the viewport nor the style sheet paints a background, so that of the parent shows
  // between and behind the rows.
  viewport()->setAutoFillBackground(false);
  setStyleSheet("QListView { background: transparent; }");
}

std::optional<base::UUID> PeopleListView::arrowTarget(const std::vector<PersonEntry>& rows,
                                                      const std::optional<base::UUID>& selected, int step) {
  if (rows.empty()) return std::nullopt;
  std::optional<std::size_t> at;
  for (std::size_t i = 0; selected && i < rows.size(); ++i)
    if (rows[i].id == *selected) at = i;
  if (!at) return rows.front().id;
  // Signed arithmetic lets a step go past either end before it is clamped. With three rows, index
  // 0 and step -1 give -1, which becomes 0; index 2 and step 1 give 3, which becomes 2, so the
  // same person is returned.
  const auto last = std::int64_t(rows.size()) - 1;
  return rows[std::size_t(std::clamp<std::int64_t>(std::int64_t(*at) + step, 0, last))].id;
}

void PeopleListView::deletePerson(const PersonEntry& entry) {
  if (entry.records() == 0) {
    model_.deletePerson(entry.id);
    return;
  }
  // Nothing is deleted on this path: the question is only handed on, and the deletion waits for
  // its answer. Without a question from the model, or without a handler for it, the call does
  // nothing.
  if (const auto question = model_.deleteQuestion(entry.id); question && actions_.askPerson)
    actions_.askPerson(*question);
}

// Left presses are handled entirely here and never reach QListView, so its own selection and
// editing logic does not run next to the model's. Other buttons keep the default handling.
void PeopleListView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QListView::mousePressEvent(event);
    return;
  }
  // Taken before the hit test, so a click on the empty space below the rows also gives the list
  // the arrow keys.
  setFocus(Qt::MouseFocusReason);
  const QModelIndex index = indexAt(event->position().toPoint());
  if (!index.isValid()) return;
  const auto& entry = rows_.entry(index.row());
  const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
  const bool toggle = event->modifiers().testFlag(Qt::ControlModifier);
  const bool blocked = model_.personActBlocked(entry.id).has_value();
  // A case that returns has dealt with the click; one that breaks falls through to selecting the
  // row at the end.
  switch (delegate_->partAt(visualRect(index), index.row(), event->position().toPoint())) {
    case PersonRowPart::pillRename:
      if (!blocked) model_.beginPersonRename(entry.id);
      return;
    case PersonRowPart::pillDelete:
      if (!blocked) deletePerson(entry);
      return;
    case PersonRowPart::recordsLink:
      // With no records there is nothing to show, so the link then behaves like the rest of the
      // row.
      if (entry.records() > 0) {
        model_.showRecords(LibraryListFilter{LibraryListFilter::Person{entry.id}});
        return;
      }
      break;
    case PersonRowPart::name:
      // The name of the one selected person renames it; otherwise the name selects like the row.
      if (!shift && !toggle && state_.selected.size() == 1 && state_.selected.contains(entry.id)) {
        model_.beginPersonRename(entry.id);
        return;
      }
      break;
    default:
      break;
  }
  model_.selectPerson(entry.id, shift, toggle);
}

// One click is enough; a second one must not start anything else.
void PeopleListView::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

void PeopleListView::mouseMoveEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  hover(index.isValid() ? index.row() : -1);
  QListView::mouseMoveEvent(event);
}

void PeopleListView::leaveEvent(QEvent* event) {
  hover(-1);
  QListView::leaveEvent(event);
}

// Row -1 stands for no row. Moves within one row return at once, so the block kept for painting is
// read when the pointer enters a row; clicks and tooltips ask the model anew.
void PeopleListView::hover(int row) {
  if (row == state_.hoverRow) return;
  const int was = state_.hoverRow;
  state_.hoverRow = row;
  state_.hoverBlock = row >= 0 ? model_.personActBlocked(rows_.entry(row).id) : std::nullopt;
  // Only the row left and the row entered are repainted. The upper bound matters for the row left,
  // which may lie past the end if the list has shrunk since.
  for (int r : {was, row})
    if (r >= 0 && r < rows_.rowCount()) viewport()->update(visualRect(rows_.index(r)));
}

// Tooltips are worked out by row part, which a single tooltip per item could not give. The text is
// escaped because it can contain a person's name, which must appear as typed and not be read as
// markup.
bool PeopleListView::viewportEvent(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QListView::viewportEvent(event);
  auto* help = static_cast<QHelpEvent*>(event);
  const QModelIndex index = indexAt(help->pos());
  const QString tip = index.isValid()
                          ? pillTip(index.row(), delegate_->partAt(visualRect(index), index.row(), help->pos()))
                          : QString();
  if (tip.isEmpty())
    QToolTip::hideText();
  else
    QToolTip::showText(help->globalPos(), tip.toHtmlEscaped(), viewport());
  // Reported as handled even without a tip, so the base class does not go on to look for one of
  // its own.
  return true;
}

// A block comes first, as it explains why neither part of the pill acts. The two delete tips
// follow the same split as deletePerson(): with records a question comes first, without any the
// person goes at once and is named in the tip.
QString PeopleListView::pillTip(int row, PersonRowPart part) const {
  if (part != PersonRowPart::pillRename && part != PersonRowPart::pillDelete) return {};
  const auto& entry = rows_.entry(row);
  if (const auto words = PeopleWords::block(strings_, model_.personActBlocked(entry.id)))
    return QString::fromStdString(*words);
  if (part == PersonRowPart::pillRename) return qWords(strings_, L10n::peopleRename);
  if (entry.records() > 0) return qWords(strings_, L10n::peopleDelete);
  return QString::fromStdString(strings_.fill(L10n::peopleDeleteNowFormat, {L10n::Argument::text("name", entry.name)}));
}

void PeopleListView::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (key != Qt::Key_Up && key != Qt::Key_Down) {
    // An ignored key event is passed by Qt to the parent widget; accepting it here would keep it
    // from the window.
    event->ignore();  // on to the window
    return;
  }
  const int step = key == Qt::Key_Up ? -1 : 1;
  if (event->modifiers().testFlag(Qt::ShiftModifier)) {
    model_.extendPersonSelection(step);
    event->accept();
    return;
  }
  const auto target = arrowTarget(rows_.entries(), *model_.selectedPerson, step);
  if (!target) {
    event->ignore();
    return;
  }
  model_.selectPerson(*target);
  // The row is looked up by id after the selection call, and scrolling is skipped if the person is
  // not among the rows.
  if (const int row = rows_.rowOf(*target); row >= 0) scrollTo(rows_.index(row));
  event->accept();
}

void PeopleListView::contextMenuEvent(QContextMenuEvent* event) {
  const QModelIndex index = indexAt(event->pos());
  if (!index.isValid()) return;
  // A copy, because menu.exec() runs its own event loop, during which the rows can be replaced.
  // The actions capture ids or entries by value for the same reason.
  const auto entry = rows_.entry(index.row());
  const QRect rowRect = visualRect(index);
  QMenu menu(this);
  auto item = [&](L10n::Key key, bool enabled, std::function<void()> act) {
    QAction* made = menu.addAction(qWords(strings_, key));
    made->setEnabled(enabled);
    connect(made, &QAction::triggered, this, std::move(act));
  };
  const auto shown = model_.selectedPeopleShown();
  bool inSelection = false;
  for (const auto& p : shown) inSelection = inSelection || p.id == entry.id;
  if (inSelection) {
    // A row of a multi-selection offers merging the selection, and only that.
    std::vector<base::UUID> ids;
    bool blocked = false;
    for (const auto& p : shown) {
      ids.push_back(p.id);
      // One blocked person is enough to disable merging for the whole selection.
      blocked = blocked || model_.personActBlocked(p.id).has_value();
    }
    item(L10n::peopleMergeSeveral, !blocked && bool(actions_.askToMergePeople), [this, ids] {
      if (actions_.askToMergePeople) actions_.askToMergePeople(ids);
    });
  } else {
    const bool blocked = model_.personActBlocked(entry.id).has_value();
    item(L10n::peopleRename, !blocked, [this, id = entry.id] { model_.beginPersonRename(id); });
    // The row of the user offers renaming only; merging away and deleting are left out, not just
    // disabled.
    if (!entry.isUser) {
      // Merging needs a second person to merge into, hence the count of at least two. The person
      // is selected before the list opens, so the selection matches the person it is about.
      item(L10n::peopleMergeInto, !blocked && model_.peopleCount() >= 2 && bool(openMergeInto), [this, entry, rowRect] {
        model_.selectPerson(entry.id);
        if (openMergeInto) openMergeInto(entry, rowRect);
      });
      item(L10n::peopleDeleteMenu, !blocked, [this, entry] { deletePerson(entry); });
    }
  }
  menu.exec(event->globalPos());
}

}  // namespace tallowmere::app
