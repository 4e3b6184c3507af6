/*
 * Works the share sheet by keys, clicks and direct choices, and checks what it lists, shows and
 * hands to its callbacks. The fixture plays the rest of the program: its sets say who is a partner
 * or already has every meeting, and each send is noted with its completion, which runs only when a
 * test calls it. The sheet takes its shape when events are processed and not at each key, so tests
 * that look at rows or layout run the event loop first. One test leaves the sheet out and compares
 * the matching alone.
 */
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "app/Sharing/ShareRecipient.hpp"
#include "app/Sharing/ShareSheet.hpp"
#include "app/Sharing/ShareSheetSentence.hpp"
#include "app/UI/tests/WidgetTesting.hpp"

namespace tallowmere::app::testing {
namespace {

// The expected lists rest on how these names overlap: "ines" is in the first two, "in" is in all
// three and "mor" is in the first alone.
const ShareCandidate shareInes{base::UUID::random(), "Ines Moreau"};
const ShareCandidate shareMarek{base::UUID::random(), "Marek Inesson"};
const ShareCandidate shareBo{base::UUID::random(), "Bo Lind"};

// Counts the events of the listed kinds that reach the widget or any widget inside it.
class ShareSheetReshapes final : public QObject {
 public:
  ShareSheetReshapes(QWidget& within, std::vector<QEvent::Type> kinds, int& count)
      : within_(within), kinds_(std::move(kinds)), count_(count) {
    // A filter on the application sees the events of every widget, including children made later;
    // a filter on the sheet would see only the sheet's own.
    qApp->installEventFilter(this);
  }
  // The filter writes through a reference to the caller's counter, so it has to stop before that
  // counter goes out of scope; declare the counter first.
  ~ShareSheetReshapes() override { qApp->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Objects that are not widgets also pass through here and give null. The widget itself is
    // compared separately because isAncestorOf is false for it.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && (widget == &within_ || within_.isAncestorOf(widget)) &&
        std::find(kinds_.begin(), kinds_.end(), event->type()) != kinds_.end())
      ++count_;
    // Lets the event go on to its receiver, so watching does not change what the sheet does.
    return false;
  }

 private:
  QWidget& within_;
  std::vector<QEvent::Type> kinds_;
  int& count_;
};

class ShareSheetTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    window_ = std::make_unique<QWidget>();
    window_->resize(900, 700);
    window_->show();
  }
  // The sheet is handed the window as its parent and must go first: a window deletes its children,
  // and sheet_ would then delete the same sheet again.
  void TearDown() override {
    sheet_.reset();
    window_.reset();
    WidgetTest::TearDown();
  }
  // Makes the fixture's one sheet. A second call destroys the sheet before it, so references from
  // an earlier call end there, while the noted sends, answers and cancels carry over. The
  // callbacks look in the fixture's sets at the moment they are asked, so a test fills the sets
  // before it chooses anyone.
  ShareSheet& sheet(ShareSheet::Shown shown = {.title = "Design review", .people = {shareInes, shareMarek, shareBo}}) {
    sheet_ = std::make_unique<ShareSheet>(
        std::move(shown), english(), Appearance{},
        ShareSheet::Acts{
            .everyMeetingOn = [this](const base::UUID& id) { return everyMeetingOn.contains(id); },
            .isPartner = [this](const base::UUID& id) { return partners.contains(id); },
            .send =
                [this](const ShareSheet::Send& send, std::function<void(std::optional<std::string>)> done) {
                  sent.push_back(send);
                  // Kept and not called: the send stays under way until a test calls the answer,
                  // where a text means failure.
                  answers.push_back(std::move(done));
                },
            .cancel = [this] { ++cancels; }},
        window_.get());
    sheet_->open();
    QApplication::processEvents();
    return *sheet_;
  }
  // The letters typed, and the sheet given its turn, as it has between keys a person types.
  static void type(ShareSheet& sheet, const QString& text) {
    // Cleared first so that the letters replace the earlier text and do not add to it; an empty
    // text sends no key and just leaves the field empty.
    sheet.field().clear();
    QTest::keyClicks(&sheet.field(), text);
    QApplication::processEvents();
  }

  std::set<base::UUID> everyMeetingOn;
  std::set<base::UUID> partners;
  std::vector<ShareSheet::Send> sent;
  std::vector<std::function<void(std::optional<std::string>)>> answers;
  int cancels = 0;

 private:
  std::unique_ptr<QWidget> window_;
  std::unique_ptr<ShareSheet> sheet_;
};

