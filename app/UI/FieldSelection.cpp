/*
 * Puts a text field's selection or caret in place shortly after focus arrives, then watches over
 * it for a while. settle() waits for the mouse buttons to be up and the focus to be there, applies
 * the wanted state and hands a shared Hold to tick(), which reschedules itself until something
 * ends the watch. All waiting goes through the given Schedule.
 */
#include "app/UI/FieldSelection.hpp"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace tallowmere::app::FieldSelection {
namespace {

void apply(QLineEdit& field, Wanted wanted) {
  if (wanted == Wanted::caretAtEnd) {
    field.deselect();
    field.setCursorPosition(int(field.text().size()));
  } else {
    field.selectAll();
  }
}

// Notes that the person acted on the field: any click, any key but Ctrl+C (copying the selection
// must not undo it).
class PersonActed : public QObject {
 public:
  bool acted = false;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) acted = true;
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      const bool copy = key->key() == Qt::Key_C && key->modifiers() == Qt::ControlModifier;
      if (!copy) acted = true;
    }
    // False lets the event go on to the field: the filter only watches.
    return false;
  }
};

// Kept alive by the scheduled step that holds the shared pointer. The QPointer turns null if the
// field is destroyed in the meantime.
struct Hold {
  QPointer<QLineEdit> field;
  QString text;
  Wanted wanted;
  std::unique_ptr<PersonActed> watch;
  Schedule schedule;
};

// With 20 ticks of 25 ms, corrections can come from 25 to 500 ms after the selection was placed;
// the call with `left` at 0, at 525 ms, only takes the filter away.
void tick(std::shared_ptr<Hold> hold, int left) {
  QLineEdit* field = hold->field;
  const bool goesOn = field && field->hasFocus() && !hold->watch->acted && left > 0 && field->text() == hold->text;
  if (!goesOn) {
    if (field) field->removeEventFilter(hold->watch.get());
    hold->watch.reset();
    return;
  }
  if (hold->wanted == Wanted::caretAtEnd) {
    if (field->hasSelectedText() || field->cursorPosition() != field->text().size()) apply(*field, Wanted::caretAtEnd);
  } else if (!field->hasSelectedText()) {
    // A partial selection the person made stays; only an emptied one is selected again.
    field->selectAll();
  }
  hold->schedule(stepMilliseconds, [hold, left] { tick(hold, left - 1); });
}

}  // namespace

void later(int milliseconds, std::function<void()> step) { QTimer::singleShot(milliseconds, std::move(step)); }

void settle(QLineEdit* field, Wanted wanted, int triesLeft, Schedule schedule) {
  QPointer<QLineEdit> guarded(field);
  // Even the first attempt goes through the schedule, so with `later` the handling of the focus
  // event finishes before the selection is touched.
  schedule(0, [guarded, wanted, triesLeft, schedule] {
    QLineEdit* target = guarded;
    if (!target) return;
    if (QGuiApplication::mouseButtons() != Qt::NoButton || !target->hasFocus()) {
      // When the count reaches 0 the attempt is given up and the selection stays as it is.
      if (triesLeft > 0) {
        schedule(stepMilliseconds, [guarded, wanted, triesLeft, schedule] {
          if (guarded) settle(guarded, wanted, triesLeft - 1, schedule);
        });
      }
      return;
    }
    apply(*target, wanted);
    auto hold =
        std::make_shared<Hold>(Hold{guarded, target->text(), wanted, std::make_unique<PersonActed>(), schedule});
    target->installEventFilter(hold->watch.get());
    schedule(stepMilliseconds, [hold] { tick(hold, ticks); });
  });
}

}  // namespace tallowmere::app::FieldSelection
