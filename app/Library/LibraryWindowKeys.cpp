#include "app/Library/LibraryWindowKeys.hpp"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include "app/Hosts/ImageDrop.hpp"
#include "app/Record/PlayerMessage.hpp"
#include "app/Record/Transcript/TranscriptPasteboard.hpp"
#include "app/Record/Transcript/TurnHits.hpp"
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryLines.hpp"
#include "core/Library/LibraryMedia.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryNaming.hpp"
#include "core/Library/LibraryNamingField.hpp"
#include "core/Library/LibraryOutput.hpp"
#include "core/Library/Media/DroppedImage.hpp"
#include "core/Library/Media/MediaUsageEvents.hpp"

namespace tallowmere::app {
namespace {

bool isText(const QWidget* widget) {
  return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
         qobject_cast<const QPlainTextEdit*>(widget);
}

bool isEditableText(const QWidget* widget) {
  if (const auto* line = qobject_cast<const QLineEdit*>(widget)) return !line->isReadOnly();
  if (const auto* text = qobject_cast<const QTextEdit*>(widget)) return !text->isReadOnly();
  if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) return !plain->isReadOnly();
  return false;
}

// A text showing a selection of its own copies that, not the turns.
bool holdsSelectedText(const QWidget* widget) {
  if (const auto* line = qobject_cast<const QLineEdit*>(widget)) return line->hasSelectedText();
  if (const auto* text = qobject_cast<const QTextEdit*>(widget)) return text->textCursor().hasSelection();
  if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) return plain->textCursor().hasSelection();
  if (const auto* label = qobject_cast<const QLabel*>(widget)) return label->hasSelectedText();
  return false;
}

// The keypad flag comes with arrows on some keyboards; it is no modifier a person holds.
Qt::KeyboardModifiers held(const QKeyEvent& key) { return key.modifiers() & ~Qt::KeypadModifier; }

base::Bytes bytesOf(const QByteArray& data) { return base::Bytes(data.begin(), data.end()); }

std::vector<tallowmere::DroppedImage> asDropped(const std::vector<DroppedImage>& images) {
  std::vector<tallowmere::DroppedImage> dropped;
  for (const auto& image : images) dropped.push_back({bytesOf(image.data), image.file});
  return dropped;
}

}  // namespace

LibraryWindowKeys::LibraryWindowKeys(QWidget& window, LibraryModel& library, std::function<const TurnHits&()> hits)
    : QObject(&window), window_(window), library_(library), hits_(std::move(hits)) {
  clipboard = [] { return QGuiApplication::clipboard()->mimeData(); };
  // Keys go to the focused view first; only the application sees them before it does.
  qApp->installEventFilter(this);
}

bool LibraryWindowKeys::eventFilter(QObject* watched, QEvent* event) {
  const auto type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride && type != QEvent::MouseButtonPress) return false;
  if (!watched->isWidgetType()) return false;
  const auto* widget = static_cast<QWidget*>(watched);
  if (widget->window() != &window_ || !window_.isActiveWindow()) return false;
  if (type == QEvent::MouseButtonPress) {
    const auto& press = static_cast<const QMouseEvent&>(*event);
    keepNameOutsideField(press);
    clearTurnsOnEmptyTranscript(press);
    return false;
  }
  const auto& key = static_cast<const QKeyEvent&>(*event);
  if (type == QEvent::KeyPress) return take(key);
  // A key the window takes is kept from the menu's shortcuts: it then comes as a key press.
  if (!wouldTake(key)) return false;
  event->accept();
  return true;
}

bool LibraryWindowKeys::take(const QKeyEvent& key) {
  switch (key.key()) {
    case Qt::Key_Escape:
      return held(key) == Qt::NoModifier && escape();
    case Qt::Key_Up:
    case Qt::Key_Down:
      return arrow(key);
    case Qt::Key_Space:
      return held(key) == Qt::NoModifier && space();
    case Qt::Key_A:
      if (!wouldTake(key)) return false;
      library_.lines().selectAllTurns();
      return true;
    case Qt::Key_C:
      return wouldTake(key) && copyTurns();
    case Qt::Key_V:
      return wouldTake(key) && paste();
    default:
      return false;
  }
}

bool LibraryWindowKeys::wouldTake(const QKeyEvent& key) const {
  if (held(key) != Qt::ControlModifier || isEditableText(QApplication::focusWidget())) return false;
  switch (key.key()) {
    case Qt::Key_A:
      return wordsHaveKeyboard() && library_.output().canCopyTranscript();
    case Qt::Key_C:
      return copyIsTurns();
    case Qt::Key_V:
      return canPasteImage() && (library_.media().imagesViewFocused || wordsHaveKeyboard());
    default:
      return false;
  }
}

