/*
 * Passes edits of the field to a callback and writes text back; skipping equal text leaves the
 * caret alone while the person types.
 */
#include "app/Reports/FieldTextMirror.hpp"

#include <QPlainTextEdit>

#include "app/UI/QtText.hpp"

namespace tallowmere::app::reports {

FieldTextMirror::FieldTextMirror(QPlainTextEdit& field, std::function<void(const std::string& text)> typed)
    : QObject(&field), field_(field) {
  connect(&field, &QPlainTextEdit::textChanged, this, [this, typed = std::move(typed)] {
    if (writing_) return;
    typed(field_.toPlainText().toStdString());
  });
}

void FieldTextMirror::show(const std::string& text) {
  const auto shown = qText(text);
  if (field_.toPlainText() == shown) return;
  // setPlainText emits textChanged before it returns, so the flag must be up around it.
  writing_ = true;
  field_.setPlainText(shown);
  field_.moveCursor(QTextCursor::End);
  writing_ = false;
}

}  // namespace tallowmere::app::reports
