/*
 * Paints a clickable drop band and feeds image bytes to the library model by two routes: a file
 * picked in the dialog, read on the work pool and brought back to the main thread, or a drop,
 * whose bytes are taken during the event itself. What the band shows is not stored here: drag
 * events write their state to the model's media, and painting, wording and the accessible value
 * read it back from there. A change notice from the model ends in a scheduled repaint. The widget
 * itself remembers just whether a left press is under way.
 */
#include "app/Images/ScreenshotTarget.hpp"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>
#include <utility>

#include "app/Export/FileDialogs.hpp"
#include "app/Hosts/ImageDrop.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/QtText.hpp"
#include "app/UI/Typography.hpp"
#include "app/UI/WorkPool.hpp"
#include "core/Appearance/Palette.hpp"
#include "core/Library/LibraryMedia.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Sentences/ImageSentences.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {
ScreenshotTarget::ScreenshotTarget(std::shared_ptr<LibraryModel> library, FileDialogs& dialogs,
                                   const L10n::Strings& strings, Appearance appearance, QWidget* parent)
    : QWidget(parent), library_(std::move(library)), dialogs_(dialogs), strings_(strings), appearance_(appearance) {
  setObjectName("library.screenshot.target");
  setFocusPolicy(Qt::StrongFocus);
  setAcceptDrops(true);
  setCursor(Qt::PointingHandCursor);
  setMinimumHeight(30);
  setAccessibleName(qWords(strings_, L10n::screenshotTarget));
  // The observation is kept in a member because its callback captures this; the direct call after
  // it sets up the first state without waiting for a notice.
  observation_ = library_->changeNotifier().observe([this] { follow(); });
  follow();
}

// The 20 added to the width matches the 10 taken from each side when the text is painted, and 30
// is the same floor as the minimum height. The width follows the current words, so it differs
// while an image is dragged over.
QSize ScreenshotTarget::sizeHint() const {
  const QFontMetrics metrics(Typography::callout());
  return {metrics.horizontalAdvance(face()) + 20, std::max(30, metrics.height() + 12)};
}

QString ScreenshotTarget::face() const {
  const bool over = library_->media().screenshot.get().is<LibraryScreenshot::DragOver>();
  return qWords(strings_, over ? L10n::dropOver : L10n::screenshotTarget);
}

// States not tested here give an empty string, so at rest the accessible value is empty. Added is
// fetched by pointer because its two counts go into the sentence.
QString ScreenshotTarget::stateWords() const {
  const LibraryScreenshot& state = library_->media().screenshot.get();
  if (state.is<LibraryScreenshot::DragOver>()) return qWords(strings_, L10n::dropOver);
  if (state.is<LibraryScreenshot::Reading>()) return qWords(strings_, L10n::dropReading);
  if (state.is<LibraryScreenshot::NothingFound>()) return qWords(strings_, L10n::screenshotNone);
  if (const auto* added = std::get_if<LibraryScreenshot::Added>(&state.value))
    return QString::fromStdString(L10n::screenshotAdded(strings_, added->count, added->skipped));
  return {};
}

std::optional<AccessiblePart> ScreenshotTarget::accessibleSelf() const {
  AccessiblePart self;
  self.role = QAccessible::Button;
  self.name = qWords(strings_, L10n::screenshotTarget);
  self.value = stateWords();
  self.description = qWords(strings_, L10n::screenshotTargetHint);
  // This method is const but opening the chooser is not, hence the cast. The action holds a plain
  // pointer, so it must not be run after the widget is gone.
  auto* target = const_cast<ScreenshotTarget*>(this);
  self.actions.push_back({QAccessibleActionInterface::pressAction(), [target] { target->chooseFile(); }});
  return self;
}

void ScreenshotTarget::follow() {
  setAccessibleDescription(qWords(strings_, L10n::screenshotTargetHint));
  update();
}

