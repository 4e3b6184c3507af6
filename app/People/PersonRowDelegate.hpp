#pragma once

#include <QFont>
#include <QStyledItemDelegate>
#include <functional>
#include <optional>
#include <set>

#include "base/UUID.hpp"
#include "core/Appearance/Colour.hpp"
#include "core/Store/People/PeopleActOutcome.hpp"

namespace tallowmere::app {

class PeopleListModel;

// What the people list draws beyond each person's entry, set by the screen from the people model.
struct PeopleRowsState {
  std::set<base::UUID> selected;  // the rows drawn as selected
  std::optional<base::UUID> renaming;
  int hoverRow = -1;
  std::optional<PersonActBlock> hoverBlock;  // why the hovered person's acts cannot run now
  int editorHeight = 0;                      // of the open rename field with its merge offer
};

// The parts of a person row a click can land on.
enum class PersonRowPart { none, row, name, recordsLink, pillRename, pillDelete };

// Draws a person row: initials on their disc, the name (with the user's tag) over how the person
// took part, the last day over the records link and the length, on the selection or hover ground;
// while the pointer is over a row that is not being renamed, the pill with rename and (not for
// the user) delete. Click targets come from the same geometry as the painting. The rename field
// is the row's persistent editor, made by `makeEditor`.
class PersonRowDelegate final : public QStyledItemDelegate {
  Q_OBJECT

 public:
  PersonRowDelegate(const PeopleListModel& model, const PeopleRowsState& state, QString youTag, Appearance appearance,
                    QObject* parent = nullptr);

  std::function<QWidget*(QWidget* parent, int row)> makeEditor;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override;
  void setEditorData(QWidget*, const QModelIndex&) const override {}
  void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}

  PersonRowPart partAt(const QRect& rowRect, int row, const QPoint& at) const;
  // Where the rename field goes inside a row.
  QRect nameFieldRect(const QRect& rowRect) const;
  int rowHeight() const { return rowHeight_; }
  // The row's height changed (the merge offer came or went).
  void heightChanged(const QModelIndex& index) { emit sizeHintChanged(index); }

 protected:
  // The rename field keeps its own keys and stays open without the focus: the item views'
  // commit-and-close on Return, Escape and focus loss does not apply to it.
  bool eventFilter(QObject*, QEvent*) override { return false; }

 private:
  struct Geometry {
    QRect ground, initials, name, you, line, day, records, length, pill, pillRename, pillDelete;
  };
  Geometry geometry(const QRect& rowRect, int row) const;

  const PeopleListModel& model_;
  const PeopleRowsState& state_;
  QString youTag_;
  Appearance appearance_;
  QFont name_, callout_, initials_, link_;
  int rowHeight_ = 0;
};

}  // namespace tallowmere::app
