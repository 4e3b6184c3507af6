/*
 * Paints the rows of the people list and tells which part of a row lies under a point. geometry()
 * computes the rectangles from the row's texts and the shared PeopleRowsState, and both paint()
 * and partAt() use it, so a target cannot drift from its drawing. The state and the list model are
 * held by reference and read anew on each call: their owner must keep them alive, and a change
 * shows only once the view repaints. While a person is renamed, sizeHint() makes room for the
 * editor, which is laid over the whole row.
 */
#include "app/People/PersonRowDelegate.hpp"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "app/People/PeopleListModel.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/RoundedBox.hpp"
#include "app/UI/Typography.hpp"

namespace tallowmere::app {

namespace {

constexpr int personRowPadX = 8, personRowPadY = 4, personRowGap = 8, personRowDisc = 22;
constexpr int personPillButtonWidth = 28, personPillButtonHeight = 22;

// A pencil and a bin drawn with lines, so the pill needs no icon theme.
void personRowPencil(QPainter& painter, const QRect& r, const QColor& colour) {
  // The strokes are offsets from the centre of the button's rectangle, so the icon stays centred
  // but does not scale with it.
  painter.setPen(QPen(colour, 1.4, Qt::SolidLine, Qt::RoundCap));
  const QPointF c = QRectF(r).center();
  painter.drawLine(c + QPointF(-5, 5), c + QPointF(4, -4));
  painter.drawLine(c + QPointF(-5, 5), c + QPointF(-5.5, 1.5));
  painter.drawLine(c + QPointF(-5, 5), c + QPointF(-1.5, 5.5));
}

void personRowBin(QPainter& painter, const QRect& r, const QColor& colour) {
  painter.setPen(QPen(colour, 1.3, Qt::SolidLine, Qt::RoundCap));
  const QPointF c = QRectF(r).center();
  painter.drawLine(c + QPointF(-5, -4), c + QPointF(5, -4));
  painter.drawLine(c + QPointF(-2, -6), c + QPointF(2, -6));
  painter.drawRoundedRect(QRectF(c + QPointF(-3.5, -3), QSizeF(7, 9)), 1, 1);
}

}  // namespace

PersonRowDelegate::PersonRowDelegate(const PeopleListModel& model, const PeopleRowsState& state, QString youTag,
                                     Appearance appearance, QObject* parent)
    : QStyledItemDelegate(parent),
      model_(model),
      state_(state),
      youTag_(std::move(youTag)),
      appearance_(appearance),
      name_(Typography::weighted(Typography::body(), QFont::DemiBold)),
      callout_(Typography::callout()),
      initials_(Typography::weighted(Typography::caption(), QFont::DemiBold)),
      link_(Typography::callout()) {
  link_.setUnderline(true);
  // Two lines of text plus the padding: a name height of 17 and a callout height of 15 give 4 * 2
  // + 17 + 15 = 40.
  rowHeight_ = personRowPadY * 2 + QFontMetrics(name_).height() + QFontMetrics(callout_).height();
}

PersonRowDelegate::Geometry PersonRowDelegate::geometry(const QRect& rowRect, int row) const {
  const auto& entry = model_.entry(row);
  const auto& texts = model_.texts(row);
  Geometry g;
  // Uses the plain row height rather than the height of rowRect, so the contents stay at the top
  // when the row grows for the merge offer.
  g.ground = QRect(rowRect.left(), rowRect.top(), rowRect.width(), rowHeight_);
  const QRect inner = g.ground.adjusted(personRowPadX, personRowPadY, -personRowPadX, -personRowPadY);
  const QFontMetrics nameMetrics(name_), calloutMetrics(callout_);
  g.initials = QRect(inner.left(), inner.center().y() - personRowDisc / 2, personRowDisc, personRowDisc);

  // The trailing column: the day over the records link and the length.
  const int linkWidth = calloutMetrics.horizontalAdvance(texts.records);
  const int lengthWidth = calloutMetrics.horizontalAdvance(texts.length);
  // The wider of the two lines sets the column: a link of 60 and a length of 40 make 60 + 5 + 40 =
  // 105, which wins over a day of 80.
  const int bottomWidth = linkWidth + 5 + lengthWidth;
  const int columnWidth = std::max(bottomWidth, calloutMetrics.horizontalAdvance(texts.day));
  const int lineHeight = calloutMetrics.height();
  // QRect's bottom() and right() name the last pixel inside, hence the + 1 to reach the edge. For
  // a 40 high row at 0, inner ends at 35, so a 15 high line starts at 36 - 15 = 21.
  const int bottomTop = inner.bottom() + 1 - lineHeight;
  g.day = QRect(inner.right() + 1 - columnWidth, bottomTop - lineHeight, columnWidth, lineHeight);
  g.length = QRect(inner.right() + 1 - lengthWidth, bottomTop, lengthWidth, lineHeight);
  g.records = QRect(g.length.left() - 5 - linkWidth, bottomTop, linkWidth, lineHeight);
  int trailing = inner.right() + 1 - columnWidth - personRowGap;

  // An unset renaming differs from any id, so the pill then depends on the hover alone.
  const bool pill = state_.hoverRow == row && state_.renaming != entry.id;
  if (pill) {
    // The pill is 28 wide for the user and 56 for others. For the user pillDelete stays a null
    // rectangle, which contains no point and is not painted.
    const int buttons = entry.isUser ? 1 : 2;
    g.pill = QRect(trailing - buttons * personPillButtonWidth, inner.center().y() - personPillButtonHeight / 2,
                   buttons * personPillButtonWidth, personPillButtonHeight);
    g.pillRename = QRect(g.pill.topLeft(), QSize(personPillButtonWidth, personPillButtonHeight));
    if (!entry.isUser) g.pillDelete = g.pillRename.translated(personPillButtonWidth, 0);
    // The texts now end before the pill, so a long name or line is elided further while the row is
    // hovered.
    trailing = g.pill.left() - personRowGap;
  }

  const int textLeft = g.initials.right() + 1 + personRowGap;
  // Never negative, even when the trailing column and the pill leave no room in a narrow row.
  const int textWidth = std::max(0, trailing - textLeft);
  // A little room past the measured width: eliding at the exact width cuts short names.
  const int nameWidth = std::min(textWidth, nameMetrics.horizontalAdvance(texts.name) + 4);
  // The name is only as wide as its text, so a click to the right of a short name counts as the
  // row and not as the name.
  g.name = QRect(textLeft, inner.top(), nameWidth, nameMetrics.height());
  if (entry.isUser)
    g.you =
        QRect(g.name.right() + 1 + 10, inner.top(), calloutMetrics.horizontalAdvance(youTag_), nameMetrics.height());
  g.line = QRect(textLeft, inner.top() + nameMetrics.height(), textWidth, lineHeight);
  return g;
}

QRect PersonRowDelegate::nameFieldRect(const QRect& rowRect) const {
  const QRect inner = rowRect.adjusted(personRowPadX, personRowPadY, -personRowPadX, -personRowPadY);
  // The same left edge as the painted name. In a row 600 wide starting at 0 the field begins at 8
  // + 22 + 8 = 38 and is 584 / 2 = 292 wide.
  const int left = inner.left() + personRowDisc + personRowGap;
  return QRect(left, rowRect.top() + personRowPadY, std::max(120, inner.width() / 2), QFontMetrics(name_).height() + 4);
}

void PersonRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const int row = index.row();
  const auto& entry = model_.entry(row);
  const auto& texts = model_.texts(row);
  const Geometry g = geometry(option.rect, row);
  // Paired with restore() at the end: the view paints with the same painter afterwards, so the
  // pens, fonts and hints set here must not leak.
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const bool selected = state_.selected.contains(entry.id);
  // The ground fills option.rect, so it also covers the extra height under an open merge offer.
  // Selection wins over hover.
  if (selected)
    paintRoundedBox(*painter, option.rect, 6, qColour(Palette::librarySelection, appearance_));
  else if (state_.hoverRow == row)
    paintRoundedBox(*painter, option.rect, 6, qColour(Palette::libraryHover, appearance_));

