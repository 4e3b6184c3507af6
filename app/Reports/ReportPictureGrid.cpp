#include "app/Reports/ReportPictureGrid.hpp"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolTip>
#include <algorithm>

#include "app/Reports/ReportPictures.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/Typography.hpp"
#include "core/Localization/Keys.hpp"

namespace tallowmere::app::reports {

namespace {

// A picture's cell: a place in the grid, read by the picture's name, whose whole name shows as the
// tooltip over the name. The grid draws it.
class PictureCell final : public QWidget {
 public:
  PictureCell(const QString& name, QRect namePlace, QWidget* parent)
      : QWidget(parent), name_(name), namePlace_(namePlace) {
    setAccessibleName(name);
  }

 protected:
  bool event(QEvent* event) override {
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    if (namePlace_.contains(help->pos()))
      QToolTip::showText(help->globalPos(), name_.toHtmlEscaped(), this, namePlace_);
    else
      QToolTip::hideText();
    return true;
  }

 private:
  QString name_;
  QRect namePlace_;
};

// The round ✕ over a picture's box that takes the picture out: a button to press, reach with the
// keyboard and read, drawn by the grid, which it tells when the keyboard comes or goes.
class RemoveMark final : public QPushButton {
 public:
  RemoveMark(QWidget* drawnBy, QWidget* parent) : QPushButton(parent), drawnBy_(drawnBy) {
    setFixedSize(markSize, markSize);
    setText(QStringLiteral("\u2715"));
  }
  static constexpr int markSize = 16;
  static constexpr int inset = 2;

 protected:
  void paintEvent(QPaintEvent*) override {}
  bool event(QEvent* event) override {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) drawnBy_->update();
    return QPushButton::event(event);
  }

 private:
  QWidget* drawnBy_;
};

}  // namespace

ReportPictureGrid::ReportPictureGrid(const ReportThumbnails& thumbnails, const Look& look, QWidget* parent)
    : QWidget(parent),
      thumbnails_(thumbnails),
      look_(look),
      nameFont_(Typography::subheadline()),
      fill_(look.colour(Palette::cardFill)),
      well_(look.colour(Palette::libraryWell)),
      nameColour_(look.colour(Palette::cardSecondaryText)),
      markColour_(look.colour(Palette::windowBackground)),
      discColour_(look.colour(Palette::cardSecondaryText)) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int ReportPictureGrid::cellHeight() const {
  return ReportThumbnails::cellHeight + nameGap + QFontMetrics(nameFont_).height();
}

QPoint ReportPictureGrid::cellPlace(std::size_t index) const {
  const int column = int(index % columns);
  const int row = int(index / columns);
  return {column * (ReportThumbnails::cellWidth + spacing), row * (cellHeight() + spacing)};
}

QSize ReportPictureGrid::sizeHint() const {
  const int count = int(shown_.size());
  const int rows = (count + columns - 1) / columns;
  const int shownColumns = std::min(count, columns);
  return {std::max(0, shownColumns * (ReportThumbnails::cellWidth + spacing) - spacing),
          std::max(0, rows * (cellHeight() + spacing) - spacing)};
}

QWidget* ReportPictureGrid::makeCell(const Picture& picture) {
  const QRect namePlace(0, ReportThumbnails::cellHeight + nameGap, ReportThumbnails::cellWidth,
                        QFontMetrics(nameFont_).height());
  auto* cell = new PictureCell(picture.name, namePlace, this);
  cell->setObjectName("report.picture");
  cell->setFixedSize(ReportThumbnails::cellWidth, cellHeight());
  auto* mark = new RemoveMark(this, cell);
  mark->setObjectName("report.removePicture");
  mark->setAccessibleName(look_.words(L10n::reportRemovePicture));
  mark->move(RemoveMark::inset, RemoveMark::inset);
  mark->setEnabled(removable_);
  // The grid draws the cell and its mark; with their updates off Qt leaves both out of each redraw,
  // where it would send each a paint event to draw nothing. They still take presses, the keyboard
  // and a screen reader's questions.
  cell->setUpdatesEnabled(false);
  connect(mark, &QPushButton::clicked, cell, [this, id = picture.id] {
    if (remove) remove(id);
  });
  return cell;
}

