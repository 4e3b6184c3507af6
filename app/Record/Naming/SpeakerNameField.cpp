/*
 * Turns what the person does in a line edit into calls on actions set from outside, any of which
 * may be left empty. Edits arrive through the textEdited signal, Return, Escape and the arrows
 * through keyPressEvent, and the Tab keys one step earlier through event. Text put in by `open` or
 * `showText` is not reported back as an edit.
 */
#include "app/Record/Naming/SpeakerNameField.hpp"

#include <QKeyEvent>

#include "app/UI/Typography.hpp"

namespace tallowmere::app {

SpeakerNameField::SpeakerNameField(QWidget* parent) : QLineEdit(parent) {
  setObjectName("library.speaker.field");
  setFrame(false);
  setFont(Typography::speakerFieldFont());
  setAttribute(Qt::WA_MacShowFocusRect, false);
  // textEdited fires for the person's edits but not for setText, so text the host writes cannot
  // loop back into `change`.
  connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (change) change(text.toStdString());
  });
}

void SpeakerNameField::open(const QString& text, bool typed) {
  setText(text);
  setFocus(Qt::OtherFocusReason);
  if (typed)
    setCursorPosition(static_cast<int>(text.size()));
  else
    selectAll();
}

void SpeakerNameField::showText(const QString& shown) {
  // Setting an equal text again would still throw the insertion point to the end, for instance
  // while a letter is being put into the middle of the name.
  if (shown == text() || shown.isEmpty()) return;
  setText(shown);
  setCursorPosition(static_cast<int>(shown.size()));
}

void SpeakerNameField::keyPressEvent(QKeyEvent* event) {
  auto run = [](const std::function<void()>& action) {
    if (action) action();
  };
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      run(submit);
      emit closed();
      return;
    case Qt::Key_Escape:
      run(cancel);
      emit closed();
      return;
    case Qt::Key_Down:
      // The arrows are used up here even when no action is set, so they never reach the line edit.
      if (move) move(1);
      return;
    case Qt::Key_Up:
      if (move) move(-1);
      return;
    default:
      QLineEdit::keyPressEvent(event);
  }
}

// Tab and Shift-Tab keep the name and then move the focus on as usual; they never reach
// keyPressEvent, the widget's focus chain takes them first.
bool SpeakerNameField::event(QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Unlike Return, this path does not emit `closed`; the event goes on to the base class, which
    // moves the focus.
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && submit) submit();
  }
  return QLineEdit::event(event);
}

}  // namespace tallowmere::app
