// The facts pane's "what has happened" section: the Markdown copy, shares and every-meeting
// offers, what is kept back from naming, export and the web.
#include <QHBoxLayout>
#include <QPushButton>

#include "app/FactsPane/FactViews.hpp"
#include "app/FactsPane/RecordFactsShown.hpp"
#include "app/FactsPane/RecordFactsView.hpp"
#include "app/Library/LibraryWords.hpp"
#include "app/Record/CopyLineView.hpp"
#include "app/Record/LinkButton.hpp"
#include "app/Sharing/EveryMeetingOfferRows.hpp"
#include "app/Sharing/LibrarySharingViews.hpp"
#include "app/Sharing/ShareFactRow.hpp"
#include "app/Sharing/StopSharingSheet.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/QtText.hpp"
#include "app/UI/Typography.hpp"
#include "core/Formatting/DisplayFormats.hpp"
#include "core/Library/KeptBackLine.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/LibraryOutput.hpp"
#include "core/Library/LibrarySharing.hpp"
#include "core/Library/RecordFacts.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Sentences/LibrarySentences.hpp"
#include "core/Localization/Sentences/MergeExportPeopleSentences.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {

using namespace recordfacts;

// Rebuilds the section only when its facts have changed: everything it shows is first read into
// one Happened value and compared with the one kept in shown_. The open record is dereferenced
// without a test, so this must run with a record open, as it does from refresh(), which returns
// early when there is none.
void RecordFactsView::buildHappened() {
  const auto& open = *library_->open();
  // These three values fill copy, exportAvailable and last by position, so they must follow the
  // field order of Shown::Happened. The third is true when the recording part below will stay
  // empty; buildRecording() decides that with the same hasRecordingBlocks() test, and the two must
  // stay in step, or this group is treated as the last one when it is not.
  Shown::Happened happened{
      library_->openRecord().copyLine(), library_->output().exportAvailability() == ExportAvailability::available,
      !RecordFacts::hasRecordingBlocks(open, library_->openRecord().recordingPlace(SyncObjectKind::audio).has_value())};
  // Each fact travels with the partner it belongs to, if there is one, so that addSharing() can
  // decide from the pair alone whether the row also offers to stop sharing.
  for (const auto& fact : library_->sharing().shareFacts(open.id))
    happened.shares.emplace_back(fact, library_->sharing().stopPartner(fact, open.id));
  happened.offers = LibrarySharingViews::offers(*library_, open.id);
  happened.waiting = library_->sharing().everyMeetingWaiting(open.id);
  happened.keptBack = library_->sharing().keptBackLine(open.id);
  happened.withdrawFailed = library_->sharing().withdrawFailed.get();
  // Without a webRow act the value stays empty and no web row is built. False is not the same as
  // empty: it still gives a row, the one with the "not synced" words.
  if (acts_.webRow) happened.web = acts_.webRow(open.id);
  if (shown_->happened == happened) return;
  // This is stored before any widget is made because addSharing() and addEveryMeetingWaiting()
  // read their rows from shown_->happened, not from the local value. After a change of record the
  // stored value is empty, so the comparison above fails and the section is built.
  shown_->happened = happened;
  emptyLayout(happened_->layout());
  const RecordFacts::WhatHasHappened rows{.copyLine = happened.copy.has_value(),
                                          .exportAvailable = happened.exportAvailable,
                                          .webRow = happened.web.has_value()};
  // The old widgets are already gone by this point, so a record with nothing to tell leaves an
  // empty section rather than the rows of the state before it.
  if (!rows.shown() && happened.shares.empty() && happened.offers.empty()) return;
  auto* group =
      new FactsGroup(qText(strings_.words(L10n::factsWhatHasHappened)), happened.last, appearance_, happened_);
  group->setObjectName("library.facts.whatHasHappened");
  if (happened.copy) {
    auto* row = innerRow(10);
    auto* label =
        factWords(qText(strings_.words(L10n::factsMarkdown)), Palette::librarySecondaryText, appearance_, group, false);
    auto* line = new CopyLineView(strings_, appearance_, group);
    line->showLine(happened.copy);
    // The copy's place is asked for at the click, not when the row is built, so the newest
    // location is used. If there is no location by then, or no reveal act was handed in, the click
    // does nothing.
    line->showCopy = [this] {
      if (const auto file = library_->openRecord().copyLocation(); file && acts_.reveal) acts_.reveal(*file);
    };
    row->addWidget(label, 0, Qt::AlignTop);
    row->addWidget(line, 1);
    group->rows().addLayout(row);
  }
  addSharing(*group);
  addEveryMeetingWaiting(*group);
  if (happened.keptBack) addKeptBack(*group, *happened.keptBack);
  if (happened.exportAvailable) {
    // The row saying that there are no shares appears only beside the export button. When shares
    // exist, addSharing() has already put their rows above.
    if (happened.shares.empty())
      group->rows().addWidget(new FactRow(qText(strings_.words(L10n::factsShares)),
                                          qText(strings_.words(L10n::factsSharesNone)), Palette::label, appearance_,
                                          group));
    auto* button = new QPushButton(qText(strings_.words(L10n::toolbarExport)), group);
    button->setObjectName("library.factsPane.export");
    button->setDefault(true);
    connect(button, &QPushButton::clicked, this, [this] { library_->output().requestExport(); });
    group->rows().addWidget(button, 0, Qt::AlignLeft);
  }
  if (happened.web) addWebRow(*group, *happened.web);
  happened_->layout()->addWidget(group);
}

