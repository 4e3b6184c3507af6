/*
 * Checks how a speaker's turn picks a chip look, and what that look paints around the name. The
 * first test goes from a turn to its look, and from the look to the text that reserves room after
 * the name. The second paints each look into a small image and samples single pixels for outline,
 * dashes, mark and hover fill, so its coordinates hold only for the name rectangle it sets.
 */
#include "app/Record/Naming/SpeakerChip.hpp"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "app/UI/QtColour.hpp"
#include "app/UI/tests/WidgetTesting.hpp"

namespace tallowmere::app::testing {
namespace {

class SpeakerChipTest : public WidgetTest {};

DisplayLine::Turn chipTurn(SpeakerLabel speaker, VoiceState state) {
  DisplayLine::Turn turn;
  turn.speaker = std::move(speaker);
  turn.state = std::move(state);
  return turn;
}

// Sums the red, green and blue differences and ignores alpha: 13 + 13 + 13 = 39 still counts as
// near, 40 doesn't.
bool chipNear(QColor a, QColor b) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 40;
}

TEST_F(SpeakerChipTest, TheVoicesStateChoosesTheLookAndTheRoomAfterTheName) {
  using L = SpeakerChip::Look;
  struct Case {
    DisplayLine::Turn turn;
    L look;
    QString room;
  };
  // The label outranks the state: User and Unnamed{2} both carry VoiceState::Unnamed, yet the
  // first gives plain and the second unnamed. Room is always measured on "Me", so only the look
  // can change it, by two en spaces for unnamed and guess.
  const std::vector<Case> cases{
      {chipTurn({SpeakerLabel::User{"Me"}}, {VoiceState::Unnamed{}}), L::plain, "Me"},  // the user is never a chip
      {chipTurn({SpeakerLabel::Named{"Ann"}}, {VoiceState::Confirmed{}}), L::confirmed, "Me"},
      {chipTurn({SpeakerLabel::Unnamed{2}}, {VoiceState::Unnamed{}}), L::unnamed, QString("Me") + "\u2002\u2002"},
      {chipTurn({SpeakerLabel::Named{"Bob"}}, {VoiceState::Suggested{"Bob", 3}}), L::guess,
       QString("Me") + "\u2002\u2002"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SpeakerChip::of(c.turn), c.look);
    EXPECT_EQ(SpeakerChip::room("Me", c.look), c.room);
  }
}

TEST_F(SpeakerChipTest, OutlineMarkAndFillByLookDimmingAndHover) {
  using L = SpeakerChip::Look;
  const Appearance light{};
  // Spans x 40 to 100 and y 10 to 30; the sample points below derive from these edges.
  const QRectF name(40, 10, 60, 20);
  const QColor ground = qColour(Palette::libraryCanvas, light).toRgb();
  struct Case {
    L look;
    bool dimmed, hovering;
    bool outline, dashed;
    std::optional<QColor> mark;  // the colour at the mark's centre
    bool filled;                 // the hover fill under the name
  };
  const QColor needsYou = qColour(Palette::libraryNeedsYou, light), dim = qColour(Palette::libraryDim, light);
  const std::vector<Case> cases{
      {L::plain, false, true, false, false, std::nullopt, false},
      {L::confirmed, false, false, false, false, std::nullopt, false},
      {L::confirmed, false, true, false, false, std::nullopt, true},
      {L::unnamed, false, false, true, false, needsYou, false},
      {L::unnamed, true, false, true, false, dim, false},
      {L::guess, false, false, true, true, std::nullopt, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(n++);
    QImage image(160, 40, QImage::Format_ARGB32);
    image.fill(ground);
    {
      // The inner scope ends the painter, and with it the painting, before pixels are read.
      QPainter painter(&image);
      SpeakerChip::paintRunIn(painter, name, c.look, c.dimmed, c.hovering, light);
    }
    const QColor blank = image.pixelColor(0, 0);  // the ground as the image holds it
    // The outline's trailing edge, 18 points after the name (past the mark and any hover fill).
    bool edge = false;
    // Stays 2 pixels inside the name's top and bottom, and one differing pixel is enough, so a gap
    // between dashes can't hide the edge.
    for (int y = 12; y <= 28; ++y) edge = edge || image.pixelColor(117, y) != blank;
    EXPECT_EQ(edge, c.outline);
    // Along the outline's top edge a dashed line leaves gaps.
    int gaps = 0;
    // Counts ground-coloured pixels among 50 along the top. Without an outline they would be gaps
    // too, hence the check only where one is expected.
    for (int x = 50; x < 100; ++x) gaps += image.pixelColor(x, 10) == blank ? 1 : 0;
    if (c.outline) {
      EXPECT_EQ(gaps > 5, c.dashed) << gaps;
    }
    if (c.mark) {
      const QPointF centre = SpeakerChip::markRect(name, c.look).center();
      EXPECT_TRUE(chipNear(image.pixelColor(centre.toPoint()), *c.mark))
          << image.pixelColor(centre.toPoint()).name().toStdString();
    }
    // (70, 20) is the middle of the name rectangle, clear of the outline, so only the hover fill
    // should colour it.
    EXPECT_EQ(image.pixelColor(70, 20) != blank, c.filled);
    if (n == 5) WidgetTest::writeScreenshot(image.scaled(480, 120), "speaker-chip-guess");
    if (n == 4) WidgetTest::writeScreenshot(image.scaled(480, 120), "speaker-chip-unnamed");
  }
}

}  // namespace
}  // namespace tallowmere::app::testing
