/*
 * Builds a small fixed-width window and turns what the person does in it into one of two hooks.
 * The quit button and closing the window both lead to the quit hook, the other button to
 * continueWithout. Pressing a button neither hides nor closes the window by itself; that is left
 * to whoever supplied the hooks.
 */
#include "app/Shell/KeyringWaitWindow.hpp"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Localization/Keys.hpp"

#include "app/UI/Layouts.hpp"

namespace tallowmere::app {

KeyringWaitWindow::KeyringWaitWindow(const std::function<std::string(std::string_view key)>& words, Hooks hooks)
    : hooks_(std::move(hooks)) {
  const auto text = [&](std::string_view key) { return QString::fromStdString(words(key)); };
  setWindowTitle(text(L10n::keyringWaitWindowTitle.literal));
  auto* title = new QLabel(text(L10n::keyringWaitTitle.literal));
  title->setTextFormat(Qt::PlainText);
  auto font = title->font();
  font.setBold(true);
  font.setPointSizeF(font.pointSizeF() * 1.2);
  title->setFont(font);
  auto* detail = new QLabel(text(L10n::keyringWaitDetail.literal));
  // Plain text shows the catalogue's words as written; left to detect the format, a label could
  // take them for markup.
  detail->setTextFormat(Qt::PlainText);
  detail->setWordWrap(true);
  quit_ = new QPushButton(text(L10n::keyringWaitQuit.literal));
  continue_ = new QPushButton(text(L10n::keyringWaitContinue.literal));
  // Waiting on is what the person most likely wants: no button is pressed by Return.
  quit_->setAutoDefault(false);
  continue_->setAutoDefault(false);
  connect(quit_, &QPushButton::clicked, this, [this] {
    if (hooks_.quit) hooks_.quit();
  });
  connect(continue_, &QPushButton::clicked, this, [this] {
    if (hooks_.continueWithout) hooks_.continueWithout();
  });

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(quit_);
  buttons->addWidget(continue_);
  auto* layout = columnOn(this, 10, {20, 20, 20, 16});
  layout->addWidget(title);
  layout->addWidget(detail);
  layout->addSpacing(6);
  layout->addLayout(buttons);
  setFixedWidth(440);
}

void KeyringWaitWindow::present() {
  show();
  raise();
  activateWindow();
}

// Closing the only window of a program that has nothing else yet is quitting it.
void KeyringWaitWindow::closeEvent(QCloseEvent* event) {
  // The close is accepted before the hook runs. A quit hook that itself closes this window from
  // the button comes through here and is called a second time, so it must bear that.
  event->accept();
  if (hooks_.quit) hooks_.quit();
}

}  // namespace tallowmere::app