void ReportPictureGrid::showPictures(const std::vector<Picture>& pictures) {
  std::vector<Shown> kept;
  for (const auto& picture : pictures) {
    auto found = std::find_if(shown_.begin(), shown_.end(), [&](const Shown& shown) { return shown.id == picture.id; });
    if (found != shown_.end()) {
      kept.push_back(*found);
      shown_.erase(found);
      continue;
    }
    auto* cell = makeCell(picture);
    kept.push_back({picture.id, picture.name, cell, cell->findChild<QPushButton*>()});
  }
  for (auto& gone : shown_) delete gone.cell;
  shown_ = std::move(kept);
  for (std::size_t index = 0; index < shown_.size(); ++index) {
    shown_[index].cell->move(cellPlace(index));
    shown_[index].cell->show();
  }
  updateGeometry();
  update();
}

void ReportPictureGrid::setRemovable(bool removable) {
  removable_ = removable;
  for (auto& shown : shown_) shown.mark->setEnabled(removable);
}

bool ReportPictureGrid::drawnIsCurrent(qreal ratio) const {
  if (drawn_.isNull() || drawn_.devicePixelRatio() != ratio || drawn_.deviceIndependentSize() != QSizeF(size()) ||
      drawnCells_.size() != shown_.size())
    return false;
  for (std::size_t index = 0; index < shown_.size(); ++index) {
    const auto* picture = thumbnails_.picture(shown_[index].id);
    const auto& drawn = drawnCells_[index];
    if (drawn.id != shown_[index].id || drawn.picture != (picture ? picture->cacheKey() : 0) ||
        drawn.focused != shown_[index].mark->hasFocus())
      return false;
  }
  return true;
}

void ReportPictureGrid::paintEvent(QPaintEvent*) {
  const qreal ratio = devicePixelRatioF();
  if (!drawnIsCurrent(ratio)) draw(ratio);
  QPainter painter(this);
  painter.drawPixmap(0, 0, drawn_);
}

// The grid lies on the drop area's card, so its picture is drawn on the card's fill: copying an
// opaque picture needs no blending.
void ReportPictureGrid::draw(qreal ratio) {
  drawn_ = QPixmap(size() * ratio);
  drawn_.setDevicePixelRatio(ratio);
  drawn_.fill(fill_);
  drawnCells_.clear();
  QPainter painter(&drawn_);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
  for (std::size_t index = 0; index < shown_.size(); ++index) {
    drawCell(painter, shown_[index], cellPlace(index));
    const auto* picture = thumbnails_.picture(shown_[index].id);
    drawnCells_.push_back({shown_[index].id, picture ? picture->cacheKey() : 0, shown_[index].mark->hasFocus()});
  }
}

// The box: the picture filling 92 × 62 points, the overflow clipped by the rounded corners, or the
// well colour until the picture is there. Under it the name; over its corner the mark, ringed while
// the keyboard is on it.
void ReportPictureGrid::drawCell(QPainter& painter, const Shown& shown, QPoint at) {
  const QRectF box(at, QSizeF(ReportThumbnails::cellWidth, ReportThumbnails::cellHeight));
  QPainterPath rounded;
  rounded.addRoundedRect(box, 4, 4);
  if (const auto* picture = thumbnails_.picture(shown.id)) {
    painter.save();
    painter.setClipPath(rounded);
    const QSizeF drawn = picture->deviceIndependentSize().scaled(box.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target(box.center() - QPointF(drawn.width(), drawn.height()) / 2, drawn);
    painter.drawPixmap(target, *picture, QRectF(picture->rect()));
    painter.restore();
  } else {
    painter.fillPath(rounded, well_);
  }

  const QFontMetrics metrics(nameFont_);
  const QRect name(at + QPoint(0, ReportThumbnails::cellHeight + nameGap),
                   QSize(ReportThumbnails::cellWidth, metrics.height()));
  painter.setFont(nameFont_);
  painter.setPen(nameColour_);
  painter.drawText(name, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                   metrics.elidedText(shown.name, Qt::ElideMiddle, name.width()));

  const QRectF mark(box.topLeft() + QPointF(RemoveMark::inset, RemoveMark::inset),
                    QSizeF(RemoveMark::markSize, RemoveMark::markSize));
  painter.setPen(Qt::NoPen);
  painter.setBrush(discColour_);
  painter.drawEllipse(mark);
  QFont markFont = font();
  markFont.setPixelSize(9);
  painter.setFont(markFont);
  painter.setPen(markColour_);
  painter.drawText(mark, Qt::AlignCenter, shown.mark->text());
  if (shown.mark->hasFocus()) {
    painter.setPen(QPen(discColour_, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(mark.adjusted(0.5, 0.5, -0.5, -0.5));
  }
}

}  // namespace tallowmere::app::reports
