/*
 * Lists the account's devices, with a button to sign out each one but the current. The data
 * belongs to the account's approval object: a timer asks it to load, and update() compares what it
 * holds with what was last shown, rebuilding the rows only on a difference. A separate line tells
 * when the list was last read while the devices can't be reached. Signing out goes through a
 * question first, and its result is not shown here.
 */
#include "app/Settings/Account/DevicesCard.hpp"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/Settings/Account/DeviceSymbol.hpp"
#include "app/Settings/SettingsCard.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/RetireWidget.hpp"
#include "app/UI/Typography.hpp"
#include "app/UI/VerticalScroll.hpp"
#include "core/AccountModel/AccountApproval.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app::settings {

DevicesCard::DevicesCard(const Look& look, AccountModel& account, QWidget* parent)
    : QWidget(parent), look_(look), account_(account) {
  setObjectName("account.devices");
  column_ = columnOn(this, 6);
  auto* heading = plainLabel(look_, look_.words(L10n::devicesHeading), Typography::subheadline(),
                             Palette::cardSecondaryText, "account.devices.heading");
  heading->setContentsMargins(2, 0, 0, 0);
  column_->addWidget(heading);
  unreached_ =
      plainLabel(look_, {}, Typography::callout(), Palette::cardSecondaryText, "account.devices.unreached", true);
  unreached_->setContentsMargins(2, 0, 2, 0);
  unreached_->hide();
  column_->addWidget(unreached_);
  follow_.setInterval(defaultFollowEvery);
  connect(&follow_, &QTimer::timeout, this, [this] {
    // A failed read keeps the list shown; the next tick tries again.
    account_.approval().loadDevices([](const std::optional<std::vector<AccountDevice>>&) {});
  });
  update();
}

// Nothing is loaded at once: the first read comes a full interval after the start. Calling this
// with true while the timer runs begins the interval again.
void DevicesCard::follow(bool shown) {
  if (shown)
    follow_.start();
  else
    follow_.stop();
}

void DevicesCard::askToSignOut(const base::UUID& id, const QString& name) {
  // One question at a time: further presses do nothing while question_ is set.
  if (question_) return;
  auto* question = new QMessageBox(window());
  question->setAttribute(Qt::WA_DeleteOnClose);
  question->setObjectName("account.devices.signOutQuestion");
  // The text holds a device's name, which must not be read as markup.
  question->setTextFormat(Qt::PlainText);
  question->setText(
      qText(look_.strings.fill(L10n::devicesSignOutTitleFormat, {L10n::Argument::text("device", name.toStdString())})));
  question->setInformativeText(look_.words(L10n::devicesSignOutDetail));
  auto* signOut = question->addButton(look_.words(L10n::devicesSignOutConfirm), QMessageBox::DestructiveRole);
  signOut->setObjectName("account.devices.signOutQuestion.confirm");
  auto* cancel = question->addButton(look_.words(L10n::devicesSignOutCancel), QMessageBox::RejectRole);
  cancel->setObjectName("account.devices.signOutQuestion.cancel");
  // Return keeps the device signed in.
  question->setDefaultButton(cancel);
  // Escape or closing the window counts as Cancel too.
  question->setEscapeButton(cancel);
  question->setWindowModality(Qt::WindowModal);
  // The id is held by value, so the answer applies to the device that was asked about even if the
  // rows are rebuilt while the question is open.
  connect(question, &QMessageBox::buttonClicked, this, [this, id, signOut](QAbstractButton* pressed) {
    // A device that cannot be signed out stays listed and nothing is said.
    if (pressed == signOut) account_.approval().signOutDevice(id, [](AccountOutcome) {});
  });
  question_ = question;
  // open() returns at once; the answer arrives through buttonClicked.
  question->open();
}

// Hides QWidget::update(), so calling it on this class compares and rebuilds rather than
// scheduling a repaint. The unreached line goes first because it can change while the list stays
// the same, and the early return below would skip it.
void DevicesCard::update() {
  showUnreached();
  const auto& devices = account_.approval().devices();
  // The check on rows_ lets the first call build even when there is no list yet and nothing
  // differs from shown_.
  if (devices == shown_ && rows_) return;
  shown_ = devices;
  // With no list read, or an empty one, the whole widget hides, heading and unreached line
  // included.
  setVisible(devices && !devices->empty());
  build(devices.value_or(std::vector<AccountDevice>{}));
}

void DevicesCard::showUnreached() {
  const auto& approval = account_.approval();
  std::optional<std::chrono::system_clock::time_point> since;
  // Both are needed: without an earlier read there is no moment to name, so the line stays hidden.
  if (approval.devicesUnreached() && approval.devicesReadAt()) since = approval.devicesReadAt();
  if (since == unreachedSince_) return;
  unreachedSince_ = since;
  unreached_->setVisible(since.has_value());
  if (!since) return;
  // The moment is worded again only when it changes; "today at 9:41 AM" is kept while the tab is open.
  unreached_->setText(qText(look_.strings.fill(
      L10n::devicesUnreachedFormat, {L10n::Argument::text("moment", look_.strings.relativeDateAndTime(*since))})));
}

