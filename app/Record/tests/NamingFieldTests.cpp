/*
 * Drives the naming field inside a whole RecordView with mouse clicks, key clicks and
 * accessibility actions, then reads the outcome from the model, the transcript on disk and what
 * the view shows. Input reaches the field, the model drafts or writes the name, and the labels,
 * suggestion card and voice strip follow. That chain does not finish within the event itself, so
 * settleView() has to run between an input and the checks on it. Tests that loop over cases undo
 * each naming, so that voice 4 has no name when the next case begins.
 */
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/Library/LibraryWords.hpp"
#include "app/Record/Naming/GuessCard.hpp"
#include "app/Record/Naming/NameSuggestionList.hpp"
#include "app/Record/Naming/NamingFieldHost.hpp"
#include "app/Record/Naming/SpeakerNameField.hpp"
#include "app/Record/Naming/VoiceStrip.hpp"
#include "app/Record/RecordHeading.hpp"
#include "app/Record/RecordView.hpp"
#include "app/Record/Transcript/TranscriptLinesModel.hpp"
#include "app/Record/Transcript/TranscriptLinesView.hpp"
#include "app/Record/Transcript/TranscriptRowDelegate.hpp"
#include "app/Record/tests/RecordViewParts.hpp"
#include "app/UI/tests/WidgetTesting.hpp"
#include "core/Library/LibraryLines.hpp"
#include "core/Library/LibraryNaming.hpp"
#include "core/Library/LibraryNamingField.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/tests/NamingFixture.hpp"

// The naming field of the record view over the real library model and the naming fixture's
// record: the person's own voice 1, voices 2 and 3 on which the marks of Ada and Bob landed,
// and voice 4 with no name and no guess.
namespace tallowmere::app::testing {
namespace {

using Choice = Transcript::Choice;

class RecordNaming : public library::NamingTest {
 protected:
  // The fixture already derives from NamingTest, so it borrows the static helpers of WidgetTest
  // through this struct; the using lines make them callable from outside that class.
  struct Helpers : WidgetTest {
    using WidgetTest::english;
    using WidgetTest::writeScreenshot;
  };

  void SetUp() override {
    NamingTest::SetUp();
    app->hasStore = true;
    // Qt needs its application object before the first widget is built, so this comes before the
    // view.
    qtApplication();
    model->naming().speakerWords = [](const SpeakerLabel& label) { return LibraryWords::label(english(), label); };
    // The record is selected and settled first, so the view is built over a record that is already
    // open.
    model->openRecord().select(recordID(1), OpenSource::list);
    settle();
    view = std::make_unique<RecordView>(model, english(), Appearance{});
    view->resize(900, 700);
    view->show();
    settleView();
  }
  void TearDown() override {
    // The view shares the model, so it goes first; what its end leaves queued then runs before the
    // base fixture takes its own parts down.
    view.reset();
    settle();
    NamingTest::TearDown();
  }

  static const L10n::Strings& english() { return Helpers::english(); }

  // The model's notices, the writes they queued and the view's redraws.
  void settleView() {
    // The model's queue and Qt's event loop take turns because work done in one can queue work in
    // the other: a key changes the draft, the draft a redraw. Four rounds is a fixed count, not a
    // wait for a condition, so a longer chain of steps would need more.
    for (int turn = 0; turn < 4; ++turn) {
      settle();
      QCoreApplication::processEvents();
    }
  }

  // The line index of the run-opening turn of the voice.
  std::int64_t lineOf(int voiceNumber) const {
    // The first match wins, so a voice with several runs gives its earliest. The result is the
    // line's own index, which rowOf() turns into a row where the list of lines is to be
    // subscripted.
    for (const auto& line : view->transcript().lines().lines())
      if (const auto* turn = line.turn(); turn && turn->opensRun && turn->voiceIDs.front() == voice(voiceNumber))
        return line.index;
    // ADD_FAILURE marks the test as failed but does not leave it, so -1 is returned for the caller
    // to go on with.
    ADD_FAILURE() << "no run of voice " << voiceNumber;
    return -1;
  }

