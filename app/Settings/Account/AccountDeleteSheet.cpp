/*
 * Spells out what deleting the account removes, takes the password and a choice about local data,
 * and passes both to the account model. The constructor builds the page once; refresh() then words
 * the outcome and decides whether Delete is on. deleteAccount() runs the request and leaves
 * closing to closeWhenDone().
 */
#include "app/Settings/Account/AccountDeleteSheet.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/UI/AccountButtonRow.hpp"
#include "app/UI/AccountField.hpp"
#include "app/UI/BusyLine.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/PrimaryButton.hpp"
#include "app/UI/Typography.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/Localization/Keys.hpp"

namespace tallowmere::app::settings {

using Case = AccountOutcome::Case;

AccountDeleteSheet::AccountDeleteSheet(AccountSheetContext context, QWidget* parent) : AccountSheet(context, parent) {
  auto& frame = this->frame(words(L10n::accountDeleteHeading), std::nullopt);
  frame.add(list(L10n::accountDeleteGoes,
                 {L10n::accountDeleteGoesAccount, L10n::accountDeleteGoesDevices, L10n::accountDeleteGoesSynced,
                  L10n::accountDeleteGoesShared, L10n::accountDeleteGoesKey}));
  frame.add(list(L10n::accountDeleteStays, {L10n::accountDeleteStaysLocal}));

  auto [choice, choiceColumn] = columnWidget(4);
  alsoLocal_ = new QCheckBox(words(L10n::accountDeleteLocal));
  alsoLocal_->setObjectName("account.sheet.deleteLocal");
  alsoLocal_->setFont(Typography::body());
  setColour(alsoLocal_, look(), Palette::label);
  choiceColumn->addWidget(alsoLocal_);
  auto* detail = detailLine(L10n::accountDeleteLocalDetail);
  detail->setContentsMargins(20, 0, 0, 0);
  choiceColumn->addWidget(detail);
  frame.add(choice);

  password_ = refreshingField(L10n::accountPassword, "account.sheet.deletePassword",
                              {.secure = true, .accessibilityText = L10n::accountDeletePasswordAccessibility});
  frame.add(password_);
  frame.add(
      plainLabel(look(), words(L10n::accountDeleteCannotUndo), Typography::callout(), Palette::label, nullptr, true));
  refusal_ = refusalLine();
  frame.add(refusal_);

  busy_ = busyLine();
  delete_ = accountSecondaryButton(words(L10n::accountDeleteConfirm), appearance(), "account.sheet.deleteConfirm");
  connect(delete_, &QPushButton::clicked, this, [this] { deleteAccount(); });
  // Reversed: the safe answer is the default one, so Return keeps the account.
  auto* cancel = primaryButton(
      L10n::cancel, [this] { closeSheet(); }, "account.sheet.cancel");
  // Cancel is built here as the default button and not by cancelButton(), so Escape is tied to
  // closing by hand.
  setEscape([this] { closeSheet(); });
  frame.add(new AccountButtonRow({busy_}, {delete_, cancel}));
  refresh();
}

QWidget* AccountDeleteSheet::list(L10n::Key heading, std::initializer_list<L10n::Key> items) {
  auto [block, column] = columnWidget(4);
  column->addWidget(plainLabel(look(), words(heading), Typography::callout(), Palette::label));
  for (auto item : items) {
    // Each item is a row of its own, set in by 12 from the heading. The dot is aligned to the top
    // and the text takes the spare width, so a wrapped item keeps its dot beside the first line.
    auto [row, line] = rowWidget(8, {12, 0, 0, 0});
    auto* dot = secondaryLabel(look(), QString::fromUtf8("\u2022"));
    dot->setAccessibleName({});
    line->addWidget(dot, 0, Qt::AlignTop);
    line->addWidget(secondaryLabel(look(), words(item), nullptr, true), 1);
    column->addWidget(row);
  }
  return block;
}

void AccountDeleteSheet::deleteAccount() {
  if (!delete_->isEnabled()) return;
  // Both answers are copied out before the request starts, so a tick or keystroke made while it is
  // under way does not change what is sent.
  const bool alsoLocal = alsoLocal_->isChecked();
  const auto password = password_->text().toStdString();
  run([this, alsoLocal, password](auto done) { account().deleteAccount(alsoLocal, password, std::move(done)); },
      [this](AccountOutcome outcome) {
        // An empty field keeps Delete off in refresh(), so a wrong password has to be typed anew.
        // After other refusals the text stays for another try.
        if (outcome.what == Case::currentPasswordWrong) password_->setText({});
        closeWhenDone(outcome);
      });
}

void AccountDeleteSheet::refresh() {
  password_->setRefusal(sentenceFor({Case::currentPasswordWrong}));
  // The wrong password is already said at its field, so currentPasswordWrong leaves this line
  // empty, while an unreachable service, for example, is worded here.
  const auto general = outcomeIs(Case::currentPasswordWrong) ? std::nullopt : sentence();
  refusal_->setSentence(general);
  delete_->setEnabled(!busy() && !password_->text().isEmpty());
  showBusy(busy_, L10n::accountBusyDelete);
}

}  // namespace tallowmere::app::settings