// The asks to share every meeting that wait for the partner's answer, with the day each was made.
void RecordFactsView::addEveryMeetingWaiting(FactsGroup& group) {
  for (const auto& partner : shown_->happened->waiting) {
    // A partner without an agreement and an agreement without a day both come out as no day, and
    // both take the shorter sentence below.
    const auto asked = partner.agreement ? partner.agreement->askedAt : std::nullopt;
    // An ask whose day is not known reads without one, not with an empty "asked".
    const auto words =
        asked ? strings_.fill(L10n::factsEveryMeetingWaitingFormat,
                              {A::text("name", partner.name),
                               A::text("time", DisplayFormats::shortDay(marlowgate::Timestamp::inLocalZone(*asked),
                                                                        strings_.locale()))})
              : strings_.fill(L10n::everyMeetingWaitingFormat, {A::text("name", partner.name)});
    auto* row =
        new FactRow(qText(strings_.words(L10n::sharingFactsLabel)), qText(words), Palette::label, appearance_, &group);
    row->setObjectName("library.inspector.everyMeeting.waiting");
    group.rows().addWidget(row);
  }
}

// Who the record held for naming goes to once it is finished, or that it is kept back from them,
// with the switch between the two.
void RecordFactsView::addKeptBack(FactsGroup& group, const KeptBackLine& line) {
  auto* block = new QWidget(&group);
  block->setObjectName("library.inspector.keptBack");
  auto* column = columnOn(block, 2);
  const auto names = strings_.list(line.names);
  // The two states mirror each other. Not kept back: this row lists the names, the words below
  // tell what will happen, and the switch offers to keep the record back. Kept back: this row says
  // no one, the names move into the words below, and the switch offers to share it after all.
  column->addWidget(new FactRow(qText(strings_.words(L10n::factsSharedWith)),
                                qText(line.keptBack ? strings_.words(L10n::factsKeptBackNoOne) : names), Palette::label,
                                appearance_, block));
  auto* row = innerRow(10);
  auto* words = factWords(qText(line.keptBack ? strings_.fill(L10n::factsKeptBackFromFormat, {A::text("names", names)})
                                              : strings_.words(L10n::factsKeptBackWill)),
                          Palette::librarySecondaryText, appearance_, block);
  words->setFont(Typography::callout());
  row->addWidget(words, 1);
  auto* toggle = new LinkButton(
      qText(strings_.words(line.keptBack ? L10n::everyMeetingKeptBackAfter : L10n::everyMeetingKeptBackDont)),
      Typography::callout(), appearance_, block);
  toggle->setObjectName("library.inspector.keptBack.toggle");
  // The new value is fixed when the row is built, as the opposite of the state shown: a row
  // showing keptBack = true sends false. The record is looked up at the click, and nothing is sent
  // if none is open.
  connect(toggle, &QPushButton::clicked, this, [this, keep = !line.keptBack] {
    if (const auto& open = library_->open()) library_->sharing().setKeptBack(keep, open->id);
  });
  row->addWidget(toggle, 0, Qt::AlignTop);
  column->addLayout(row);
  group.rows().addWidget(block);
}

