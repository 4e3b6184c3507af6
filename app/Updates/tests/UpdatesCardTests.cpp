/*
 * Drives the updates card from both sides: reports and settings made on the model must show in the
 * card, and clicks in the card must reach the model or the driver. After a change on the model the
 * tests drain `main` before they read the widgets. The clock is fixed and the announcer only
 * records, so the words can be compared exactly.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "app/UI/Announcer.hpp"
#include "app/Updates/UpdatesCard.hpp"
#include "app/Updates/tests/UpdatesFixture.hpp"
#include "core/App/AppUpdates.hpp"
#include "core/Localization/Strings.hpp"

namespace appmodeltest {
namespace {

using tallowmere::UpdateAvailable;
using tallowmere::UpdateFailure;
using tallowmere::UpdateFailureCode;
using tallowmere::app::UpdatesCard;

class SaidWords final : public tallowmere::app::Announcer {
 public:
  void announce(const std::string& words, Priority) override { said.push_back(words); }
  std::vector<std::string> said;
};

class UpdatesCardTest : public UpdatesWindowTest {
 protected:
  void make() {
    launchWithUpdates();
    // `launchWithUpdates()` has to come first, as it makes both models that are passed here. The
    // clock reads `now` at each call and the announcer is passed by address, so both must outlive
    // the card.
    card = std::make_unique<UpdatesCard>(
        tallowmere::app::settings::Look{english(), tallowmere::Appearance{}}, model->held(model->updates()), updates,
        model->environment().appInfo, [this] { return now; }, &announcer);
    card->setFixedWidth(440);
    card->show();
  }
  void TearDown() override {
    card.reset();
    UpdatesWindowTest::TearDown();
  }
  // Finds the button by type alone: its object name changes with the action it offers, and the
  // tests compare that name.
  QPushButton* button() const { return card->findChild<QPushButton*>(); }
  bool visible(const char* name) const {
    auto* widget = card->findChild<QWidget*>(name);
    return widget && widget->isVisibleTo(card.get());
  }

  // A fixed moment, 4 March 2026 at 10:00 UTC, keeps the status line independent of the day the
  // tests run.
  std::chrono::system_clock::time_point now{std::chrono::sys_days{std::chrono::year{2026} / 3 / 4} +
                                            std::chrono::hours(10)};
  SaidWords announcer;
  std::unique_ptr<UpdatesCard> card;
};

TEST_F(UpdatesCardTest, TheOneButtonFollowsTheModelAndACheckByHandIsAnnounced) {
  make();
  EXPECT_EQ(button()->objectName(), "settings.updates.checkNow");
  EXPECT_FALSE(button()->isEnabled()) << "no updater runs";

  attachDriver();
  main.drain();
  ASSERT_TRUE(button()->isEnabled());
  button()->click();
  EXPECT_EQ(driver->checks, 1);
  // Read without draining `main`: the press itself must already have changed the line.
  EXPECT_EQ(card->findChild<QLabel*>("settings.version")->text(), "Tallowmere 1.4 (140). Checking for updates…");
  // Both reports come before one drain, and the end of the check must still be announced, exactly
  // once.
  updates->driverReports().checkBegan();
  updates->driverReports().checkFailed(UpdateFailureCode::feedUnreadable);
  main.drain();
  ASSERT_EQ(announcer.said.size(), 1u);
  EXPECT_TRUE(announcer.said[0].ends_with("\n\nThe check for updates failed.")) << announcer.said[0];
  EXPECT_TRUE(visible("settings.updates.checkFailure"));

  // A shown failure and a check failure at once: only the failure, and the button is try again.
  updates->driverReports().ready(UpdateAvailable{150, "1.5", ""}, true);
  updates->driverReports().failed(UpdateFailure{UpdateFailureCode::signatureInvalid, 170});
  main.drain();
  EXPECT_EQ(button()->objectName(), "settings.updates.tryAgain");
  EXPECT_EQ(card->findChild<QLabel*>("settings.updates.failure")->text().toStdString(),
            "The update to 1.5 was not installed: its signature is not valid. You keep 1.4.");

  // The switch is turned off on the model, so the checkbox has to follow. Build 150 was reported
  // ready before, hence the second notice beside the plain one.
  updates->setOn(false);
  main.drain();
  EXPECT_TRUE(visible("settings.updates.offNotice"));
  EXPECT_TRUE(visible("settings.updates.offDownloaded"));
  EXPECT_FALSE(card->findChild<QCheckBox*>("settings.updates.switch")->isChecked());
  writeScreenshot(card->grab().toImage(), "updates-card");

  // The other direction: a click on the checkbox must change the channel in the model.
  card->findChild<QCheckBox*>("settings.updates.beta")->click();
  main.drain();
  EXPECT_EQ(updates->channel(), tallowmere::UpdateChannel::beta);
  EXPECT_TRUE(visible("settings.updates.beta.since"));
}

// A build made without an update feed never checks: the card says so in place of a grey button,
// and the switch is not shown on as if it worked.
TEST_F(UpdatesCardTest, ABuildWithoutAFeedSaysItCannotCheckInsteadOfOfferingTheCheck) {
  make();
  // Reported after the card is built, so the card has to change in place.
  updates->driverReports().setWithoutFeed();
  main.drain();
  auto* reason = card->findChild<QLabel*>("settings.updates.noFeed");
  ASSERT_NE(reason, nullptr);
  EXPECT_TRUE(reason->isVisibleTo(card.get()));
  EXPECT_EQ(reason->text(),
            "This build cannot check for updates: it was made without an address to look for them. "
            "Install a newer build the way you installed this one.");
  EXPECT_FALSE(button()->isVisibleTo(card.get())) << "no button that can never be pressed";
  // Nothing turned updates off here: the missing feed alone unchecks and disables the switch.
  auto* byItself = card->findChild<QCheckBox*>("settings.updates.switch");
  EXPECT_FALSE(byItself->isChecked());
  EXPECT_FALSE(byItself->isEnabled());
  writeScreenshot(card->grab().toImage(), "updates-card-no-feed");
}

}  // namespace
}  // namespace appmodeltest
