/*
 * Draws the account's sync state in a card and passes the switch to the model. Two paths redraw
 * it: update(), called from outside with the locked state, and a one-second timer that rewords
 * relative times while the card is visible. Both go through showStatus() and showLooks(), which
 * compare with what is on screen before setting anything.
 */
#include "app/Settings/Account/SyncCard.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <chrono>

#include "app/UI/Layouts.hpp"
#include "app/UI/LoadingMark.hpp"
#include "app/UI/Typography.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/AccountModel/AccountSync.hpp"
#include "core/App/AccountTabWords.hpp"
#include "core/Localization/Keys.hpp"

namespace tallowmere::app::settings {

SyncCard::SyncCard(const Look& look, AccountModel& account, std::function<void()> lookNow, QWidget* parent)
    : SettingsCard(look, 9, parent), look_(look), account_(account) {
  setObjectName("account.sync");
  auto [row, line] = rowWidget(10);
  row->setMinimumHeight(22);
  auto* title = titleLabel(look, look.words(L10n::accountSync));
  title->setAccessibleName({});
  line->addWidget(title);
  line->addStretch(1);
  mark_ = new LoadingMark(look.strings, 12, platform::DesktopLook{look.appearance});
  mark_->setAccessibleName({});
  line->addWidget(mark_);
  state_ = secondaryLabel(look, {}, "account.sync.state");
  line->addWidget(state_);
  switch_ = switchControl(look, look.words(L10n::accountSync), "account.sync.switch");
  connect(switch_, &QCheckBox::toggled, this, [this](bool on) { account_.sync().setSync(on); });
  line->addWidget(switch_);
  addRow(row);
  looksRow_ = new QWidget;
  looksRow_->setObjectName("account.sync.looksRow");
  auto* looksLine = rowOn(looksRow_, 10);
  looks_ = secondaryLabel(look, {}, "account.sync.looks", true);
  looksLine->addWidget(looks_, 1);
  // The callback is moved into the button's lambda; if it is empty, a click does nothing.
  syncNow_ = smallButton(look, look.words(L10n::syncNow), "account.sync.now", *this, [lookNow = std::move(lookNow)] {
    if (lookNow) lookNow();
  });
  looksLine->addWidget(syncNow_, 0, Qt::AlignTop);
  addRow(looksRow_);
  // Shown only while this computer's clock is off from the service's: nothing moves otherwise.
  clockLine_ = secondaryLabel(look, {}, "account.sync.clock", true);
  clockLine_->setVisible(false);
  addRow(clockLine_);
  addRow(secondaryLabel(look, look.words(L10n::accountPromise), nullptr, true));
  clock_.setInterval(1000);
  // A card the tab has let go of waits hidden for its deletion, after its account may be gone.
  connect(&clock_, &QTimer::timeout, this, [this] {
    if (!isVisible()) return;
    showStatus();
    showLooks();
  });
  clock_.start();
}

// `locked_` is stored first because showStatus() and looksNow() read it. `looksShown_` is empty
// until the first showLooks(), and an empty optional never equals a value, so the first update
// draws those lines even when sync is off.
void SyncCard::update(bool locked) {
  locked_ = locked;
  showChecked(switch_, account_.sync().syncOn());
  switch_->setEnabled(!locked);
  showStatus();
  if (looksNow() != looksShown_) showLooks();
}

// Locked counts as off here, whatever the model's switch says.
SyncCard::Looks SyncCard::looksNow() const {
  return {!locked_ && account_.sync().syncOn(), account_.sync().syncLooks(), account_.sync().clockOffMinutes()};
}

// Locked, a default status stands in for the model's, so progress still being reported does not
// show.
void SyncCard::showStatus() {
  const SyncStatus status = locked_ ? SyncStatus{} : account_.sync().syncStatus();
  const auto words = qText(AccountTabWords::syncState(status, account_.now(), look_.strings,
                                                      ServiceWords::of(account_.environment().account.serviceInUse)));
  if (state_->text() != words) state_->setText(words);
  const bool moving = status.isMoving();
  // isVisibleTo() tells whether the mark would show if the card did. isVisible() would be false
  // for everything in a hidden card and make this comparison wrong.
  if (mark_->isVisibleTo(this) != moving) mark_->setVisible(moving);
}

// Records what it is about to draw, so update() can skip the next call if nothing has changed.
// With sync off both texts become empty, which also hides the clock line.
void SyncCard::showLooks() {
  looksShown_ = looksNow();
  const bool on = looksShown_->on;
  if (looksRow_->isVisibleTo(this) != on) looksRow_->setVisible(on);
  const auto looks =
      on ? qText(AccountTabWords::syncLooks(looksShown_->looks, account_.now(), look_.strings)) : QString{};
  if (looks_->text() != looks) looks_->setText(looks);
  const auto clock = on ? qText(AccountTabWords::clockOff(looksShown_->clockOffMinutes, look_.strings)) : QString{};
  if (clockLine_->text() != clock) clockLine_->setText(clock);
  // Equal values mean a mismatch: visible with no words (true and true) hides the line, hidden
  // with words (false and false) shows it.
  if (clockLine_->isVisibleTo(this) == clock.isEmpty()) clockLine_->setVisible(!clock.isEmpty());
}

}  // namespace tallowmere::app::settings
