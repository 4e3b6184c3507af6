/*
 * Draws the series rows by hand and turns mouse input into calls on the people model. One function
 * works out where the records link lies in a row, and both the painting and the hit test use it,
 * so what is drawn is what can be clicked. A press goes to the model and changes nothing here; the
 * owner writes the selected id back and repaints. The hovered row, by contrast, is tracked by the
 * view itself.
 */
#include "app/People/SeriesListView.hpp"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "app/People/SeriesListModel.hpp"
#include "app/UI/PaintedRowList.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/RoundedBox.hpp"
#include "app/UI/Typography.hpp"
#include "core/Library/LibraryListFilter.hpp"
#include "core/People/PeopleModel.hpp"

namespace tallowmere::app {

namespace {

constexpr int seriesRowPadX = 8, seriesRowPadY = 4;

// The records link's place in a row: the trailing column's second line, left of the length.
QRect seriesRecordsLink(const QRect& row, const SeriesListModel::RowTexts& texts, const QFont& callout) {
  // QRect::right() is the last pixel inside, hence the + 1 to get the edge. For a row 300 wide
  // from x = 0 the inner edge is 292; with a length text 50 wide and a link 60 wide, the link
  // starts at 292 - 50 - 5 - 60 = 177.
  const QFontMetrics metrics(callout);
  const QRect inner = row.adjusted(seriesRowPadX, seriesRowPadY, -seriesRowPadX, -seriesRowPadY);
  const int lengthWidth = metrics.horizontalAdvance(texts.length);
  const int linkWidth = metrics.horizontalAdvance(texts.records);
  return QRect(inner.right() + 1 - lengthWidth - 5 - linkWidth, inner.bottom() + 1 - metrics.height(), linkWidth,
               metrics.height());
}

class SeriesRowDelegate final : public QStyledItemDelegate {
 public:
  // The view becomes the QObject parent, which needs a non-const pointer and is what deletes the
  // delegate: setItemDelegate does not take ownership.
  SeriesRowDelegate(const SeriesListModel& rows, const SeriesListView& view, Appearance appearance)
      : QStyledItemDelegate(const_cast<SeriesListView*>(&view)),
        rows_(rows),
        view_(view),
        appearance_(appearance),
        name_(Typography::weighted(Typography::body(), QFont::DemiBold)),
        callout_(Typography::callout()),
        link_(Typography::callout()) {
    // Only the drawing font is underlined; the link is measured with the plain callout font, here
    // and in the hit test.
    link_.setUnderline(true);
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    // Two text lines and the padding above and below. No row content enters into it, so all rows
    // are equally high.
    return {option.rect.width(), seriesRowPadY * 2 + QFontMetrics(name_).height() + QFontMetrics(callout_).height()};
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const auto& entry = rows_.entry(index.row());
    const auto& texts = rows_.texts(index.row());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The selection is an optional, and an empty one equals no id, so then no row is drawn as
    // selected.
    const bool selected = view_.selected == entry.id;
    // The selection colour wins when the selected row is also under the pointer.
    if (selected || view_.hoverRow == index.row())
      paintRoundedBox(*painter, option.rect, 6,
                      qColour(selected ? Palette::librarySelection : Palette::libraryHover, appearance_));
    const QRect inner = option.rect.adjusted(seriesRowPadX, seriesRowPadY, -seriesRowPadX, -seriesRowPadY);
    const QFontMetrics nameMetrics(name_), metrics(callout_);
    const QRect link = seriesRecordsLink(option.rect, texts, callout_);
    // The trailing column is as wide as the wider of its two lines. With the link at 177 and the
    // edge at 292 its second line needs 115, so a last-day text 90 wide leaves the column at 115.
    const int column = std::max(metrics.horizontalAdvance(texts.last), inner.right() + 1 - link.left());
    // The name and the people get what is left, less a gap of 8: 284 - 115 - 8 = 161 in a row 300
    // wide. In a very narrow row this would go below zero, so it is held at 0.
    const int textWidth = std::max(0, inner.width() - column - 8);
    const QColor label = qColour(Palette::label, appearance_),
                 secondary = qColour(Palette::librarySecondaryText, appearance_);
    painter->setFont(name_);
    painter->setPen(label);
    painter->drawText(QRect(inner.left(), inner.top(), textWidth, nameMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, nameMetrics.elidedText(texts.name, Qt::ElideRight, textWidth));
    painter->setFont(callout_);
    painter->setPen(secondary);
    painter->drawText(QRect(inner.left(), inner.top() + nameMetrics.height(), textWidth, metrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(texts.with, Qt::ElideRight, textWidth));
    if (!texts.last.isEmpty())
      painter->drawText(QRect(inner.right() + 1 - column, link.top() - metrics.height(), column, metrics.height()),
                        Qt::AlignRight | Qt::AlignVCenter, texts.last);
    // Starts 5 pixels after the link and ends at the inner edge. With the link covering 177 to 236
    // it starts at 242 and is 291 - 236 - 5 = 50 wide, just the length text's own width.
    painter->drawText(QRect(link.right() + 1 + 5, link.top(), inner.right() - link.right() - 5, metrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, texts.length);
    painter->setFont(link_);
    painter->setPen(label);
    painter->drawText(link, Qt::AlignLeft | Qt::AlignVCenter, texts.records);
    painter->restore();
  }

 private:
  const SeriesListModel& rows_;
  const SeriesListView& view_;
  Appearance appearance_;
  QFont name_, callout_, link_;
};

}  // namespace

SeriesListView::SeriesListView(PeopleModel& model, SeriesListModel& rows, Appearance appearance, QWidget* parent)
    : QListView(parent), model_(model), rows_(rows) {
  setObjectName("library.series.list");
  setModel(&rows);
  // The delegate reads selected and hoverRow from this view each time it paints, so changing
  // either shows only after a repaint of the viewport.
  setItemDelegate(new SeriesRowDelegate(rows, *this, appearance));
  makePaintedRowList(*this);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setViewportMargins(16, 0, 16, 0);
  setStyleSheet("QListView { background: transparent; }");
}

bool SeriesListView::onRecordsLink(int row, const QPoint& at) const {
  // The row is checked first because texts() indexes its vector without a check.
  if (row < 0 || row >= rows_.rowCount()) return false;
  // visualRect is in viewport coordinates, so the point must be too, as mouse event positions in
  // these handlers are.
  return seriesRecordsLink(visualRect(rows_.index(row)), rows_.texts(row), Typography::callout()).contains(at);
}

// The base handler is not called, so Qt's own selection and current row stay untouched and the
// model alone decides what is selected. Other buttons and presses below the last row do nothing.
void SeriesListView::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  const QModelIndex index = indexAt(at);
  if (event->button() != Qt::LeftButton || !index.isValid()) return;
  // A copy, not a reference: the calls below change the model, and a refresh that follows may
  // replace the rows.
  const auto id = rows_.entry(index.row()).id;
  if (onRecordsLink(index.row(), at))
    model_.showRecords(LibraryListFilter{LibraryListFilter::Series{id}});
  else
    model_.selectSeries(id);
}

void SeriesListView::mouseMoveEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  const int row = index.isValid() ? index.row() : -1;
  // Repaints only when the pointer crosses into another row or off the rows, not on each move
  // within one.
  if (row != hoverRow) {
    hoverRow = row;
    viewport()->update();
  }
  QListView::mouseMoveEvent(event);
}

void SeriesListView::leaveEvent(QEvent* event) {
  // No move event tells of the pointer leaving the view, so the hover would otherwise stay on the
  // last row.
  hoverRow = -1;
  viewport()->update();
  QListView::leaveEvent(event);
}

}  // namespace tallowmere::app
