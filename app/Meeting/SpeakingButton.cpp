/*
 * Paints and updates the round control at the start of an attendee row. Data comes in through
 * refresh, which stores the row and the unavailable flag, rewrites the texts and asks for a
 * repaint; painting then works from those stored copies. A click passes the stored row's id to the
 * meeting model, and the marks shown here change only with a later refresh. The unavailable button
 * and Face share one drawing function, so their initials look alike.
 */
#include "app/Meeting/SpeakingButton.hpp"

#include <QPainter>

#include "app/Meeting/MeetingDrawing.hpp"
#include "app/UI/OnlyOnChange.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/Typography.hpp"
#include "core/Formatting/DisplayFormats.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Sentences/MeetingSentences.hpp"
#include "core/Localization/Strings.hpp"
#include "core/Meeting/Initials.hpp"

namespace tallowmere::app {

using namespace MeetingDrawing;

void drawFace(QPainter& painter, const QRect& box, const std::string& name, Appearance appearance) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // QRect::center works in whole pixels: for a 30 wide box at 0 it gives 14, so the disc runs from
  // 3.5 to 25.5.
  const QRectF disc(box.center().x() - 11 + 0.5, box.center().y() - 11 + 0.5, 22, 22);
  painter.setPen(Qt::NoPen);
  painter.setBrush(qColour(Palette::libraryFace, appearance));
  painter.drawEllipse(disc);
  painter.setPen(qColour(Palette::librarySecondaryText, appearance));
  painter.setFont(Typography::weighted(Typography::caption(), QFont::DemiBold));
  painter.drawText(disc, Qt::AlignCenter, qText(Initials::of(name)));
  painter.restore();
}

SpeakingButton::SpeakingButton(MeetingViewContext context, QWidget* parent)
    : QAbstractButton(parent), context_(context) {
  setFixedSize(30, 30);
  setAttribute(Qt::WA_Hover);
  setFocusPolicy(Qt::TabFocus);
  // The id is read at the moment of the click, so this one connection serves whichever row the
  // last refresh stored.
  connect(this, &QAbstractButton::clicked, this, [this] { context_.meeting.mark(row_.id); });
}

void SpeakingButton::refresh(const MeetingModel::Row& row, bool unavailable) {
  // Compared before the copies below overwrite the old values.
  const bool changed = !(row == row_) || unavailable != unavailable_;
  row_ = row;
  unavailable_ = unavailable;
  // An empty object name means no refresh has run yet. The first one must go on even if the row
  // equals a default one, or the button would stay without its name and texts.
  if (!changed && !objectName().isEmpty()) return;
  const auto& strings = context_.strings;
  setObjectName(qText("meeting.speak." + row.id.text()));
  setEnabled(!unavailable);
  const auto speaks = strings.fill(L10n::speakFormat, {L10n::Argument::text("name", row.name)});
  MeetingDrawing::setToolTip(this, unavailable ? strings.words(L10n::speakPaused) : speaks);
  setAccessibleName(qText(speaks));
  // The latest mark is asked for only when there is one; a row without marks reads as not yet
  // heard.
  const auto value = row.hasMarks()
                         ? L10n::rowValue(strings, std::int64_t(row.marks.size()), row.level,
                                          DisplayFormats::timeInWords(row.latest().at.value, strings.locale()))
                         : strings.words(L10n::notYetHeard);
  setAccessibleDescription(qText(value + " " + strings.words(unavailable ? L10n::speakPaused : L10n::speakHint)));
  update();
}

void SpeakingButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const auto look = context_.appearance;
  if (unavailable_) {
    drawFace(painter, rect(), row_.name, look);
    return;
  }
  const bool over = underMouse();
  // Without marks the disc is dark and ignores the pointer. With marks it is quiet, and hovering
  // turns the symbol's colour into the disc's.
  const auto& circle = !row_.hasMarks() ? Palette::label : over ? Palette::librarySecondaryText : Palette::libraryFace;
  const auto& symbol = !row_.hasMarks() ? Palette::libraryCanvas
                       : over           ? Palette::libraryCanvas
                                        : Palette::librarySecondaryText;
  const QRectF disc(4, 4, 22, 22);
  painter.setPen(Qt::NoPen);
  painter.setBrush(qColour(circle, look));
  painter.drawEllipse(disc);
  draw(painter, Glyph::personWave, disc.adjusted(4, 4, -4, -4), qColour(symbol, look));
  // Laid over the symbol too, so the whole disc changes while held down.
  if (isDown()) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(qColour(Palette::pressedShade, look));
    painter.drawEllipse(disc);
  }
  if (hasFocus()) {
    // The ring's ellipse runs from 2 to 28 and its pen of 2 reaches one further on each side, 1 to
    // 29, which still fits the fixed 30.
    painter.setPen(QPen(qColour(Palette::focusRing, look), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(disc.adjusted(-2, -2, 2, 2));
  }
}

Face::Face(std::string name, Appearance appearance, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), appearance_(appearance) {
  setFixedSize(30, 30);
}

void Face::setName(std::string name) { repaintOnChange(*this, name_, std::move(name)); }

void Face::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  drawFace(painter, rect(), name_, appearance_);
}

}  // namespace tallowmere::app
