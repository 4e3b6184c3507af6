/*
 * Builds a modal question from the words and callbacks the asker passes in, and runs the callback
 * of the button pressed. Each button goes through answer(), which closes the dialog and then calls
 * the action, if there is one. Escape takes QDialog's own path to reject() and runs no callback.
 */
#include "app/Library/DestructiveQuestionSheet.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/UI/Layouts.hpp"
#include "app/UI/PlainLabel.hpp"
#include "app/UI/Typography.hpp"

namespace tallowmere::app {

DestructiveQuestionSheet::DestructiveQuestionSheet(Question question, QWidget* parent)
    : QDialog(parent), question_(std::move(question)) {
  // Window modality blocks the parent window; without a parent there is none to block, so the
  // whole application is.
  setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
  setWindowTitle(question_.title);
  setAccessibleName(question_.title);
  setFixedWidth(420);

  auto* column = columnOn(this, 8, {20, 20, 20, 20});
  column->setSizeConstraint(QLayout::SetFixedSize);
  auto* title = plainTextLabel(question_.title, Typography::weighted(Typography::body(), QFont::DemiBold), this);
  title->setObjectName("question.title");
  // The fixed width makes long text wrap: 420 less the 20 margins on both sides leaves 380.
  title->setFixedWidth(380);
  auto* message = plainTextLabel(question_.message, Typography::callout(), this);
  message->setObjectName("question.message");
  message->setFixedWidth(380);
  column->addWidget(title);
  column->addWidget(message);

  auto* buttons = new QHBoxLayout;
  if (question_.other) {
    other_ = new QPushButton(question_.other->title, this);
    other_->setObjectName(question_.other->identifier);
    // Push buttons in a dialog are auto-default, so with the focus this one would take Return over
    // from the default button.
    other_->setAutoDefault(false);
    connect(other_, &QPushButton::clicked, this, [this] { answer(question_.other->act); });
    buttons->addWidget(other_);
  }
  // The stretch keeps the third choice at one end, apart from cancel and the act.
  buttons->addStretch(1);
  cancel_ = new QPushButton(question_.cancel, this);
  cancel_->setObjectName("question.cancel");
  act_ = new QPushButton(question_.act, this);
  act_->setObjectName(question_.actIdentifier);
  // The act is the default button: Return answers the question with it, Escape cancels. The
  // keyboard still reaches Cancel with Tab and Space.
  cancel_->setAutoDefault(false);
  act_->setDefault(true);
  connect(cancel_, &QPushButton::clicked, this, [this] { answer({}); });
  connect(act_, &QPushButton::clicked, this, [this] { answer(question_.confirm); });
  buttons->addWidget(cancel_);
  buttons->addWidget(act_);
  column->addLayout(buttons);
}

// Closes with reject() for the act too, so the dialog's result code does not tell the answers
// apart. The reference points into question_, so the sheet must not be destroyed before the action
// returns.
void DestructiveQuestionSheet::answer(const std::function<void()>& action) {
  // Closed first: the asker's action starts with the sheet already on its way out.
  reject();
  if (action) action();
}

}  // namespace tallowmere::app
