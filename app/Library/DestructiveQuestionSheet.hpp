#pragma once

#include <QDialog>
#include <functional>
#include <optional>

class QPushButton;

namespace tallowmere::app {

// The one question the library window asks before something that cannot be taken back: a
// heading, a sentence of detail, cancel, the destructive act and optionally a milder third
// choice. Every word comes from the asker, already localised, and is shown as plain text. Return
// and Escape both answer with cancel: nothing is lost by a key pressed out of habit. Every button
// closes the sheet before its own action runs.
class DestructiveQuestionSheet final : public QDialog {
  Q_OBJECT
  // The tests' way to its parts (app/Library/tests/LibraryViewParts.hpp).
  friend class DestructiveQuestionSheetParts;

 public:
  struct Other {
    QString title;
    QString identifier;
    std::function<void()> act;
  };
  struct Question {
    QString title;
    QString message;
    QString act;
    QString actIdentifier;
    QString cancel;
    std::optional<Other> other;
    std::function<void()> confirm;
  };

  DestructiveQuestionSheet(Question question, QWidget* parent);

  QPushButton* cancelButton() const { return cancel_; }

 private:
  void answer(const std::function<void()>& action);

  Question question_;
  QPushButton* act_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* other_ = nullptr;
};

}  // namespace tallowmere::app
