/*
 * Builds the sheet that asks whether to end sharing with one person, and carries out the answer.
 * The constructor lays out the words, a keep or delete choice when there are records, a failure
 * line and two buttons. The choice lives in `deleteShared_`: chooseDelete() sets it and has
 * dressConfirm() restyle the confirm button, and stop() hands it to `acts_.stop`. present() ties a
 * new sheet to a SheetSlot, so cancelling or succeeding closes it through `acts_.close`.
 */
#include "app/Sharing/StopSharingSheet.hpp"

#include <QButtonGroup>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <memory>

#include "app/Sharing/SharingLine.hpp"
#include "app/Sharing/SheetSlot.hpp"
#include "app/UI/AccountButtonRow.hpp"
#include "app/UI/AccountSheetFrame.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/PrimaryButton.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/QtText.hpp"
#include "app/UI/Typography.hpp"
#include "core/Appearance/Palette.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Sentences/SharingSentences.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {
namespace {

using L10n::Argument;

// One choice of keeping or deleting: the radio button with its title, and the detail under it.
QRadioButton* addStopChoice(QVBoxLayout& column, const SharingSheet& sheet, const QString& title, const QString& detail,
                            const char* identifier) {
  auto* choice = new QRadioButton(title);
  choice->setObjectName(identifier);
  choice->setFont(Typography::body());
  column.addWidget(choice);
  auto* words = sheet.line(detail, Typography::callout(), Palette::cardSecondaryText);
  // Under the title, past the round mark.
  words->setContentsMargins(choice->iconSize().width() + 8, 0, 0, 0);
  column.addWidget(words);
  return choice;
}

}  // namespace

// The base class is built first, so the title reads `shown.name` before `shown_` moves it away;
// the body below may read only `shown_`.
StopSharingSheet::StopSharingSheet(Shown shown, const L10n::Strings& strings, Appearance appearance, Acts acts,
                                   QWidget* parent)
    : SharingSheet(qText(strings.fill(L10n::sharingStopTitleFormat, {Argument::text("name", shown.name)})),
                   "library.people.sharing.stopSheet", appearance, parent),
      shown_(std::move(shown)),
      acts_(std::move(acts)) {
  addLine(qText(strings.fill(L10n::sharingStopBodyFormat, {Argument::text("name", shown_.name)})), Typography::body(),
          Palette::label);
  const std::int64_t total = shown_.sent + shown_.received;
  // 2 sent and 3 received give a total of 5 and both radio buttons; 0 and 0 leave `records_`,
  // `keep_` and `delete_` null, so later code has to allow for that.
  if (total >= 1) {
    auto [records, column] = columnWidget(4);
    records_ = line(qText(L10n::sharingStopRecords(strings, total, shown_.sent, shown_.received)), Typography::body(),
                    Palette::label, "library.people.sharing.stopSheet.records");
    column->addWidget(records_);
    auto [choices, choiceColumn] = columnWidget(2);
    choices->setObjectName("library.people.sharing.stopSheet.choice");
    keep_ = addStopChoice(*choiceColumn, *this, qText(strings.words(L10n::sharingStopKeep)),
                          qText(strings.fill(L10n::sharingStopKeepDetailFormat, {Argument::count("count", total)})),
                          "library.people.sharing.stopSheet.keep");
    delete_ =
        addStopChoice(*choiceColumn, *this, qText(strings.words(L10n::sharingStopDelete)),
                      qText(strings.words(L10n::sharingStopDeleteDetail)), "library.people.sharing.stopSheet.delete");
    auto* group = new QButtonGroup(choices);
    group->addButton(keep_);
    group->addButton(delete_);
    keep_->setChecked(true);
    // One connection covers both choices: the group is exclusive, so checking `keep_` also toggles
    // `delete_` off.
    connect(delete_, &QRadioButton::toggled, this, [this](bool on) { chooseDelete(on); });
    column->addWidget(choices);
    frame().add(records);
  }
  failure_ = sharingFailureLine(strings, appearance, "library.people.sharing.stopSheet.failed");
  frame().add(failure_);

  cancel_ = button(qText(strings.words(L10n::sharingStopCancel)), "library.people.sharing.stopSheet.cancel");
  confirm_ = button(qText(strings.words(L10n::sharingStopConfirm)), "library.people.sharing.stopSheet.confirm");
  setCancel(cancel_, [this] {
    if (acts_.close) acts_.close();
  });
  connect(confirm_, &QPushButton::clicked, this, [this] { stop(); });
  addButtons({cancel_, confirm_});
  dressConfirm();
}

void StopSharingSheet::present(SheetSlot& sheets, QWidget* window, Shown shown, const L10n::Strings& strings,
                               Appearance appearance, std::function<void(bool deleteShared, SharingDone done)> stop) {
  // The close act is made before the sheet exists, so it finds the sheet through this shared
  // pointer, filled in right after. The QPointer turns null once the sheet is deleted, and
  // SheetSlot::close() ignores null. The slot is captured by reference and must outlive the sheet.
  auto self = std::make_shared<QPointer<StopSharingSheet>>();
  auto* sheet =
      new StopSharingSheet(std::move(shown), strings, appearance,
                           {.stop = std::move(stop), .close = [&sheets, self] { sheets.close(self->data()); }}, window);
  *self = sheet;
  sheets.show(sheet);
}

void StopSharingSheet::chooseDelete(bool deleteShared) {
  // Checking a radio button below emits toggled, which calls back in here; the new value is stored
  // by then, so the inner call ends at this test.
  if (deleteShared_ == deleteShared) return;
  deleteShared_ = deleteShared;
  // Checks the wanted button instead of unchecking the other, because the checked button of an
  // exclusive group can't be unchecked. After a click the buttons already agree with the flag.
  if (delete_ && delete_->isChecked() != deleteShared) (deleteShared ? delete_ : keep_)->setChecked(true);
  dressConfirm();
}

void StopSharingSheet::dressConfirm() {
  // HexArgb keeps the alpha, as #AARRGGBB, which Qt style sheets read.
  const auto css = [&](const PaletteColour& colour) { return qColour(colour, appearance()).name(QColor::HexArgb); };
  dressAccountSecondaryButton(confirm_, appearance());
  if (deleteShared_) {
    // Destructive: tinted, and never the button Return presses.
    confirm_->setDefault(false);
    confirm_->setStyleSheet(
        QString("QPushButton { color: %1; background: %2; border: 1px solid %2; border-radius: 6px;"
                " padding: 2px 9px; min-height: 18px; }"
                "QPushButton:disabled { color: %3; }")
            .arg(css(Palette::onAccent), css(Palette::libraryNeedsYou), css(Palette::tertiaryLabel)));
  } else {
    confirm_->setDefault(true);
  }
}

void StopSharingSheet::stop() {
  if (stopping_ || !acts_.stop) return;
  stopping_ = true;
  confirm_->setEnabled(false);
  attemptShowingFailure([this](SharingDone done) { acts_.stop(deleteShared_, std::move(done)); }, *failure_,
                        [this](bool succeeded) {
                          // The close act must not delete the sheet at once, as the next two lines
                          // still touch it. The slot used by present() hides it and calls
                          // deleteLater().
                          if (succeeded && acts_.close) acts_.close();
                          stopping_ = false;
                          confirm_->setEnabled(true);
                        });
}

}  // namespace tallowmere::app
