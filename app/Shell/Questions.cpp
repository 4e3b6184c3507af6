/*
 * Each question builds a warning box through one shared helper, adds its own two buttons, runs the
 * box modally and compares the clicked button with the one that acts. Any other way out counts as
 * the cautious answer. The words come from the caller's lookup, so nothing here holds a language
 * or other state between calls.
 */
#include "app/Shell/Questions.hpp"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "core/Localization/Keys.hpp"

namespace tallowmere::app::Questions {
namespace {

QString text(const Words& words, std::string_view key) { return QString::fromStdString(words(key)); }

// The caller owns the returned box and must hold it in a smart pointer, as the three questions do.
QMessageBox* makeBox(const QString& title) {
  auto* box = new QMessageBox;
  // Closing must not delete the box: `clickedButton` is read after `exec` returns, and the
  // `unique_ptr` then frees it.
  box->setAttribute(Qt::WA_DeleteOnClose, false);
  // Plain text keeps a title such as "<b>Plan</b>" from being read as markup.
  box->setTextFormat(Qt::PlainText);
  box->setIcon(QMessageBox::Warning);
  box->setWindowTitle(QApplication::applicationDisplayName());
  box->setText(title);
  return box;
}

}  // namespace

QuitCoordinator::Answer askToQuit(const Words& words) {
  std::unique_ptr<QMessageBox> box(makeBox(text(words, L10n::quitTitle.literal)));
  auto* finish = box->addButton(text(words, L10n::quitFinish.literal), QMessageBox::AcceptRole);
  auto* keep = box->addButton(text(words, L10n::quitKeep.literal), QMessageBox::RejectRole);
  box->setDefaultButton(finish);
  box->setEscapeButton(keep);
  box->setObjectName("alert.quit");
  box->exec();
  return box->clickedButton() == finish ? QuitCoordinator::Answer::finish : QuitCoordinator::Answer::keep;
}

bool askToDiscard(const Words& words, const std::string& detail) {
  std::unique_ptr<QMessageBox> box(makeBox(text(words, L10n::discardTitle.literal)));
  box->setInformativeText(QString::fromStdString(detail));
  auto* discard = box->addButton(text(words, L10n::discardConfirm.literal), QMessageBox::DestructiveRole);
  auto* keep = box->addButton(text(words, L10n::discardKeep.literal), QMessageBox::RejectRole);
  // Return must never throw a recording away: it answers keep, as Escape does.
  box->setDefaultButton(keep);
  box->setEscapeButton(keep);
  box->setObjectName("alert.discard");
  box->exec();
  // The buttons belong to the box, so this pointer stays valid until the box goes at return.
  return box->clickedButton() == discard;
}

bool askHeldDeletion(const Words& words, const std::string& title, const std::string& body) {
  std::unique_ptr<QMessageBox> box(makeBox(QString::fromStdString(title)));
  // The caller's body comes first, then a blank line, then the fixed sentence.
  box->setInformativeText(QString::fromStdString(body + "\n\n" + words(L10n::deletionAlertKept.literal)));
  auto* keep = box->addButton(text(words, L10n::deletionAlertKeep.literal), QMessageBox::AcceptRole);
  keep->setObjectName("alert.deletion.keep");
  auto* trash = box->addButton(text(words, L10n::deletionAlertTrash.literal), QMessageBox::DestructiveRole);
  trash->setObjectName("alert.deletion.trash");
  // Only the pointer (or the button's own shortcut) moves records to the Trash.
  box->setDefaultButton(keep);
  box->setEscapeButton(keep);
  box->setObjectName("alert.deletion");
  box->exec();
  return box->clickedButton() == trash;
}

}  // namespace tallowmere::app::Questions
