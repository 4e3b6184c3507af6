/*
 * Opens the library window on records set up in the store and checks what its heading, facts pane,
 * row menu and delete question say about sharing. Tests act through the model's commands or by
 * clicking widgets. A request to share, withdraw or stop stays pending in the pass until the test
 * calls answer(), which succeeds by default or fails with the SharesFailure it is given. After an
 * answer or another change, settle() usually has to run before the widgets are read, because the
 * window redraws from the model and store. Widgets that a redraw may replace are looked up again,
 * not kept.
 */
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "app/Library/DestructiveQuestionSheet.hpp"
#include "app/Library/RecordQuestions.hpp"
#include "app/Library/RecordRowMenu.hpp"
#include "app/Library/tests/LibraryViewParts.hpp"
#include "app/Library/tests/LibraryWindowParts.hpp"
#include "app/Record/LinkButton.hpp"
#include "app/Record/RecordHeading.hpp"
#include "app/Record/RecordView.hpp"
#include "app/Record/SentLineView.hpp"
#include "app/Record/tests/RecordViewParts.hpp"
#include "app/Sharing/EveryMeetingHeadLines.hpp"
#include "app/Sharing/RenamedAwaySheet.hpp"
#include "app/Sharing/ShareFactRow.hpp"
#include "app/Sharing/ShareSheet.hpp"
#include "app/Sharing/tests/SharingViewParts.hpp"
#include "app/Sharing/tests/SharingWindowFixture.hpp"
#include "app/Shell/MainMenu.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Library/DeleteSharing.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/LibrarySharing.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Store/Shares/StoreShares.hpp"