TEST_F(ShareSheetTest, TheListNarrowsToThePeopleWhoseNamesHoldTheLettersTyped) {
  struct Case {
    const char* name;
    QString typed;
    QStringList listed;
    bool sendable;
  };
  const Case cases[] = {
      {"nothing typed lists everyone in the record's order", "", {"Ines Moreau", "Marek Inesson", "Bo Lind"}, false},
      {"white space counts as nothing", "   ", {"Ines Moreau", "Marek Inesson", "Bo Lind"}, false},
      {"letters at the start of one name and inside another", "ines", {"Ines Moreau", "Marek Inesson"}, true},
      {"case aside", "INES", {"Ines Moreau", "Marek Inesson"}, true},
      {"a name that matches nobody can still be sent", "ana@example.org", {}, true},
  };
  auto& shown = sheet();
  // One sheet goes through all the cases, so each list must also come right after the list before
  // it: "INES" follows "ines", and the address empties the list.
  for (const auto& c : cases) {
    type(shown, c.typed);
    EXPECT_EQ(shown.listed(), c.listed) << c.name;
    // isVisibleTo asks whether a part would show whenever the sheet does, so the check does not
    // depend on what is on the screen.
    EXPECT_EQ(shown.matchesBlock().isVisibleTo(&shown), !c.listed.isEmpty()) << c.name;
    EXPECT_EQ(shown.sendButton().isEnabled(), c.sendable) << c.name;
  }
  // Set as text because Tab and Return, pressed as keys, would not add characters to a line edit.
  shown.field().setText("  ana@example.org \n\t");
  EXPECT_EQ(shown.recipientName(), "ana@example.org") << "the recipient is the trimmed text";
}

// Keys that come faster than the sheet is drawn change its shape and its rows once, when it is
// drawn: a name typed and taken back moves, resizes and relists nothing, while a name typed shows
// its lines and narrows the list then.
TEST_F(ShareSheetTest, KeysFasterThanDrawsShapeTheSheetOnceWhenItIsDrawn) {
  auto& shown = sheet();
  const QRect listBefore = shown.matchesBlock().geometry();
  int reshaped = 0;
  // Starts counting only now, as opening the sheet moves, resizes and shows widgets too.
  ShareSheetReshapes watch(shown, {QEvent::Move, QEvent::Resize, QEvent::Show, QEvent::Hide}, reshaped);
  int rowsChanged = 0;
  const auto* rows = shown.findChild<QListView*>("share.sheet.person")->model();
  QObject::connect(rows, &QAbstractItemModel::rowsRemoved, &shown, [&] { ++rowsChanged; });
  QObject::connect(rows, &QAbstractItemModel::rowsInserted, &shown, [&] { ++rowsChanged; });
  QTest::keyClicks(&shown.field(), "Marek");
  // No events have been processed since the keys, so the line about the recipient is still hidden
  // although the field holds a name.
  EXPECT_FALSE(shown.linkLine().isVisibleTo(&shown)) << "no shape taken before the sheet's turn";
  // Five backspaces for the five letters: by the time the sheet has its turn the text is empty
  // again, as it was at the start.
  QTest::keyClicks(&shown.field(), "\b\b\b\b\b");
  QApplication::processEvents();
  EXPECT_EQ(reshaped, 0) << "a name typed and taken back leaves the sheet as it was";
  EXPECT_EQ(rowsChanged, 0) << "and its list's rows";
  EXPECT_EQ(shown.matchesBlock().geometry(), listBefore);

  // The same letters, this time left in. The counters now have to rise, which also shows that the
  // zeros above were not those of a watcher that sees nothing.
  QTest::keyClicks(&shown.field(), "Marek");
  QApplication::processEvents();
  EXPECT_GT(reshaped, 0);
  EXPECT_GT(rowsChanged, 0);
  EXPECT_TRUE(shown.linkLine().isVisibleTo(&shown));
  EXPECT_EQ(shown.listed(), QStringList{"Marek Inesson"});
  // Each layout inside the sheet takes its own turn.
  for (int turn = 0; turn < 10 && shown.matchesBlock().height() >= listBefore.height(); ++turn)
    QApplication::processEvents();
  // The loop before this ends once the block is lower and after ten rounds at most, so a list that
  // does not shrink fails here and does not hang the test.
  EXPECT_LT(shown.matchesBlock().height(), listBefore.height()) << "the list shrinks to its one match";
}

