#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "app/Shell/PanelHost.hpp"
#include "app/Shell/tests/QtApplication.hpp"

namespace {

using tallowmere::app::PanelHost;
using namespace tallowmere::app::testing;

TEST(PanelHost, EscapeClosesThePanelAndTellsOnceAndTheContentSetsItsSize) {
  qtApplication();
  for (auto kind : {PanelHost::Kind::popup, PanelHost::Kind::window}) {
    PanelHost host(kind);
    int closes = 0;
    QObject::connect(&host, &PanelHost::didClose, &host, [&] { ++closes; });
    auto* content = new QLabel;
    content->setFixedSize(300, 180);
    host.setContent(content);
    host.open(QPoint(40, 50));
    ASSERT_TRUE(host.isShown());
    if (kind == PanelHost::Kind::popup) {
      EXPECT_EQ(host.size(), QSize(300, 180));
      EXPECT_EQ(host.pos(), QPoint(40, 50));
    }
    writeScreenshot(host, kind == PanelHost::Kind::popup ? "panel-host-popup" : "panel-host-window");
    QTest::keyClick(&host, Qt::Key_Escape);
    EXPECT_FALSE(host.isShown());
    EXPECT_EQ(closes, 1);
  }
}

TEST(PanelHost, AnEmptyWindowStillHasASizeAPersonCanFind) {
  qtApplication();
  PanelHost host(PanelHost::Kind::window);
  host.open({});
  EXPECT_GE(host.width(), 300);
  EXPECT_GE(host.height(), 200);
  EXPECT_FALSE(host.windowTitle().isEmpty());
  host.close();
}

TEST(PanelHost, ThePanelTakesTheHeightItsWrappedWordsNeedWheneverTheyChange) {
  qtApplication();
  PanelHost host(PanelHost::Kind::popup);
  auto* content = new QWidget;
  content->setFixedWidth(200);
  auto* column = new QVBoxLayout(content);
  auto* words = new QLabel("Short.", content);
  words->setWordWrap(true);
  column->addWidget(words);
  host.setContent(content);
  host.open({});
  QApplication::processEvents();
  const int before = host.height();
  EXPECT_EQ(host.width(), 200);

  words->setText(QString("Words that wrap onto several lines at this width. ").repeated(6));
  QApplication::processEvents();
  EXPECT_GE(host.height(), before + 3 * words->fontMetrics().height()) << "no call from anyone but the content";
  EXPECT_EQ(host.height(), content->heightForWidth(200));
  host.close();
}

TEST(PanelHost, EveryOpeningStartsTheKeyboardAtTheFirstControlThatCanTakeIt) {
  qtApplication();
  for (auto kind : {PanelHost::Kind::popup, PanelHost::Kind::window}) {
    PanelHost host(kind);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    auto* hidden = new QPushButton("hidden", content);
    auto* disabled = new QPushButton("disabled", content);
    auto* first = new QPushButton("first", content);
    auto* last = new QPushButton("last", content);
    for (auto* button : {hidden, disabled, first, last}) column->addWidget(button);
    hidden->hide();
    disabled->setEnabled(false);
    host.setContent(content);

    host.open({});
    EXPECT_EQ(host.focusWidget(), first);
    last->setFocus();
    host.close();
    host.open({});
    EXPECT_EQ(host.focusWidget(), first) << "not the control that had the keyboard when it closed";
    host.close();
  }
}

}  // namespace
