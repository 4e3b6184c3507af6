/*
 * Drives the sharing sheets with clicks and key presses and checks which of their hooks are
 * called, in what order and with what choice. Each sheet is opened over a plain window owned by
 * the fixture, and its inner widgets are reached through partsOf. Acts that finish later pass
 * along a SharingDone; HeldAttempt keeps it until the test reports success or failure, so the
 * state in between can be checked too. The last test covers ShareDates, which words the dates that
 * the renamed-away sheet shows.
 */
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <optional>
#include <vector>

#include "app/Sharing/EveryMeetingAskSheet.hpp"
#include "app/Sharing/RenamedAwaySheet.hpp"
#include "app/Sharing/ShareAskSheet.hpp"
#include "app/Sharing/StopSharingSheet.hpp"
#include "app/Sharing/tests/SharingViewParts.hpp"
#include "app/UI/tests/WidgetTesting.hpp"

namespace tallowmere::app::testing {
namespace {

class SharingSheetsTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    window_ = std::make_unique<QWidget>();
    window_->resize(900, 600);
    window_->show();
  }
  void TearDown() override {
    // Each sheet is a local of its test body and is destroyed when that body returns, before
    // TearDown runs, so the window outlives the sheets opened over it.
    window_.reset();
    WidgetTest::TearDown();
  }
  QWidget* window() const { return window_.get(); }
  // isVisibleTo asks whether a label would show if the sheet did, so labels the sheet has hidden
  // are left out whether or not the sheet itself is on screen. The order is that of the object
  // tree, not of positions on screen.
  static QStringList texts(const QWidget& sheet) {
    QStringList shown;
    for (const auto* label : sheet.findChildren<QLabel*>())
      if (label->isVisibleTo(&sheet) && !label->text().isEmpty()) shown << label->text();
    return shown;
  }

 private:
  std::unique_ptr<QWidget> window_;
};

// An act that finishes when the test says so.
struct HeldAttempt {
  // Oldest first; finish() takes from the front.
  std::vector<SharingDone> waiting;
  // The returned function captures this, so the HeldAttempt must outlive whatever holds the
  // function. The tests declare it before the sheet, which means it is destroyed after it.
  SharingAttempt attempt() {
    return [this](SharingDone done) { waiting.push_back(std::move(done)); };
  }
  // Needs at least one waiting act. The callback is moved out and erased before it runs, so a
  // callback that starts another attempt can add to the vector without disturbing this call.
  void finish(bool succeeded) {
    auto done = std::move(waiting.front());
    waiting.erase(waiting.begin());
    done(succeeded);
  }
};

