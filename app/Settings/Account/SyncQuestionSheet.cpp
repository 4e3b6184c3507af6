/*
 * Turns a set of word keys into an account sheet with a heading, body paragraphs, a note and two
 * buttons. A factory picks the keys, and the constructor looks them up through the Look it is
 * given and builds the widgets once. A press passes true or false to the caller's function, and
 * nothing here closes the sheet.
 */
#include "app/Settings/Account/SyncQuestionSheet.hpp"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/UI/AccountButtonRow.hpp"
#include "app/UI/AccountSheetFrame.hpp"
#include "app/UI/PrimaryButton.hpp"
#include "app/UI/Typography.hpp"

namespace tallowmere::app::settings {

// The values follow the order of the struct's fields. Neighbouring keys share a type, so two of
// them swapped would still compile and show the wrong words.
SyncQuestion SyncQuestion::recordings() {
  return {L10n::recordingsSheetHeading,    {L10n::recordingsSheetBody, L10n::recordingsSheetFetched},
          L10n::recordingsSheetNotNowNote, L10n::recordingsSheetNotNow,
          L10n::recordingsSheetYes,        "recordingsSheet"};
}

SyncQuestion SyncQuestion::joining() {
  return {L10n::joinSyncSheetHeading, {L10n::joinSyncSheetBody}, L10n::joinSyncSheetNotNowNote,
          L10n::joinSyncSheetNotNow,  L10n::joinSyncSheetYes,    "joinSyncSheet"};
}

SyncQuestionSheet::SyncQuestionSheet(const Look& look, const SyncQuestion& question, std::function<void(bool)> answer,
                                     QWidget* parent)
    : QWidget(parent) {
  // With the name "joinSyncSheet" the sheet is "account.joinSyncSheet" and its buttons end in
  // ".notNow" and ".yes".
  const auto name = "account." + question.name;
  auto* frame = new AccountSheetFrame(look.words(question.heading), std::nullopt, look.appearance, this);
  frame->setObjectName(QString::fromStdString(name));
  for (const auto& key : question.body) frame->add(titleLabel(look, look.words(key), nullptr, true));
  frame->add(secondaryLabel(look, look.words(question.notNowNote), nullptr, true));
  auto* notNow = accountSecondaryButton(look.words(question.notNow), look.appearance, (name + ".notNow").c_str());
  auto* yes = new PrimaryButton(look.words(question.yes), look.appearance);
  yes->setObjectName(QString::fromStdString(name + ".yes"));
  // Both lambdas hold their own copy of the function, which is called unchecked and so must not be
  // empty.
  connect(notNow, &QPushButton::clicked, this, [answer] { answer(false); });
  connect(yes, &QPushButton::clicked, this, [answer] { answer(true); });
  frame->add(new AccountButtonRow({}, {notNow, yes}));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(frame);
}

}  // namespace tallowmere::app::settings
