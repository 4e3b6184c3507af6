#include "app/Library/LibraryWindowKeys.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include "app/Record/Transcript/TurnHits.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryPlayer.hpp"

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

// The keypad flag comes with arrows on some keyboards; it is no modifier a person holds.
Qt::KeyboardModifiers held(const QKeyEvent& key) { return key.modifiers() & ~Qt::KeypadModifier; }

}  // namespace

LibraryWindowKeys::LibraryWindowKeys(QWidget& window, LibraryModel& library, std::function<const TurnHits&()> hits)
    : QObject(&window), window_(window), library_(library), hits_(std::move(hits)) {
  // Keys go to the focused view first; only the application sees them before it does.
  qApp->installEventFilter(this);
}

bool LibraryWindowKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
  const auto* widget = static_cast<QWidget*>(watched);
  if (widget->window() != &window_ || !window_.isActiveWindow()) return false;
  return take(static_cast<const QKeyEvent&>(*event));
}

bool LibraryWindowKeys::take(const QKeyEvent& key) {
  switch (key.key()) {
    case Qt::Key_Escape: return held(key) == Qt::NoModifier && escape();
    case Qt::Key_Up:
    case Qt::Key_Down: return arrow(key);
    case Qt::Key_Space: return held(key) == Qt::NoModifier && space();
    default: return false;
  }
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
  if (library_.editingVoice.get()) return false;
  const QWidget* focus = QApplication::focusWidget();
  if (isText(focus) && !wordsHaveKeyboard()) return false;
  if (!library_.selectedTurns.get().empty()) {
    library_.clearTurnSelection();
    return true;
  }
  if (library_.selectedVoice.get() && !isText(focus)) {
    library_.selectSpeaker(std::nullopt);
    return true;
  }
  return false;
}

bool LibraryWindowKeys::arrow(const QKeyEvent& key) {
  const auto modifiers = held(key);
  if (library_.selectedTurns.get().empty() || library_.editingVoice.get() || !wordsHaveKeyboard() ||
      (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
    return false;
  library_.moveSelection(key.key() == Qt::Key_Down ? 1 : -1, modifiers == Qt::ShiftModifier);
  return true;
}

bool LibraryWindowKeys::space() {
  const QWidget* focus = QApplication::focusWidget();
  if (isEditableText(focus)) return false;
  // With the images view focused, Space opens the selected image and does nothing more.
  if (library_.imagesViewFocused) {
    if (const auto& image = library_.selectedImage.get(); image && library_.presentImage) library_.presentImage(*image);
    return true;
  }
  if (!library_.showsPlayer() || library_.app().player().state() == LibraryPlayer::State::failed) return false;
  library_.togglePlayback();
  return true;
}

}  // namespace tallowmere::app
