/*
 * Decides how a speaker's name is dressed where it opens a run of the transcript, and paints that
 * dress. The speaker and voice state of a turn are first reduced to a Look; the room left in the
 * text, the place of the mark and the painting then follow from that Look. The en spaces, the
 * offsets of the mark and the reach of the outline are separate constants that have to agree, or
 * the mark would run into the words after the name. Nothing is remembered between calls.
 */
#include "app/Record/Naming/SpeakerChip.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "app/UI/QtColour.hpp"
#include "app/UI/Typography.hpp"

namespace tallowmere::app::SpeakerChip {

namespace {

constexpr double speakerChipBefore = 4, speakerChipAfter = 18;
const QString speakerChipEnSpaces = QStringLiteral("\u2002\u2002");

QPainterPath speakerChipShape(const QRectF& rect, double radius) {
  QPainterPath path;
  path.addRoundedRect(rect, radius, radius);
  return path;
}

}  // namespace

Look of(const DisplayLine::Turn& turn) {
  // Tested before the voice state, so the user's own turn is plain whatever its state says. States
  // other than unnamed and suggested end up as confirmed.
  if (std::holds_alternative<SpeakerLabel::User>(turn.speaker.value)) return Look::plain;
  if (std::holds_alternative<VoiceState::Unnamed>(turn.state.value)) return Look::unnamed;
  if (std::holds_alternative<VoiceState::Suggested>(turn.state.value)) return Look::guess;
  return Look::confirmed;
}

QString room(const QString& name, Look look) { return name + (roomAfterName(look) ? speakerChipEnSpaces : QString()); }

// Must equal the length of the en-space string that `room` appends, since the two are kept apart.
int roomAfterName(Look look) { return look == Look::unnamed || look == Look::guess ? 2 : 0; }

QRectF markRect(const QRectF& name, Look look) {
  // For a name ending at 100 the dot spans 104 to 110, inside the outline, whose stroke is centred
  // on 117.5.
  if (look == Look::unnamed) return QRectF(name.right() + 4, name.center().y() - 3, 6, 6);
  if (look == Look::guess) {
    const QFontMetricsF metrics(Typography::weighted(Typography::caption(), QFont::DemiBold));
    const double width = metrics.horizontalAdvance(QLatin1Char('?'));
    // Anchored by its right edge: a name ending at 100 and a glyph 7 wide give 106 to 113, so a
    // wider glyph grows towards the name.
    return QRectF(name.right() + 13 - width, name.center().y() - metrics.height() / 2, width, metrics.height());
  }
  return {};
}

void paintRunIn(QPainter& painter, const QRectF& name, Look look, bool dimmed, bool hovering, Appearance appearance) {
  if (look == Look::plain) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  if (look == Look::confirmed) {
    if (hovering)
      painter.fillPath(speakerChipShape(name.adjusted(-speakerChipBefore, 0, speakerChipBefore, 0), 4),
                       qColour(Palette::libraryHover, appearance));
    painter.restore();
    return;
  }
  QPen edge(qColour(dimmed ? Palette::libraryDim : Palette::libraryHairline, appearance), 1);
  if (look == Look::guess) edge.setDashPattern({3, 2});
  painter.setPen(edge);
  painter.setBrush(Qt::NoBrush);
  // The half-point inset keeps the 1-point stroke inside the chip instead of straddling its edge.
  painter.drawPath(speakerChipShape(name.adjusted(-speakerChipBefore + 0.5, 0.5, speakerChipAfter - 0.5, -0.5), 5));
  const QRectF mark = markRect(name, look);
  if (look == Look::unnamed) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(qColour(dimmed ? Palette::libraryDim : Palette::libraryNeedsYou, appearance));
    painter.drawEllipse(mark);
  } else {
    painter.setPen(qColour(dimmed ? Palette::libraryDim : Palette::librarySecondaryText, appearance));
    painter.setFont(Typography::weighted(Typography::caption(), QFont::DemiBold));
    painter.drawText(mark, Qt::AlignCenter, QStringLiteral("?"));
  }
  painter.restore();
}

}  // namespace tallowmere::app::SpeakerChip
