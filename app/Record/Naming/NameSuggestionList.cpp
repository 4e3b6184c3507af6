/*
 * Lays out, paints and scrolls a column of rows that are drawn by hand, with no child widgets. Row
 * heights are worked out from the fonts each time, and painting, clicks and accessibility all take
 * their places from rowRect, so what is seen, pressed and spoken agrees. One scroll offset is
 * shared by them: the wheel moves it freely within its range, and new rows or a new size bring the
 * highlighted row back into view.
 */
#include "app/Record/Naming/NameSuggestionList.hpp"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "app/UI/QtColour.hpp"
#include "app/UI/QtText.hpp"
#include "app/UI/Typography.hpp"
#include "core/Appearance/Palette.hpp"

namespace tallowmere::app {

namespace {

constexpr double cardRoom = 4;  // above the first row and below the last
constexpr double sideRoom = 10;
constexpr double rowRoom = 4;
constexpr double dividerRoom = 4;
constexpr double corner = 7;

// Used both to measure a row and to paint it; a font changed in one place alone would make the
// text miss its row.
QFont rowFont(const SuggestionRow& row) {
  using Kind = SuggestionRow::Kind;
  if (row.kind == Kind::heading) return Typography::weighted(Typography::subheadline(), QFont::DemiBold);
  if (row.kind == Kind::line) return Typography::subheadline();
  return Typography::body();
}

}  // namespace

NameSuggestionList::NameSuggestionList(Appearance appearance, QWidget* parent)
    : QWidget(parent), appearance_(appearance) {
  setObjectName("library.suggestions");
  setFocusPolicy(Qt::NoFocus);
  setFixedWidth(cardWidth);
  hide();
}

double NameSuggestionList::rowHeight(const SuggestionRow& row) const {
  using Kind = SuggestionRow::Kind;
  // A divider is one point thick with 4 above and below, 9 in all.
  if (row.kind == Kind::divider) return 2 * dividerRoom + 1;
  const QFontMetricsF metrics(rowFont(row));
  // The words wrap at 236 - 2 * 10 = 216, the same width the painting leaves between the side
  // rooms. If the two differed, a line could wrap onto more lines than its height allows.
  if (row.kind == Kind::line) {
    // A line wraps onto as many lines as it needs.
    const QRectF bounds =
        metrics.boundingRect(QRectF(0, 0, cardWidth - 2 * sideRoom, 10000), Qt::TextWordWrap, qText(row.words));
    return bounds.height() + 2 * rowRoom;
  }
  // A heading has room above its words only, so it sits close to the rows it heads; the painting
  // insets it the same way.
  if (row.kind == Kind::heading) return metrics.height() + rowRoom;
  return metrics.height() + 2 * rowRoom;
}

// Measured from the top of the content, before scrolling. Asked for the row count itself, it gives
// the end of the last row: two dividers start at 4 and 13 and end at 22, so the natural height is
// 26.
double NameSuggestionList::rowTop(std::size_t row) const {
  double top = cardRoom;
  for (std::size_t n = 0; n < row && n < rows_.size(); ++n) top += rowHeight(rows_[n]);
  return top;
}

int NameSuggestionList::naturalHeight() const { return static_cast<int>(std::ceil(rowTop(rows_.size()) + cardRoom)); }

QRectF NameSuggestionList::rowRect(std::size_t row) const {
  // A row out of range has an empty rectangle, which contains no point.
  if (row >= rows_.size()) return {};
  return QRectF(0, rowTop(row) - offset_, cardWidth, rowHeight(rows_[row]));
}

void NameSuggestionList::setAppearance(Appearance appearance) {
  appearance_ = appearance;
  update();
}

void NameSuggestionList::showRows(std::vector<SuggestionRow> rows) {
  // The same rows given again leave the scrolling alone, so a refresh that changes nothing does
  // not undo the wheel.
  if (rows == rows_) return;
  rows_ = std::move(rows);
  keepHighlightInView();
  update();
}

// The host gives the rows first and the size after, so the offset is worked out again once the
// real height is known.
void NameSuggestionList::resizeEvent(QResizeEvent*) { keepHighlightInView(); }

void NameSuggestionList::keepHighlightInView() {
  // How far the content can scroll: 0 when the card holds all its rows.
  const double most = std::max(0, naturalHeight() - height());
  offset_ = std::clamp(offset_, 0.0, most);
  for (std::size_t n = 0; n < rows_.size(); ++n) {
    if (!rows_[n].highlighted) continue;
    // Scrolls no further than needed. In a card 100 tall at offset 0, a highlighted row from 120
    // to 142 moves the offset to 42, which puts its bottom on the card's edge. A row already in
    // view leaves the offset as it was.
    const double top = rowTop(n), bottom = top + rowHeight(rows_[n]);
    if (top - offset_ < 0) offset_ = top;
    if (bottom - offset_ > height()) offset_ = bottom - height();
  }
  offset_ = std::clamp(offset_, 0.0, most);
}

void NameSuggestionList::paintEvent(QPaintEvent*) {
  using Kind = SuggestionRow::Kind;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath card;
  // The inset of 0.25 is half the outline's width of 0.5, so the outline drawn on this path stays
  // inside the widget.
  card.addRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), corner, corner);
  painter.fillPath(card, qColour(Palette::cardFill, appearance_));
  // Keeps the fill of a highlighted row, and rows that are partly scrolled out, from covering the
  // rounded corners.
  painter.setClipPath(card);
  for (std::size_t n = 0; n < rows_.size(); ++n) {
    const SuggestionRow& row = rows_[n];
    const QRectF box = rowRect(n);
    // Rows scrolled wholly out of the card are not painted.
    if (box.bottom() < 0 || box.top() > height()) continue;
    const QRectF inner = box.adjusted(sideRoom, 0, -sideRoom, 0);
    if (row.kind == Kind::divider) {
      painter.fillRect(QRectF(0, box.top() + dividerRoom, width(), 1), qColour(Palette::separator, appearance_));
      continue;
    }
    const bool chosen = row.highlighted;
    if (chosen) painter.fillRect(box, qColour(Palette::libraryChosenRow, appearance_));
    const PaletteColour& words = chosen ? Palette::libraryChosenRowWords : Palette::label;
    const PaletteColour& secondary = chosen ? Palette::libraryChosenRowSecondary : Palette::librarySecondaryText;
    painter.setFont(rowFont(row));
    if (row.kind == Kind::heading || row.kind == Kind::line) {
      painter.setPen(qColour(Palette::librarySecondaryText, appearance_));
      const QRectF text =
          row.kind == Kind::heading ? inner.adjusted(0, rowRoom, 0, 0) : inner.adjusted(0, rowRoom, 0, -rowRoom);
      painter.drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, qText(row.words));
      continue;
    }
    const QFontMetricsF metrics(painter.font());
    double x = inner.left();
    // Text drawn at a point stands on that point, so the row's top, room and ascent give one
    // baseline for the sign, the name and the smaller note.
    const double baseline = box.top() + rowRoom + metrics.ascent();
    // A new person is marked with a plus, one set aside with a slashed circle.
    if (row.newPerson || row.kind == Kind::notParticipant) {
      const QString sign = row.newPerson ? QStringLiteral("+") : QStringLiteral("\u2298");
      painter.setPen(qColour(secondary, appearance_));
      painter.drawText(QPointF(x, baseline), sign);
      x += metrics.horizontalAdvance(sign) + 8;
    }
    const QFont noteFont = Typography::subheadline();
    const QString note = qText(row.note);
    // A note takes at most half the row, 108 of 216, and is shortened beyond that. The name gets
    // what is left: beside a note 60 wide and without a sign, 216 - 60 - 8 = 148.
    const double noteWidth =
        note.isEmpty() ? 0 : std::min(QFontMetricsF(noteFont).horizontalAdvance(note), inner.width() / 2);
    painter.setPen(qColour(words, appearance_));
    painter.drawText(QPointF(x, baseline), metrics.elidedText(qText(row.words), Qt::ElideRight,
                                                              std::max(0.0, inner.right() - x - noteWidth - 8)));
    if (note.isEmpty()) continue;
    painter.setFont(noteFont);
    painter.setPen(qColour(secondary, appearance_));
    painter.drawText(QPointF(inner.right() - noteWidth, baseline),
                     QFontMetricsF(noteFont).elidedText(note, Qt::ElideRight, noteWidth));
  }
  // The outline comes last and unclipped, so no row paints over it and its outer half is not cut
  // off.
  painter.setClipping(false);
  painter.setPen(QPen(qColour(Palette::separator, appearance_), 0.5));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(card);
}