  const QColor label = qColour(Palette::label, appearance_);
  const QColor secondary = qColour(Palette::librarySecondaryText, appearance_);
  painter->setPen(Qt::NoPen);
  painter->setBrush(qColour(Palette::libraryFace, appearance_));
  painter->drawEllipse(g.initials);
  painter->setFont(initials_);
  painter->setPen(secondary);
  painter->drawText(g.initials, Qt::AlignCenter, texts.initials);

  // The renamed person's name and tag are left out because the rename field lies over them; the
  // rest of the row is still drawn.
  if (state_.renaming != entry.id) {
    painter->setFont(name_);
    painter->setPen(label);
    painter->drawText(g.name, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(name_).elidedText(texts.name, Qt::ElideRight, g.name.width()));
    if (entry.isUser) {
      painter->setFont(callout_);
      painter->setPen(secondary);
      painter->drawText(g.you, Qt::AlignLeft | Qt::AlignVCenter, youTag_);
    }
  }
  painter->setFont(callout_);
  painter->setPen(secondary);
  painter->drawText(g.line, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(callout_).elidedText(texts.line, Qt::ElideRight, g.line.width()));
  if (!texts.day.isEmpty()) painter->drawText(g.day, Qt::AlignRight | Qt::AlignVCenter, texts.day);
  painter->drawText(g.length, Qt::AlignRight | Qt::AlignVCenter, texts.length);
  painter->setFont(link_);
  // With no records the text keeps its underline but takes the secondary colour.
  painter->setPen(entry.records() > 0 ? label : secondary);
  painter->drawText(g.records, Qt::AlignLeft | Qt::AlignVCenter, texts.records);

