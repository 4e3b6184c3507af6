/*
 * Checks the every-meeting views by giving them plain values and reading back what they show and
 * ask for. Clicks go straight to the buttons, and the callbacks passed in note the ids they get
 * and keep the SharingDone they are handed. A test can so hold an answer open, look at the view
 * while it is under way, and then end it with a failure. Two of the tests also write a screenshot.
 */
#include <QLabel>
#include <QPushButton>
#include <vector>

#include "app/Sharing/EveryMeetingAnswer.hpp"
#include "app/Sharing/EveryMeetingHeadLines.hpp"
#include "app/Sharing/EveryMeetingOfferRows.hpp"
#include "app/Sharing/tests/SharingViewParts.hpp"
#include "app/UI/tests/WidgetTesting.hpp"

namespace tallowmere::app::testing {
namespace {

using Lines = EveryMeetingHeadLines::Lines;

class EveryMeetingViewsTest : public WidgetTest {
 protected:
  // Lists the labels first and the buttons after them in square brackets, so the result doesn't
  // give the order of a label and a button on screen. isVisibleTo() tells what would show if
  // `view` were shown, so the view needs no open window. A hidden line is left out, which lets the
  // expected lists prove absence too.
  static QStringList shownTexts(const QWidget& view) {
    QStringList texts;
    for (const auto* label : view.findChildren<QLabel*>())
      if (label->isVisibleTo(&view)) texts << label->text();
    for (const auto* button : view.findChildren<QPushButton*>())
      if (button->isVisibleTo(&view)) texts << "[" + button->text() + "]";
    return texts;
  }
  // Answers null when no button has the name; the callers click the result unchecked, so a renamed
  // button crashes the test instead of failing it.
  static QPushButton* find(const QWidget& view, const char* name) { return view.findChild<QPushButton*>(name); }

