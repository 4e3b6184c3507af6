/*
 * Builds a yes-or-no question and passes the reply to the caller's `answer`: false from the
 * secondary button, true from the primary one. All the work is in the constructor, which fills a
 * frame from top to bottom and then lays that frame over the whole widget.
 */
#include "app/Settings/Account/JoinSyncSheet.hpp"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/UI/AccountButtonRow.hpp"
#include "app/UI/AccountSheetFrame.hpp"
#include "app/UI/PrimaryButton.hpp"
#include "app/UI/Typography.hpp"
#include "core/Localization/Keys.hpp"

namespace tallowmere::app::settings {

JoinSyncSheet::JoinSyncSheet(const Look& look, std::function<void(bool)> answer, QWidget* parent) : QWidget(parent) {
  auto* frame = new AccountSheetFrame(look.words(L10n::joinSyncSheetHeading), std::nullopt, look.appearance, this);
  frame->setObjectName("account.joinSyncSheet");
  frame->add(plainLabel(look, look.words(L10n::joinSyncSheetBody), Typography::body(), Palette::label, nullptr, true));
  frame->add(plainLabel(look, look.words(L10n::joinSyncSheetNotNowNote), Typography::callout(),
                        Palette::cardSecondaryText, nullptr, true));
  auto* notNow = accountSecondaryButton(look.words(L10n::joinSyncSheetNotNow), look.appearance,
                                        "account.joinSyncSheet.notNow");
  auto* yes = new PrimaryButton(look.words(L10n::joinSyncSheetYes), look.appearance);
  yes->setObjectName("account.joinSyncSheet.yes");
  // Each lambda holds its own copy of `answer`, because the parameter is gone by the time a button
  // is clicked. It is called unchecked, so the caller must pass a callable function.
  connect(notNow, &QPushButton::clicked, this, [answer] { answer(false); });
  connect(yes, &QPushButton::clicked, this, [answer] { answer(true); });
  frame->add(new AccountButtonRow({}, {notNow, yes}));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(frame);
}

}  // namespace tallowmere::app::settings