void ScreenshotTarget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool over = library_->media().screenshot.get().is<LibraryScreenshot::DragOver>();
  // The inset is half of the widest pen, 1.5, so the stroke, which is centred on the path, stays
  // inside the widget in both states.
  const QRectF band = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
  if (over) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(qColour(Palette::libraryHover, appearance_));
    painter.drawRoundedRect(band, 6, 6);
  }
  QPen outline(qColour(over ? Palette::label : Palette::libraryHairline, appearance_), over ? 1.5 : 1.0);
  // Flat caps end each dash exactly at its length; Qt's default square caps would lengthen every
  // dash by half the pen width at both ends and shrink the gaps.
  outline.setCapStyle(Qt::FlatCap);
  outline.setJoinStyle(Qt::MiterJoin);
  outline.setMiterLimit(10);
  // Qt measures dashes in widths of the pen: 5 points on and 4 off for a 1-point line.
  if (!over) outline.setDashPattern({dashOn / outline.widthF(), dashOff / outline.widthF()});
  painter.setPen(outline);
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(band, 6, 6);
  QFont font = Typography::callout();
  if (over) font = Typography::weighted(font, QFont::Medium);
  painter.setFont(font);
  painter.setPen(qColour(over ? Palette::label : Palette::librarySecondaryText, appearance_));
  painter.drawText(rect().adjusted(10, 0, -10, 0), Qt::AlignCenter | Qt::TextWordWrap, face());
}

void ScreenshotTarget::mousePressEvent(QMouseEvent* event) {
  // Other buttons go to the base class, which ignores the event so that a parent can have it.
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  setFocus(Qt::MouseFocusReason);
  pressed_ = true;
}

void ScreenshotTarget::mouseReleaseEvent(QMouseEvent* event) {
  // The flag is cleared on every release, whichever button or place, so a press that ended
  // elsewhere cannot pair up with a later release.
  const bool wasPressed = std::exchange(pressed_, false);
  // A press released outside the band does nothing.
  if (wasPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) chooseFile();
}

void ScreenshotTarget::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    chooseFile();
    return;
  }
  QWidget::keyPressEvent(event);
}

void ScreenshotTarget::chooseFile() {
  const QString filter =
      qWords(strings_, L10n::imagesBlock) + " (*.png *.jpg *.jpeg *.heic *.heif *.tif *.tiff *.gif *.bmp *.webp)";
  // Cancelling the chooser returns early, so fileHandled is not emitted in that case. The filter
  // just narrows what is offered; the file still goes through fromFile.
  const auto file = dialogs_.openImage(*this, qWords(strings_, L10n::screenshotTarget), filter);
  if (!file) return;
  // Only a regular file under the cap is read, and never on the main thread.
  QPointer<ScreenshotTarget> self(this);
  // The worker carries the guarded pointer but never looks through it. The result is posted to the
  // application object, which outlives this widget, and the pointer is tested there on the main
  // thread, where widgets are destroyed. A failed read still emits fileHandled, without handing
  // anything to the model.
  workPool().start([self, file = *file] {
    auto read = tallowmere::DroppedImage::fromFile(file);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, read = std::move(read)]() mutable {
          if (!self) return;
          if (read) self->library_->media().readScreenshot(std::move(read->data), true);
          emit self->fileHandled();
        },
        Qt::QueuedConnection);
  });
}

void ScreenshotTarget::dragEnterEvent(QDragEnterEvent* event) {
  if (!ImageDrop::carriesImage(*event->mimeData())) return;  // refused: the band stays at rest
  event->acceptProposedAction();
  // Set after the refusal above, so a drag without an image never changes the state the band is
  // drawn from.
  library_->media().screenshotDragIsOver(true);
}

void ScreenshotTarget::dragLeaveEvent(QDragLeaveEvent*) { library_->media().screenshotDragIsOver(false); }

void ScreenshotTarget::dropEvent(QDropEvent* event) {
  // Qt sends no leave event after a drop, so the drag state is ended here, and before the bytes
  // are read so that it also ends for a drop that yields none.
  library_->media().screenshotDragIsOver(false);
  const auto bytes = ImageDrop::read(*event->mimeData());
  if (!bytes) return;
  event->acceptProposedAction();
  library_->media().readScreenshot(base::Bytes(bytes->begin(), bytes->end()), true);
}

}  // namespace tallowmere::app