TEST_F(ShareSheetTest, ARecordWithoutOtherPeopleListsNobody) {
  auto& shown = sheet({.title = "Alone", .people = {}});
  EXPECT_FALSE(shown.matchesBlock().isVisibleTo(&shown));
  EXPECT_FALSE(shown.sendButton().isEnabled());
}

TEST_F(ShareSheetTest, ReturnChoosesTheOnePersonWhoMatchesAndTheTokenGivesTheFieldBack) {
  auto& shown = sheet();
  EXPECT_TRUE(shown.field().hasFocus()) << "the field has the keyboard when the sheet opens";
  // "ines" is in Ines Moreau and in Marek Inesson, and Return picks a person only when a single
  // one is left.
  type(shown, "ines");
  QTest::keyClick(&shown.field(), Qt::Key_Return);
  EXPECT_FALSE(shown.chosen()) << "two match: Return does nothing";
  EXPECT_TRUE(sent.empty());

  // "mor" is in Ines Moreau alone, so the same key now chooses her, and still sends nothing.
  type(shown, "mor");
  QTest::keyClick(&shown.field(), Qt::Key_Return);
  ASSERT_EQ(shown.chosen(), shareInes);
  EXPECT_TRUE(sent.empty()) << "choosing is not sending";
  EXPECT_TRUE(shown.token().isVisibleTo(&shown));
  EXPECT_EQ(shown.token().text(), "Ines Moreau");
  EXPECT_FALSE(shown.field().isVisibleTo(&shown));
  EXPECT_FALSE(shown.matchesBlock().isVisibleTo(&shown)) << "no list once a person is chosen";
  QApplication::processEvents();
  writeScreenshot(shown.grab().toImage(), "share-sheet-chosen");

  // Clicking the token undoes the choice: the field comes back empty and focused, and an empty
  // field lists all three people again.
  shown.token().click();
  EXPECT_FALSE(shown.chosen());
  EXPECT_TRUE(shown.field().isVisibleTo(&shown));
  EXPECT_TRUE(shown.field().text().isEmpty()) << "choosing emptied the field";
  EXPECT_TRUE(shown.field().hasFocus());
  EXPECT_EQ(shown.listed().size(), 3);
}

TEST_F(ShareSheetTest, ClickingAListedPersonChoosesThem) {
  auto& shown = sheet();
  type(shown, "in");
  QApplication::processEvents();
  writeScreenshot(shown.grab().toImage(), "share-sheet-typing");
  auto& list = shown.matchesList();
  // "in" is in all three names, so the list keeps the record's order and row 1 is Marek Inesson.
  const auto second = list.model()->index(1, 0);
  // visualRect is in the viewport's coordinates, and the viewport is the widget that takes the
  // list's mouse events, so the click goes there and not to the list.
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(second).center());
  EXPECT_EQ(shown.chosen(), shareMarek);
  EXPECT_TRUE(shown.field().text().isEmpty());
}

TEST_F(ShareSheetTest, EveryMeetingAlreadyOnSendsThisRecordAlone) {
  // Filled before the person is chosen, so that the sheet finds Bo Lind in the set when it asks.
  everyMeetingOn = {shareBo.personID};
  auto& shown = sheet();
  EXPECT_EQ(shown.scope(), ShareChoice::everyMeeting) << "the scope starts at every meeting";
  shown.choose(shareBo);
  EXPECT_TRUE(shown.alreadyLine().isVisibleTo(&shown));
  EXPECT_EQ(shown.alreadyLine().text(), "Every meeting is already shared with Bo Lind.");
  EXPECT_FALSE(shown.scopeChoice().isVisibleTo(&shown));
  // The key goes to the sheet itself, where Return sends. In the field it would at most choose a
  // person.
  QTest::keyClick(&shown, Qt::Key_Return);
  ASSERT_EQ(sent.size(), 1u);
  // The scope was never changed by hand and began at every meeting; with that already on, the send
  // still carries this record alone.
  EXPECT_EQ(sent.front().scope, ShareChoice::justThis);
  EXPECT_EQ(sent.front().chosen, shareBo);

  // A typed name never counts as already on.
  everyMeetingOn = {shareInes.personID};
  // This replaces the first sheet, so from here on only typed may be used and shown refers to
  // nothing.
  auto& typed = sheet();
  // The text contains the whole name of a person in the set but matches nobody, so the recipient
  // stays a typed one without an ID to look up, and the choice of scope remains.
  type(typed, "Ines Moreau x");
  EXPECT_FALSE(typed.alreadyOn());
  EXPECT_TRUE(typed.scopeChoice().isVisibleTo(&typed));
}

