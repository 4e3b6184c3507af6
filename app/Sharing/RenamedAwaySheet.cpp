/*
 * Fills the sheet from top to bottom with the question, a quieter detail, a failure line and two
 * buttons. Leaving calls its callback directly, while withdrawing goes through the base's attempt
 * helper together with the failure line. Neither handler here closes the sheet.
 */
#include "app/Sharing/RenamedAwaySheet.hpp"

#include <QLabel>
#include <QPushButton>

#include "app/Sharing/SharingLine.hpp"
#include "app/UI/AccountSheetFrame.hpp"
#include "app/UI/PrimaryButton.hpp"
#include "app/UI/QtText.hpp"
#include "app/UI/Typography.hpp"
#include "core/Appearance/Palette.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {

RenamedAwaySheet::RenamedAwaySheet(Shown shown, const L10n::Strings& strings, const ShareDates& dates,
                                   Appearance appearance, Acts acts, QWidget* parent)
    : SharingSheet(
          qText(strings.fill(L10n::everyMeetingRenamedTitleFormat, {L10n::Argument::text("name", shown.name)})),
          "library.everyMeeting.renamedSheet", appearance, parent),
      acts_(std::move(acts)) {
  using L10n::Argument;
  // Without a timestamp the date is an empty text, so the sentence is still filled, with nothing
  // in the date's place.
  body_ = addLine(qText(strings.fill(L10n::everyMeetingRenamedBodyFormat,
                                     {Argument::text("name", shown.name),
                                      Argument::text("date", dates.longDate(shown.sharedAt).toStdString())})),
                  Typography::body(), Palette::label, "library.everyMeeting.renamedSheet.body");
  addLine(qText(strings.fill(L10n::everyMeetingRenamedDetailFormat, {Argument::text("name", shown.name)})),
          Typography::callout(), Palette::cardSecondaryText);
  // Kept as a member because each later withdrawal attempt is handed this same label.
  failure_ = sharingFailureLine(strings, appearance, "library.everyMeeting.renamedSheet.failed");
  frame().add(failure_);

  withdraw_ =
      button(qText(strings.words(L10n::everyMeetingRenamedWithdraw)), "library.everyMeeting.renamedSheet.withdraw");
  leave_ =
      primaryButton(qText(strings.words(L10n::everyMeetingRenamedLeave)), "library.everyMeeting.renamedSheet.leave");
  connect(withdraw_, &QPushButton::clicked, this, [this] { withdraw(); });
  // The sheet is the connection's context object, so the handler cannot run once the sheet is
  // destroyed.
  connect(leave_, &QPushButton::clicked, this, [this] {
    if (acts_.leave) acts_.leave();
  });
  // No cancel button is registered before this, unlike in ShareAskSheet.
  addButtons({withdraw_, leave_});
}

void RenamedAwaySheet::withdraw() {
  // With no act given, a press does nothing, and the failure line is not touched.
  if (!acts_.withdraw) return;
  // Not disabled meanwhile: each press asks again.
  attemptShowingFailure(acts_.withdraw, *failure_, [](bool) {});
}

}  // namespace tallowmere::app
