// The report form's button and boxes drawn from pictures made once: each draws what the style or
// the shape draws, in the state or at the size it is in now, not the one it was first drawn in.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>
#include <functional>

#include "app/Panel/tests/PanelFixture.hpp"
#include "app/Reports/PreparedButton.hpp"
#include "app/Reports/ReportKit.hpp"
#include "app/Reports/tests/ReportViewParts.hpp"

namespace reportpreparedfacestest {

using namespace tallowmere;
using namespace tallowmere::app::reports;

class ReportPreparedFacesTest : public appmodeltest::WindowOverModelTest {
 protected:
  Look look() const { return Look{english(), Appearance{false, false}}; }
};

// The largest difference of one colour channel of a pixel between two pictures of one size; 255
// for pictures of different sizes. Drawn onto a clear picture first and then copied, an
// antialiased edge rounds its blend once more than drawn in place.
int largestDifference(const QImage& one, const QImage& other) {
  if (one.size() != other.size()) return 255;
  const QImage a = one.convertToFormat(QImage::Format_ARGB32);
  const QImage b = other.convertToFormat(QImage::Format_ARGB32);
  int largest = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      for (const int difference :
           {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q), qAlpha(p) - qAlpha(q)})
        largest = std::max(largest, std::abs(difference));
    }
  return largest;
}

// A prepared button and a plain one of the same style sheet, words and size, in one state.
TEST_F(ReportPreparedFacesTest, AButtonDrawsWhatItsStyleDrawsInEachStateItPassesThrough) {
  QWidget holder;
  auto* column = new QVBoxLayout(&holder);
  auto* prepared = new PreparedButton(QStringLiteral("Take Screenshot"));
  auto* plain = new QPushButton(QStringLiteral("Take Screenshot"));
  for (QPushButton* button : {static_cast<QPushButton*>(prepared), plain}) {
    standardButton(button, look());
    button->setFixedSize(140, 28);
    column->addWidget(button);
  }
  holder.show();
  struct Case {
    const char* name;
    std::function<void(QPushButton&)> into;
  };
  const Case cases[] = {
      {"as first shown", [](QPushButton&) {}},
      {"disabled", [](QPushButton& button) { button.setEnabled(false); }},
      {"enabled again", [](QPushButton& button) { button.setEnabled(true); }},
      {"held down", [](QPushButton& button) { button.setDown(true); }},
      {"let go", [](QPushButton& button) { button.setDown(false); }},
      {"with other words", [](QPushButton& button) { button.setText(QStringLiteral("Taken")); }},
      {"in a larger font",
       [](QPushButton& button) {
         QFont larger = button.font();
         larger.setPointSizeF(larger.pointSizeF() * 1.5);
         button.setFont(larger);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.into(*prepared);
    c.into(*plain);
    const QImage drawn = prepared->grab().toImage();
    EXPECT_LE(largestDifference(drawn, plain->grab().toImage()), 2) << "the prepared button draws as the style draws";
    EXPECT_EQ(drawn, prepared->grab().toImage()) << "and a redraw copies the same";
  }
  writeScreenshot(holder.grab().toImage(), "report-prepared-button");
}

// A box drawn once and then grown (or given another face) draws as a box made as it is now.
TEST_F(ReportPreparedFacesTest, ABoxDrawsItsShapeAtItsSizeAndFaceOfNow) {
  const RoundedBox::Face area{Palette::cardFill, Palette::fieldEdge, 0.5, true, 8};
  const RoundedBox::Face field{Palette::cardFill, Palette::separator, 1, false, 6};
  RoundedBox kept(look(), area);
  kept.resize(200, 100);
  const QImage first = kept.grab().toImage();
  struct Case {
    const char* name;
    QSize size;
    RoundedBox::Face face;
  };
  const Case cases[] = {
      {"as first drawn", {200, 100}, area},
      {"grown", {320, 180}, area},
      {"shrunk", {90, 40}, area},
      {"with another face", {90, 40}, field},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    partsOf(kept).setFace(c.face);
    kept.resize(c.size);
    RoundedBox fresh(look(), c.face);
    fresh.resize(c.size);
    EXPECT_EQ(largestDifference(kept.grab().toImage(), fresh.grab().toImage()), 0);
  }
  EXPECT_NE(first, kept.grab().toImage()) << "the cases changed what the box shows";
}

// A box draws its fill inside its rim and copies only the rim from its face; what shows is the
// whole face copied at once, for an opaque, a translucent or no fill, and for a box too small to
// have an inside.
TEST_F(ReportPreparedFacesTest, ABoxShowsItsWholeFaceThoughItCopiesOnlyItsRim) {
  struct Case {
    const char* name;
    QSize size;
    RoundedBox::Face face;
  };
  const Case cases[] = {
      {"the drop area", {456, 290}, {Palette::cardFill, Palette::fieldEdge, 0.5, true, 8}},
      {"a field", {300, 90}, {Palette::cardFill, Palette::separator, 1, false, 6}},
      {"a translucent fill", {200, 80}, {Palette::cardFill.withOpacity(0.5), Palette::separator, 1, false, 8}},
      {"an edge alone", {200, 80}, {std::nullopt, Palette::separator, 1, false, 8}},
      {"too small for an inside", {18, 14}, {Palette::libraryWell, std::nullopt, 0.5, false, 8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RoundedBox box(look(), c.face);
    box.resize(c.size);
    const QImage shown = box.grab().toImage();
    QImage whole(shown.size(), QImage::Format_ARGB32_Premultiplied);
    whole.fill(box.palette().color(box.backgroundRole()));
    {
      QPainter painter(&whole);
      painter.drawPixmap(0, 0, partsOf(box).face());
    }
    ASSERT_FALSE(partsOf(box).face().isNull());
    EXPECT_LE(largestDifference(shown, whole), 1);
  }
}

}  // namespace reportpreparedfacestest