TEST_F(ShareSheetTest, TheScopeChosenStaysWhenTheRecipientChanges) {
  auto& shown = sheet();
  shown.choose(shareInes);
  shown.chooseScope(ShareChoice::justThis);
  // Taking the person back must not take the scope back with them: the next choice finds it as it
  // was left, and the send carries it.
  shown.token().click();
  shown.choose(shareMarek);
  EXPECT_EQ(shown.scope(), ShareChoice::justThis);
  EXPECT_TRUE(shown.justThisChoice().isChecked());
  shown.sendButton().click();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent.front().scope, ShareChoice::justThis);
}

TEST_F(ShareSheetTest, TheNameLinesSpeakOfTheRecipient) {
  auto& shown = sheet();
  EXPECT_FALSE(shown.linkLine().isVisibleTo(&shown)) << "no recipient, no lines about them";
  type(shown, "ana@example.org");
  EXPECT_TRUE(shown.linkLine().isVisibleTo(&shown));
  EXPECT_EQ(shown.linkLine().text(), "It goes to ana@example.org as a link: anyone with the link can read it.");
  // Runs at once and gathers the text of both kinds of widget that carry the sheet's lines. Hidden
  // ones are left out, so a sentence that exists without being shown fails the checks below.
  const auto texts = [&] {
    QStringList all;
    for (const auto* label : shown.findChildren<QLabel*>())
      if (label->isVisibleTo(&shown)) all << label->text();
    for (const auto* sentence : shown.findChildren<ShareSheetSentence*>())
      if (sentence->isVisibleTo(&shown)) all << sentence->text();
    return all;
  }();
  EXPECT_TRUE(texts.contains("Every meeting with ana@example.org is shared with them, and theirs with you."));
  EXPECT_TRUE(texts.contains("Starts once ana@example.org has opened a link you shared and agrees."));
}

// Every meeting starts at the agreement of someone already a partner, and only after a link for
// anyone else (a typed address, a person whose key is not pinned here).
TEST_F(ShareSheetTest, EveryMeetingStartsAtAPartnersAgreementAndAfterALinkForAnyoneElse) {
  // Only Ines Moreau is a partner. The typed address begins with "ines" too, but a typed recipient
  // must not be taken for her.
  partners = {shareInes.personID};
  struct Case {
    const char* shows;
    std::optional<ShareCandidate> chosen;
    const char* typed;
    QString starts;
  };
  const std::vector<Case> cases{
      {"a partner", shareInes, "", "Starts once Ines Moreau agrees."},
      {"a person of the library not yet a partner", shareMarek, "",
       "Starts once Marek Inesson has opened a link you shared and agrees."},
      {"a typed address", std::nullopt, "ines@example.org",
       "Starts once ines@example.org has opened a link you shared and agrees."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shows);
    // A new sheet for each case, so no recipient is left over from the one before.
    auto& shown = sheet();
    if (c.chosen)
      shown.choose(*c.chosen);
    else
      type(shown, c.typed);
    // Drawing makes the sheet lay itself out, and only then do the sentences have the words for
    // this recipient.
    shown.grab();
    QStringList texts;
    for (const auto* sentence : shown.findChildren<ShareSheetSentence*>())
      if (sentence->isVisibleTo(&shown)) texts << sentence->text();
    EXPECT_TRUE(texts.contains(c.starts)) << texts.join(" | ").toStdString();
    // An empty optional equals no candidate, so the typed case takes no picture.
    if (c.chosen == shareInes) writeScreenshot(shown.grab().toImage(), "share-sheet-partner");
  }
}

// The sentences make their words when the sheet next lays itself out and draws: what a screen
// reader reads then names the last recipient, however many keys came before.
TEST_F(ShareSheetTest, TheSentencesDrawnNameTheLastRecipient) {
  auto& shown = sheet();
  struct Case {
    const char* name;
    std::function<void()> act;
    QString link;
  };
  // The steps share one sheet and depend on their order: the second sends twelve backspaces to the
  // fifteen characters the first typed, which leaves the three of "ana".
  const Case cases[] = {
      {"a name typed", [&] { type(shown, "ana@example.org"); },
       "It goes to ana@example.org as a link: anyone with the link can read it."},
      {"letters taken back", [&] { QTest::keyClicks(&shown.field(), "\b\b\b\b\b\b\b\b\b\b\b\b"); },
       "It goes to ana as a link: anyone with the link can read it."},
      {"another name typed", [&] { type(shown, "bo"); }, "It goes to bo as a link: anyone with the link can read it."},
      {"a person chosen", [&] { shown.choose(shareMarek); },
       "It goes to Marek Inesson as a link: anyone with the link can read it."},
  };
  for (const auto& c : cases) {
    c.act();
    QApplication::processEvents();
    EXPECT_EQ(shown.linkLine().accessibleName(), c.link) << c.name;
    // The height must be the one the new words need at the present width; a line still sized for
    // the name before would be cut off or leave a gap.
    EXPECT_EQ(shown.linkLine().height(), shown.linkLine().heightForWidth(shown.linkLine().width())) << c.name;
  }
}

