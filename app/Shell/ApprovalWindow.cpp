/*
 * Turns one entry of the watcher's list into a tree of widgets and swaps that tree when the
 * entry's phase changes. refresh looks the entry up by id, compares its phase with the one last
 * drawn and, if they differ, has build make a heading, a device card and the block for the phase.
 * The buttons change nothing in the window: they call the watcher with the id, and the result
 * shows at the next refresh. The window does not observe the watcher itself, so its owner has to
 * call refresh after a change.
 */
#include "app/Shell/ApprovalWindow.hpp"

#include <QCloseEvent>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <utility>

#include "app/Settings/Account/DeviceSymbol.hpp"
#include "app/UI/AccountButtonRow.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/LoadingMark.hpp"
#include "app/UI/PrimaryButton.hpp"
#include "app/UI/RetireWidget.hpp"
#include "app/UI/Typography.hpp"
#include "core/Account/DeviceApproval.hpp"
#include "core/AccountModel/DeviceKind.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"
#include "platform/Appearance/DesktopLook.hpp"

namespace tallowmere::app {
namespace {

using Phase = ApprovalWatcher::Shown::Phase;
using settings::qText;

// The computer case leaves the switch and shares the last return, so a value outside the
// enumeration gets the computer's word too. Without a default label the compiler can warn when a
// new kind is added.
L10n::Key approvalWindowKindKey(DeviceKind kind) {
  switch (kind) {
    case DeviceKind::phone:
      return L10n::approvalWindowKindIPhone;
    case DeviceKind::web:
      return L10n::approvalWindowKindWeb;
    case DeviceKind::computer:
      break;
  }
  return L10n::approvalWindowKindComputer;
}

// A long date with a short time, in the words' locale.
QString approvalWindowAskedAt(std::chrono::system_clock::time_point at, const L10n::Strings& strings) {
  const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
  const auto moment = QDateTime::fromMSecsSinceEpoch(milliseconds).toLocalTime();
  // Taken from the strings rather than from the system, so that the date matches the language of
  // the sentence it is put into.
  const QLocale locale(QString::fromStdString(strings.locale()));
  return locale.toString(moment.date(), QLocale::LongFormat) + QStringLiteral(" ") +
         locale.toString(moment.time(), QLocale::ShortFormat);
}

QLabel* approvalWindowLabel(const settings::Look& look, const QString& text, const QFont& font,
                            const PaletteColour& colour, bool wraps) {
  return settings::plainLabel(look, text, font, colour, nullptr, wraps);
}

}  // namespace

// The watcher is kept by reference and must outlive the window. CustomizeWindowHint turns off the
// title bar's default set of buttons, so that only the title asked for beside it remains.
ApprovalWindow::ApprovalWindow(ApprovalWatcher& watcher, base::UUID id, std::string email, settings::Look look,
                               QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint),
      watcher_(watcher),
      id_(id),
      email_(std::move(email)),
      look_(look) {
  setObjectName("approval.window");
  setWindowTitle(look_.words(L10n::approvalWindowHeading));
  setAccessibleName(look_.words(L10n::approvalWindowHeading));
  // Shown above the person's work without taking the keyboard from it.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAutoFillBackground(true);
  QPalette ground = palette();
  ground.setColor(QPalette::Window, look_.colour(Palette::windowBackground));
  setPalette(ground);
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  // Keeps the window at its layout's size hint: it grows or shrinks by itself when refresh swaps
  // the content, and the person cannot resize it.
  column_->setSizeConstraint(QLayout::SetFixedSize);
  // Comes last because it needs column_ and the palette in place. content_ is still null here,
  // which makes the first call draw even if the entry is already gone.
  refresh();
}

// Answers a copy, so that what is drawn does not depend on the watcher's list staying unchanged;
// nullopt once the id is no longer listed.
std::optional<ApprovalWatcher::Shown> ApprovalWindow::entry() const {
  const auto& shown = watcher_.shown();
  auto found = std::find_if(shown.begin(), shown.end(), [&](const auto& item) { return item.id == id_; });
  if (found == shown.end()) return std::nullopt;
  return *found;
}

void ApprovalWindow::refresh() {
  const auto shown = entry();
  const std::optional<Phase> phase = shown ? std::optional(shown->phase) : std::nullopt;
  // Only the phase is compared: a second call while waiting keeps the widgets as they are, whereas
  // waiting to approved builds anew. A missing entry counts as a phase of its own (nullopt), so
  // the content is emptied once and then left alone.
  if (content_ && phase == builtPhase_) return;
  builtPhase_ = phase;
  // The exchange clears content_ before the old widget is handed over, so the member never points
  // at a retired widget.
  if (content_) retireWidget(*std::exchange(content_, nullptr), column_);
  content_ = new QWidget;
  content_->setFixedWidth(windowWidth);
  column_->addWidget(content_);
  // Once the request is gone the window is empty until the keeper takes it away.
  if (shown) build(*shown);
}

QString ApprovalWindow::kindWord(const ApprovalWatcher::Shown& shown) const {
  return look_.words(approvalWindowKindKey(deviceKindOf(shown.deviceKind)));
}

// Falls back to the kind's word when the device gave no model, so the sentences built from it
// always have something to name.
QString ApprovalWindow::deviceName(const ApprovalWatcher::Shown& shown) const {
  return shown.deviceModel ? qText(*shown.deviceModel) : kindWord(shown);
}

void ApprovalWindow::build(const ApprovalWatcher::Shown& shown) {
  auto* column = columnOn(content_, 12, {16, 16, 16, 16});
  const auto kind = kindWord(shown);
  const auto& strings = look_.strings;
  // This heading stays for the waiting phase; the two settled phases replace it with a sentence
  // naming the kind.
  QString heading = look_.words(L10n::approvalWindowHeading);
  if (shown.phase == Phase::approved)
    heading = qText(strings.fill(L10n::approvalWindowJoinedFormat, {L10n::Argument::text("kind", kind.toStdString())}));
  if (shown.phase == Phase::refused)
    heading =
        qText(strings.fill(L10n::approvalWindowRefusedFormat, {L10n::Argument::text("kind", kind.toStdString())}));
  auto* title = approvalWindowLabel(look_, heading, Typography::weighted(Typography::body(), QFont::DemiBold),
                                    Palette::label, true);
  title->setObjectName("approval.window.title");
  column->addWidget(title);
  column->addWidget(deviceCard(shown));
  switch (shown.phase) {
    case Phase::waiting:
      column->addWidget(waitingBlock(shown));
      break;
    case Phase::approved:
      column->addWidget(finishedBlock(look_.words(L10n::approvalWindowJoinedDetail), std::nullopt));
      break;
    case Phase::refused:
      column->addWidget(finishedBlock(
          qText(strings.fill(L10n::approvalWindowRefusedDetailFormat, {L10n::Argument::text("email", email_)})),
          look_.words(L10n::approvalWindowRefusedAdvice)));
      break;
  }
}

QWidget* ApprovalWindow::deviceCard(const ApprovalWatcher::Shown& shown) {
  auto* card = new QFrame;
  card->setObjectName("approval.window.device");
  // A dot in a style sheet selector starts a class name, so the dots of the object name are
  // escaped, with the backslash doubled for C++. Selecting by name keeps the background and the
  // round corners off the labels inside the card.
  card->setStyleSheet(QStringLiteral("#approval\\.window\\.device { background: %1; border-radius: 8px; }")
                          .arg(look_.colour(Palette::cardFill).name()));
  auto* row = rowOn(card, 10, {12, 9, 12, 9});
  auto* symbol = new QLabel;
  symbol->setPixmap(settings::deviceSymbol(deviceKindOf(shown.deviceKind), look_.colour(Palette::cardSecondaryText), 22,
                                           devicePixelRatioF()));
  row->addWidget(symbol, 0, Qt::AlignVCenter);
  auto* texts = innerColumn(2);
  const auto name = deviceName(shown);
  auto* nameLabel = approvalWindowLabel(look_, name, Typography::body(), Palette::label, false);
  nameLabel->setObjectName("approval.window.deviceName");
  texts->addWidget(nameLabel);
  auto* asked = approvalWindowLabel(
      look_,
      qText(look_.strings.fill(
          L10n::approvalWindowAskedFormat,
          {L10n::Argument::text("kind", kindWord(shown).toStdString()),
           L10n::Argument::text("time", approvalWindowAskedAt(shown.requestedAt, look_.strings).toStdString())})),
      Typography::subheadline(), Palette::cardSecondaryText, true);
  asked->setObjectName("approval.window.asked");
  texts->addWidget(asked);
  row->addLayout(texts, 1);
  // Gives the card one name that holds both lines; the second is read back from its label, so what
  // is heard matches what is shown.
  card->setAccessibleName(name + QStringLiteral(", ") + asked->text());
  return card;
}

QWidget* ApprovalWindow::waitingBlock(const ApprovalWatcher::Shown& shown) {
  auto [block, column] = columnWidget(12);
  // Fills the slot called "kind" in the sentences below: the model when it is known, otherwise the
  // kind's word.
  const auto name = deviceName(shown).toStdString();
  column->addWidget(approvalWindowLabel(
      look_, qText(look_.strings.fill(L10n::approvalWindowTypeOnFormat, {L10n::Argument::text("kind", name)})),
      Typography::body(), Palette::label, true));
  auto* code = approvalWindowLabel(look_, qText(DeviceApproval::grouped(shown.code)),
                                   Typography::weighted(Typography::title2(), QFont::DemiBold), Palette::label, false);
  // Works on a copy of the label's font, so the weight set above is kept and only the size
  // changes.
  auto font = code->font();
  // The large title's size, made larger still so the digits read across the room.
  font.setPointSizeF(Typography::body().pointSizeF() * 2.0 * 18.0 / 13.0);
  code->setFont(font);
  code->setObjectName("approval.window.code");
  code->setAlignment(Qt::AlignCenter);
  // The code cannot be selected or copied from the label.
  code->setTextInteractionFlags(Qt::NoTextInteraction);
  // Screen readers get a spoken form of the code in place of the grouped digits drawn for the eye.
  code->setAccessibleName(qText(look_.strings.fill(
      L10n::approvalWindowCodeLabelFormat, {L10n::Argument::text("code", DeviceApproval::spoken(shown.code))})));
  column->addWidget(code);
  column->addWidget(approvalWindowLabel(look_, look_.words(L10n::approvalWindowDetail), Typography::subheadline(),
                                        Palette::cardSecondaryText, true));
  auto [waiting, waitingRow] = rowWidget(8);
  waitingRow->addWidget(new LoadingMark(look_.strings, 28, platform::DesktopLook{look_.appearance}));
  waitingRow->addWidget(approvalWindowLabel(
      look_, qText(look_.strings.fill(L10n::approvalWindowWaitingFormat, {L10n::Argument::text("kind", name)})),
      Typography::callout(), Palette::cardSecondaryText, false));
  auto* notMe =
      accountSecondaryButton(look_.words(L10n::approvalWindowNotMe), look_.appearance, "approval.window.notMe");
  // Reads id_ from the window and not from `shown`, a reference that is no longer valid when the
  // click comes. With `this` as context the connection ends with the window.
  connect(notMe, &QPushButton::clicked, this, [this] { watcher_.notMe(id_); });
  column->addWidget(new AccountButtonRow({waiting}, {notMe}));
  return block;
}

// Serves both settled phases; without advice the second label is left out and no gap remains.
QWidget* ApprovalWindow::finishedBlock(const QString& detail, std::optional<QString> advice) {
  auto [block, column] = columnWidget(12);
  auto* detailLabel = approvalWindowLabel(look_, detail, Typography::body(), Palette::label, true);
  detailLabel->setObjectName("approval.window.detail");
  column->addWidget(detailLabel);
  if (advice)
    column->addWidget(approvalWindowLabel(look_, *advice, Typography::subheadline(), Palette::cardSecondaryText, true));
  auto* done = new PrimaryButton(look_.words(L10n::accountDone), look_.appearance);
  done->setObjectName("approval.window.done");
  done->setDefault(true);
  // The click does not close the window: it goes when its entry leaves the watcher's list.
  connect(done, &QPushButton::clicked, this, [this] { watcher_.dismiss(id_); });
  column->addWidget(new AccountButtonRow({}, {done}));
  return block;
}

// The title bar offers no close; a close asked for some other way (a window manager's shortcut)
// changes nothing: only Done, or the request ending, removes the window.
void ApprovalWindow::closeEvent(QCloseEvent* event) { event->ignore(); }

}  // namespace tallowmere::app
