/*
 * Drives the update band through the updates model and reads it back by the object names of its
 * child widgets. Each test calls `make()`, changes the model, then calls `settle()` before it
 * reads the widgets, because the queued work on `main` has to run first. Presses on the band's
 * buttons show up in the counters `shown` and `downloads` or in the idle driver's install count.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Updates/UpdateBand.hpp"
#include "app/Updates/tests/UpdatesFixture.hpp"
#include "core/App/AppUpdates.hpp"
#include "core/Updates/UpdatesNotes.hpp"

namespace appmodeltest {
namespace {

using tallowmere::Appearance;
using tallowmere::UpdateAvailable;
using tallowmere::app::UpdateBand;

class UpdateBandTest : public UpdatesWindowTest {
 protected:
  void make() {
    launchWithUpdates();
    // In a card of the panel's width, as the panel holds it.
    card = std::make_unique<QWidget>();
    card->setFixedWidth(248);
    auto* column = new QVBoxLayout(card.get());
    band =
        new UpdateBand(model->held(model->updates()), updates,
                       UpdateBand::Actions{.showUpdate = [this] { ++shown; }, .openDownload = [this] { ++downloads; }},
                       english(), Appearance{}, card.get());
    column->addWidget(band);
    card->show();
  }
  // The card is the band's parent and destroys it, so `band` dangles from here on. The card goes
  // before the base class takes down what the band was made over.
  void TearDown() override {
    card.reset();
    UpdatesWindowTest::TearDown();
  }
  // Asks whether the widget would show if the card did. A name that is not found also answers
  // false.
  bool visible(const char* name) const {
    auto* widget = band->findChild<QWidget*>(name);
    return widget && widget->isVisibleTo(card.get());
  }
  QPushButton* button(const char* parent, const char* name) const {
    return band->findChild<QWidget*>(parent)->findChild<QPushButton*>(name);
  }
  void settle() {
    main.drain();
    // The band's words may have changed their number of lines: the inner layouts take their new
    // heights from the layout requests the change posted, before the card is measured.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // No outer layout sizes the card, so its height is set by hand to what wrapped text needs at a
    // width of 248.
    card->layout()->activate();
    card->resize(248, card->layout()->totalHeightForWidth(248));
  }

  std::unique_ptr<QWidget> card;
  UpdateBand* band = nullptr;
  int shown = 0;
  int downloads = 0;
};

TEST_F(UpdateBandTest, ARequiredUpdateShowsItsReasonTheWayToInstallAndTheWayByHand) {
  make();
  EXPECT_FALSE(band->isVisible()) << "nothing to say: no room taken";

  model->updates().setMinimumBuild({200, "A security fix <b>now</b>"});
  settle();
  ASSERT_TRUE(visible("panel.update.required"));
  EXPECT_FALSE(visible("panel.update.band"));
  auto* reason = band->findChild<QLabel*>("panel.update.reason");
  EXPECT_EQ(reason->text(), "A security fix <b>now</b>");
  EXPECT_EQ(reason->textFormat(), Qt::PlainText);
  auto* now = button("panel.update.required", "panel.update.now");
  EXPECT_TRUE(now->isEnabled());
  EXPECT_FALSE(visible("panel.update.byHand"));
  writeScreenshot(card->grab().toImage(), "update-band-required");

  // No updater: the press lets go at once, and the band offers the download page.
  now->click();
  settle();
  EXPECT_TRUE(visible("panel.update.byHand"));
  button("panel.update.required", "panel.update.openDownload")->click();
  EXPECT_EQ(downloads, 1);
  writeScreenshot(card->grab().toImage(), "update-band-by-hand");

  // With a driver the same press goes through as an install. `IdleDriver` never finishes it, so
  // the downloading state stays to be looked at.
  attachDriver();
  now->click();
  settle();
  EXPECT_EQ(driver->installs, 1);
  EXPECT_TRUE(visible("panel.update.downloading"));
  EXPECT_FALSE(now->isVisibleTo(card.get())) << "the downloading note replaces the button";
  writeScreenshot(card->grab().toImage(), "update-band-downloading");
}

TEST_F(UpdateBandTest, AWaitingUpdateOffersItsButtonsOnlyWhileIdle) {
  make();
  acceptTerms();
  // The minimum is 200 but the feed ends at 150, so no update on offer can meet it. The band then
  // shows the ready build 150 as an ordinary waiting update.
  model->updates().setMinimumBuild({200, "r"});
  updates->releaseNotes().feedLoaded({{150, "1.5", "", "release", ""}});  // the feed does not reach the minimum
  updates->driverReports().ready(UpdateAvailable{150, "1.5", "Faster"}, true);
  settle();
  EXPECT_FALSE(visible("panel.update.required")) << "not offered by the feed";
  ASSERT_TRUE(visible("panel.update.band"));
  EXPECT_EQ(band->findChild<QLabel*>("panel.update.ready")->text(), "Version 1.5 is ready to install.");
  band->findChild<QPushButton*>("panel.update.whatsNew")->click();
  EXPECT_EQ(shown, 1);
  writeScreenshot(card->grab().toImage(), "update-band-waiting");

  // The ready update is left as it was: only the recording changes the sentence and takes the
  // buttons away.
  startAndWait();
  settle();
  EXPECT_EQ(band->findChild<QLabel*>("panel.update.ready")->text(),
            "Version 1.5 installs when the recording finishes.");
  EXPECT_FALSE(visible("panel.update.whatsNew")) << "no buttons while recording";
  writeScreenshot(card->grab().toImage(), "update-band-waiting-recording");
}

}  // namespace
}  // namespace appmodeltest