namespace tallowmere::app::testing {
namespace {

// Adds to the shared window fixture what the tests below repeat: reaching the heading, letting a
// change reach the widgets, and writing a record that has a transcript.
class LibrarySharingViewsTest : public SharingWindowTest {
 protected:
  RecordHeading& heading() const { return partsOf(*window).recordView().heading(); }
  // Brings the widgets up to date in four ordered steps: run the work queued for the main thread,
  // deliver the Qt events it posted, redraw the window from the resulting state, then deliver the
  // events of the redraw. Refreshing before the drain would draw the old state.
  void settle() {
    main.drain();
    QApplication::processEvents();
    window->refresh();
    QApplication::processEvents();
  }
  // A record whose transcript has one turn of one voice ("Meeting n"), held for naming or not.
  base::UUID spokenRecord(int n, RecordRow::State state = RecordRow::State::named) {
    // Transcript and details are both written to folder(n) and both carry this record's id, so the
    // three writes describe one record and n must not be used twice in a test.
    const auto record = addRecord(n, state);
    Transcript transcript;
    transcript.id = base::UUID::random();
    transcript.recordingID = record;
    transcript.run.startedAt = library::moment(0);
    transcript.run.completedAt = library::moment(1);
    Transcript::Voice voice;
    // A name-based id is the same for the same record and name, so the voice can be found again
    // without keeping the transcript; the transcript's own id is random.
    voice.id = base::UUID::nameBased(record, "voice");
    voice.number = 1;
    transcript.voices = {voice};
    // The turn points at its speaker by id, so the id has to be one listed in voices. It runs from
    // 0 to 4 seconds, the same length the details give below.
    transcript.turns = {{voice.id, Seconds(0), Seconds(4), "Shall we start?"}};
    // Only a held record gets this moment; for any other state the field stays as constructed.
    if (state == RecordRow::State::held) transcript.heldAt = library::moment(1);
    // EXPECT rather than ASSERT, since the fatal GoogleTest macros return without a value and do
    // not compile in a function that returns one.
    EXPECT_TRUE(app->writeTranscript(transcript, folder(n)));
    RecordingDetails details;
    details.id = record;
    details.title = "Meeting " + std::to_string(n);
    details.startedAt = library::moment(n);
    details.length = Seconds(4);
    EXPECT_TRUE(DetailsStore::write(details, folder(n), app->env.identifiers.userID));
    return record;
  }
};

TEST_F(LibrarySharingViewsTest, TheSentLineFollowsTheShareJustMadeAndTheWayItsLinkWent) {
  const auto record = shareableRecord(1);
  model->sharing().decideSharing(true);
  // Set before the sheet is requested, because the sheet is expected to carry its offline line as
  // soon as it is shown.
  pass->offlineNow = true;
  openWindow(record);
  // isVisibleTo() asks whether the line would show if the heading did, so the result does not
  // depend on the window being on screen.
  EXPECT_FALSE(heading().sentLine().isVisibleTo(&heading()));
  model->sharing().requestShare();
  auto* sheet = shown<ShareSheet>();
  ASSERT_NE(sheet, nullptr);
  EXPECT_NE(partsOf(*sheet).offlineLine(), nullptr) << "the service was out of reach";
  sheet->field().setText("Ana Ruiz");
  partsOf(*sheet).sendButton().click();
  // The click only starts the share. It is made when the pass answers, and the heading shows it
  // after settle().
  pass->answer();
  settle();
  ASSERT_TRUE(heading().sentLine().isVisibleTo(&heading()));
  EXPECT_EQ(partsOf(heading().sentLine()).wordsLabel().text(), "Shared with Ana Ruiz");
  // The link menu opened by itself once the share was made. Choosing its copy item stores the way
  // the link went, which turns the plain "Shared with Ana Ruiz" into the longer words checked
  // next.
  partsOf(*window).shareFlow().menu().shown()->findChild<QAction*>("share.menu.copyLink")->trigger();
  settle();
  EXPECT_EQ(partsOf(heading().sentLine()).wordsLabel().text(),
            "Shared with Ana Ruiz by a copied link; sent once online")
      << "the pass could not send it";
  Helpers::writeScreenshot(partsOf(*window).recordView().grab().toImage(), "record-heading-sent-line");
}

TEST_F(LibrarySharingViewsTest, AWithdrawalThatFailsSaysSoOnTheSentLineAndOnTheLinksFact) {
  const auto record = shareableRecord(1);
  model->sharing().decideSharing(true);
  openWindow(record);
  model->sharing().requestShare();
  auto* sheet = shown<ShareSheet>();
  ASSERT_NE(sheet, nullptr);
  sheet->field().setText("Ana Ruiz");
  partsOf(*sheet).sendButton().click();
  pass->answer();
  settle();
  // This reference is used until the end of the test, through several redraws, so it relies on the
  // heading showing and hiding one lasting line. The fact rows are handled differently and looked
  // up each time.
  SentLineView& line = heading().sentLine();
  ASSERT_TRUE(line.isVisibleTo(&heading()));
  // Searches afresh on each call, because a redraw may replace the rows. It returns the first
  // share row that offers a withdraw link, or null when no row does.
  const auto linkFact = [&]() -> ShareFactRow* {
    // The row is a plain widget class: found by its name, then cast.
    for (auto* widget : window->findChildren<QWidget*>("library.factsPane.share"))
      if (auto* row = dynamic_cast<ShareFactRow*>(widget); row && partsOf(*row).withdrawLink()) return row;
    return nullptr;
  };
  ASSERT_NE(linkFact(), nullptr) << "the facts pane lists the link, waiting to be opened";
  EXPECT_FALSE(partsOf(line).failedLine().isVisibleTo(&line));
  // The failure line exists from the start and is merely hidden; what is compared here and below
  // is its visibility, not its presence.
  EXPECT_FALSE(partsOf(*linkFact()).failedLine()->isVisibleTo(linkFact()));

  // The withdrawal starts on the sent line, yet its failure has to appear on the link's fact too,
  // so both places must follow the same state of the share.
  partsOf(line).withdrawLink().click();
  pass->answer(SharesFailure{ShareRefusal::notAllowed});
  settle();
  EXPECT_TRUE(line.isVisibleTo(&heading())) << "the share stays, and so does its line";
  EXPECT_TRUE(partsOf(line).failedLine().isVisibleTo(&line));
  EXPECT_EQ(partsOf(line).failedLine().text(), "The share could not be withdrawn.");
  ASSERT_NE(linkFact(), nullptr);
  EXPECT_TRUE(partsOf(*linkFact()).failedLine()->isVisibleTo(linkFact()));
  EXPECT_EQ(partsOf(*linkFact()).failedLine()->text(), "The share could not be withdrawn.");
  writeScreenshot(window->grab().toImage(), "library-withdraw-failed");

  // Asked again from the fact: the words go while it is tried, and the line goes with the share.
  partsOf(*linkFact()).withdrawLink()->click();
  // Settled before the pass answers, to see the state in between: the second try is under way, the
  // share still exists, and the words of the first failure are gone from both places.
  settle();
  EXPECT_FALSE(partsOf(line).failedLine().isVisibleTo(&line));
  EXPECT_FALSE(partsOf(*linkFact()).failedLine()->isVisibleTo(linkFact()));
  pass->answer();
  settle();
  EXPECT_FALSE(line.isVisibleTo(&heading()));
}

// A link's fact names its person as the library knows them. One whose person the library does
// not know (the share names nobody, or the person is not yet read into the library) says what
// happened without a name, and names them once the library knows them.
TEST_F(LibrarySharingViewsTest, ALinksFactNamesThePersonOnlyOnceTheLibraryKnowsThem) {
  const auto nobody = shareableRecord(1);
  const auto known = shareableRecord(2);
  const auto later = shareableRecord(3);
  putShare(1, nobody, std::nullopt, ShareKind::link, ShareState::sent);
  putShare(2, known, addPerson("Ines Moreau"), ShareKind::link, ShareState::sent);
  openWindow(nobody);
  // Made after the library last read the store's people.
  putShare(3, later, addPerson("Ana Ruiz"), ShareKind::link, ShareState::sent);

  // Flattens the visible share facts into one list of label texts. A known person gives three
  // entries, such as "Shared with", "Ines Moreau" and a line starting "Link made "; a link without
  // a name gives only the last.
  const auto factLines = [&] {
    QStringList lines;
    for (auto* row : window->findChildren<QWidget*>("library.factsPane.share")) {
      if (!row->isVisibleTo(window.get())) continue;  // rows of an earlier draw, on their way out
      for (const auto* label : row->findChildren<QLabel*>())
        if (label->isVisibleTo(row)) lines << label->text();
    }
    return lines;
  };
  struct Case {
    const char* shows;
    base::UUID record;
    bool published;     // the library has read the store's people since the share was made
    QStringList named;  // the name line, none without a name
  };
  // The order matters, as all cases share one window and one library. The last case publishes the
  // store's people for good, so the case that expects Ana to be unknown has to run before it.
  const Case cases[] = {
      {"a link naming nobody", nobody, false, {}},
      {"a link to a person of the library", known, false, {"Shared with", "Ines Moreau"}},
      {"a link to a person the library does not know yet", later, false, {}},
      {"the same link once the library knows them", later, true, {"Shared with", "Ana Ruiz"}},
  };
  for (const auto& c : cases) {
    if (c.published) {
      // As the application model does after a write: a new snapshot, and the library redraws.
      publish();
      model->changeNotifier().notifyChanged();
    }
    model->openRecord().select(c.record);
    settle();
    const auto lines = factLines();
    // Fatal, because back() below must not be called on an empty list.
    ASSERT_FALSE(lines.isEmpty()) << c.shows << ": the facts pane lists the link";
    // Only the beginning is compared, which leaves the date after it out of the expectation.
    EXPECT_TRUE(lines.back().startsWith("Link made ")) << c.shows << ": " << lines.back().toStdString();
    // Everything before the state line must be the name lines. With three entries mid(0, 2) gives
    // the two name lines; with the state line alone mid(0, 0) gives an empty list, which equals
    // the {} of the nameless cases.
    EXPECT_EQ(lines.mid(0, lines.size() - 1), c.named) << c.shows << ": " << lines.join(" | ").toStdString();
    if (c.record == nobody) writeScreenshot(window->grab().toImage(), "facts-pane-share-fact-nobody");
  }
}

TEST_F(LibrarySharingViewsTest, TheHeadingSaysWhoseAnswerIsAwaitedAndCancelStopsTheAsk) {
  const auto record = shareableRecord(2);
  const auto ines = addPerson("Ines Moreau");
  speaks(ines, record);
  pin(ines, library::account(1));
  sharing->handOver({agreement(1, library::account(1), SharingState::asked, SharingAgreement::Actor::me)});
  openWindow(record);
  settle();
  auto* lines = heading().headLines();
  ASSERT_NE(lines, nullptr);
  // Fatal, because front() on the next line needs an entry.
  ASSERT_EQ(lines->shown().waiting.size(), 1u);
  EXPECT_EQ(lines->shown().waiting.front().name, "Ines Moreau");
  EXPECT_TRUE(lines->isVisibleTo(&heading()));
  auto* cancel = lines->findChild<QPushButton*>("library.heading.everyMeeting.waiting.cancel");
  ASSERT_NE(cancel, nullptr);
  cancel->click();
  ASSERT_EQ(pass->changes.size(), 1u);
  EXPECT_EQ(pass->changes.front().first, library::agreementID(1));
  // get_if gives null when the change holds another alternative, so this also proves that
  // cancelling an ask is sent as a Stop. Its deleteShared must be false: cancelling does not ask
  // for shared records to be deleted.
  const auto* stop = std::get_if<SharingChange::Stop>(&pass->changes.front().second.change);
  ASSERT_NE(stop, nullptr);
  EXPECT_FALSE(stop->deleteShared);
  pass->answer(SharesFailure{ShareRefusal::notAllowed});
  // Read without settle(), so the failure has to show as soon as the answer arrives.
  EXPECT_TRUE(lines->failureLine().isVisibleTo(lines));
  Helpers::writeScreenshot(partsOf(*window).recordView().grab().toImage(), "record-heading-every-meeting-waiting");
}

// Both shares want a question, but one sheet is up at a time: answering the first brings the
// second. Either way of answering, the Return key or the leave button, must set leftWithThemAt on
// that one share.
TEST_F(LibrarySharingViewsTest, RenamedAwaySharesAreAskedOneAfterTheOther) {
  const auto record = shareableRecord(3);
  const auto ines = addPerson("Ines Moreau");
  const auto bo = addPerson("Bo Lind");
  const auto first = putShare(1, record, ines, ShareKind::standing, ShareState::sent, 10);
  const auto second = putShare(2, record, bo, ShareKind::standing, ShareState::claimed, 20);
  openWindow(record);
  settle();
  // Nothing requested this sheet; opening the window on the store's state is enough to bring it
  // up.
  auto* sheet = shown<RenamedAwaySheet>();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->accessibleName(), "Ines Moreau renamed a meeting away");
  writeScreenshot(windowWithSheet(), "library-renamed-away");
  QTest::keyClick(sheet, Qt::Key_Return);
  settle();
  EXPECT_TRUE(store->shares().share(first.id)->leftWithThemAt) << "Return leaves the copy with them";
  auto* next = shown<RenamedAwaySheet>();
  ASSERT_NE(next, nullptr);
  EXPECT_NE(next, sheet);
  EXPECT_EQ(next->accessibleName(), "Bo Lind renamed a meeting away");
  partsOf(*next).leaveButton().click();
  settle();
  EXPECT_TRUE(store->shares().share(second.id)->leftWithThemAt);
  EXPECT_EQ(partsOf(*window).shareFlow().sheets().shown(), nullptr) << "no more to ask";
}

TEST_F(LibrarySharingViewsTest, TheRowMenuSharesOnlyARecordThatCanBeShared) {
  const auto ready = shareableRecord(4);
  const auto waiting = addRecord(5, RecordRow::State::waiting);
  openWindow(ready);
  int shares = 0;
  // Inside this test the name hides the fixture's shown<>() lookup, which is not needed here.
  std::vector<base::UUID> shown;
  // Only the three acts the share item needs are filled in. The ones given as {} stay empty, so
  // the test must not run any other item of the menu.
  const RecordRowMenu::ModelActs acts{
      .select = [&](const base::UUID& id) { shown.push_back(id); },
      .togglePlayback = {},
      .transcribe = {},
      .openFirstUnnamed = {},
      .retry = {},
      .canResetSpeakers = {},
      .removalOffer = {},
      .askToRemove = {},
      .mergeRefusal = {},
      .exportRecord = {},
      .shareAvailability = [&](const base::UUID& id) { return model->sharing().shareAvailability(id); },
      .shareRecord = [&] { ++shares; },
      .viewOnWeb = {}};
  // The same item is expected in both menus and only its enabled state differs: the ready record
  // offers it, the waiting one shows it disabled.
  for (const auto& [record, offered] : {std::pair{ready, true}, std::pair{waiting, false}}) {
    LibraryRow row;
    row.id = record;
    const auto items = RecordRowMenu::items(row, {}, {}, acts);
    // The item is found by the literal of its words, so its position in the menu may change
    // without touching this test.
    const auto share = std::find_if(items.begin(), items.end(),
                                    [](const auto& item) { return item.words.literal == L10n::menuShare.literal; });
    ASSERT_NE(share, items.end());
    EXPECT_EQ(share->enabled(), offered);
    if (share->enabled()) share->act();
  }
  // One share for two menus: the disabled item was never run, and the enabled one called both
  // select and shareRecord.
  EXPECT_EQ(shares, 1);
  EXPECT_EQ(shown, std::vector<base::UUID>{ready}) << "the row's record is shown first";
}

// Deleting a record of one's own that waits for its recipient, from the menu bar's Delete: the
// question says who it was shared with, that the waiting link stops working and that the record
// goes from the other computers too; its third choice withdraws the link, keeps the record and
// tells a withdrawal that failed. Deleting it with another record names the person in one line.
TEST_F(LibrarySharingViewsTest, TheDeleteQuestionTellsWhatBecomesOfTheSharingAndCanStopItKeepingTheRecord) {
  const auto record = shareableRecord(1);
  const auto other = shareableRecord(2);
  model->sharing().decideSharing(true);
  // Syncing adds the closing sentence about the other computers to the question, so it is turned
  // on before anything is asked.
  app->syncOn = true;
  openWindow(record);
  model->sharing().requestShare();
  auto* share = shown<ShareSheet>();
  ASSERT_NE(share, nullptr);
  share->field().setText("Ana Ruiz");
  partsOf(*share).sendButton().click();
  pass->answer();
  publish();  // the library reads the recipient in
  settle();

  // Both lookups return the plain English words; no app name is put into them.
  auto menu =
      MainMenu::make({.of = [](std::string_view key) { return QString::fromStdString(english().words(key)); },
                      .withAppName = [](std::string_view key) { return QString::fromStdString(english().words(key)); }},
                     {});
  // The menu's commands have to be attached to the window before one is triggered, since the
  // Delete below comes from the menu bar and not from a button of the window.
  window->attachCommands(*menu);
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  // Triggers Delete and returns the question now shown, or null. The window is activated again
  // each time because sheets and notices may have taken the focus. The wait is an EXPECT here, as
  // a lambda that returns a pointer cannot use ASSERT.
  auto askToDelete = [&]() -> DestructiveQuestionSheet* {
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    MainMenu::command(*menu, "deleteRecord")->trigger();
    settle();
    return partsOf(*window).questions().shown();
  };
  auto words = [](DestructiveQuestionSheet& sheet) {
    return sheet.findChild<QLabel*>("question.message")->text().toStdString();
  };

  auto* question = askToDelete();
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(words(*question),
            "This record was shared with Ana Ruiz. The link waiting for Ana Ruiz stops working. Stop Sharing, Keep "
            "Mine ends the link to Ana Ruiz and keeps your record. It is deleted from your other computers too.");
  ASSERT_NE(partsOf(*question).otherButton(), nullptr);
  EXPECT_EQ(partsOf(*question).otherButton()->objectName(), "library.delete.keepMine");
  EXPECT_EQ(partsOf(*question).otherButton()->text(), "Stop Sharing, Keep Mine");
  writeScreenshot(question->grab().toImage(), "library-delete-shared-question");

  // The first try fails and says so; the record stays, and so does the link.
  partsOf(*question).otherButton()->click();
  settle();
  // Checks that the click really sent a withdrawal before it is answered; otherwise the answer
  // below would prove nothing.
  ASSERT_EQ(pass->waiting.size(), 1u) << "the waiting link is withdrawn";
  pass->answer(SharesFailure{ShareRefusal::notAllowed});
  settle();
  auto* notice = partsOf(*window).questions().notice();
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->text(), "The share could not be withdrawn.");
  // The notice is dismissed first, so that the check for no notice after the second try is about
  // that try.
  notice->accept();
  settle();
  // Kept means two things: the store still has the record, and its deletedAt is unset. The next
  // line adds that the link still counts as waiting.
  EXPECT_TRUE(store->record(record) && !store->record(record)->deletedAt);
  EXPECT_EQ(model->sharing().deleteSharing({record}).waiting.size(), 1u);