TEST_F(SharingSheetsTest, TheAskSheetRecordsTheAnswerAndReturnGivesNone) {
  struct Case {
    const char* name;
    std::function<void(ShareAskSheet&)> answer;
    // The hook calls in the order they came. The order is part of the check: declining is recorded
    // before the sheet closes, while agreeing comes after it has closed.
    std::vector<std::string> happened;
  };
  const Case cases[] = {
      {"not now declines, then closes",
       [](ShareAskSheet& s) { partsOf(s).notNowButton().click(); },
       {"decide no", "close"}},
      {"escape is not now", [](ShareAskSheet& s) { QTest::keyClick(&s, Qt::Key_Escape); }, {"decide no", "close"}},
      {"continue closes, then agrees",
       [](ShareAskSheet& s) { partsOf(s).continueButton().click(); },
       {"close", "decide yes"}},
      {"return answers nothing", [](ShareAskSheet& s) { QTest::keyClick(&s, Qt::Key_Return); }, {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> happened;
    // The hooks refer to happened, which is declared first and so outlives the sheet. Both are new
    // for each case, so no call carries over.
    ShareAskSheet sheet(english(), Appearance{},
                        {.decide = [&](bool share) { happened.push_back(share ? "decide yes" : "decide no"); },
                         .close = [&] { happened.push_back("close"); }},
                        window());
    sheet.open();
    c.answer(sheet);
    EXPECT_EQ(happened, c.happened) << c.name;
  }
}

TEST_F(SharingSheetsTest, TheAskSheetListsWhatAShareHoldsInOrder) {
  ShareAskSheet sheet(english(), Appearance{}, {}, window());
  sheet.open();
  // Lets pending layout and show events run before the size is read and the picture taken.
  QApplication::processEvents();
  EXPECT_TRUE(sheet.isModal());
  EXPECT_EQ(sheet.windowModality(), Qt::WindowModal);
  EXPECT_EQ(sheet.accessibleName(), "Before you share");
  const auto shown = texts(sheet);
  const auto transcript = shown.indexOf("It holds the transcript and the names of the speakers.");
  const auto pictures = shown.indexOf("It holds the screenshots and pictures.");
  const auto never = shown.indexOf("It never holds the audio or the screen recording.");
  // One check for presence is enough. indexOf gives -1 for a missing text, so once transcript is 0
  // or more, a missing pictures or never line makes one of the comparisons below fail.
  ASSERT_GE(transcript, 0) << shown.join(" | ").toStdString();
  EXPECT_LT(transcript, pictures);
  EXPECT_LT(pictures, never);
  EXPECT_EQ(sheet.width(), 480);
  writeScreenshot(sheet.grab().toImage(), "share-ask-sheet");
}

TEST_F(SharingSheetsTest, TheStopSheetOffersTheChoiceOnlyWhenRecordsWentEitherWay) {
  struct Case {
    const char* name;
    std::int64_t sent, received;
    // Without a value, the sheet is expected to have neither a records line nor a keep choice.
    std::optional<QString> records, keepDetail;
  };
  // The total is sent plus received, so 2 and 1 give "3 records". It also picks the verb: 0 and 1
  // give "1 record stays", not "stay".
  const Case cases[] = {
      {"nothing went either way", 0, 0, std::nullopt, std::nullopt},
      {"two of mine and one of theirs", 2, 1, "3 records shared: 2 of yours, 1 of theirs",
       "3 records stay on both sides."},
      {"one of theirs alone", 0, 1, "1 record shared: 0 of yours, 1 of theirs", "1 record stays on both sides."},
  };
  for (const auto& c : cases) {
    std::vector<bool> stops;
    StopSharingSheet sheet(
        {.name = "Ines Moreau", .sent = c.sent, .received = c.received}, english(), Appearance{},
        {.stop = [&](bool deleteShared, SharingDone) { stops.push_back(deleteShared); }, .close = {}}, window());
    sheet.open();
    EXPECT_EQ(sheet.accessibleName(), "Stop sharing with Ines Moreau?") << c.name;
    // This is an ASSERT because the block below reads through the records line, which is null when
    // the sheet has no records.
    ASSERT_EQ(partsOf(sheet).recordsLine() != nullptr, c.records.has_value()) << c.name;
    EXPECT_EQ(partsOf(sheet).keepChoice() != nullptr, c.records.has_value()) << c.name;
    if (c.records) {
      EXPECT_EQ(partsOf(sheet).recordsLine()->text(), *c.records) << c.name;
      EXPECT_TRUE(texts(sheet).contains(*c.keepDetail)) << c.name;
      EXPECT_TRUE(partsOf(sheet).keepChoice()->isChecked()) << c.name;
    }
    // Return gives false in all three cases, including the one where the sheet has no choice to
    // read.
    QTest::keyClick(&sheet, Qt::Key_Return);
    EXPECT_EQ(stops, std::vector<bool>{false}) << c.name << ": Return stops and keeps what was shared";
  }
}

TEST_F(SharingSheetsTest, ReturnNeverConfirmsAStopThatDeletes) {
  std::vector<bool> stops;
  int closes = 0;
  StopSharingSheet sheet(
      {.name = "Ines Moreau", .sent = 2, .received = 1}, english(), Appearance{},
      {.stop = [&](bool deleteShared, SharingDone) { stops.push_back(deleteShared); }, .close = [&] { ++closes; }},
      window());
  sheet.open();
  partsOf(sheet).deleteChoice()->click();
  EXPECT_TRUE(sheet.deleteShared());
  // In a Qt dialog, Return presses the default button, so without that role the confirm button is
  // not reached by Return from elsewhere in the sheet.
  EXPECT_FALSE(partsOf(sheet).confirmButton().isDefault());
  QTest::keyClick(&sheet, Qt::Key_Return);
  // Focus is a second way in: a push button with autoDefault takes Return itself even when it is
  // not the default. The key is therefore sent to the button as well as to the sheet.
  partsOf(sheet).confirmButton().setFocus();
  QTest::keyClick(&partsOf(sheet).confirmButton(), Qt::Key_Return);
  EXPECT_TRUE(stops.empty()) << "Return, even on the focused button, deletes nothing";
  QApplication::processEvents();
  writeScreenshot(sheet.grab().toImage(), "stop-sharing-sheet-delete");

  partsOf(sheet).confirmButton().click();
  EXPECT_EQ(stops, std::vector<bool>{true}) << "a press of the button deletes";

  // The stop hook drops its SharingDone, so the stop above has not been reported as finished.
  // Escape is thus checked while a stop is still pending.
  QTest::keyClick(&sheet, Qt::Key_Escape);
  EXPECT_EQ(closes, 1) << "Escape still cancels";
}

TEST_F(SharingSheetsTest, ChoosingKeepAgainGivesReturnBack) {
  std::vector<bool> stops;
  StopSharingSheet sheet({.name = "Ines", .sent = 1, .received = 0}, english(), Appearance{},
                         {.stop = [&](bool deleteShared, SharingDone) { stops.push_back(deleteShared); }, .close = {}},
                         window());
  sheet.open();
  partsOf(sheet).deleteChoice()->click();
  partsOf(sheet).keepChoice()->click();
  // The default role follows the choice both ways: choosing delete takes it from the button, and
  // going back to keep returns it.
  EXPECT_TRUE(partsOf(sheet).confirmButton().isDefault());
  QTest::keyClick(&sheet, Qt::Key_Return);
  EXPECT_EQ(stops, std::vector<bool>{false});
}

TEST_F(SharingSheetsTest, AFailedStopKeepsTheSheetAndALaterOneClosesIt) {
  HeldAttempt held;
  std::vector<bool> stops;
  int closes = 0;
  StopSharingSheet sheet({.name = "Ines", .sent = 3, .received = 2}, english(), Appearance{},
                         {.stop =
                              [&](bool deleteShared, SharingDone done) {
                                stops.push_back(deleteShared);
                                // Builds an attempt and calls it at once, which puts done in
                                // held.waiting. The hook is written out rather than given as
                                // held.attempt() because it takes the deletion choice as well.
                                held.attempt()(std::move(done));
                              },
                          .close = [&] { ++closes; }},
                         window());
  sheet.open();
  partsOf(sheet).confirmButton().click();
  EXPECT_FALSE(partsOf(sheet).confirmButton().isEnabled()) << "one stop at a time";
  QTest::keyClick(&sheet, Qt::Key_Return);
  // Still one: Return during the pending stop did not start a second.
  EXPECT_EQ(stops.size(), 1u);
  // A failure leaves the sheet open, shows the failure line and enables the button again, so the
  // person can retry without choosing anew.
  held.finish(false);
  EXPECT_EQ(closes, 0);
  EXPECT_TRUE(sheet.failureLine().isVisibleTo(&sheet));
  EXPECT_TRUE(partsOf(sheet).confirmButton().isEnabled());
  EXPECT_FALSE(sheet.deleteShared()) << "the choice made stays";

  partsOf(sheet).confirmButton().click();
  EXPECT_FALSE(sheet.failureLine().isVisibleTo(&sheet)) << "a new attempt clears the failure first";
  // The first callback was removed when it failed, so the one finished here belongs to the second
  // press. Only success calls close.
  held.finish(true);
  EXPECT_EQ(closes, 1);
}

TEST_F(SharingSheetsTest, TheRenamedAwaySheetLeavesOnReturnAndCannotBeDismissed) {
  int leaves = 0;
  HeldAttempt withdrawals;
  const ShareDates dates{QLocale(QLocale::English, QLocale::UnitedStates), QTimeZone("America/New_York")};
  // Just after midnight in London is still the evening before in New York.
  const auto sharedAt = marlowgate::Timestamp::fromText("2026-12-18T00:30:00.000+00:00");
  RenamedAwaySheet sheet({.name = "Ines Moreau", .sharedAt = sharedAt}, english(), dates, Appearance{},
                         {.leave = [&] { ++leaves; }, .withdraw = withdrawals.attempt()}, window());
  sheet.open();
  EXPECT_EQ(partsOf(sheet).bodyLine().text(),
            "Ines Moreau no longer lists the record you shared on December 17, 2026 as a meeting with you.");
  QTest::keyClick(&sheet, Qt::Key_Escape);
  // Escape must not count as leaving either; the only hooks here are leave and withdraw, and
  // neither stands for a dismissal.
  EXPECT_EQ(leaves, 0);
  EXPECT_TRUE(sheet.isVisible()) << "Escape changes nothing";
  QTest::keyClick(&sheet, Qt::Key_Return);
  EXPECT_EQ(leaves, 1);

  partsOf(sheet).withdrawButton().click();
  withdrawals.finish(false);
  EXPECT_TRUE(sheet.failureLine().isVisibleTo(&sheet));
  // This second withdrawal is left waiting on purpose for the checks below: the failure line hides
  // when the attempt starts, and the button stays enabled meanwhile, unlike the confirm button of
  // the stop sheet.
  partsOf(sheet).withdrawButton().click();
  EXPECT_FALSE(sheet.failureLine().isVisibleTo(&sheet));
  EXPECT_TRUE(partsOf(sheet).withdrawButton().isEnabled()) << "each press asks again";
  QApplication::processEvents();
  writeScreenshot(sheet.grab().toImage(), "renamed-away-sheet");
}

TEST_F(SharingSheetsTest, WithoutASendingDayTheBodyHasAnEmptyDate) {
  RenamedAwaySheet sheet({.name = "Ines", .sharedAt = std::nullopt}, english(), ShareDates{}, Appearance{}, {},
                         window());
  // The sentence keeps its place for the date. A missing moment fills it with an empty string,
  // which leaves two spaces between "on" and "as".
  EXPECT_EQ(partsOf(sheet).bodyLine().text(), "Ines no longer lists the record you shared on  as a meeting with you.");
}

TEST_F(SharingSheetsTest, TheEveryMeetingAskSheetAsksOnceAtATimeAndClosesWhenTheAskWent) {
  HeldAttempt asks;
  int closes = 0;
  EveryMeetingAskSheet sheet("Ines Moreau", english(), Appearance{},
                             {.ask = asks.attempt(), .close = [&] { ++closes; }}, window());
  sheet.open();
  EXPECT_EQ(partsOf(sheet).askButton().text(), "Ask Ines Moreau");
  QTest::keyClick(&sheet, Qt::Key_Return);
  // An ASSERT, because asks.finish() below takes the front of this vector and needs an entry
  // there.
  ASSERT_EQ(asks.waiting.size(), 1u) << "Return asks";
  QTest::keyClick(&sheet, Qt::Key_Return);
  EXPECT_EQ(asks.waiting.size(), 1u) << "while asking, Return does nothing";
  asks.finish(false);
  EXPECT_EQ(closes, 0);
  EXPECT_TRUE(sheet.failureLine().isVisibleTo(&sheet));
  EXPECT_TRUE(partsOf(sheet).askButton().isEnabled());
  QApplication::processEvents();
  writeScreenshot(sheet.grab().toImage(), "every-meeting-ask-sheet-failed");

  partsOf(sheet).askButton().click();
  EXPECT_FALSE(sheet.failureLine().isVisibleTo(&sheet)) << "a second attempt hides the failure while it runs";
  QTest::keyClick(&sheet, Qt::Key_Escape);
  EXPECT_EQ(closes, 1) << "Cancel works while an ask runs";
  // The close hook here only counts, so the sheet is still alive after Escape and a late success
  // calls close again. A close hook must therefore bear a second call.
  asks.finish(true);
  EXPECT_EQ(closes, 2);
}

TEST(ShareDatesTest, MomentsAreShownOnTheLocalDayInTheLocalesOrder) {
  struct Case {
    const char* name;
    QLocale locale;
    const char* zone;
    const char* at;
    QString moment, longDate;
  };
  // Each moment is converted from its own offset to the zone of the case. 23:30 at -05:00 is 04:30
  // UTC on the next day, hence December 18; 14:05 UTC in July is 15:05 in London because of summer
  // time.
  const Case cases[] = {
      {"just after midnight UTC is the evening before in New York", QLocale(QLocale::English, QLocale::UnitedStates),
       "America/New_York", "2026-12-18T00:30:00.000+00:00", "Dec 17, 7:30 PM", "December 17, 2026"},
      {"the stored offset is not used", QLocale(QLocale::English, QLocale::UnitedStates), "UTC",
       "2026-12-17T23:30:00.000-05:00", "Dec 18, 4:30 AM", "December 18, 2026"},
      {"day first on a 24-hour clock", QLocale(QLocale::English, QLocale::UnitedKingdom), "Europe/London",
       "2026-07-01T14:05:00.000+00:00", "1 Jul, 15:05", "1 July 2026"},
  };
  for (const auto& c : cases) {
    const ShareDates dates{c.locale, QTimeZone(c.zone)};
    const auto at = marlowgate::Timestamp::fromText(c.at);
    EXPECT_EQ(dates.moment(at).toStdString(), c.moment.toStdString()) << c.name;
    EXPECT_EQ(dates.longDate(at).toStdString(), c.longDate.toStdString()) << c.name;
  }
  // Both functions turn a missing moment into an empty string, which is what leaves the gap in the
  // renamed-away sheet's sentence.
  EXPECT_EQ(ShareDates{}.moment(std::nullopt), QString());
  EXPECT_EQ(ShareDates{}.longDate(std::optional<marlowgate::Timestamp>{}), QString());
}

}  // namespace
}  // namespace tallowmere::app::testing
