#include "app/Reports/ReportPictures.hpp"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStaticText>
#include <QVBoxLayout>
#include <algorithm>
#include <variant>

#include "app/Meeting/ThumbnailLoader.hpp"
#include "app/Reports/PreparedButton.hpp"
#include "app/Reports/ReportWords.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/Typography.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Reports/ReportDraftModel.hpp"

namespace tallowmere::app::reports {

const QPixmap* ReportThumbnails::picture(const base::UUID& id) const {
  auto found = pictures_.find(id);
  return found == pictures_.end() ? nullptr : &found->second;
}

void ReportThumbnails::want(const base::UUID& id, const std::filesystem::path& file) {
  if (asked_.contains(id)) return;
  asked_[id] = true;
  ThumbnailLoader::load(file, QSize(cellWidth * 2, cellHeight * 2), this, [this, id](QImage image) {
    if (image.isNull() || !asked_.contains(id)) return;
    pictures_[id] = QPixmap::fromImage(std::move(image));
    if (made) made(id);
  });
}

void ReportThumbnails::keepOnly(const std::vector<base::UUID>& ids) {
  const auto listed = [&](const base::UUID& id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
  std::erase_if(pictures_, [&](const auto& entry) { return !listed(entry.first); });
  std::erase_if(asked_, [&](const auto& entry) { return !listed(entry.first); });
}

namespace {

// The image box of a cell: the picture filling 92 × 62 points, the overflow clipped by the
// rounded corners; the well colour until the picture is there. The scaled, rounded picture is made
// once (again at another pixel ratio or for another picture) and a redraw copies it: scaling ten
// pictures through a rounded clip at every redraw was most of the section's time.
class PictureBox final : public QWidget {
 public:
  PictureBox(const ReportThumbnails& thumbnails, base::UUID id, Appearance appearance, QWidget* parent)
      : QWidget(parent), thumbnails_(thumbnails), id_(id), appearance_(appearance) {
    setFixedSize(ReportThumbnails::cellWidth, ReportThumbnails::cellHeight);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const auto* picture = thumbnails_.picture(id_);
    QPainter painter(this);
    if (!picture) {
      painter.setRenderHint(QPainter::Antialiasing);
      QPainterPath clip;
      clip.addRoundedRect(QRectF(rect()), 4, 4);
      return painter.fillPath(clip, qColour(Palette::libraryWell, appearance_));
    }
    const qreal ratio = devicePixelRatioF();
    if (drawn_.isNull() || drawn_.devicePixelRatio() != ratio || drawnFrom_ != picture->cacheKey())
      makeDrawn(*picture, ratio);
    painter.drawPixmap(0, 0, drawn_);
  }

 private:
  void makeDrawn(const QPixmap& picture, qreal ratio) {
    drawn_ = QPixmap(size() * ratio);
    drawn_.setDevicePixelRatio(ratio);
    drawn_.fill(Qt::transparent);
    drawnFrom_ = picture.cacheKey();
    QPainter painter(&drawn_);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 4, 4);
    painter.setClipPath(clip);
    const QSizeF drawn =
        picture.deviceIndependentSize().scaled(QSizeF(width(), height()), Qt::KeepAspectRatioByExpanding);
    const QRectF target(QPointF((width() - drawn.width()) / 2, (height() - drawn.height()) / 2), drawn);
    painter.drawPixmap(target, picture, QRectF(picture.rect()));
  }

  const ReportThumbnails& thumbnails_;
  base::UUID id_;
  Appearance appearance_;
  QPixmap drawn_;
  qint64 drawnFrom_ = 0;
};

// The round ✕ in a picture's corner that takes the picture out. Drawn from one picture of itself,
// made at its first paint (again at another pixel ratio): drawn through a style sheet, ten of
// them were most of the time of the section's redraw.
class RemoveMark final : public QPushButton {
 public:
  RemoveMark(QColor mark, QColor disc, QWidget* parent) : QPushButton(parent), mark_(mark), disc_(disc) {
    setFixedSize(16, 16);
    setText(QStringLiteral("\u2715"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const qreal ratio = devicePixelRatioF();
    if (drawn_.isNull() || drawn_.devicePixelRatio() != ratio) {
      drawn_ = QPixmap(size() * ratio);
      drawn_.setDevicePixelRatio(ratio);
      drawn_.fill(Qt::transparent);
      QPainter painter(&drawn_);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(Qt::NoPen);
      painter.setBrush(disc_);
      painter.drawEllipse(QRectF(QPointF(0, 0), QSizeF(size())));
      QFont small = font();
      small.setPixelSize(9);
      painter.setFont(small);
      painter.setPen(mark_);
      painter.drawText(QRectF(QPointF(0, 0), QSizeF(size())), Qt::AlignCenter, text());
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, drawn_);
    // The keyboard's place shows as a ring around the mark.
    if (hasFocus()) {
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(QPen(disc_, 1));
      painter.setBrush(Qt::NoBrush);
      painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
  }

 private:
  QColor mark_;
  QColor disc_;
  QPixmap drawn_;
};

// A picture's name under its box, giving way in the middle when it does not fit, the whole name its
// tooltip. The name as shown is elided and laid out once for the label's width and kept: eliding
// and shaping ten names at every redraw was most of the section's redraw.
class PictureName final : public QWidget {
 public:
  PictureName(const QString& name, QColor colour, QWidget* parent = nullptr)
      : QWidget(parent), name_(name), colour_(colour) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setFont(Typography::subheadline());
    setToolTip(name.toHtmlEscaped());
    setAccessibleName(name);
    shown_.setTextFormat(Qt::PlainText);
  }
  QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(name_), fontMetrics().height()}; }
  QSize minimumSizeHint() const override {
    return {fontMetrics().horizontalAdvance(QStringLiteral("\u2026")) * 4, fontMetrics().height()};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (shownWidth_ != width()) {
      shownWidth_ = width();
      shown_.setText(fontMetrics().elidedText(name_, Qt::ElideMiddle, width()));
      shown_.prepare(QTransform(), font());
    }
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(colour_);
    painter.drawStaticText(QPointF(0, (height() - fontMetrics().height()) / 2.0), shown_);
  }

 private:
  QString name_;
  QColor colour_;
  QStaticText shown_;
  int shownWidth_ = -1;
};

}  // namespace

ReportPictures::ReportPictures(std::shared_ptr<ReportDraftModel> model, std::function<void()> takeScreenshot,
                               const Look& look, QWidget* parent)
    : QWidget(parent), model_(std::move(model)), look_(look), thumbnails_(new ReportThumbnails(this)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  auto* header = new QHBoxLayout;
  header->addWidget(heading(look, look.words(L10n::reportPicturesHeading)));
  header->addStretch();
  screenshot_ = new PreparedButton(look.words(L10n::reportTakeScreenshot));
  screenshot_->setObjectName("report.takeScreenshot");
  standardButton(screenshot_, look);
  connect(screenshot_, &QPushButton::clicked, this, [takeScreenshot = std::move(takeScreenshot)] {
    if (takeScreenshot) takeScreenshot();
  });
  header->addWidget(screenshot_);
  column->addLayout(header);

  auto* area = new RoundedBox(look, {Palette::cardFill, Palette::fieldEdge, 0.5, true, 8});
  area->setObjectName("report.dropArea");
  area->setAccessibleName(look.words(L10n::reportPicturesHeading));
  auto* inside = new QVBoxLayout(area);
  inside->setContentsMargins(12, 12, 12, 12);
  inside->setSpacing(8);
  auto* hint = plainLabel(look, look.words(L10n::reportDropHint), Typography::callout(), Palette::cardSecondaryText,
                          "report.dropHint", true);
  hint->setAlignment(Qt::AlignCenter);
  hint->setMinimumHeight(96 - 24);
  hint_ = hint;
  inside->addWidget(hint_);
  grid_ = new QWidget;
  grid_->setAccessibleName(look.words(L10n::reportPicturesHeading));
  gridLayout_ = new QGridLayout(grid_);
  gridLayout_->setContentsMargins(0, 0, 0, 0);
  gridLayout_->setHorizontalSpacing(8);
  gridLayout_->setVerticalSpacing(8);
  gridLayout_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  inside->addWidget(grid_);
  dropMore_ = plainLabel(look, look.words(L10n::reportDropMore), Typography::callout(), Palette::cardSecondaryText,
                         "report.dropMore");
  inside->addWidget(dropMore_);
  column->addWidget(area);

  line_ = plainLabel(look, {}, Typography::callout(), Palette::errorText, "report.pictureLine", true);
  column->addWidget(line_);
  thumbnails_->made = [this](const base::UUID& id) {
    if (auto found = cells_.find(id); found != cells_.end()) found->second->update();
  };
  refresh();
}

void ReportPictures::refresh() {
  const auto& images = model_->draft().images;
  std::vector<base::UUID> ids;
  for (const auto& image : images) ids.push_back(image.id);
  if (ids != shownIDs_) {
    shownIDs_ = ids;
    thumbnails_->keepOnly(ids);
    rebuildCells();
  }
  const bool none = images.empty();
  showIf(hint_, none);
  showIf(grid_, !none);
  showIf(dropMore_, !none && !model_->imagesFull());
  screenshot_->setEnabled(!model_->imagesFull() && !model_->submitted());
  const auto& line = model_->pictureLine();
  showIf(line_, line.has_value());
  if (line) {
    setTextIf(line_, qText(ReportTexts::pictureLine(look_.strings, *line)));
    settings::setColour(
        line_, look_,
        std::holds_alternative<ReportDraftModel::Limit>(*line) ? Palette::cardSecondaryText : Palette::errorText);
  }
  for (auto& [id, cell] : cells_)
    if (auto* remove = cell->findChild<QPushButton*>("report.removePicture")) remove->setEnabled(!model_->submitted());
}

void ReportPictures::rebuildCells() {
  std::map<base::UUID, QWidget*> kept;
  while (auto* item = gridLayout_->takeAt(0)) delete item;
  const int columns = 4;  // (the form's 480 points less the area's margins) / (92 + 8)
  int index = 0;
  for (const auto& image : model_->draft().images) {
    QWidget* cell = nullptr;
    if (auto found = cells_.find(image.id); found != cells_.end()) {
      cell = found->second;
      cells_.erase(found);
    } else {
      cell = new QWidget;
      cell->setObjectName("report.picture");
      cell->setFixedWidth(ReportThumbnails::cellWidth);
      auto* column = new QVBoxLayout(cell);
      column->setContentsMargins(0, 0, 0, 0);
      column->setSpacing(2);
      auto* box = new PictureBox(*thumbnails_, image.id, look_.appearance, cell);
      column->addWidget(box);
      auto* remove =
          new RemoveMark(look_.colour(Palette::windowBackground), look_.colour(Palette::cardSecondaryText), box);
      remove->setObjectName("report.removePicture");
      remove->setAccessibleName(look_.words(L10n::reportRemovePicture));
      remove->move(2, 2);
      connect(remove, &QPushButton::clicked, cell, [model = std::weak_ptr(model_), id = image.id] {
        if (auto held = model.lock()) held->removeImage(id);
      });
      auto* name = new PictureName(qText(image.name), look_.colour(Palette::cardSecondaryText));
      name->setObjectName("report.pictureName");
      name->setFixedWidth(ReportThumbnails::cellWidth);
      column->addWidget(name);
      if (auto file = model_->imageFile(image)) thumbnails_->want(image.id, *file);
    }
    gridLayout_->addWidget(cell, index / columns, index % columns);
    kept[image.id] = cell;
    ++index;
  }
  for (auto& [id, cell] : cells_) delete cell;
  cells_ = std::move(kept);
}

}  // namespace tallowmere::app::reports
