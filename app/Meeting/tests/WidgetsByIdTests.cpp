/*
 * Checks how KeptWidgets matches widgets to ids when a list is refreshed: known ids keep their
 * widget, new ones get one made, and gone ones are hidden and deleted later. The fixture puts the
 * widgets in a real column layout and records what was made and placed, so the tests can see both
 * the result and the work done.
 */
#include <QEvent>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>
#include <utility>
#include <vector>

#include "app/Meeting/WidgetsById.hpp"
#include "app/UI/tests/WidgetTesting.hpp"

namespace tallowmere::app {
namespace {

// A column of widgets kept by id, refreshed from a list of ids as the meeting window's lists are.
class WidgetsByIdTest : public testing::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    host = std::make_unique<QWidget>();
    column = new QVBoxLayout(host.get());
    host->show();
  }
  void TearDown() override {
    host.reset();
    WidgetTest::TearDown();
  }

  // Each id is taken first, making a widget only if it has none, and settle then deals with the
  // ids not taken and with the order. placed starts empty each time, while made counts across
  // refreshes.
  void refresh(const std::vector<base::UUID>& ids) {
    placed.clear();
    for (const auto& id : ids)
      kept.take(id, [&] {
        ++made;
        return new QWidget(host.get());
      });
    kept.settle([&](QWidget* widget, int position) {
      // The widget may already be in the column from an earlier refresh, so it is taken out before
      // it goes in at its new position.
      column->removeWidget(widget);
      column->insertWidget(position, widget);
      placed.emplace_back(widget, position);
    });
  }

  std::vector<QWidget*> inLayout() const {
    std::vector<QWidget*> widgets;
    for (int i = 0; i < column->count(); ++i) widgets.push_back(column->itemAt(i)->widget());
    return widgets;
  }

  const base::UUID a = base::UUID::random(), b = base::UUID::random(), c = base::UUID::random();
  std::unique_ptr<QWidget> host;
  QVBoxLayout* column = nullptr;
  KeptWidgets<QWidget> kept;
  int made = 0;
  std::vector<std::pair<QWidget*, int>> placed;
};

TEST_F(WidgetsByIdTest, EachIdKeepsItsWidgetAndANewOrderPlacesThemAgain) {
  refresh({a, b});
  EXPECT_EQ(made, 2);
  ASSERT_EQ(kept.order(), (std::vector<base::UUID>{a, b}));
  QWidget* first = kept.at(a);
  QWidget* second = kept.at(b);
  EXPECT_EQ(inLayout(), (std::vector<QWidget*>{first, second}));
  EXPECT_TRUE(first->isVisible() && second->isVisible()) << "placed widgets are shown";

  refresh({b, a});
  EXPECT_EQ(made, 2) << "known ids keep their widgets";
  EXPECT_EQ(kept.at(a), first);
  EXPECT_EQ(kept.inOrder(), (std::vector<QWidget*>{second, first}));
  EXPECT_EQ(inLayout(), (std::vector<QWidget*>{second, first}));

  refresh({b, a});
  EXPECT_TRUE(placed.empty()) << "the same order leaves the layout alone";

  refresh({c, b, a});
  EXPECT_EQ(made, 3);
  EXPECT_EQ(kept.inOrder(), (std::vector<QWidget*>{kept.at(c), second, first}));
  EXPECT_EQ(inLayout(), kept.inOrder());
}

TEST_F(WidgetsByIdTest, AGoneIdsWidgetHidesAtOnceAndIsDeletedOnlyAfterThisTurn) {
  refresh({a, b});
  QPointer<QWidget> gone = kept.at(b);
  refresh({a});
  EXPECT_EQ(kept.order(), std::vector<base::UUID>{a});
  ASSERT_FALSE(gone.isNull()) << "the gone widget may be the sender of the change: it lives to the end of the turn";
  EXPECT_FALSE(gone->isVisible());
  // Deferred deletes wait for an event loop that does not run here, so they are sent by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(gone.isNull());

  refresh({b});
  // One widget each for a and b, then another for b, makes three.
  EXPECT_EQ(made, 3) << "an id that comes back gets a new widget";
  // The widget of a is deleted first, which also takes it out of the column before the column is
  // read.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(inLayout(), std::vector<QWidget*>{kept.at(b)});
}

}  // namespace
}  // namespace tallowmere::app