  // Clicks the speaker label of the voice's first run, where the view registered it.
  void clickLabel(int voiceNumber) {
    const auto& labels = view->hits().labels;
    const auto label = labels.find(lineOf(voiceNumber));
    // ASSERT_NE returns from this helper only, not from the test that called it. Tests therefore
    // assert afterwards that the field is shown.
    ASSERT_NE(label, labels.end()) << "the label of voice " << voiceNumber << " is registered";
    QWidget* viewport = view->transcript().viewport();
    // The view registers label places in its own coordinates while the click is sent to the
    // transcript's viewport, hence the mapping.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, viewport->mapFrom(view.get(), label->second.center().toPoint()));
    settleView();
  }

  SpeakerNameField& field() const { return view->naming().field(); }
  NameSuggestionList& card() const { return view->naming().suggestions(); }

  // Gives the words of the first highlighted row, or nothing when no row is highlighted, so that
  // "no highlight" can be compared like any other value.
  std::optional<std::string> highlightedName() const {
    for (const auto& row : card().rows())
      if (row.highlighted) return row.words;
    return std::nullopt;
  }

  // Keys always go to the field, arrows included: the highlight moves in the card while the typing
  // stays where it is.
  void key(Qt::Key key) {
    QTest::keyClick(&field(), key);
    settleView();
  }

