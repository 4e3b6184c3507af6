/*
 * Opens the update, about and release-notes windows and the required-update question over a real
 * updates model, and reads their words and events. `make()` comes first in each test. Offers go
 * through `offer()`, whose two callbacks count installs and postponements, while declines are
 * counted separately from the queued events. The windows themselves are reached through `partsOf`.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "app/Updates/UpdateViews.hpp"
#include "app/Updates/UpdateWindows.hpp"
#include "app/Updates/tests/UpdateWindowsParts.hpp"
#include "app/Updates/tests/UpdatesFixture.hpp"
#include "core/App/AppUpdates.hpp"
#include "core/Consent/ConsentModel.hpp"
#include "core/Updates/UpdatesNotes.hpp"

namespace appmodeltest {
namespace {

using tallowmere::Appearance;
using tallowmere::UpdateAvailable;
using tallowmere::app::NotesList;
using tallowmere::app::UpdateWindows;

class UpdateWindowsTest : public UpdatesWindowTest {
 protected:
  void make() {
    launchWithUpdates();
    // The person agreed to the terms on an earlier start: the windows' events are counted.
    ASSERT_TRUE(model->consent().acceptTerms());
    windows =
        std::make_unique<UpdateWindows>(model->held(model->updates()), updates, english(), Appearance{}, "Tallowmere");
  }
  // Offers an update; counts its installs and laters.
  void offer(const UpdateAvailable& update) {
    // The callbacks count into the fixture, so the totals run on across the offers of one test.
    windows->showUpdateWindow(
        update, [this] { ++installs; }, [this] { ++laters; });
  }
  QWidget* updateWindow() const { return partsOf(*windows).updateWindow().window(); }
  // The windows hold the updates model and callbacks into this fixture, so they go before the base
  // class tears down.
  void TearDown() override {
    windows.reset();
    UpdatesWindowTest::TearDown();
  }

  std::unique_ptr<UpdateWindows> windows;
  int installs = 0;
  int laters = 0;
};

// Return installs without a decline; Escape and the close box each decline the shown offer once.
TEST_F(UpdateWindowsTest, TheOfferIsTakenByReturnAndDeclinedOnceByEscapeOrTheCloseBox) {
  make();
  // The running build is 140. For an offer of 150 the window lists 145 and 150, and leaves out
  // 160, which is both above the offer and a beta. That makes the two entries expected below.
  updates->releaseNotes().feedLoaded(
      {{150, "1.5", "2026-03-04", "release", "**Faster** starts, see [notes](https://example.org)"},
       {145, "1.45", "2026-02-01", "release", "Fixes"},
       {160, "1.6", "2026-03-10", "beta", "Beta only"}});
  offer({150, "1.5", "Faster"});
  ASSERT_TRUE(updateWindow()->isVisible());
  EXPECT_EQ(updateWindow()->objectName(), "update.window");
  EXPECT_EQ(updateWindow()->width(), 480);
  EXPECT_EQ(updateWindow()->findChildren<QWidget*>(QRegularExpression("^notes.entry")).size(), 2)
      << "the builds since the running one up to the offer, no beta on release";
  writeScreenshot(updateWindow()->grab().toImage(), "update-window");

  // The key goes to the view inside the window, not to a button, so Return has to work without the
  // focus on a button.
  QTest::keyClick(updateWindow()->findChild<QWidget*>("update.window.view"), Qt::Key_Return);
  EXPECT_EQ(installs, 1);
  EXPECT_FALSE(updateWindow()->isVisible());
  EXPECT_EQ(eventCount("update_declined"), 0) << "closing after install declines nothing";

  offer({150, "1.5", "Faster"});
  // Escape is sent to the notes list this time: it must decline even while the notes have the
  // focus.
  QTest::keyClick(updateWindow()->findChild<QWidget*>("update.notes"), Qt::Key_Escape);
  EXPECT_EQ(laters, 1);
  EXPECT_EQ(eventCount("update_declined"), 1);
  // The window is already hidden by Escape. Closing it again must not run the callback or count a
  // decline a second time.
  updateWindow()->close();
  EXPECT_EQ(laters, 1) << "already declined";

  offer({150, "1.5", "Faster"});
  updateWindow()->close();  // the close box
  EXPECT_EQ(laters, 2);
  EXPECT_EQ(eventCount("update_declined"), 2);

  // A new offer while one is shown postpones the old one without a decline, in the same window.
  offer({150, "1.5", "Faster"});
  auto* first = updateWindow();
  offer({151, "1.51", ""});
  // The third postponement is the callback of the replaced offer of 150. The decline count stays
  // at 2, because the person did not answer that offer.
  EXPECT_EQ(laters, 3);
  EXPECT_EQ(eventCount("update_declined"), 2);
  EXPECT_EQ(updateWindow(), first);
}

TEST_F(UpdateWindowsTest, AnOfferWithoutNotesInTheFileListsItsOwnOrSaysNoneWereLoaded) {
  make();
  // No feed is loaded in this test, so the only notes there can be are those the offer carries.
  // Their markup still becomes rich text: `*notes*` turns into italics.
  offer({170, "1.7", "Own *notes*"});
  EXPECT_EQ(updateWindow()->findChildren<QWidget*>(QRegularExpression("^notes.entry")).size(), 1);
  EXPECT_EQ(updateWindow()->findChild<QLabel*>("notes.text")->text(), "Own <i>notes</i>");
  // With neither a feed nor notes of its own, the offer shows a sentence in place of an empty
  // list.
  offer({171, "1.71", ""});
  EXPECT_NE(updateWindow()->findChild<QLabel*>("notes.notLoaded"), nullptr);
}

TEST_F(UpdateWindowsTest, AboutTwiceIsOneWindowAndItsButtonOpensTheNotesOfThisVersionAndEarlier) {
  make();
  // Build 140 is the running one, so 150 is left out of the notes opened from the about window,
  // and 140 and 130 remain.
  updates->releaseNotes().feedLoaded({{150, "1.5", "2026-03-04", "release", "Later"},
                                      {140, "1.4", "2026-02-01", "release", "This one <script>"},
                                      {130, "1.3", "", "release", "Older"}});
  windows->openAbout();
  auto* about = partsOf(*windows).aboutWindow().window();
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(about->windowTitle(), "About Tallowmere");
  EXPECT_EQ(about->findChild<QLabel*>("about.version")->text(), "Version 1.4 (140)");
  writeScreenshot(about->grab().toImage(), "about-window");
  // Asking again must reuse the window that is open, so the pointer taken before still matches.
  windows->openAbout();
  EXPECT_EQ(partsOf(*windows).aboutWindow().window(), about);

  about->findChild<QPushButton*>("about.releaseNotes")->click();
  auto* notes = partsOf(*windows).notesWindow().window();
  ASSERT_NE(notes, nullptr);
  EXPECT_EQ(notes->findChildren<QWidget*>(QRegularExpression("^notes.entry")).size(), 2) << "this version and older";
  auto* marked = notes->findChild<QWidget*>("notes.entry.140");
  ASSERT_NE(marked, nullptr);
  EXPECT_NE(marked->findChild<QLabel*>("notes.thisVersion"), nullptr);
  EXPECT_EQ(notes->findChild<QWidget*>("notes.entry.130")->findChild<QLabel*>("notes.thisVersion"), nullptr);
  // Markup characters in a note are escaped, so a tag shows as typed and is not taken as rich
  // text.
  EXPECT_EQ(marked->findChild<QLabel*>("notes.text")->text(), "This one &lt;script&gt;");
  writeScreenshot(notes->grab().toImage(), "release-notes-window");
}

TEST_F(UpdateWindowsTest, TheNotesOfABuildWithoutAFeedSayWhyThereAreNone) {
  make();
  // The build is marked as having no feed, which must read differently from a feed that has not
  // loaded.
  updates->driverReports().setWithoutFeed();
  windows->openAbout();
  partsOf(*windows).aboutWindow().window()->findChild<QPushButton*>("about.releaseNotes")->click();
  auto* notes = partsOf(*windows).notesWindow().window();
  ASSERT_NE(notes, nullptr);
  EXPECT_EQ(notes->findChild<QLabel*>("notes.notLoaded"), nullptr) << "nothing failed to load";
  auto* none = notes->findChild<QLabel*>("notes.noFeed");
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->text(), "This build has no release notes: they come with the updates, which it cannot check for.");
  writeScreenshot(notes->grab().toImage(), "release-notes-window-no-feed");
}

TEST_F(UpdateWindowsTest, TheRequiredUpdateQuestionShowsTheReasonAsWrittenAndLaterDeclinesTheMinimum) {
  make();
  EXPECT_EQ(windows->requiredUpdateQuestion(), nullptr) << "nothing required";
  // The minimum of 200 is above the running 140, which makes the update required. No feed has been
  // loaded yet, and the question is asked all the same.
  model->updates().setMinimumBuild({200, "Fix <b>this</b>"});
  auto box = windows->requiredUpdateQuestion();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(
      box->informativeText().toStdString(),
      "Version 1.4 is needed to go on recording.\n\nFix <b>this</b>\n\nTallowmere cannot record until it is updated.");
  // Plain text keeps the `<b>` in the reason visible as typed.
  EXPECT_EQ(box->textFormat(), Qt::PlainText);
  writeScreenshot(box->grab().toImage(), "required-update-question");
  windows->answerRequiredUpdate(false);
  ASSERT_EQ(eventCount("update_declined"), 1);
  // The decline carries the required build, 200, since there is no offered version to name.
  EXPECT_EQ(events->queued().back().properties.at("build"), marlowgate::JSONValue(std::int64_t(200)));
  windows->answerRequiredUpdate(true);
  EXPECT_TRUE(updates->couldNotStart()) << "no updater in this test: the install could not start";

  // Now the feed is known and ends at 150, short of 200. The same minimum no longer brings up the
  // question, as no update could satisfy it.
  updates->releaseNotes().feedLoaded({{150, "1.5", "", "release", ""}});
  EXPECT_EQ(windows->requiredUpdateQuestion(), nullptr) << "the feed does not offer it: not asked";
}

}  // namespace
}  // namespace appmodeltest