  question = askToDelete();
  // The question is fetched again, as the earlier pointer belongs to a sheet that has been
  // answered.
  ASSERT_NE(question, nullptr);
  partsOf(*question).otherButton()->click();
  settle();
  ASSERT_EQ(pass->waiting.size(), 1u) << "asked again";
  pass->answer();
  settle();
  EXPECT_EQ(partsOf(*window).questions().notice(), nullptr);
  EXPECT_TRUE(pass->waiting.empty());
  EXPECT_TRUE(store->record(record) && !store->record(record)->deletedAt) << "the record is kept";

  // Asked about with another record, whose sharing this test's pass leaves as it was: one line
  // names the person.
  model->openRecord().selectRecords({record, other});
  settle();
  question = askToDelete();
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(words(*question),
            "The recordings and transcripts of 2 records are deleted. They are deleted from your other computers "
            "too. Shared with Ana Ruiz.");
  // Stopping and keeping was offered for the single record; the question about these two has no
  // such button.
  EXPECT_EQ(partsOf(*question).otherButton(), nullptr);
  question->cancelButton()->click();
  settle();
}

// The facts pane names who recorded a record that came from someone else, whose answer an ask
// to share every meeting waits for and since when, and who a record held for naming goes to once
// it is finished, with the switch that keeps it back from them.
TEST_F(LibrarySharingViewsTest, TheFactsSayWhoRecordedItWhoseAnswerIsAwaitedAndWhoItIsKeptBackFrom) {
  // Each record stands for one fact: one received from someone else, one whose speaker has been
  // asked for every meeting, and one held for naming whose speaker already shares every meeting.
  const auto received = spokenRecord(1);
  const auto asking = spokenRecord(2);
  const auto held = spokenRecord(3, RecordRow::State::held);
  const auto ines = addPerson("Ines Moreau");
  const auto dana = addPerson("Dana Whitfield");
  speaks(ines, asking);
  pin(ines, library::account(1));
  speaks(dana, held);
  pin(dana, library::account(2));
  putShare(1, received, std::nullopt, ShareKind::standing, ShareState::sent);
  receive(received, library::account(3), ReceivedHow::ongoing, "Noor Haddad");
  auto ask = agreement(1, library::account(1), SharingState::asked, SharingAgreement::Actor::me);
  // March 4 at 10:00 UTC. The day is March 4 in zones from UTC-10 (00:00) to UTC+13 (23:00), which
  // keeps "asked Mar 4" from hanging on the zone of the machine in nearly all places.
  ask.askedAt = std::chrono::sys_days{std::chrono::year{2026} / 3 / 4} + std::chrono::hours{10};
  sharing->handOver({ask, agreement(2, library::account(2), SharingState::on)});
  openWindow(received);
  settle();

  // Collects the texts of the visible parts with this name. Within a part the labels come first
  // and the buttons after them, whatever the layout, and the expected lists follow that order.
  const auto texts = [&](const char* name) {
    QStringList lines;
    for (auto* part : window->findChildren<QWidget*>(name)) {
      if (!part->isVisibleTo(window.get())) continue;  // parts of an earlier draw, on their way out
      for (const auto* label : part->findChildren<QLabel*>())
        if (label->isVisibleTo(part) && !label->text().isEmpty()) lines << label->text();
      // findChildren() does not include the widget it is called on, so a part that is itself a
      // button is read here.
      if (const auto* button = qobject_cast<QPushButton*>(part)) lines << button->text();
      for (const auto* button : part->findChildren<QPushButton*>())
        if (button->isVisibleTo(part)) lines << button->text();
    }
    return lines;
  };
  // The lines are the full expected list, except for the received record, whose empty list is not
  // compared.
  struct Case {
    const char* shows;
    base::UUID record;
    const char* part;
    QStringList lines;
    const char* screenshot;
  };
  const Case cases[] = {
      {"a received record names who recorded it",
       received,
       "library.facts.whenAndHowLong",
       {},
       "facts-pane-recorded-by"},
      {"an ask waits for its partner, with the day it was made",
       asking,
       "library.inspector.everyMeeting.waiting",
       {"Sharing", "Waiting for Ines Moreau to agree, asked Mar 4"},
       "facts-pane-every-meeting-waiting"},
      {"a held record says it will go to its partner once named",
       held,
       "library.inspector.keptBack",
       {"Shared with", "Dana Whitfield", "Will be shared", "Don’t Share This One"},
       "facts-pane-will-be-shared"},
  };
  for (const auto& c : cases) {
    model->openRecord().select(c.record);
    settle();
    const auto lines = texts(c.part);
    // This part also holds other facts about the record, so only one pair is checked: the text
    // right after "Recorded by" must be the name. Both ASSERTs guard the index, as indexOf() gives
    // -1 when the label is missing.
    if (c.record == received) {
      const auto at = lines.indexOf("Recorded by");
      ASSERT_GE(at, 0) << c.shows << ": " << lines.join(" | ").toStdString();
      ASSERT_LT(at + 1, lines.size());
      EXPECT_EQ(lines[at + 1], "Noor Haddad") << c.shows;
    } else {
      EXPECT_EQ(lines, c.lines) << c.shows << ": " << lines.join(" | ").toStdString();
    }
    writeScreenshot(window->grab().toImage(), c.screenshot);
  }

  // The switch keeps the held record back, and the facts say from whom.
  auto* toggle = window->findChild<QPushButton*>("library.inspector.keptBack.toggle");
  ASSERT_NE(toggle, nullptr);
  toggle->click();
  settle();
  // The store is checked as well as the words, since the facts could change without the choice
  // being saved.
  EXPECT_TRUE(store->shares().isKeptBackFromSharing(held));
  EXPECT_EQ(
      texts("library.inspector.keptBack"),
      (QStringList{"Shared with", "Shared with no one", "Kept back from Dana Whitfield", "Share This One After All"}));
  writeScreenshot(window->grab().toImage(), "facts-pane-kept-back");
}

}  // namespace
}  // namespace tallowmere::app::testing