  // The agreement and the person have different ids, so a view that passed on the person's id
  // where the agreement's is due would fail the comparisons.
  const base::UUID agreement = base::UUID::random();
  const base::UUID ines = base::UUID::random();
};

TEST_F(EveryMeetingViewsTest, TheHeadLinesShowWhatTheModelGivesForTheRecord) {
  struct Case {
    const char* name;
    Lines lines;
    QStringList texts;
  };
  // Each row fills at most one part of Lines. The waiting pair differs only in the agreement id,
  // without which there is nothing to cancel; the kept-back rows cover the joining of one, two and
  // three names, as in "Ines", "Ines and Bo" and "Ines, Bo, and Cy".
  const Case cases[] = {
      {"nothing to say", {}, {}},
      {"an ask waiting, with its agreement",
       {.waiting = {{ines, "Ines", agreement}}},
       {"Waiting for Ines to agree", "[Cancel Request]"}},
      {"an ask waiting without an agreement has no cancel",
       {.waiting = {{ines, "Ines", std::nullopt}}},
       {"Waiting for Ines to agree"}},
      {"will go to one partner",
       {.keptBack = EveryMeetingHeadLines::KeptBack{{"Ines"}, false}},
       {"This record will go to Ines.", "[Don’t Share This One]"}},
      {"kept back from three partners",
       {.keptBack = EveryMeetingHeadLines::KeptBack{{"Ines", "Bo", "Cy"}, true}},
       {"Kept back from Ines, Bo, and Cy.", "[Share This One After All]"}},
      {"two partners joined",
       {.keptBack = EveryMeetingHeadLines::KeptBack{{"Ines", "Bo"}, false}},
       {"This record will go to Ines and Bo.", "[Don’t Share This One]"}},
      {"agreed here, not yet in force",
       {.agreedWaiting = "Ines"},
       {"Ines agreed; sharing starts with the next meeting."}},
  };
  for (const auto& c : cases) {
    // A new view for each case, so nothing shown for one row can carry over to the next.
    EveryMeetingHeadLines lines(english(), Appearance{}, {});
    lines.show(c.lines);
    EXPECT_EQ(shownTexts(lines), c.texts) << c.name;
  }
}

TEST_F(EveryMeetingViewsTest, TheKeptBackToggleAsksForTheOppositeAtOnce) {
  std::vector<bool> asked;
  EveryMeetingHeadLines lines(english(), Appearance{}, {.setKeptBack = [&](bool kept) { asked.push_back(kept); }});
  lines.show({.keptBack = EveryMeetingHeadLines::KeptBack{{"Ines"}, false}});
  find(lines, "library.heading.everyMeeting.keptBack.toggle")->click();
  // The test plays the model here: it shows the new state itself before the second click. Not kept
  // back asks for true, kept back asks for false, hence {true, false}.
  lines.show({.keptBack = EveryMeetingHeadLines::KeptBack{{"Ines"}, true}});
  find(lines, "library.heading.everyMeeting.keptBack.toggle")->click();
  EXPECT_EQ(asked, (std::vector<bool>{true, false}));
}

TEST_F(EveryMeetingViewsTest, AFailedCancelShowsALineUntilTheNextOne) {
  std::vector<SharingDone> cancels;
  std::vector<base::UUID> cancelled;
  EveryMeetingHeadLines lines(english(), Appearance{}, {.cancelWaiting = [&](const base::UUID& id, SharingDone done) {
                                cancelled.push_back(id);
                                cancels.push_back(std::move(done));
                              }});
  lines.show({.waiting = {{ines, "Ines", agreement}}});
  find(lines, "library.heading.everyMeeting.waiting.cancel")->click();
  EXPECT_EQ(cancelled, std::vector<base::UUID>{agreement});
  // False reports that the cancel failed.
  cancels.back()(false);
  EXPECT_TRUE(lines.failureLine().isVisibleTo(&lines));
  find(lines, "library.heading.everyMeeting.waiting.cancel")->click();
  // The second cancel has had no answer yet, so it is the click itself that takes the old failure
  // line away.
  EXPECT_FALSE(lines.failureLine().isVisibleTo(&lines));
  EXPECT_EQ(cancelled.size(), 2u) << "the cancel button stays enabled";
}

TEST_F(EveryMeetingViewsTest, TheAnswerInTheHeadingOffersNotNowBeforeAgreeAndKeepsItsStateWhileTheAskStays) {
  std::vector<std::pair<std::string, base::UUID>> acts;
  std::vector<SharingDone> answers;
  const auto noted = [&](const char* what) {
    // `what` is copied because it is a parameter of the outer lambda and is gone once that
    // returns; `acts` and `answers` are locals of the test, declared before `lines`, and outlive
    // the callbacks.
    return [&, what](const base::UUID& id, SharingDone done) {
      acts.emplace_back(what, id);
      answers.push_back(std::move(done));
    };
  };
  EveryMeetingHeadLines lines(english(), Appearance{}, {.notNow = noted("not now"), .agree = noted("agree")});
  const Lines asked{.ask = EveryMeetingHeadLines::Ask{agreement, "Ines Moreau"}};
  lines.show(asked);
  ASSERT_NE(lines.answer(), nullptr);
  auto* notNow = partsOf(*lines.answer()).notNowButton();
  ASSERT_NE(notNow, nullptr);
  const auto texts = shownTexts(lines);
  // Both entries are buttons, so their places in the list follow the order of the child widgets.
  EXPECT_LT(texts.indexOf("[Not Now]"), texts.indexOf("[Agree]"));
  EXPECT_TRUE(texts.contains("Ines Moreau asks to share every meeting"));

  lines.answer()->agreeButton().click();
  // One press disables both buttons until its SharingDone is called, so the ask can't be answered
  // twice or both ways.
  EXPECT_FALSE(notNow->isEnabled());
  EXPECT_FALSE(lines.answer()->agreeButton().isEnabled());
  // The model says more about the record meanwhile; the same ask keeps its answer under way.
  auto more = asked;
  more.agreedWaiting = "Bo";
  lines.show(more);
  // Had show() built a new answer for the same agreement, this button would be enabled again.
  EXPECT_FALSE(lines.answer()->agreeButton().isEnabled());
  answers.back()(false);
  EXPECT_TRUE(lines.answer()->failureLine().isVisibleTo(lines.answer()));
  EXPECT_TRUE(lines.answer()->agreeButton().isEnabled());
  // Just the one press was passed on: neither the second show() nor the failure sent anything
  // again.
  EXPECT_EQ(acts, (std::vector<std::pair<std::string, base::UUID>>{{"agree", agreement}}));
  lines.resize(480, lines.sizeHint().height());
  writeScreenshot(lines.grab().toImage(), "every-meeting-head-lines-answer");

  lines.show({});
  EXPECT_EQ(lines.answer(), nullptr) << "the answer goes with the ask";
}

TEST_F(EveryMeetingViewsTest, AnAnswerHostedWithoutNotNowShowsAgreeAlone) {
  // With no actions given there is no "not now" to call, so that button isn't made at all, rather
  // than being hidden.
  EveryMeetingAnswer answer("Ines", false, english(), Appearance{}, {});
  EXPECT_EQ(partsOf(answer).notNowButton(), nullptr);
  EXPECT_TRUE(answer.agreeButton().isVisibleTo(&answer));
}

TEST_F(EveryMeetingViewsTest, OfferRowsAskEachPartnerAndShareOneIdentifier) {
  std::vector<base::UUID> offered;
  EveryMeetingOfferRows rows(english(), Appearance{}, [&](const base::UUID& id) { offered.push_back(id); });
  rows.show({});
  EXPECT_FALSE(rows.isVisibleTo(nullptr) && rows.isVisible());
  EXPECT_TRUE(rows.findChildren<QPushButton*>().isEmpty()) << "no partners, no rows";
  const base::UUID bo = base::UUID::random();
  rows.show({{ines, "Ines Moreau"}, {bo, "Bo Lind"}});
  // The rows share one object name, so findChildren() returns them all, and the accessible name is
  // what tells them apart.
  const auto links = rows.findChildren<QPushButton*>("library.factsPane.everyMeeting.offer");
  ASSERT_EQ(links.size(), 2);
  QStringList labels;
  for (auto* link : links) labels << link->accessibleName();
  EXPECT_EQ(labels, (QStringList{"Share every meeting with Ines Moreau", "Share every meeting with Bo Lind"}));
  // Clicking the second row must offer Bo's id alone, which shows that each row keeps its own
  // partner.
  links[1]->click();
  EXPECT_EQ(offered, std::vector<base::UUID>{bo});
  rows.resize(300, rows.sizeHint().height());
  writeScreenshot(rows.grab().toImage(), "every-meeting-offer-rows");
}

}  // namespace
}  // namespace tallowmere::app::testing
