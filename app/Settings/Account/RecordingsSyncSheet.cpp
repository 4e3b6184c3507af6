/*
 * Builds the question about existing recordings in its constructor: two body paragraphs, a quieter
 * note, then the two buttons. A click calls the caller's `answer` with true or false and changes
 * nothing on the sheet itself, so whatever follows is the callback's work.
 */
#include "app/Settings/Account/RecordingsSyncSheet.hpp"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/UI/AccountButtonRow.hpp"
#include "app/UI/AccountSheetFrame.hpp"
#include "app/UI/PrimaryButton.hpp"
#include "app/UI/Typography.hpp"
#include "core/Localization/Keys.hpp"

namespace tallowmere::app::settings {

RecordingsSyncSheet::RecordingsSyncSheet(const Look& look, std::function<void(bool)> answer, QWidget* parent)
    : QWidget(parent) {
  auto* frame = new AccountSheetFrame(look.words(L10n::recordingsSheetHeading), std::nullopt, look.appearance, this);
  frame->setObjectName("account.recordingsSheet");
  // The paragraphs appear in the order of the keys in this list.
  for (auto key : {L10n::recordingsSheetBody, L10n::recordingsSheetFetched})
    frame->add(plainLabel(look, look.words(key), Typography::body(), Palette::label, nullptr, true));
  frame->add(plainLabel(look, look.words(L10n::recordingsSheetNotNowNote), Typography::callout(),
                        Palette::cardSecondaryText, nullptr, true));
  auto* notNow = accountSecondaryButton(look.words(L10n::recordingsSheetNotNow), look.appearance,
                                        "account.recordingsSheet.notNow");
  auto* yes = new PrimaryButton(look.words(L10n::recordingsSheetYes), look.appearance);
  yes->setObjectName("account.recordingsSheet.yes");
  // `answer` is copied into both lambdas and so outlives the constructor. Having the sheet as
  // context ends the connections with it. The function is called without a check and must not be
  // empty.
  connect(notNow, &QPushButton::clicked, this, [answer] { answer(false); });
  connect(yes, &QPushButton::clicked, this, [answer] { answer(true); });
  frame->add(new AccountButtonRow({}, {notNow, yes}));
  auto* column = new QVBoxLayout(this);
  // Zero margins let the frame reach the sheet's edges; the layout's default ones would leave a
  // strip around it.
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(frame);
}

}  // namespace tallowmere::app::settings
