/*
 * Measures and paints one choice as a single button without child widgets. Both the height given
 * to the layout and the painting start from textArea and lineHeight, so the wrapped line fits the
 * room it was promised. The paddings and gaps are written out in more than one method and must
 * change together. A click does not select the card: the owner listens for it and calls
 * setSelected.
 */
#include "app/Settings/ChoiceCard.hpp"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include "app/UI/OnlyOnChange.hpp"
#include "app/UI/Typography.hpp"

namespace tallowmere::app::settings {
namespace {

constexpr int ring = 3;  // the selection ring reaches this far beyond a card
constexpr int mark = 16;

// Used for measuring and for painting; two different fonts would put the line at the wrong height.
QFont titleFont(ChoiceCard::Kind kind) {
  return kind == ChoiceCard::Kind::card ? Typography::weighted(Typography::body(), QFont::DemiBold)
                                        : Typography::body();
}

}  // namespace

ChoiceCard::ChoiceCard(const Look& look, Kind kind, const QString& title, const QString& line, const char* objectName,
                       QWidget* parent)
    : QAbstractButton(parent), look_(look), kind_(kind), title_(title), line_(line) {
  setObjectName(objectName);
  // The words are painted rather than held by labels, so a screen reader gets them from here.
  setAccessibleName(title);
  setAccessibleDescription(line);
  // A checkable button would keep a checked state of its own beside selected_.
  setCheckable(false);
  setFocusPolicy(Qt::TabFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void ChoiceCard::setSelected(bool selected) { repaintOnChange(*this, selected_, selected); }

void ChoiceCard::setLine(const QString& line) {
  if (line_ == line) return;
  line_ = line;
  setAccessibleDescription(line);
  // A new line may wrap to another number of rows, so the layout has to ask for the height again.
  updateGeometry();
  update();
}

void ChoiceCard::setAvailable(bool available) {
  available_ = available;
  setEnabled(available);
  update();
}

// Where the title and the line go, inside the padding and right of the mark.
QRect ChoiceCard::textArea(int width) const {
  const int outer = kind_ == Kind::card ? ring : 0;
  const int across = kind_ == Kind::card ? 12 : 0;
  const int down = kind_ == Kind::card ? 10 : 9;
  const int left = outer + across + mark + 10;
  // At a width of 300 a card's text starts at 3 + 12 + 16 + 10 = 41 and is 300 - 41 - 3 - 12 = 244
  // wide; a row's starts at 26 and is 274 wide. The floor of 40 keeps the width positive in a very
  // narrow widget. The height is 0 because callers work out their own.
  return QRect(left, outer + down, std::max(40, width - left - outer - across), 0);
}

int ChoiceCard::lineHeight(int width) const {
  const QFontMetrics metrics(Typography::callout());
  // The 10000 is just room to wrap in; the result is the height the wrapped words take.
  return metrics.boundingRect(QRect(0, 0, textArea(width).width(), 10000), Qt::TextWordWrap, line_).height();
}

int ChoiceCard::heightForWidth(int width) const {
  const int outer = kind_ == Kind::card ? ring : 0;
  const int down = kind_ == Kind::card ? 10 : 9;
  const int gap = kind_ == Kind::card ? 2 : 3;
  const QFontMetrics title(titleFont(kind_));
  // Besides the title and the line this adds 2 * (3 + 10) + 2 = 28 for a card and 2 * 9 + 3 = 21
  // for a row.
  return 2 * (outer + down) + title.height() + gap + lineHeight(width);
}

QSize ChoiceCard::sizeHint() const {
  const int width = std::max(this->width(), 200);
  return {width, heightForWidth(width)};
}

void ChoiceCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (isDown()) painter.setOpacity(0.85);
  if (kind_ == Kind::card) {
    const QRectF card = QRectF(rect()).adjusted(ring, ring, -ring, -ring);
    if (selected_) {
      QPainterPath halo;
      // Fills the whole widget; the card painted over it leaves a band 3 wide. The radius of 11 is
      // the card's 8 plus that band, so the corners run parallel.
      halo.addRoundedRect(QRectF(rect()), 11, 11);
      painter.fillPath(halo, look_.colour(Palette::accentRing));
    }
    QPainterPath shape;
    shape.addRoundedRect(card, 8, 8);
    painter.fillPath(shape, look_.colour(Palette::cardFill));
    const double edge = selected_ ? 1.5 : 0.5;
    painter.setPen(QPen(look_.colour(selected_ ? Palette::accent : Palette::separator), edge));
    // The painter still has its empty default brush, so this draws just the outline.
    painter.drawPath(QPainterPath(shape));
  }

  const QRect text = textArea(width());
  // The radio mark: an accent disc with a dot when chosen, else a ringed card-coloured disc.
  const QRectF disc(text.left() - 10 - mark + 0.5, text.top() + 1.5, mark - 1, mark - 1);
  // In a card the disc starts at 41 - 10 - 16 + 0.5 = 15.5 and is 15 across, so the ring, stroked
  // 1 wide, stays within the mark's 16, from 15 to 31.
  painter.setPen(Qt::NoPen);
  painter.setBrush(look_.colour(selected_ ? Palette::accent : Palette::cardFill));
  painter.drawEllipse(disc);
  if (selected_) {
    painter.setBrush(look_.colour(Palette::onAccent));
    painter.drawEllipse(disc.center(), 3, 3);
  } else {
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(look_.colour(Palette::radioBorder), 1));
    painter.drawEllipse(disc);
  }

  const QFont title = titleFont(kind_);
  const QFontMetrics titleMetrics(title);
  painter.setFont(title);
  painter.setPen(look_.colour(available_ ? Palette::label : Palette::tertiaryLabel));
  // The title gets one line without wrapping, which is what heightForWidth counts for it.
  painter.drawText(QRect(text.left(), text.top(), text.width(), titleMetrics.height()), Qt::AlignLeft | Qt::AlignTop,
                   title_);
  painter.setFont(Typography::callout());
  painter.setPen(look_.colour(kind_ == Kind::card ? Palette::cardTertiaryText : Palette::cardSecondaryText));
  const int gap = kind_ == Kind::card ? 2 : 3;
  painter.drawText(QRect(text.left(), text.top() + titleMetrics.height() + gap, text.width(), lineHeight(width())),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, line_);
}

}  // namespace tallowmere::app::settings
