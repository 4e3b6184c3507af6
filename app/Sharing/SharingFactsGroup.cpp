/*
 * Builds the whole block once, in its constructor: a title, then either the sentence for their ask
 * or the state with its detail, then the counts, and last either the answer control or a line and
 * buttons. SharingFactsWords decides which of these exist, and the constructor places them.
 * Presses go out through the acts passed in; the widgets are not rebuilt after a press. The
 * strings and the sheet slot are kept by reference and must outlive the block.
 */
#include "app/Sharing/SharingFactsGroup.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Sharing/EveryMeetingAnswer.hpp"
#include "app/Sharing/SharingFactsWords.hpp"
#include "app/Sharing/SharingLine.hpp"
#include "app/Sharing/SheetSlot.hpp"
#include "app/Sharing/StopSharingSheet.hpp"
#include "app/UI/AccountButtonRow.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/QtText.hpp"
#include "app/UI/Typography.hpp"
#include "core/Appearance/Palette.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {
namespace {

// The stretch between the two lines pushes the count to the far end. The row carries both texts as
// one accessible name, joined by a space.
QWidget* sharingFactsCountRow(const QString& label, const QString& count, Appearance appearance) {
  auto* row = new QWidget;
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->addWidget(sharingLine(label, Typography::callout(), Palette::librarySecondaryText, appearance, nullptr, false));
  line->addStretch(1);
  line->addWidget(sharingLine(count, Typography::callout(), Palette::label, appearance, nullptr, false));
  row->setAccessibleName(label + " " + count);
  return row;
}

}  // namespace

