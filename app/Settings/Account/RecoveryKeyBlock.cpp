/*
 * Shows a recovery key and connects Copy to the shared clipboard helper and Save to the file
 * chooser. The block holds its own key, so both buttons work from that and not from the text on
 * screen. A copy is cleared on two paths, when the block is hidden and when it is destroyed.
 * Either helper may be null, and its button then does nothing.
 */
#include "app/Settings/Account/RecoveryKeyBlock.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/UI/AccountButtonRow.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/Typography.hpp"
#include "core/App/RecoveryKeyClipboard.hpp"
#include "core/App/RecoveryKeyFile.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Sentences/AccountAndNotificationSentences.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app::settings {

namespace {

// The characters one by one, so that a screen reader spells the key out.
}  // namespace

RecoveryKeyBlock::RecoveryKeyBlock(const Look& look, RecoveryKey key, L10n::Key keep,
                                   std::shared_ptr<RecoveryKeyClipboard> clipboard, std::shared_ptr<FileChooser> files,
                                   QWidget* parent)
    : QWidget(parent),
      look_(look),
      key_(std::move(key)),
      keep_(keep),
      clipboard_(std::move(clipboard)),
      files_(std::move(files)),
      keyBox_(new QLabel) {
  auto* column = columnOn(this, 12);

  const auto lines = key_.lines();
  keyBox_->setObjectName("account.sheet.recoveryKey");
  // Plain text keeps the label from guessing at markup, so the key is shown character for
  // character.
  keyBox_->setTextFormat(Qt::PlainText);
  keyBox_->setText(qText(lines[0].text()) + "\n" + qText(lines[1].text()));
  keyBox_->setTextInteractionFlags(Qt::NoTextInteraction);
  keyBox_->setAlignment(Qt::AlignCenter);
  // Fixed-width characters at title size keep the two lines of the key in step with each other.
  auto font = Typography::fixedWidthFont();
  font.setPointSizeF(Typography::title2().pointSizeF());
  keyBox_->setFont(font);
  keyBox_->setAccessibleName(qText(L10n::accountKeySpoken(look.strings, key_.characters().text())));
  keyBox_->setContentsMargins(14, 14, 14, 14);
  // The colours are written with their alpha part, so a translucent fill or separator stays
  // translucent in the style sheet. They are read once, from the look given at construction.
  keyBox_->setStyleSheet(QString("QLabel { color: %1; background: %2; border: 1px solid %3; border-radius: 8px; }")
                             .arg(look.colour(Palette::label).name(QColor::HexArgb),
                                  look.colour(Palette::cardFill).name(QColor::HexArgb),
                                  look.colour(Palette::separator).name(QColor::HexArgb)));
  column->addWidget(keyBox_);

  auto* buttons = innerRow(8);
  auto* copy = accountSecondaryButton(look.words(L10n::accountKeyCopy), look.appearance, "account.sheet.copy");
  auto* saveButton = accountSecondaryButton(look.words(L10n::accountKeySave), look.appearance, "account.sheet.save");
  // Copies the grouped form of the key, not the label's text with its line break.
  connect(copy, &QPushButton::clicked, this, [this] {
    if (clipboard_) clipboard_->copy(key_.grouped().text());
  });
  connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
  buttons->addStretch(1);
  buttons->addWidget(copy);
  buttons->addWidget(saveButton);
  buttons->addStretch(1);
  column->addLayout(buttons);
  column->addWidget(secondaryLabel(look, look.words(keep), nullptr, true));
}

// Needed beside hideEvent(): once this destructor has run, a hide during the base class's
// destruction no longer reaches the override.
RecoveryKeyBlock::~RecoveryKeyBlock() {
  if (clipboard_) clipboard_->clear();
}

void RecoveryKeyBlock::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (clipboard_) clipboard_->clear();
}

// Cancelling the chooser ends here with nothing written. The file's text is made from the key and
// the same sentence shown under the buttons; that temporary lives until the save call returns, so
// its view stays valid throughout.
void RecoveryKeyBlock::save() {
  if (!files_) return;
  const auto to = files_->chooseTextFile(*this, look_.words(L10n::accountKeyFileName));
  if (!to) return;
  // A file that cannot be written shows nothing: the key is still on screen to copy or save again.
  (void)RecoveryKeyFile::save(*to, RecoveryKeyFile::text(key_, look_.strings.words(keep_)).view());
}

}  // namespace tallowmere::app::settings