  if (!g.pill.isNull()) {
    paintRoundedBox(*painter, g.pill, 6, qColour(Palette::libraryCanvas, appearance_),
                    qColour(Palette::libraryHairline, appearance_));
    QColor icon = secondary;
    // Only the look changes: partAt() still answers the pill's parts while blocked, so whoever
    // handles the click has to check the block.
    if (state_.hoverBlock) icon.setAlphaF(icon.alphaF() * 0.4);  // disabled
    personRowPencil(*painter, g.pillRename, icon);
    if (!g.pillDelete.isNull()) personRowBin(*painter, g.pillDelete, icon);
  }
  painter->restore();
}

QSize PersonRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  int height = rowHeight_;
  // The row is checked against the model before its entry is read. With a plain height of 40 and
  // an editorHeight of 116 the row becomes 116; the view learns of such a change through
  // heightChanged().
  if (state_.renaming && index.row() < model_.rowCount() && model_.entry(index.row()).id == *state_.renaming)
    height = std::max(height, state_.editorHeight);
  return QSize(option.rect.width(), height);
}

QWidget* PersonRowDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
  // Without makeEditor there is no editor at all, as the base class's default one is not used.
  return makeEditor ? makeEditor(parent, index.row()) : nullptr;
}

void PersonRowDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                             const QModelIndex&) const {
  // The editor gets the whole row, including the height added for the offer; nameFieldRect() tells
  // where the field goes within it.
  editor->setGeometry(option.rect);
}

PersonRowPart PersonRowDelegate::partAt(const QRect& rowRect, int row, const QPoint& at) const {
  // The bounds come first because geometry() reads the row's entry and texts.
  if (row < 0 || row >= model_.rowCount() || !rowRect.contains(at)) return PersonRowPart::none;
  const Geometry g = geometry(rowRect, row);
  // The pill is tested first because it is painted last, on top. It exists only for the row in
  // hoverRow, so that must be current before a click is resolved.
  if (g.pillRename.contains(at)) return PersonRowPart::pillRename;
  if (g.pillDelete.contains(at)) return PersonRowPart::pillDelete;
  if (g.pill.contains(at)) return PersonRowPart::row;
  if (g.records.contains(at)) return PersonRowPart::recordsLink;
  if (g.name.contains(at)) return PersonRowPart::name;
  return PersonRowPart::row;
}

}  // namespace tallowmere::app