  // Held by pointer so that it can be built after the model has its record and dropped before the
  // model's fixture ends.
  std::unique_ptr<RecordView> view;
};

TEST_F(RecordNaming, ClickingALabelOpensTheFieldOverItAndTypingWithReturnNamesTheVoiceUntilUndone) {
  clickLabel(4);
  ASSERT_TRUE(view->naming().isShown());
  EXPECT_EQ(*model->namingField().editingVoice, voice(4));
  EXPECT_FALSE(model->namingField().namingInSpeakersView.get());
  EXPECT_EQ(field().text().toStdString(), model->namingField().draft.get()) << "the field opens on the prefilled name";
  EXPECT_EQ(field().selectedText(), field().text()) << "all of it selected, so typing replaces it";
  // The label's place is still registered while the field covers it, so the two can be compared.
  const QRectF label = view->hits().labels.at(lineOf(4));
  ASSERT_TRUE(view->hits().fieldFrame);
  EXPECT_TRUE(view->hits().fieldFrame->contains(label.center())) << "the field lies over the label";
  EXPECT_TRUE(card().isVisible());
  // The field's bottom edge is mapped into the view's coordinates, the ones the card's y is
  // compared in.
  EXPECT_GE(card().y(), field().mapTo(view.get(), QPoint(0, field().height())).y()) << "the card floats below";

  // The prefilled name is wholly selected, so these keys replace it and the draft is exactly "Zed
  // Quux", not the old name with more after it.
  QTest::keyClicks(&field(), "Zed Quux");
  settleView();
  EXPECT_EQ(model->namingField().draft.get(), "Zed Quux");
  EXPECT_EQ(highlightedName(), "Zed Quux") << "a name nobody has leads as the new person";
  Helpers::writeScreenshot(view->grab().toImage(), "record-view-naming");

  key(Qt::Key_Return);
  EXPECT_FALSE(view->naming().isShown());
  EXPECT_FALSE(card().isVisible());
  EXPECT_EQ(choiceOnDisk(4), Choice::name("Zed Quux")) << "the name is written into the record's transcript";
  // lineOf() gives a line index and the list is subscripted by row, so rowOf() stands between the
  // two.
  const auto row = view->transcript().lines().rowOf(lineOf(4));
  const auto* named = view->transcript().lines().lines()[static_cast<std::size_t>(row)].turn();
  EXPECT_EQ(named->speaker, SpeakerLabel{SpeakerLabel::Named{"Zed Quux"}}) << "the label shows the name";

  ASSERT_TRUE(model->undoManager().canUndo());
  model->undoManager().undo();
  settleView();
  // Undo is checked on disk too: the choice is gone from the transcript, not merely from the
  // label.
  EXPECT_EQ(choiceOnDisk(4), Choice::none());
}

TEST_F(RecordNaming, TheArrowsMoveTheHighlightWithinTheRowsAndReturnTakesTheHighlightedOne) {
  struct Case {
    const char* name;
    std::vector<Qt::Key> arrows;
    bool notParticipant;  // the highlight ends on the not-a-participant row
  };
  // With no highlight, Down enters at the first row and Up at the last. From there the ends hold:
  // Down, Up, Up stays on the first row, and Up, Down, Down stays on the last.
  const Case cases[] = {
      {"down first: the first row", {Qt::Key_Down}, false},
      {"down then up: back on the first row, no wrap", {Qt::Key_Down, Qt::Key_Up, Qt::Key_Up}, false},
      {"up first: the last row, not a participant", {Qt::Key_Up}, true},
      {"down past the end: stays on the last", {Qt::Key_Up, Qt::Key_Down, Qt::Key_Down}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case opens the field anew, which is what brings the highlight back to none.
    clickLabel(4);
    ASSERT_TRUE(view->naming().isShown());
    EXPECT_EQ(highlightedName(), std::nullopt) << "no highlight before an arrow or an edit";
    for (auto arrow : c.arrows) key(arrow);
    // Copied before Return closes the card, because the choice on disk is compared with it
    // afterwards.
    const auto chosen = highlightedName();
    ASSERT_TRUE(chosen);
    const auto& rows = card().rows();
    // Searching from the back passes over rows that cannot be chosen, so the last row here means
    // the last one a highlight can reach.
    const auto last = std::find_if(rows.rbegin(), rows.rend(), [](const SuggestionRow& row) {
      return row.kind == SuggestionRow::Kind::name || row.kind == SuggestionRow::Kind::notParticipant;
    });
    const auto first = std::find_if(rows.begin(), rows.end(),
                                    [](const SuggestionRow& row) { return row.kind == SuggestionRow::Kind::name; });
    EXPECT_EQ(c.notParticipant ? last->highlighted : first->highlighted, true);
    EXPECT_EQ(field().text().toStdString(), model->namingField().draft.get()) << "the arrows stay in the field";

    key(Qt::Key_Return);
    EXPECT_EQ(choiceOnDisk(4), c.notParticipant ? Choice::notParticipant() : Choice::name(*chosen));
    model->undoManager().undo();
    settleView();
    // An assertion rather than an expectation: if the undo failed, the next case would start from
    // a named voice and its result would mean nothing.
    ASSERT_EQ(choiceOnDisk(4), Choice::none());
  }
}

TEST_F(RecordNaming, EscapeDropsTheTypedNameAndAPressElsewhereInTheWindowKeepsIt) {
  struct Case {
    const char* name;
    std::function<void()> end;
    Choice named;
  };
  // The two ways of ending differ only in what is kept: Escape leaves the voice without a choice,
  // while a press outside the field writes the typed "Zed".
  const Case cases[] = {
      {"escape", [this] { key(Qt::Key_Escape); }, Choice::none()},
      {"a press on the heading",
       [this] {
         QTest::mouseClick(&view->heading().details(), Qt::LeftButton);
         settleView();
       },
       Choice::name("Zed")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clickLabel(4);
    QTest::keyClicks(&field(), "Zed");
    settleView();
    c.end();
    EXPECT_FALSE(view->naming().isShown());
    EXPECT_EQ(model->namingField().editingVoice.get(), std::nullopt);
    EXPECT_EQ(choiceOnDisk(4), c.named);
    // After Escape there may be nothing to undo, so this asks first; after the press it takes the
    // name away again.
    if (model->undoManager().canUndo()) model->undoManager().undo();
    settleView();
  }
}

TEST_F(RecordNaming, AClickOnARowOfTheCardNamesTheVoiceWithItsWholeName) {
  clickLabel(4);
  // Typed in small letters, so the match with "Bob" must not depend on case. Choosing the row then
  // writes the whole name and not the two letters.
  QTest::keyClicks(&field(), "bo");
  settleView();
  const auto& rows = card().rows();
  std::optional<std::size_t> bob;
  for (std::size_t n = 0; n < rows.size(); ++n)
    if (rows[n].kind == SuggestionRow::Kind::name && rows[n].words == "Bob") bob = n;
  ASSERT_TRUE(bob) << "the attendee whose name begins with the typed text is offered";
  // rowRect() takes the same index as rows(), and its rectangle is in the card's own coordinates,
  // so the click needs no mapping.
  QTest::mouseClick(&card(), Qt::LeftButton, {}, card().rowRect(*bob).center().toPoint());
  settleView();
  EXPECT_EQ(choiceOnDisk(4), Choice::name("Bob"));
  EXPECT_FALSE(view->naming().isShown());
}

TEST_F(RecordNaming, ThePersonsOwnLabelOpensNoField) {
  // clickLabel() asserts that the label is registered, so the click does land on a label and the
  // missing field is the view's answer to it.
  clickLabel(1);
  EXPECT_EQ(model->namingField().editingVoice.get(), std::nullopt);
  EXPECT_FALSE(view->naming().isShown());
}

}  // namespace
}  // namespace tallowmere::app::testing

namespace tallowmere::app::testing {
namespace {

TEST_F(RecordNaming, AMarksProposalTakesTheCardsPlaceAndKeepingItNamesTheVoice) {
  clickLabel(2);
  ASSERT_TRUE(view->naming().isShown());
  auto& guess = view->naming().guessCard();
  ASSERT_TRUE(guess.isVisible()) << "Ada's mark landed on voice 2";
  EXPECT_FALSE(card().isVisible()) << "the proposal stands in the card's place";
  EXPECT_TRUE(guess.proposal().contains("Ada")) << guess.proposal().toStdString();
  EXPECT_TRUE(view->rect().contains(guess.geometry())) << "inside the record area";
  Helpers::writeScreenshot(view->grab().toImage(), "record-view-guess-card");

  // The proposal becomes a choice on disk through the keep button alone, with nothing typed.
  QTest::mouseClick(&partsOf(guess).keepButton(), Qt::LeftButton);
  settleView();
  EXPECT_EQ(choiceOnDisk(2), Choice::name("Ada"));
  EXPECT_FALSE(guess.isVisible());
}

TEST_F(RecordNaming, TheVoiceStripMarksTheVoicesLeftToNameAndJumpsToThem) {
  auto& strip = partsOf(*view).voiceStrip();
  ASSERT_TRUE(strip.isVisible());
  // A voice may have several marks on the strip; the set reduces them to one entry per voice, so
  // only which voices are marked is compared.
  std::set<base::UUID> voices;
  for (const auto& place : strip.places()) voices.insert(place.voiceID);
  EXPECT_EQ(voices, (std::set<base::UUID>{voice(2), voice(3), voice(4)})) << "the person's own voice needs nothing";
  // Copied, because the click may change the strip while the line of this place is still needed
  // below.
  const auto first = strip.places().front();
  const QRect mark = strip.placeRect(0);
  QTest::mouseClick(&strip, Qt::LeftButton, {}, mark.center());
  settleView();
  ASSERT_TRUE(model->lines().jumpRequest.get());
  EXPECT_EQ(model->lines().jumpRequest.get()->line, first.line);
}

}  // namespace
}  // namespace tallowmere::app::testing

namespace tallowmere::app::testing {
namespace {

TEST_F(RecordNaming, EveryLabelOfTheVoiceShowsTheNameWhileItIsTyped) {
  // Voice 2 opens two runs; the field lies over the first, the second shows the typed name.
  std::vector<int> runs;
  const auto& lines = view->transcript().lines().lines();
  // Collects positions in the list, not line indices, because turnLayout() is asked by row.
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (const auto* turn = lines[i].turn(); turn && turn->opensRun && turn->voiceIDs.front() == voice(2))
      runs.push_back(static_cast<int>(i));
  ASSERT_GE(runs.size(), 2u);
  // Asks for the layout afresh at each call, so the same lambda reads the label before, during and
  // after the typing. The comparisons look only at how the text starts, since more may follow the
  // name.
  auto labelText = [&](int row) { return view->transcript().rows().turnLayout(row)->layout().text(); };
  EXPECT_FALSE(labelText(runs[1]).startsWith("Zed Quux"));
  clickLabel(2);
  QTest::keyClicks(&field(), "Zed Quux");
  settleView();
  EXPECT_TRUE(labelText(runs[1]).startsWith("Zed Quux")) << labelText(runs[1]).toStdString();
  key(Qt::Key_Escape);
  EXPECT_FALSE(labelText(runs[1]).startsWith("Zed Quux")) << "the typed name goes with the field";
}

// The strip's marks are those of the lines shown: typing a name changes no line, so they stay;
// the name given takes the voice's marks away, and undoing it brings them back.
TEST_F(RecordNaming, TheVoiceStripKeepsItsMarksWhileANameIsTypedAndFollowsTheNameGiven) {
  const auto& strip = partsOf(*view).voiceStrip();
  // The lambda reads the strip each time it is called, so it gives the voices marked at that
  // moment.
  const auto voicesMarked = [&] {
    std::set<base::UUID> voices;
    for (const auto& place : strip.places()) voices.insert(place.voiceID);
    return voices;
  };
  // A copy of the places, not a reference. Comparing whole places is stricter than comparing
  // voices: after typing, and again after the undo, the strip must equal what it was, mark for
  // mark.
  const auto before = strip.places();
  ASSERT_TRUE(voicesMarked().contains(voice(4)));
  clickLabel(4);
  QTest::keyClicks(&field(), "Zed Quux");
  settleView();
  EXPECT_EQ(strip.places(), before) << "typing";
  key(Qt::Key_Return);
  settleView();
  EXPECT_FALSE(voicesMarked().contains(voice(4))) << "named";
  EXPECT_TRUE(voicesMarked().contains(voice(2))) << "another voice still to name";
  model->undoManager().undo();
  settleView();
  EXPECT_EQ(strip.places(), before) << "the name undone";
}

TEST_F(RecordNaming, ScreenReadersMeetEachSpeakerLabelAsAButtonThatNamesItsVoice) {
  // The labels are painted rather than being widgets of their own; this object carries an
  // accessible child for each of them.
  auto* labels = view->findChild<QWidget*>("library.speakers.labels");
  ASSERT_NE(labels, nullptr) << "the labels the transcript paints are told of";
  QAccessibleInterface* read = QAccessible::queryAccessibleInterface(labels);
  ASSERT_NE(read, nullptr);
  // Every label has the same accessible name, "Speaker", so they are told apart by their value,
  // the words a screen reader reads for the voice.
  auto labelOf = [&](const std::string& value) -> QAccessibleInterface* {
    for (int n = 0; n < read->childCount(); ++n)
      if (auto* child = read->child(n); child && child->text(QAccessible::Value).toStdString() == value) return child;
    ADD_FAILURE() << "no label valued " << value;
    return nullptr;
  };
  const QString press = QAccessibleActionInterface::pressAction();
  // The voice's number is taken from the model, so the expected words do not rest on how voices
  // happen to be numbered.
  const std::string fourth =
      LibraryWords::label(english(), SpeakerLabel{SpeakerLabel::Unnamed{model->naming().number(voice(4))}});
  struct Case {
    const char* voice;
    std::string value;
    QAccessible::Role role;
    QString hint;
    QStringList actions;
  };
  // The role goes with what can be done: the person's own label is plain text with no actions,
  // while a guessed and an unnamed voice are buttons offering a press and "Not a Participant".
  // Their hints differ, keeping the guess for one and naming the voice for the other.
  const Case cases[] = {
      {"the person's own: words only", "Sam", QAccessible::StaticText, "", {}},
      {"a guess from Ada's mark",
       "Ada? Guessed from the mark at 00:00:07",
       QAccessible::Button,
       "Keep the guessed name",
       {press, "Not a Participant"}},
      {"a voice with no name",
       fourth + ", no name yet",
       QAccessible::Button,
       "Name this voice",
       {press, "Not a Participant"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.voice);
    auto* label = labelOf(c.value);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(QAccessible::Name), "Speaker");
    EXPECT_EQ(label->role(), c.role);
    EXPECT_EQ(label->text(QAccessible::Description), c.hint);
    EXPECT_EQ(label->actionInterface()->actionNames(), c.actions);
    EXPECT_FALSE(label->rect().isEmpty()) << "where the label is painted";
  }

  // From here the test names the voice through accessibility actions, with only the letters typed,
  // and must reach the same end as the mouse does.
  labelOf(fourth + ", no name yet")->actionInterface()->doAction(press);
  settleView();
  ASSERT_EQ(model->namingField().editingVoice.get(), voice(4)) << "pressing a label names its voice";
  QTest::keyClicks(&field(), "Bo");
  settleView();
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&card());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->role(), QAccessible::List);
  EXPECT_EQ(list->text(QAccessible::Name), "Suggestions");
  std::vector<std::string> items;
  QAccessibleInterface* bob = nullptr;
  QAccessibleInterface* aside = nullptr;
  for (int n = 0; n < list->childCount(); ++n) {
    auto* row = list->child(n);
    // The card's accessible children may include rows that cannot be chosen; only list items are
    // gathered and counted.
    if (row->role() != QAccessible::ListItem) continue;
    items.push_back(row->text(QAccessible::Name).toStdString());
    EXPECT_EQ(row->actionInterface()->actionNames(), QStringList{press}) << items.back();
    // An item's name is the suggestion followed by its note, so the comma in "Bob, " ties the
    // match to the whole name and shows that a note follows.
    if (items.back().starts_with("Bob, ")) bob = row;
    if (items.back() == "Not a participant") aside = row;  // the not-a-participant row's own words
  }
  // All rows less those that are neither a name nor the not-a-participant row, which leaves the
  // rows that can be chosen.
  EXPECT_EQ(items.size(), card().rows().size() - std::ranges::count_if(card().rows(),
                                                                       [](const SuggestionRow& r) {
                                                                         return r.kind != SuggestionRow::Kind::name &&
                                                                                r.kind !=
                                                                                    SuggestionRow::Kind::notParticipant;
                                                                       }))
      << "one element for every row a person can choose";
  ASSERT_NE(bob, nullptr) << "Bob is offered with his note";
  ASSERT_NE(aside, nullptr) << "and the not-a-participant row";
  bob->actionInterface()->doAction(press);
  settleView();
  const auto* named =
      view->transcript().lines().lines()[static_cast<std::size_t>(view->transcript().lines().rowOf(lineOf(4)))].turn();
  EXPECT_EQ(named->speaker, SpeakerLabel{SpeakerLabel::Named{"Bob"}}) << "pressing a suggestion chooses it";
}

TEST_F(RecordNaming, AConfirmedNamesLabelTellsWhoseVoiceItIsOnlyThen) {
  auto tooltipOf = [&](int voiceNumber) {
    for (const auto& label : view->transcript().labelsInSight())
      if (label.index == lineOf(voiceNumber)) return label.tooltip.toStdString();
    // A text no tooltip has, so a label out of sight cannot pass for one with an empty tooltip.
    return std::string("(not in sight)");
  };
  EXPECT_EQ(tooltipOf(2), "") << "a guess says nothing on hover";
  EXPECT_EQ(tooltipOf(4), "") << "nor does a voice with no name";
  // Named through the model and not the field, since only the label's tooltip matters here.
  model->naming().nameSpeaker(voice(4), "Zed", NamingMethod::typed, std::nullopt, false);
  settleView();
  // Once named, the tooltip joins the name with the words the voice had while unnamed, so the
  // reader can still tell which voice it is.
  EXPECT_EQ(
      tooltipOf(4),
      "Zed: " + LibraryWords::label(english(), SpeakerLabel{SpeakerLabel::Unnamed{model->naming().number(voice(4))}}));
}

}  // namespace
}  // namespace tallowmere::app::testing