void NameSuggestionList::mousePressEvent(QMouseEvent* event) {
  using Kind = SuggestionRow::Kind;
  for (std::size_t n = 0; n < rows_.size(); ++n) {
    // The rectangles already count the scrolling, so the pointer's position is compared as it is.
    // A press on a heading, a line or a divider finds its row and does nothing.
    if (!rowRect(n).contains(event->position())) continue;
    const SuggestionRow& row = rows_[n];
    if (row.kind == Kind::name && row.suggestion && choose) choose(*row.suggestion);
    if (row.kind == Kind::notParticipant && notParticipant) notParticipant();
    return;
  }
}

void NameSuggestionList::wheelEvent(QWheelEvent* event) {
  const double most = std::max(0, naturalHeight() - height());
  // A usual wheel notch reports 120, which scrolls 30 points; turning it the other way gives a
  // negative number and scrolls down. The highlight is not brought back here, so the wheel can
  // move it out of view.
  offset_ = std::clamp(offset_ - event->angleDelta().y() / 4.0, 0.0, most);
  update();
}

std::optional<AccessiblePart> NameSuggestionList::accessibleSelf() const {
  AccessiblePart self;
  self.role = QAccessible::List;
  self.name = spokenName;
  return self;
}

std::vector<AccessiblePart> NameSuggestionList::accessibleParts() const {
  using Kind = SuggestionRow::Kind;
  std::vector<AccessiblePart> parts;
  auto* list = const_cast<NameSuggestionList*>(this);
  for (std::size_t n = 0; n < rows_.size(); ++n) {
    const auto& row = rows_[n];
    // Dividers say nothing to a screen reader. Skipping them means that a part's index is not its
    // row's index.
    if (row.kind == Kind::divider) continue;
    AccessiblePart part;
    part.name = QString::fromStdString(row.spoken);
    part.rect = rowRect(n).toAlignedRect();
    part.selected = row.highlighted;
    if (row.kind == Kind::heading) part.role = QAccessible::Heading;
    if (row.kind == Kind::name && row.suggestion) {
      part.role = QAccessible::ListItem;
      // The suggestion is copied into the action, because the rows may be replaced before it is
      // pressed. The callback is looked up only at the press.
      part.actions.push_back({QAccessibleActionInterface::pressAction(), [list, chosen = *row.suggestion] {
                                if (list->choose) list->choose(chosen);
                              }});
    }
    if (row.kind == Kind::notParticipant) {
      part.role = QAccessible::ListItem;
      part.actions.push_back({QAccessibleActionInterface::pressAction(), [list] {
                                if (list->notParticipant) list->notParticipant();
                              }});
    }
    parts.push_back(std::move(part));
  }
  return parts;
}

}  // namespace tallowmere::app
