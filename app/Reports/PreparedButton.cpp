#include "app/Reports/PreparedButton.hpp"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace tallowmere::app::reports {

namespace {
// A button passes through a handful of states (plain, hovered, pressed, focused, disabled); more
// faces than this means its words or size keep changing, and the old faces are of no use.
constexpr std::size_t facesKept = 8;
}  // namespace

void PreparedButton::paintEvent(QPaintEvent*) {
  QStyleOptionButton option;
  initStyleOption(&option);
  const qreal ratio = devicePixelRatioF();
  const FaceKey key{
      unsigned(option.state), unsigned(option.features), option.rect.width(), option.rect.height(), ratio, option.text,
      option.icon.cacheKey()};
  auto face = faces_.find(key);
  if (face == faces_.end()) {
    if (faces_.size() >= facesKept) faces_.clear();
    QPixmap drawn(option.rect.size() * ratio);
    drawn.setDevicePixelRatio(ratio);
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::ButtonText));
    style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
    painter.end();
    face = faces_.emplace(key, std::move(drawn)).first;
  }
  QPainter painter(this);
  painter.drawPixmap(0, 0, face->second);
}

void PreparedButton::changeEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::StyleChange:
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::LayoutDirectionChange:
      faces_.clear();
      update();
      break;
    default:
      break;
  }
  QPushButton::changeEvent(event);
}

}  // namespace tallowmere::app::reports
