/*
 * Fills the sharing sheet with the words of the request, a failure line and the Cancel and Ask
 * buttons, then runs the request when Ask is pressed. The outcome comes back through one callback,
 * which closes the sheet on success and makes Ask usable again. Cancel goes straight to the close
 * act and does not touch a running request.
 */
#include "app/Sharing/EveryMeetingAskSheet.hpp"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/UI/AccountSheetFrame.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/PrimaryButton.hpp"
#include "app/UI/QtText.hpp"
#include "app/UI/Typography.hpp"
#include "core/Appearance/Palette.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {

EveryMeetingAskSheet::EveryMeetingAskSheet(const std::string& name, const L10n::Strings& strings, Appearance appearance,
                                           Acts acts, QWidget* parent)
    : SharingSheet(qText(strings.words(L10n::everyMeetingAskTitle)), "library.everyMeeting.askSheet", appearance,
                   parent),
      acts_(std::move(acts)) {
  using L10n::Argument;
  // The explaining lines share a column of their own, so they stand 4 apart whatever spacing the
  // sheet's frame uses.
  auto [words, column] = columnWidget(4);
  column->addWidget(line(qText(strings.fill(L10n::everyMeetingAskBodyFormat, {Argument::text("name", name)})),
                         Typography::body(), Palette::label));
  column->addWidget(
      line(qText(strings.words(L10n::everyMeetingAskBoth)), Typography::callout(), Palette::cardSecondaryText));
  column->addWidget(line(qText(strings.fill(L10n::everyMeetingAskUntilFormat, {Argument::text("name", name)})),
                         Typography::callout(), Palette::cardSecondaryText));
  frame().add(words);
  failure_ = addLine(qText(strings.words(L10n::everyMeetingAskFailed)), Typography::callout(), Palette::libraryNeedsYou,
                     "library.everyMeeting.askSheet.failed");
  // The line is made up front and hidden, ready for ask() to hand to each attempt.
  failure_->hide();

  cancel_ = button(qText(strings.words(L10n::everyMeetingAskCancel)), "library.everyMeeting.askSheet.cancel");
  ask_ = primaryButton(qText(strings.fill(L10n::everyMeetingAskSendFormat, {Argument::text("name", name)})),
                       "library.everyMeeting.askSheet.ask");
  setCancel(cancel_, [this] {
    if (acts_.close) acts_.close();
  });
  connect(ask_, &QPushButton::clicked, this, [this] { ask(); });
  addButtons({cancel_, ask_});
}

void EveryMeetingAskSheet::ask() {
  // A disabled Ask means a request is still running, so a second call cannot send another.
  if (!acts_.ask || !ask_->isEnabled()) return;
  // This comes before the attempt starts, so that one answering at once still leaves Ask enabled
  // at the end.
  ask_->setEnabled(false);
  attemptShowingFailure(acts_.ask, *failure_, [this](bool succeeded) {
    if (succeeded && acts_.close) acts_.close();
    ask_->setEnabled(true);
  });
}

}  // namespace tallowmere::app
