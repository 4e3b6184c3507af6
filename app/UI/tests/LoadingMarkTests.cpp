/*
 * Checks that LoadingMark draws the shape of the clock's moment, that it redraws itself only while
 * shown with motion allowed, and that BusyLine holds its words back for a while. The fixture's
 * clock_ reads now_, so a test picks a moment by setting a number and renders the mark without
 * showing it. The busy line's delay passes in real time instead, since now_ stands still while
 * waitFor runs the event loop.
 */
#include <QImage>
#include <QPainter>
#include <vector>

#include "app/UI/BusyLine.hpp"
#include "app/UI/LoadingMark.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/tests/UIParts.hpp"
#include "app/UI/tests/WidgetTesting.hpp"
#include "core/App/LoadingSequence.hpp"
#include "core/Localization/Keys.hpp"

namespace tallowmere::app {
namespace {

using platform::DesktopLook;

class LoadingMarkTest : public testing::WidgetTest {
 protected:
  static QImage drawn(LoadingMark& mark) {
    QImage image(mark.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // DrawChildren alone leaves out the window background, so pixels the mark does not paint stay
    // transparent, which the check of the corner relies on.
    mark.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
  }
  // The centre of a face, scaled to a mark of `side` points.
  static QPoint centre(const GlyphTriangle& face, double side) {
    // Face corners lie on a grid of 100 by 100. Corners at x 30, 60 and 90 have their mean at 60,
    // which is pixel 30 on a mark of 50 points.
    const double x = (face[0].x + face[1].x + face[2].x) / 3 * side / 100;
    const double y = (face[0].y + face[1].y + face[2].y) / 3 * side / 100;
    return {int(x), int(y)};
  }
  static bool near(QColor a, QColor b) {
    // Lets each channel differ by up to two levels, so that rounding while drawing does not fail a
    // test.
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
           std::abs(a.blue() - b.blue()) <= 2;
  }
  double now_ = 0;
  LoadingMark::Clock clock_ = [this] { return now_; };
};

TEST_F(LoadingMarkTest, DrawsTheTwoFacesOfTheMomentInTheirColoursScaledToItsSize) {
  for (auto look : {DesktopLook{{false, false}, false}, DesktopLook{{true, false}, false}}) {
    LoadingMark mark(english(), 50, look, nullptr, clock_);
    auto image = drawn(mark);
    writeScreenshot(image, look.appearance.dark ? "loading-mark-dark" : "loading-mark-light");
    // now_ is still 0 here, so these are the faces the mark has drawn. The centre of a face lies
    // clear of its blended edges.
    const auto faces = LoadingSequence::faces(0);
    EXPECT_TRUE(near(image.pixelColor(centre(faces.large, 50)), qColour(Palette::markLargeFace, look.appearance)));
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "nothing is drawn outside the faces";
  }
}

TEST_F(LoadingMarkTest, FollowsTheClockUnlessMotionIsReduced) {
  LoadingMark moving(english(), 100, {}, nullptr, clock_);
  LoadingMark still(english(), 100, {{}, true}, nullptr, clock_);
  const auto first = drawn(moving);
  EXPECT_EQ(drawn(still), first);
  now_ = 0.8;  // the second key shape
  EXPECT_NE(drawn(moving), first);
  EXPECT_EQ(drawn(still), first) << "a still mark keeps the first shape";

  // Two marks at the same moment look alike, whenever each appeared.
  LoadingMark later(english(), 100, {}, nullptr, clock_);
  EXPECT_EQ(drawn(later), drawn(moving));
}

TEST_F(LoadingMarkTest, AnimatesOnlyWhileShownWithMotion) {
  LoadingMark mark(english(), 28, {}, nullptr, clock_);
  EXPECT_FALSE(partsOf(mark).animates());
  mark.show();
  EXPECT_TRUE(partsOf(mark).animates());
  // The look is changed while the mark is shown, so the frames must stop and start again without a
  // new show event.
  mark.setLook({{}, true});
  EXPECT_FALSE(partsOf(mark).animates());
  mark.setLook({});
  EXPECT_TRUE(partsOf(mark).animates());
  mark.hide();
  EXPECT_FALSE(partsOf(mark).animates());
  EXPECT_EQ(mark.accessibleName(), "Working");
  EXPECT_EQ(mark.objectName(), "loading.mark");
}

// Records every text the words label showed.
class ShownTexts : public QObject {
 public:
  std::vector<QString> texts;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The cast holds because the filter is installed on a label only. Taking the text at the show
    // event catches words that would appear just briefly, which a look at the end would miss.
    if (event->type() == QEvent::Show) texts.push_back(static_cast<QLabel*>(watched)->text());
    return false;
  }
};

TEST_F(LoadingMarkTest, BusyLineShowsItsWordsOnlyAfterTheDelayAndOnlyTheLatest) {
  BusyLine line(english(), {}, nullptr, clock_);
  ShownTexts shown;
  partsOf(line).wordsLabel().installEventFilter(&shown);
  line.show();
  EXPECT_EQ(line.mark().width(), 28);

  line.setWords(L10n::accountBusySignIn);
  // No events run between the two calls, so the first words' delay cannot end; the single recorded
  // text below proves they were never shown.
  line.setWords(L10n::accountBusyCreate);  // changed before the first words could show
  EXPECT_FALSE(partsOf(line).wordsLabel().isVisible());
  ASSERT_TRUE(waitFor([&] { return partsOf(line).wordsLabel().isVisible(); }));
  EXPECT_EQ(shown.texts, std::vector<QString>{"Creating your account…"});

  // No event loop runs before the check, so hiding cannot depend on a timer.
  line.setWords(std::nullopt);
  EXPECT_FALSE(partsOf(line).wordsLabel().isVisible()) << "removing the words hides them at once";
  writeScreenshot(line.grab().toImage(), "busy-line");
}

}  // namespace
}  // namespace tallowmere::app
