/*
 * Collects the open record's images into a list and shows them one by one in a dialog. opening()
 * builds the items and the starting index that the constructor takes. From there showItem() loads
 * one file into image_, and placePicture() scales that kept image to fit the label, so a resize
 * does not read the file again.
 */
#include "app/Library/ImagePreview.hpp"

#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "app/UI/PlainLabel.hpp"
#include "app/UI/Typography.hpp"
#include "core/Library/LibraryMedia.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Sentences/ImageSentences.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {
namespace {

// Decodes only after the header says the image is of a size worth decoding.
QImage readChecked(const std::filesystem::path& file) {
  QImageReader reader(QString::fromStdString(file.string()));
  const QSize size = reader.size();
  // Widened before multiplying, since 50,000 by 50,000 is 2,500,000,000 and overflows a 32-bit
  // int. An image of 10,000 by 10,000 is exactly at the limit and is still decoded. A header that
  // gives no size counts as unreadable.
  if (!size.isValid() || qint64(size.width()) * size.height() > ImagePreview::largestPixelCount) return {};
  reader.setAutoTransform(true);
  return reader.read();
}

}  // namespace

std::optional<ImagePreview::Opening> ImagePreview::opening(const LibraryModel& library, const L10n::Strings& strings,
                                                           const base::UUID& image) {
  const auto& open = library.open();
  if (!open || !library.media().imageURL(image)) return std::nullopt;
  Opening opening;
  for (const auto& shown : open->images) {
    if (open->missingImages.contains(shown.id)) continue;
    const auto file = library.media().imageURL(shown.id);
    if (!file) continue;
    // Taken before the item is added, so it is the index that item will get. Skipped images do not
    // count: with the first of three missing, opening the third gives 1.
    if (shown.id == image) opening.first = opening.items.size();
    const auto caption =
        strings.fill(L10n::imagesCaptionFormat, {L10n::Argument::text("kind", L10n::imageKind(strings, shown.kind)),
                                                 L10n::Argument::text("state", L10n::imageTime(strings, shown))});
    opening.items.push_back({*file, QString::fromStdString(caption)});
  }
  return opening;
}

ImagePreview::ImagePreview(std::vector<Item> items, std::size_t first, QWidget* parent)
    : QDialog(parent), items_(std::move(items)) {
  setObjectName("library.image.preview");
  resize(900, 640);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 12, 12, 12);
  picture_ = new QLabel(this);
  picture_->setAlignment(Qt::AlignCenter);
  picture_->setMinimumSize(1, 1);
  // The label ignores its pixmap's size hint; otherwise a large picture would push the layout and
  // keep the dialog from shrinking.
  picture_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  caption_ = plainTextLabel({}, Typography::callout(), this, false);
  caption_->setAlignment(Qt::AlignHCenter);
  caption_->setObjectName("library.image.caption");
  column->addWidget(picture_, 1);
  column->addWidget(caption_);
  // A start past the end is brought back to the last item; an empty list shows nothing and is
  // never indexed.
  if (!items_.empty()) showItem(std::min(first, items_.size() - 1));
}

QString ImagePreview::caption() const { return caption_->text(); }

// The index must be below items_.size(); callers check this.
void ImagePreview::showItem(std::size_t index) {
  current_ = index;
  image_ = readChecked(items_[index].file);
  caption_->setText(items_[index].caption);
  setWindowTitle(items_[index].caption);
  placePicture();
}

void ImagePreview::placePicture() {
  if (image_.isNull()) {
    // Removes the previous picture when the new one could not be read; the caption still changes.
    picture_->clear();
    return;
  }
  // Bounded by the image's own size, so small pictures are not enlarged. In a label of 800 by 600,
  // an image of 4000 by 2000 becomes 800 by 400 and one of 200 by 100 stays as it is.
  const QSize room = picture_->size().boundedTo(image_.size());
  picture_->setPixmap(QPixmap::fromImage(image_.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void ImagePreview::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Down:
      // Movement stops at both ends instead of wrapping round, and the key is used up even there.
      if (!items_.empty() && current_ + 1 < items_.size()) showItem(current_ + 1);
      return;
    case Qt::Key_Left:
    case Qt::Key_Up:
      if (current_ > 0) showItem(current_ - 1);
      return;
    case Qt::Key_Space:
    case Qt::Key_Escape:
      reject();
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

void ImagePreview::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // Scales from image_ rather than from the pixmap on screen, so repeated resizing does not blur
  // the picture.
  placePicture();
}

}  // namespace tallowmere::app
