#pragma once

#include <QObject>
#include <functional>
#include <string>

class QPlainTextEdit;

namespace tallowmere::app::reports {

// Keeps a plain-text field and a model's text alike both ways. The person's edits reach `typed`;
// `show` puts the model's text in the field only when it differs, the caret at its end, and that
// writing is not taken for an edit. It is a child of its field and goes with it.
class FieldTextMirror : public QObject {
 public:
  FieldTextMirror(QPlainTextEdit& field, std::function<void(const std::string& text)> typed);
  void show(const std::string& text);

 private:
  QPlainTextEdit& field_;
  bool writing_ = false;
};

}  // namespace tallowmere::app::reports
