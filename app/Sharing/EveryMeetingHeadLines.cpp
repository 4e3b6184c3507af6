/*
 * Turns a Lines value into widgets in one column: the plain rows on top, then the answer to an
 * ask, then the failure line. show() compares the new value with the one on display and rebuilds
 * only on a difference. The rows are thrown away and made again each time, while the answer block
 * lives on until its ask changes and the failure line lives as long as the widget. Presses go out
 * through the acts, and new contents come back only through show().
 */
#include "app/Sharing/EveryMeetingHeadLines.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "app/Record/LinkButton.hpp"
#include "app/Sharing/EveryMeetingAnswer.hpp"
#include "app/Sharing/SharingLine.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/QtText.hpp"
#include "app/UI/Typography.hpp"
#include "core/Appearance/Palette.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {
namespace {

using L10n::Argument;

QHBoxLayout* headLineRow(QWidget* row, const char* identifier) {
  row->setObjectName(identifier);
  auto* line = rowOn(row, 6);
  return line;
}

}  // namespace

EveryMeetingHeadLines::EveryMeetingHeadLines(const L10n::Strings& strings, Appearance appearance, Acts acts,
                                             QWidget* parent)
    : QWidget(parent),
      strings_(strings),
      appearance_(appearance),
      acts_(std::move(acts)),
      column_(new QVBoxLayout(this)) {
  setObjectName("library.heading.everyMeeting");
  column_->setContentsMargins(4, 0, 0, 0);
  column_->setSpacing(4);
  // The failure line sits outside rows_, so a rebuild does not remove it. It is added first, and
  // rebuild() inserts above it, which keeps it last.
  failure_ = sharingFailureLine(strings, appearance, "library.heading.everyMeeting.failed");
  column_->addWidget(failure_);
  rebuild();
}

// A failed cancel may outlive the row it came from, so a failure line still showing counts as
// content. isHidden() asks about the line itself, whether or not its parents are on screen.
bool EveryMeetingHeadLines::isEmpty() const { return lines_ == Lines{} && failure_->isHidden(); }

void EveryMeetingHeadLines::show(const Lines& lines) {
  if (lines == lines_) return;
  // This must be compared before lines_ is overwritten. The name counts as well as the agreement,
  // so a renamed partner gets a new answer block.
  const bool sameAsk = lines.ask == lines_.ask;
  lines_ = lines;
  // An answer under way keeps its buttons' state while its ask is the one shown.
  if (!sameAsk && answer_) {
    // rebuild() makes an answer only when answer_ is null, so without the reset the new ask would
    // get none.
    delete answer_;
    answer_ = nullptr;
  }
  rebuild();
}

QWidget* EveryMeetingHeadLines::waitingRow(const Waiting& waiting) {
  auto* row = new QWidget;
  auto* line = headLineRow(row, "library.heading.everyMeeting.waiting");
  line->addWidget(
      sharingLine(qText(strings_.fill(L10n::everyMeetingWaitingFormat, {Argument::text("name", waiting.name)})),
                  Typography::callout(), Palette::librarySecondaryText, appearance_),
      1);
  // Without an agreement there is nothing to name in a cancel, so the row has words only.
  if (waiting.agreementID) {
    auto* cancel =
        new LinkButton(qText(strings_.words(L10n::everyMeetingWaitingCancel)), Typography::callout(), appearance_);
    cancel->setObjectName("library.heading.everyMeeting.waiting.cancel");
    // Not disabled while a cancel runs: each press asks again.
    connect(cancel, &QPushButton::clicked, this, [this, agreement = *waiting.agreementID] {
      if (!acts_.cancelWaiting) return;
      failure_->hide();
      // The reply may come after these lines are gone, hence the QPointer. Success shows nothing
      // here; the row goes when show() brings lines without it.
      acts_.cancelWaiting(agreement, [self = QPointer(this)](bool succeeded) {
        if (self && !succeeded) self->failure_->show();
      });
    });
    line->addWidget(cancel, 0, Qt::AlignTop);
  }
  return row;
}

QWidget* EveryMeetingHeadLines::keptBackRow(const KeptBack& kept) {
  auto* row = new QWidget;
  auto* line = headLineRow(row, "library.heading.everyMeeting.keptBack");
  const auto names = Argument::text("name", strings_.list(kept.names));
  line->addWidget(sharingLine(qText(strings_.fill(kept.keptBack ? L10n::everyMeetingKeptBackKeptFormat
                                                                : L10n::everyMeetingKeptBackWillFormat,
                                                  {names})),
                              Typography::callout(), Palette::librarySecondaryText, appearance_,
                              "library.heading.everyMeeting.keptBack.words"),
                  1);
  auto* toggle = new LinkButton(
      qText(strings_.words(kept.keptBack ? L10n::everyMeetingKeptBackAfter : L10n::everyMeetingKeptBackDont)),
      Typography::callout(), appearance_);
  toggle->setObjectName("library.heading.everyMeeting.keptBack.toggle");
  // The link asks for the opposite of what the row says: with keptBack false the words say the
  // record will go, and a press sends true. The row itself changes only when show() brings the new
  // state.
  connect(toggle, &QPushButton::clicked, this, [this, keep = !kept.keptBack] {
    if (acts_.setKeptBack) acts_.setKeptBack(keep);
  });
  line->addWidget(toggle, 0, Qt::AlignTop);
  return row;
}

void EveryMeetingHeadLines::rebuild() {
  // Deleting the old rows also takes them out of the column, so the new ones can go in at index 0.
  if (rows_) delete rows_;
  rows_ = new QWidget;
  auto* rows = columnOn(rows_, 4);
  for (const auto& waiting : lines_.waiting) rows->addWidget(waitingRow(waiting));
  if (lines_.keptBack) rows->addWidget(keptBackRow(*lines_.keptBack));
  if (lines_.agreedWaiting)
    rows->addWidget(sharingLine(
        qText(strings_.fill(L10n::everyMeetingAgreedWaitingFormat, {Argument::text("name", *lines_.agreedWaiting)})),
        Typography::callout(), Palette::librarySecondaryText, appearance_,
        "library.heading.everyMeeting.agreedWaiting"));
  column_->insertWidget(0, rows_);
  // An answer still here belongs to the same ask, since show() has removed any other, so it is
  // left alone with its buttons as they are.
  if (lines_.ask && !answer_) {
    const auto agreement = lines_.ask->agreementID;
    // The answer block knows nothing of agreements, so each act is wrapped with a copy of this
    // ask's ID. The copy matters because lines_ may be replaced before a button is pressed.
    const auto attempt = [this, agreement](const auto& act) -> SharingAttempt {
      return [act, agreement](SharingDone done) {
        if (act) act(agreement, std::move(done));
      };
    };
    answer_ = new EveryMeetingAnswer(lines_.ask->name, true, strings_, appearance_,
                                     {.notNow = attempt(acts_.notNow), .agree = attempt(acts_.agree)});
    // Index 1 is just below the rows and above the failure line.
    column_->insertWidget(1, answer_);
  }
}

}  // namespace tallowmere::app
