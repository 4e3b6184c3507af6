/*
 * Checks that verticalScroll, which makes a scroll area, and makeVerticalScroll, which sets up an
 * existing one, both give a frameless area whose content takes the width of the viewport. The
 * content is built to overflow unless its sentences wrap, and settleShown lets the layouts finish
 * before sizes are read.
 */
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <memory>

#include "app/UI/VerticalScroll.hpp"
#include "app/UI/tests/WidgetTesting.hpp"

namespace tallowmere::app {
namespace {

class VerticalScrollTest : public testing::WidgetTest {
 protected:
  // A column of wrapping sentences, much wider and taller than the area unless it wraps.
  static QWidget* longColumn() {
    // Has no parent yet; the scroll area takes ownership in setWidget.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    for (int line = 0; line < 12; ++line) {
      auto* sentence =
          new QLabel(QString("a sentence long enough to reach far past the right edge of the area ").repeated(3));
      // Without wrapping, each label would need the width of its whole sentence and the content
      // could not shrink to the viewport.
      sentence->setWordWrap(true);
      column->addWidget(sentence);
    }
    return content;
  }

  static void settleShown(QScrollArea& area) {
    area.resize(220, 160);
    area.show();
    // Called for its rounds of layout events; the picture itself is not used.
    settledPicture(area);
  }
};

TEST_F(VerticalScrollTest, TheContentTakesTheAreasWidthAndOnlyScrollsUpAndDown) {
  auto area = std::unique_ptr<QScrollArea>(verticalScroll());
  auto* content = longColumn();
  area->setWidget(content);
  settleShown(*area);
  EXPECT_EQ(area->frameWidth(), 0) << "no frame";
  // Compared with the viewport and not with the area's 220, since the vertical bar may take part
  // of that width.
  EXPECT_EQ(content->width(), area->viewport()->width()) << "the sentences wrap to the area";
  EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
  EXPECT_GT(content->height(), area->viewport()->height());
  EXPECT_TRUE(area->verticalScrollBar()->isVisible()) << "what does not fit is reached by scrolling down";
}

TEST_F(VerticalScrollTest, AViewThatIsItselfAScrollAreaIsSetUpTheSameWay) {
  QScrollArea area;
  makeVerticalScroll(area);
  auto* content = longColumn();
  area.setWidget(content);
  settleShown(area);
  EXPECT_EQ(area.frameWidth(), 0);
  EXPECT_EQ(content->width(), area.viewport()->width());
  EXPECT_EQ(area.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

}  // namespace
}  // namespace tallowmere::app
