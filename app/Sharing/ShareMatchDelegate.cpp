/*
 * Draws a list row in two layers: the style paints the background, then a name kept from an
 * earlier draw goes over it. paint takes the row's place from the model's placeRole and uses it as
 * the index into drawn_, so a kept name stays with its person while rows come and go.
 */
#include "app/Sharing/ShareMatchDelegate.hpp"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>

#include "app/Sharing/ShareMatchesModel.hpp"

namespace tallowmere::app {

ShareMatchDelegate::ShareMatchDelegate(std::size_t people, QObject* parent)
    : QStyledItemDelegate(parent), drawn_(people) {}

const QStaticText& ShareMatchDelegate::drawnName(int place, const QStyleOptionViewItem& option, int width) const {
  auto& drawn = drawn_[static_cast<std::size_t>(place)];
  // Width is the only thing compared, so the text and font at one place have to stay the same
  // while the delegate lives. The initial -1 makes the first draw lay the name out.
  if (drawn.width == width) return drawn.text;
  const QString elided = option.fontMetrics.elidedText(option.text, Qt::ElideRight, width);
  drawn.text = QStaticText(elided);
  drawn.text.setTextFormat(Qt::PlainText);
  drawn.text.prepare(QTransform(), option.font);
  drawn.width = width;
  return drawn.text;
}

void ShareMatchDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const auto place = index.data(ShareMatchesModel::placeRole);
  if (!place.isValid() || place.toInt() < 0 || place.toULongLong() >= drawn_.size()) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  QStyleOptionViewItem item = option;
  initStyleOption(&item, index);
  const QWidget* widget = item.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  // The row's background as the style draws it (hover included), then the kept name over it.
  style->drawPrimitive(QStyle::PE_PanelItemViewItem, &item, painter, widget);
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
  const QRect text = item.rect.adjusted(margin, 0, -margin, 0);
  const auto& name = drawnName(place.toInt(), item, text.width());
  painter->save();
  painter->setFont(item.font);
  painter->setPen(item.palette.color(QPalette::Normal, QPalette::Text));
  // Static text is placed by its top left corner, so it is centred by hand: a 15 high name in a 20
  // high row starts 2.5 below the row's top.
  const qreal top = text.top() + (text.height() - name.size().height()) / 2;
  painter->drawStaticText(QPointF(text.left(), top), name);
  painter->restore();
}

}  // namespace tallowmere::app
