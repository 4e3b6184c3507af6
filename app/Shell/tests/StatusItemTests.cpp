#include <QPainter>

#include "app/Shell/StatusGlyph.hpp"
#include "app/Shell/StatusItem.hpp"
#include "app/Shell/tests/QtApplication.hpp"
#include "core/App/GlyphSweep.hpp"
#include "core/App/tests/AppModelFixture.hpp"

namespace appmodeltest {
namespace {

using tallowmere::app::StatusItem;
using namespace tallowmere::app::testing;

// The status item over a real model; the panel is a flag, the clock is the test's.
class StatusItemTest : public AppModelTest {
 protected:
  void makeItem(bool reducedMotion = false) {
    qtApplication();
    launch();
    item = std::make_unique<StatusItem>(
        model, StatusItem::Hooks{.label = [](StatusIcon icon) { return "label " + std::string(base::toText(icon)); },
                                 .panelIsShown = [this] { return panelShown; },
                                 .openPanel =
                                     [this](QRect) {
                                       ++opens;
                                       panelShown = true;
                                     },
                                 .closePanel =
                                     [this] {
                                       panelShown = false;
                                       item->panelClosed();  // as the panel's own close tells it
                                     },
                                 .reducedMotion = [reducedMotion] { return reducedMotion; },
                                 .now = [this] { return now; },
                                 .wordsChangedWhileOpen = [this] { ++wordChanges; }});
  }

  void TearDown() override {
    item.reset();  // it holds the model
    AppModelTest::TearDown();
  }

  std::unique_ptr<StatusItem> item;
  bool panelShown = false;
  int opens = 0;
  int wordChanges = 0;
  std::int64_t now = 1'000;
};

TEST_F(StatusItemTest, AClickClosesAnOpenPanelAndAClickRightAfterACloseDoesNotOpenItAgain) {
  makeItem();
  item->toggle();
  EXPECT_EQ(opens, 1);
  EXPECT_TRUE(model->state().panelIsOpen) << "the model hears of the opening first";
  item->toggle();
  EXPECT_FALSE(panelShown);
  EXPECT_FALSE(model->state().panelIsOpen);

  struct Step {
    std::int64_t after;
    int opens;
  };
  // The click that closed a popup by landing outside it comes in just after the close.
  for (const auto& step : {Step{100, 1}, Step{150, 1}, Step{1, 2}}) {
    now += step.after;
    item->toggle();
    EXPECT_EQ(opens, step.opens) << "at " << now;
  }
}

TEST_F(StatusItemTest, EachNewSecondOfTheClockTellsThatTheItemMayHaveMovedButOnlyWhileThePanelIsOpen) {
  makeItem();
  acceptTerms();
  start();
  record(2.0);
  main.drain();
  EXPECT_EQ(wordChanges, 0) << "the panel is closed";
  item->toggle();
  ASSERT_TRUE(panelShown);
  const auto before = item->toolTip();
  model->refresh(true);
  main.drain();
  EXPECT_EQ(item->toolTip(), before);
  EXPECT_EQ(wordChanges, 0) << "the same words";
  record(1.0);
  main.drain();
  EXPECT_NE(item->toolTip(), before);
  EXPECT_EQ(wordChanges, 1);
  model->finishRecording();
  main.drain();
}

TEST_F(StatusItemTest, WhileRecordingTheGlyphSweepsAndTheTooltipCarriesTheClock) {
  for (bool reduced : {false, true}) {
    SCOPED_TRACE(reduced ? "motion reduced" : "motion");
    makeItem(reduced);
    acceptTerms();
    EXPECT_EQ(item->shown().icon, StatusIcon::idle);
    EXPECT_EQ(item->toolTip(), "label idle");
    start();
    record(3.0);
    main.drain();
    EXPECT_EQ(item->shown().icon, StatusIcon::recording);
    EXPECT_EQ(item->isSweeping(), !reduced);
    EXPECT_EQ(item->toolTip(), "label recording\n0:03");
    if (reduced) {
      EXPECT_EQ(item->currentImage(),
                tallowmere::app::StatusGlyph::draw(StatusIcon::recording, GlyphSweep::reducedPosition, 64,
                                                   QApplication::palette().color(QPalette::WindowText)))
          << "the glyph stands still at its last position";
    }

    model->pauseRecording();
    main.drain();
    EXPECT_EQ(item->shown().icon, StatusIcon::paused);
    EXPECT_FALSE(item->isSweeping());
    EXPECT_EQ(item->toolTip(), "label paused");
    model->finishRecording();
    main.drain();
    EXPECT_EQ(item->shown().icon, StatusIcon::idle);
    item.reset();
    model.reset();
    main.drain();
  }
}

TEST(StatusGlyph, EachStateHasItsOwnPicture) {
  qtApplication();
  const StatusIcon icons[] = {StatusIcon::recording, StatusIcon::paused, StatusIcon::needsNames,
                              StatusIcon::transcribing, StatusIcon::idle};
  QImage sheet(5 * 72, 72, QImage::Format_ARGB32_Premultiplied);
  sheet.fill(Qt::white);
  QPainter painter(&sheet);
  std::vector<QImage> pictures;
  for (int i = 0; i < 5; ++i) {
    pictures.push_back(tallowmere::app::StatusGlyph::draw(icons[i], 0.5, 64, Qt::black));
    painter.drawImage(i * 72 + 4, 4, pictures.back());
  }
  painter.end();
  writeScreenshot(sheet, "status-item-states");
  for (std::size_t a = 0; a < pictures.size(); ++a)
    for (std::size_t b = a + 1; b < pictures.size(); ++b) EXPECT_NE(pictures[a], pictures[b]) << a << " " << b;
  EXPECT_NE(tallowmere::app::StatusGlyph::draw(StatusIcon::recording, 0, 64, Qt::black),
            tallowmere::app::StatusGlyph::draw(StatusIcon::recording, 1, 64, Qt::black))
      << "the sweep moves the glyph";
}

}  // namespace
}  // namespace appmodeltest