bool LibraryWindowKeys::copyIsTurns() const {
  const QWidget* focus = QApplication::focusWidget();
  return !library_.lines().selectedTurns.get().empty() && wordsHaveKeyboard() && !holdsSelectedText(focus);
}

bool LibraryWindowKeys::copyTurns() {
  if (!copyIsTurns()) return false;
  // The copy is the turns' even when they give no words: the key goes no further.
  if (TranscriptPasteboard::copyFrom(library_, true)) library_.lines().recordTurnsCopied(CopyScope::selection);
  return true;
}

bool LibraryWindowKeys::wordsHaveKeyboard() const {
  const QWidget* focus = QApplication::focusWidget();
  if (focus == &window_) return true;
  if (!focus || focus->window() != &window_ || isEditableText(focus)) return false;
  const QRectF frame = hits_().transcriptFrame;
  if (frame.isEmpty()) return false;
  return QRectF(QRect(focus->mapTo(&window_, QPoint(0, 0)), focus->size())).intersects(frame);
}

// While a voice is being named, Escape belongs to the naming field.
bool LibraryWindowKeys::escape() {
  if (library_.namingField().editingVoice.get()) return false;
  const QWidget* focus = QApplication::focusWidget();
  if (isText(focus) && !wordsHaveKeyboard()) return false;
  if (!library_.lines().selectedTurns.get().empty()) {
    library_.lines().clearTurnSelection();
    return true;
  }
  if (library_.naming().selectedVoice.get() && !isText(focus)) {
    library_.naming().selectSpeaker(std::nullopt);
    return true;
  }
  return false;
}

bool LibraryWindowKeys::arrow(const QKeyEvent& key) {
  const auto modifiers = held(key);
  if (library_.lines().selectedTurns.get().empty() || library_.namingField().editingVoice.get() ||
      !wordsHaveKeyboard() || (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
    return false;
  library_.lines().moveSelection(key.key() == Qt::Key_Down ? 1 : -1, modifiers == Qt::ShiftModifier);
  return true;
}

bool LibraryWindowKeys::space() {
  const QWidget* focus = QApplication::focusWidget();
  if (isEditableText(focus)) return false;
  // With the images view focused, Space opens the selected image and does nothing more.
  if (library_.media().imagesViewFocused) {
    if (const auto& image = library_.media().selectedImage.get(); image && library_.media().presentImage)
      library_.media().presentImage(*image);
    return true;
  }
  // A player that could not load tracks made on another computer is no failure here: the play
  // fetches them, as the play button does.
  if (!library_.lines().showsPlayer() || PlayerMessage::failedHere(library_)) return false;
  library_.lines().togglePlayback();
  return true;
}

bool LibraryWindowKeys::canPasteImage() const {
  const QMimeData* data = clipboard ? clipboard() : nullptr;
  return data && library_.media().acceptsScreenshot() && ImageDrop::carriesImage(*data);
}

// An image pasted while the records list or the search field has the keyboard is not the open
// record's: the person may not even be looking at it.
bool LibraryWindowKeys::paste() {
  const QMimeData* data = clipboard ? clipboard() : nullptr;
  if (!data || !library_.media().acceptsScreenshot()) return false;
  if (library_.media().imagesViewFocused) {
    const auto images = ImageDrop::readAll(*data);
    if (images.empty()) return false;
    // Reading a picture's metadata can take long on a damaged file: it never holds the window.
    library_.media().placeImagesInBackground(asDropped(images), tallowmere::ImageAdding::pasted);
    return true;
  }
  if (!wordsHaveKeyboard()) return false;
  const auto image = ImageDrop::read(*data);
  if (!image) return false;
  library_.media().readScreenshot(bytesOf(*image), true);
  return true;
}

// A press anywhere but on the naming field or its suggestions ends naming, keeping what was typed;
// the press itself goes on to whatever lies under it.
void LibraryWindowKeys::keepNameOutsideField(const QMouseEvent& press) {
  if (press.button() != Qt::LeftButton && press.button() != Qt::RightButton) return;
  if (!library_.namingField().editingVoice.get()) return;
  const QPointF at = window_.mapFromGlobal(press.globalPosition());
  const TurnHits& hits = hits_();
  if ((hits.fieldFrame && TurnHits::holds(*hits.fieldFrame, at)) ||
      (hits.suggestionsFrame && TurnHits::holds(*hits.suggestionsFrame, at)))
    return;
  library_.namingField().keepName();
}

// A click on the transcript's empty space, where no row, label or naming field lies, ends the turn
// selection; the press itself goes on.
void LibraryWindowKeys::clearTurnsOnEmptyTranscript(const QMouseEvent& press) {
  if (press.button() != Qt::LeftButton || library_.lines().selectedTurns.get().empty()) return;
  if (hits_().isOnEmptyTranscript(window_.mapFromGlobal(press.globalPosition()))) library_.lines().clearTurnSelection();
}

}  // namespace tallowmere::app