void DevicesCard::build(const std::vector<AccountDevice>& devices) {
  // Only the card of rows is replaced; the heading and the unreached line stay in the column.
  if (rows_) retireWidget(*rows_, column_);
  auto* card = new SettingsCard(look_, 0);
  const auto made = DeviceRows::of(devices);
  auto [list, stack] = columnWidget(0);
  for (std::size_t index = 0; index < made.size(); ++index) {
    // Rules go between rows only: three devices get two.
    if (index > 0) stack->addWidget(rule(look_));
    stack->addWidget(row(made[index], index));
  }
  // From this many rows on, the list scrolls inside a fixed height instead of making the tab
  // longer.
  if (made.size() >= DeviceRows::scrollingFrom) {
    auto* scroll = verticalScroll();
    scroll->setObjectName("account.devices.scroll");
    scroll->setFixedHeight(scrollHeight);
    list->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(list);
    card->addRow(scroll);
  } else {
    card->addRow(list);
  }
  rows_ = card;
  column_->addWidget(rows_);
}

QString DevicesCard::nameOf(const DeviceRow::Name& name) const {
  switch (name.kind) {
    case DeviceRow::Name::Kind::browser:
      return look_.words(L10n::devicesBrowser);
    case DeviceRow::Name::Kind::model:
      return qText(name.model);
    case DeviceRow::Name::Kind::aComputer:
      break;
  }
  // Reached for aComputer, which has no model to show.
  return look_.words(L10n::devicesAComputer);
}

// The date is worded in local time. For an approved device the approver is named through nameOf,
// so it reads the same way as a row's own title.
QString DevicesCard::lineOf(const DeviceRow& row) const {
  const auto& strings = look_.strings;
  const auto date = strings.longDate(row.date, L10n::Strings::Zone::local);
  std::string line;
  switch (row.line) {
    case DeviceRow::Line::signedInPassword:
      line = strings.fill(L10n::devicesSignedInPasswordFormat, {L10n::Argument::text("date", date)});
      break;
    case DeviceRow::Line::browserFromComputer:
      line = strings.fill(L10n::devicesBrowserFromComputerFormat, {L10n::Argument::text("date", date)});
      break;
    case DeviceRow::Line::approvedFrom:
      line = strings.fill(
          L10n::devicesApprovedFromFormat,
          {L10n::Argument::text("date", date), L10n::Argument::text("device", nameOf(row.approver).toStdString())});
      break;
  }
  // The finished line becomes an argument of another format, so this mark combines with whichever
  // wording was chosen above.
  if (row.current) line = strings.fill(L10n::devicesThisComputerFormat, {L10n::Argument::text("line", line)});
  return qText(line);
}

QWidget* DevicesCard::row(const DeviceRow& device, std::size_t index) {
  auto [row, line] = rowWidget(10, {0, 6, 0, 6});
  row->setMinimumHeight(46);
  auto* symbol = new QLabel;
  // The pixel ratio is read when the row is built, so the picture keeps that sharpness until the
  // next rebuild.
  symbol->setPixmap(deviceSymbol(device.symbol, look_.colour(Palette::cardSecondaryText), 20, devicePixelRatioF()));
  line->addWidget(symbol, 0, Qt::AlignVCenter);
  auto* texts = new QWidget;
  const auto number = std::to_string(index);
  // Numbers are positions from 0, not device identities: the first row is account.devices.row0,
  // and a device's number can change when the list does.
  texts->setObjectName(QString::fromStdString("account.devices.row" + number));
  auto* column = columnOn(texts, 2);
  const auto name = nameOf(device.name);
  column->addWidget(titleLabel(look_, name));
  auto* detail =
      plainLabel(look_, lineOf(device), Typography::subheadline(), Palette::cardSecondaryText, nullptr, true);
  column->addWidget(detail);
  // Name and detail are joined so that assistive technology can read the row as one phrase.
  texts->setAccessibleName(name + QStringLiteral(", ") + detail->text());
  line->addWidget(texts, 1);
  // The current device gets no button here; the tab's account card has its Sign out.
  if (!device.current) {
    // The id and name are copied because device refers into a vector local to build(), which is
    // gone by the time the button is pressed.
    auto* signOut = smallButton(look_, look_.words(L10n::accountSignOut), ("account.devices.signOut" + number).c_str(),
                                *this, [this, id = device.id, name] { askToSignOut(id, name); });
    signOut->setAccessibleName(qText(
        look_.strings.fill(L10n::devicesSignOutLabelFormat, {L10n::Argument::text("device", name.toStdString())})));
    line->addWidget(signOut, 0, Qt::AlignVCenter);
  }
  return row;
}

}  // namespace tallowmere::app::settings
