#include "app/Settings/Account/SyncCard.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <chrono>

#include "app/UI/LoadingMark.hpp"
#include "app/UI/Typography.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/App/AccountTabWords.hpp"
#include "core/Localization/Keys.hpp"

namespace tallowmere::app::settings {

SyncCard::SyncCard(const Look& look, AccountModel& account, QWidget* parent)
    : SettingsCard(look, 9, parent), look_(look), account_(account) {
  setObjectName("account.sync");
  auto* row = new QWidget;
  row->setMinimumHeight(22);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(10);
  auto* title = plainLabel(look, look.words(L10n::accountSync), Typography::body(), Palette::label);
  title->setAccessibleName({});
  line->addWidget(title);
  line->addStretch(1);
  mark_ = new LoadingMark(look.strings, 12, platform::DesktopLook{look.appearance});
  mark_->setAccessibleName({});
  line->addWidget(mark_);
  state_ = plainLabel(look, {}, Typography::callout(), Palette::cardSecondaryText, "account.sync.state");
  line->addWidget(state_);
  switch_ = switchControl(look, look.words(L10n::accountSync), "account.sync.switch");
  connect(switch_, &QCheckBox::toggled, this, [this](bool on) { account_.setSync(on); });
  line->addWidget(switch_);
  addRow(row);
  addRow(plainLabel(look, look.words(L10n::accountPromise), Typography::callout(), Palette::cardSecondaryText,
                    nullptr, true));
  clock_.setInterval(1000);
  connect(&clock_, &QTimer::timeout, this, [this] { showStatus(); });
  clock_.start();
}

void SyncCard::update(bool locked) {
  locked_ = locked;
  showChecked(switch_, account_.syncOn());
  switch_->setEnabled(!locked);
  showStatus();
}

void SyncCard::showStatus() {
  const SyncStatus status = locked_ ? SyncStatus{} : account_.syncStatus();
  const auto words = qText(AccountTabWords::syncState(status, std::chrono::system_clock::now(), look_.strings));
  if (state_->text() != words) state_->setText(words);
  const bool moving = status.isMoving();
  if (mark_->isVisibleTo(this) != moving) mark_->setVisible(moving);
}

}  // namespace tallowmere::app::settings
