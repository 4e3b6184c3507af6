/*
 * Lays out the ask as a column of text lines, a row of buttons and a failure line, and runs the
 * chosen answer. Both buttons lead to act(), which locks them, starts the attempt and leaves a
 * callback to unlock them and show a failure. A successful answer changes nothing else here:
 * taking the block away is left to its owner.
 */
#include "app/Sharing/EveryMeetingAnswer.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Sharing/SharingLine.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/QtText.hpp"
#include "app/UI/Typography.hpp"
#include "core/Appearance/Palette.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {
namespace {

// The button is made without a parent; it gets one when its row joins the block's column.
QPushButton* everyMeetingAnswerButton(const QString& text, const char* identifier) {
  auto* button = new QPushButton(text);
  button->setObjectName(identifier);
  button->setFont(Typography::callout());
  // Ordinary buttons: Return presses neither.
  button->setAutoDefault(false);
  button->setDefault(false);
  return button;
}

}  // namespace

EveryMeetingAnswer::EveryMeetingAnswer(const std::string& name, bool offersNotNow, const L10n::Strings& strings,
                                       Appearance appearance, Acts acts, QWidget* parent)
    : QWidget(parent), acts_(std::move(acts)) {
  using L10n::Argument;
  setObjectName("library.heading.everyMeeting.answer");
  auto* column = columnOn(this, 4);
  const auto named = Argument::text("name", name);
  column->addWidget(sharingLine(qText(strings.fill(L10n::everyMeetingAnswerTitleFormat, {named})),
                                Typography::callout(), Palette::librarySecondaryText, appearance, nullptr, false));
  auto* title = sharingLine(qText(strings.words(L10n::everyMeetingAskTitle)),
                            Typography::weighted(Typography::body(), QFont::DemiBold), Palette::label, appearance);
  title->setAccessibleDescription("heading");
  column->addWidget(title);
  column->addWidget(sharingLine(qText(strings.fill(L10n::everyMeetingAnswerBodyFormat, {named})), Typography::callout(),
                                Palette::label, appearance));
  column->addWidget(sharingLine(qText(strings.words(L10n::everyMeetingAnswerTheirs)), Typography::callout(),
                                Palette::librarySecondaryText, appearance));
  auto* buttons = innerRow(10);
  // Where Not Now is not offered, notNow_ stays null, which is why act() tests it before each use.
  if (offersNotNow) {
    notNow_ = everyMeetingAnswerButton(qText(strings.words(L10n::everyMeetingAnswerNotNow)),
                                       "library.heading.everyMeeting.answer.notNow");
    connect(notNow_, &QPushButton::clicked, this, [this] { act(acts_.notNow); });
    buttons->addWidget(notNow_);
  }
  agree_ = everyMeetingAnswerButton(qText(strings.words(L10n::everyMeetingAnswerAgree)),
                                    "library.heading.everyMeeting.answer.agree");
  connect(agree_, &QPushButton::clicked, this, [this] { act(acts_.agree); });
  buttons->addWidget(agree_);
  buttons->addStretch(1);
  column->addLayout(buttons);
  failure_ = sharingFailureLine(strings, appearance, "library.heading.everyMeeting.answer.failed");
  column->addWidget(failure_);
}

// An empty attempt returns before the buttons are locked, since no callback would come to unlock
// them.
void EveryMeetingAnswer::act(const SharingAttempt& work) {
  if (!work) return;
  // A failure line left from the last attempt goes before the new one starts. The buttons are also
  // locked first, because an attempt may answer before work() returns, and locking afterwards
  // would leave them disabled.
  failure_->hide();
  agree_->setEnabled(false);
  if (notNow_) notNow_->setEnabled(false);
  // The answer may come after the block is gone, for example when EveryMeetingHeadLines deletes it
  // for a different ask, so the callback holds a QPointer and does nothing once that is null.
  work([self = QPointer(this)](bool succeeded) {
    if (!self) return;
    if (!succeeded) self->failure_->show();
    self->agree_->setEnabled(true);
    if (self->notNow_) self->notNow_->setEnabled(true);
  });
}

}  // namespace tallowmere::app