SharingFactsGroup::SharingFactsGroup(Partner partner, const L10n::Strings& strings, const ShareDates& dates,
                                     Appearance appearance, Acts acts, SheetSlot& sheets, QWidget* parent)
    : QWidget(parent),
      partner_(std::move(partner)),
      strings_(strings),
      appearance_(appearance),
      acts_(std::move(acts)),
      sheets_(sheets) {
  setObjectName("library.people.facts.sharing");
  // Reads partner_ and not the parameter, which was moved from in the initialiser list.
  const auto words = SharingFactsWords::of(strings, dates, partner_.name, partner_.agreement);
  auto* column = columnOn(this, 2);
  auto* title = sharingLine(qText(strings.words(L10n::sharingFactsTitle)),
                            Typography::weighted(Typography::subheadline(), QFont::DemiBold),
                            Palette::librarySecondaryText, appearance, nullptr, false);
  title->setAccessibleDescription("heading");
  column->addWidget(title);

  if (words.theyAsked) {
    column->addWidget(sharingLine(qText(*words.theyAsked), Typography::callout(), Palette::librarySecondaryText,
                                  appearance, "library.people.facts.sharing.theyAsked"));
  } else {
    auto [state, stateColumn] = columnWidget(2);
    state->setObjectName("library.people.facts.sharing.state");
    auto* stateRow = innerRow(10);
    stateRow->addWidget(sharingLine(qText(strings.words(L10n::sharingFactsLabel)), Typography::callout(),
                                    Palette::librarySecondaryText, appearance, nullptr, false));
    stateRow->addWidget(sharingLine(qText(words.state), Typography::callout(), Palette::label, appearance,
                                    "library.people.facts.sharing.stateWord", false));
    stateRow->addStretch(1);
    stateColumn->addLayout(stateRow);
    if (words.detail)
      stateColumn->addWidget(sharingLine(qText(*words.detail), Typography::callout(), Palette::librarySecondaryText,
                                         appearance, "library.people.facts.sharing.detail"));
    column->addWidget(state);
  }

  column->addWidget(sharingFactsCountRow(qText(strings.words(L10n::sharingFactsSent)), qText(words.sent), appearance));
  if (words.received)
    column->addWidget(
        sharingFactsCountRow(qText(strings.words(L10n::sharingFactsReceived)), qText(*words.received), appearance));

  if (words.answers()) {
    const auto id = partner_.agreement.id;
    // Binds the agreement's id to an act, giving the answer control an attempt that needs only a
    // callback. The act and the id are copied in, so the attempt depends on no local of this
    // constructor.
    const auto attempt = [id](const auto& act) -> SharingAttempt {
      return [act, id](SharingDone done) {
        if (act) act(id, std::move(done));
      };
    };
    answer_ = new EveryMeetingAnswer(partner_.name, !partner_.agreement.askPutAway, strings, appearance,
                                     {.notNow = attempt(acts_.notNow), .agree = attempt(acts_.agree)});
    column->addWidget(answer_);
  } else {
    if (words.line)
      column->addWidget(sharingLine(qText(*words.line), Typography::callout(), Palette::librarySecondaryText,
                                    appearance, "library.people.facts.sharing.line"));
    std::vector<QWidget*> buttons;
    for (const auto& shown : words.buttons) {
      auto* button = accountSecondaryButton(qText(shown.title), appearance, shown.identifier.c_str());
      // Copies the act out of shown, which belongs to words and ends with the constructor, before
      // a press can come.
      connect(button, &QPushButton::clicked, this, [this, act = shown.act] {
        using Act = SharingFactsWords::Act;
        switch (act) {
          case Act::pause:
            return change({SharingChange::Pause{}});
          case Act::resume:
            return change({SharingChange::Resume{}});
          case Act::cancelAsk:
            // Taking back an ask is sent as a stop that deletes nothing shared and, going through
            // change, names no person.
            return change({SharingChange::Stop{.deleteShared = false}});
          case Act::stop:
            return openStopSheet();
          // Both ask acts use the same callback, with the person's id and not the agreement's.
          case Act::askAgain:
          case Act::askAnotherWay:
            if (acts_.askEveryMeeting) acts_.askEveryMeeting(partner_.personID);
            return;
        }
      });
      buttons.push_back(button);
    }
    // An unverified ask from the other side yields no buttons; without this check it would add an
    // empty row with its margins.
    if (!buttons.empty()) {
      auto [row, line] = rowWidget(10, {0, 4, 0, 0});
      for (auto* button : buttons) line->addWidget(button);
      line->addStretch(1);
      column->addWidget(row);
    }
  }
  // Added last so that it sits below everything else. The change method relies on it, and no press
  // can arrive before the constructor ends.
  failure_ = sharingFailureLine(strings, appearance, "library.people.facts.sharing.failed");
  column->addWidget(failure_);
}

// Searches all descendants by object name, so it gives null for a button the current state does
// not offer.
QPushButton* SharingFactsGroup::button(const char* identifier) const { return findChild<QPushButton*>(identifier); }

void SharingFactsGroup::change(const SharingChange& change) {
  if (!acts_.change) return;
  // Hidden before the act starts, because the act may answer at once and a later hide would wipe
  // out that failure.
  failure_->hide();
  // Each press its own change: the last failure to come back is the one shown.
  acts_.change(partner_.agreement.id, change, std::nullopt, [self = QPointer(this)](bool succeeded) {
    if (self && !succeeded) self->failure_->show();
  });
}

// The callback holds copies and not this block, so a stop chosen after the block is gone is still
// sent if the act is set. Its answer goes to the sheet's done, not to failure_.
void SharingFactsGroup::openStopSheet() {
  StopSharingSheet::present(
      sheets_, window(),
      {.name = partner_.name, .sent = partner_.agreement.sent, .received = partner_.agreement.received}, strings_,
      appearance_,
      [change = acts_.change, id = partner_.agreement.id, person = partner_.personID](bool deleteShared,
                                                                                      SharingDone done) {
        if (change) change(id, {SharingChange::Stop{.deleteShared = deleteShared}}, person, std::move(done));
      });
}

}  // namespace tallowmere::app
