// The facts pane of the running program on a computer whose edit lost on another computer: C's
// clock runs ten minutes fast, so C's rename, made a minute before A's, wins there and on every
// computer. A, which never met the conflict, is told in true words, and its History offers its
// title back; the take-back, pressed on the real button, is shown on the other computers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/FactsPane/FactsPane.hpp"
#include "app/FactsPane/tests/FactsPaneParts.hpp"
#include "app/Shell/NotificationWords.hpp"
#include "app/UI/tests/WidgetTesting.hpp"
#include "core/App/tests/ClockSkewComputers.hpp"

namespace tallowmere::app::testing {
namespace {

// The widget tests' pictures and catalogue, for a fixture of the running program's own.
struct LostEditPictures : WidgetTest {
  using WidgetTest::english;
  using WidgetTest::settledPicture;
  using WidgetTest::writeScreenshot;
};

class FactsPaneLostEditLive : public appmodeltest::ClockSkewTest {
 protected:
  void SetUp() override {
    ClockSkewTest::SetUp();
    qtApplication();
  }
  void TearDown() override {
    pane.reset();
    ClockSkewTest::TearDown();
  }

  // A's pane on its History, at the width the library gives it.
  FactsPane& historyOnA() {
    libraryA->openRecord().select(recordID);
    main.drain();
    pane = std::make_unique<FactsPane>(libraryA, LostEditPictures::english(), Appearance{}, FactsPane::Acts{});
    pane->resize(270, 700);
    pane->show();
    settle();
    FactsPaneParts(*pane).tabStrip().choose(2);
    settle();
    return *pane;
  }
  void settle() {
    for (int round = 0; round < 4; ++round) {
      main.drain();
      QCoreApplication::processEvents();
    }
    if (pane) pane->refresh();
    QCoreApplication::processEvents();
  }
  std::vector<std::string> historyLines() const {
    std::vector<std::string> lines;
    for (auto* event : pane->content()->findChildren<QWidget*>("library.history.event"))
      lines.push_back(event->accessibleName().toStdString());
    return lines;
  }

  std::unique_ptr<FactsPane> pane;
};

TEST_F(FactsPaneLostEditLive, TheComputerWhoseEditLostElsewhereIsToldAndItsHistoryTakesItBack) {
  ASSERT_NO_FATAL_FAILURE(recordOnA(std::chrono::seconds(0)));
  ASSERT_NO_FATAL_FAILURE(takeInOn(c, "C", std::chrono::minutes(10)));
  clock->advance(std::chrono::minutes(1));
  renameOn(*c.library, *c.model, "Offsite plan");
  clock->advance(std::chrono::minutes(1));
  renameOn(*libraryA, *model, "Budget review");
  ASSERT_TRUE(passOf(*model));
  ASSERT_TRUE(passOf(*c.model));  // C's later stamp wins where the two titles meet
  ASSERT_TRUE(passOf(*model));
  model->records().waitForStore();
  ASSERT_EQ(titleOn(*model), "Offsite plan");

  const auto told = toldOf(*notifier);
  ASSERT_EQ(told.size(), 1u);
  // Named by whichever title the record's row held when the news reached the main thread.
  EXPECT_TRUE(told.front().name == "Budget review" || told.front().name == "Offsite plan") << told.front().name;
  EXPECT_EQ(notificationWords(LostEditPictures::english(), AppNotification{told.front()}).body,
            "“" + told.front().name +
                "” was also changed on another computer, and that change is shown. Your version is kept in the "
                "record’s History, where you can use it again.");

  auto& shown = historyOnA();
  const auto lines = historyLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("The title and details were also changed on another computer, and that change is "
                              "shown. This computer’s version is kept."),
            std::string::npos)
      << lines.back();
  auto* takeBack = shown.content()->findChild<QPushButton*>("library.history.takeBack");
  ASSERT_NE(takeBack, nullptr);
  EXPECT_TRUE(takeBack->isVisible());
  LostEditPictures::writeScreenshot(LostEditPictures::settledPicture(shown), "facts-pane-history-lost-elsewhere");

  QTest::mouseClick(takeBack, Qt::LeftButton);
  settle();
  drainUntil([&] {
    model->records().waitForStore();
    return titleOn(*model) == "Budget review";
  });
  ASSERT_TRUE(passOf(*model));
  ASSERT_TRUE(passOf(*c.model));
  c.model->records().waitForStore();
  EXPECT_EQ(titleOn(*c.model), "Budget review") << "the title taken back on A is C's too";
  EXPECT_EQ(shown.content()->findChild<QPushButton*>("library.history.takeBack"), nullptr);
  LostEditPictures::writeScreenshot(LostEditPictures::settledPicture(shown),
                                    "facts-pane-history-lost-elsewhere-taken-back");
}

}  // namespace
}  // namespace tallowmere::app::testing