TEST_F(ShareSheetTest, TheLeavesLineFollowsTheNumberOfPictures) {
  struct Case {
    std::int64_t pictures;
    QString words;
  };
  // No picture, one and many each have their own wording: a single picture gets no number, and
  // 1200 is written with English grouping as 1,200.
  const Case cases[] = {
      {0, "What leaves this computer"},
      {1, "The transcript with its names and pictures"},
      {1200, "The transcript with its names and pictures, 1,200"},
  };
  for (const auto& c : cases) {
    auto& shown = sheet({.title = "T", .people = {}, .pictures = c.pictures});
    EXPECT_EQ(shown.leavesLine().text(), c.words) << c.pictures;
  }
}

TEST_F(ShareSheetTest, TheTitleAndTheOfflineLine) {
  // The checks on this sheet have to come before the next call of sheet(), which destroys it.
  auto& online = sheet({.title = "", .people = {}});
  EXPECT_EQ(online.accessibleName(), "Share “”") << "no open record: the title is filled with nothing";
  EXPECT_EQ(online.offlineLine(), nullptr);
  // The title holds tags to show that they stay plain characters in the window title and are not
  // read as formatting.
  auto& offline = sheet({.title = "<b>Plan</b>", .people = {shareInes}, .offline = true});
  EXPECT_EQ(offline.windowTitle(), "Share “<b>Plan</b>”");
  ASSERT_NE(offline.offlineLine(), nullptr);
  EXPECT_TRUE(offline.offlineLine()->isVisibleTo(&offline));
  EXPECT_TRUE(offline.sendButton().isEnabled() == false) << "offline still needs a recipient";
  offline.choose(shareInes);
  EXPECT_TRUE(offline.sendButton().isEnabled()) << "offline, sending is still allowed";
}

TEST_F(ShareSheetTest, OneSendAtATimeAndAFailureStaysUntilTheNextAttempt) {
  auto& shown = sheet();
  type(shown, "ana@example.org");
  QTest::keyClick(&shown.field(), Qt::Key_Return);
  EXPECT_TRUE(sent.empty()) << "Return in the address field never sends what may be half typed";
  shown.sendButton().click();
  ASSERT_EQ(sent.size(), 1u) << "a name matching nobody goes on to Share";
  EXPECT_EQ(sent.front().typed, "ana@example.org");
  EXPECT_FALSE(sent.front().chosen);
  EXPECT_EQ(sent.front().scope, ShareChoice::everyMeeting);
  EXPECT_FALSE(shown.sendButton().isEnabled());
  // click() does nothing on a disabled button, so the count staying at one shows that no second
  // send can start while the first has no answer.
  shown.sendButton().click();
  EXPECT_EQ(sent.size(), 1u);

  // An answer with a text ends the send: the text is shown, the button works again and the typed
  // recipient is kept for another try.
  answers.front()("The record could not be shared.");
  EXPECT_TRUE(shown.failureLine().isVisibleTo(&shown));
  EXPECT_EQ(shown.failureLine().text(), "The record could not be shared.");
  EXPECT_TRUE(shown.sendButton().isEnabled());
  EXPECT_EQ(shown.recipientName(), "ana@example.org") << "the recipient entered stays";
  QApplication::processEvents();
  writeScreenshot(shown.grab().toImage(), "share-sheet-failed");

  shown.sendButton().click();
  // The second send has not been answered at this point, so the line was cleared by the press
  // itself and not by an outcome.
  EXPECT_FALSE(shown.failureLine().isVisibleTo(&shown)) << "the next attempt clears the failure first";
  // Escape cancels even while that second send is still waiting.
  QTest::keyClick(&shown, Qt::Key_Escape);
  EXPECT_EQ(cancels, 1);
}