// "On the web" with the link to the record there, or with the words that it has not synced yet.
void RecordFactsView::addWebRow(FactsGroup& group, bool onTheWeb) {
  auto* row = new QWidget(&group);
  row->setObjectName("facts.onTheWeb");
  auto* line = rowOn(row, 10);
  auto* label =
      factWords(qText(strings_.words(L10n::accountOnTheWeb)), Palette::librarySecondaryText, appearance_, row, false);
  label->setFont(Typography::callout());
  line->addWidget(label);
  // The row is read out as one phrase. When the record has not synced, the words for that are
  // joined on after a comma; when it has, only the label is spoken here, because the link carries
  // an accessible name of its own.
  QString spoken = label->text();
  if (onTheWeb) {
    auto* link = new LinkButton(qText(strings_.words(L10n::accountViewOnWeb)), Typography::callout(), appearance_, row);
    link->setObjectName("facts.viewOnWeb");
    link->setAccessibleName(qText(strings_.words(L10n::recordViewOnWebLabel)));
    connect(link, &QPushButton::clicked, this, [this] {
      // The record is read at the click, so both the act and an open record are tested again here.
      if (acts_.viewOnWeb && library_->open()) acts_.viewOnWeb(library_->open()->id);
    });
    line->addWidget(link);
  } else {
    auto* notSynced =
        factWords(qText(strings_.words(L10n::factsNotSynced)), Palette::librarySecondaryText, appearance_, row);
    notSynced->setObjectName("facts.notSynced");
    notSynced->setFont(Typography::callout());
    line->addWidget(notSynced);
    spoken += ", " + notSynced->text();
  }
  line->addStretch(1);
  row->setAccessibleName(spoken);
  group.rows().addWidget(row);
}

// Adds one row for each share fact, then one block with the offers to share every meeting. It
// reads shown_->happened without a test, so buildHappened() must have stored the new value first.
void RecordFactsView::addSharing(FactsGroup& group) {
  const auto& happened = *shown_->happened;
  const auto dates = ShareDates::inLocale(strings_.locale());
  // The callbacks below hold the model weakly, so a row or a sheet that lives on for a while does
  // not keep the whole library alive. Once the model is gone, lock() gives null and the callback
  // does nothing.
  std::weak_ptr<LibraryModel> weak = library_;
  for (const auto& [fact, partner] : happened.shares) {
    // The answer is not used here. A failure shows through withdrawFailed, which buildHappened()
    // reads from the model and which is handed to the rows below.
    ShareFactRow::Acts acts{.withdraw = [weak](const base::UUID& shareID) {
      // A withdrawn link leaves the facts; one that cannot be withdrawn stays, saying so.
      if (auto model = weak.lock()) model->sharing().withdrawShare(shareID, [](SharesDone) {});
    }};
    std::optional<std::string> stopWith;
    // Stopping needs an agreement to stop and a place to present the sheet. Without both, stopWith
    // and acts.stop stay unset together, so the row never gets a name without an action or an
    // action without a name.
    if (partner && partner->agreement && acts_.sheets) {
      stopWith = partner->name;
      // The partner is copied into the callback because the loop variable refers into
      // shown_->happened, which the next rebuild replaces while the sheet may still be open.
      acts.stop = [this, weak, partner = *partner] {
        StopSharingSheet::present(
            *acts_.sheets, window(),
            {.name = partner.name, .sent = partner.agreement->sent, .received = partner.agreement->received}, strings_,
            appearance_,
            [weak, id = partner.agreement->id, person = partner.personID](bool deleteShared, SharingDone done) {
              // The sheet's answer carries the agreement id, the person id and the weak model, but
              // not this view, so it can still be handled after the row that opened the sheet has
              // been rebuilt.
              if (auto model = weak.lock())
                model->sharing().changeEveryMeeting(id, {SharingChange::Stop{.deleteShared = deleteShared}}, person,
                                                    LibrarySharingViews::answered(std::move(done)));
            });
      };
    }
    auto* row = new ShareFactRow(fact, stopWith, strings_, dates, appearance_, std::move(acts), &group);
    // Every row is given the same id of the withdrawal that failed, or nothing when none did.
    row->showWithdrawFailed(happened.withdrawFailed);
    group.rows().addWidget(row);
  }
  if (happened.offers.empty()) return;
  auto* offers = new EveryMeetingOfferRows(
      strings_, appearance_,
      [weak](const base::UUID& personID) {
        // The person is named by id and the model is looked up when the offer is taken, in the
        // same way as for the share rows above.
        if (auto model = weak.lock()) model->sharing().requestEveryMeetingAsk(personID);
      },
      &group);
  offers->show(happened.offers);
  group.rows().addWidget(offers);
}

}  // namespace tallowmere::app