TEST_F(ShareSheetTest, ALateAnswerToAClosedSheetChangesNothing) {
  std::function<void(std::optional<std::string>)> late;
  {
    auto& shown = sheet();
    shown.choose(shareInes);
    shown.sendButton().click();
    // Copied out of the list, so the test holds a callback that outlives the sheet it came from.
    late = answers.back();
  }
  sheet();  // the first sheet is gone
  // The sheet this answer belongs to has been destroyed, so the callback has to notice that itself
  // and not touch it. There is no value to compare: getting past this call is the whole check.
  late("The record could not be shared.");
  SUCCEED();
}

// The list after each text typed is the list a fresh sheet shows for that text, whatever was
// typed before it: narrowing from earlier letters never keeps or drops a person it should not.
TEST(ShareRecipientMatches, WhateverWasTypedBeforeTheListIsThatOfTheTextAlone) {
  const std::vector<ShareCandidate> people{
      shareInes, shareMarek, shareBo, {base::UUID::random(), "Linus Nessa"}, {base::UUID::random(), "Nessa Inlet"}};
  struct Case {
    const char* shows;
    std::vector<QString> typed;
  };
  // A list may be narrowed from the last one only if the new text contains the last text. After
  // "ines" just Ines Moreau and Marek Inesson are left, yet "li" must find Bo Lind and Linus
  // Nessa, who were dropped.
  const Case cases[] = {
      {"letters typed one after another", {"i", "in", "ine", "ines"}},
      {"letters taken back one after another", {"ines", "ine", "in", "i", ""}},
      {"taken back, then typed again otherwise", {"ine", "in", "inl", "inle"}},
      {"a text holding none of the last letters", {"ines", "mar", "li"}},
      {"the last letters inside the new ones, not at their start", {"ess", "ness", "s n", "as in"}},
      {"case and white space aside", {"in", "IN", "  ine ", "INES"}},
      {"a text that matches nobody, then one letter less", {"inesx", "ines"}},
  };
  for (const auto& c : cases) {
    // This recipient keeps whatever the earlier texts left in it, while the one made for each
    // comparison has seen only the present text.
    ShareRecipient recipient(people);
    for (const auto& typed : c.typed)
      EXPECT_EQ(recipient.matches(typed, false), ShareRecipient(people).matches(typed, false))
          << c.shows << ": " << typed.toStdString();
  }
}

// The lines that name the recipient wrap onto as many lines as the name needs: the sheet grows
// for a long name and shrinks back for a short one, and every line shows whole.
TEST_F(ShareSheetTest, TheSheetGrowsAndShrinksWithTheLinesOfTheNameTyped) {
  auto& shown = sheet();
  // What the event loop does before it draws: the layouts' requests, each level asking the one
  // around it, so a few rounds reach the sheet itself.
  const auto laidOut = [] {
    for (int level = 0; level < 8; ++level) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  };
  const auto whole = [&] {
    for (const auto* sentence : shown.findChildren<ShareSheetSentence*>()) {
      if (!sentence->isVisibleTo(&shown)) continue;
      // Two things make a line whole: it has the height its words need at its width, and its
      // bottom edge, in the sheet's coordinates, lies inside the sheet.
      if (sentence->height() != sentence->heightForWidth(sentence->width())) return false;
      if (sentence->mapTo(&shown, QPoint(0, sentence->height())).y() > shown.height()) return false;
    }
    return true;
  };
  const QString longName =
      "ana.maria.de.los.angeles.santisima.trinidad.rodriguez.montoya.y.castillo"
      ".del.valle@correo.example.org";
  type(shown, "ana");
  laidOut();
  EXPECT_TRUE(whole());
  // Measured with a short name already typed, since an empty field hides the lines about the
  // recipient and would give a height that cannot be compared.
  const int shortHeight = shown.height();

  type(shown, longName);
  laidOut();
  EXPECT_TRUE(whole()) << "a long name";
  EXPECT_GT(shown.height(), shortHeight) << "a long name needs more lines: the sheet grows";
  EXPECT_EQ(shown.linkLine().text(), "It goes to " + longName + " as a link: anyone with the link can read it.");
  writeScreenshot(shown.grab().toImage(), "share-sheet-long-name");

  type(shown, "ana");
  laidOut();
  EXPECT_TRUE(whole()) << "back to a short name";
  // Must be exactly the first height: a sheet that only ever grew would pass every check before
  // this one.
  EXPECT_EQ(shown.height(), shortHeight) << "back to a short name: the sheet shrinks back";
}

}  // namespace
}  // namespace tallowmere::app::testing
