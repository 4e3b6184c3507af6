/*
 * Turns the drag model's invitation into a sentence and paints it on a pill in the middle of the
 * widget. show() stores the invitation and its sentence together, sets the visibility and asks for
 * a repaint; paintEvent() works from those two stored values alone. An import count also gets a
 * tinted, dashed band, while a refusal gets just the pill.
 */
#include "app/Library/DropInvitation.hpp"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include "app/Library/DropEdge.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/Typography.hpp"
#include "core/Appearance/Palette.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {
namespace {

// Order matters: the shadow is the same shape moved 6 down, and the fill then covers all but its
// lower edge. The border pen stays set afterwards, so callers choose their text pen after this
// call.
void paintPill(QPainter& painter, const QRectF& pill, Appearance appearance) {
  QPainterPath path;
  path.addRoundedRect(pill, 8, 8);
  painter.fillPath(path.translated(0, 6), qColour(Palette::dropPillShadow, appearance));
  painter.fillPath(path, qColour(Palette::dropPill, appearance));
  painter.setPen(QPen(qColour(Palette::dropPillBorder, appearance), 0.5));
  painter.drawPath(path);
}

}  // namespace

DropInvitation::DropInvitation(const L10n::Strings& strings, Appearance appearance, QWidget* parent)
    : QWidget(parent), strings_(strings), appearance_(appearance) {
  setObjectName("library.drop.invitation");
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  // Without this the child would appear along with its parent, before any drag.
  hide();
}

std::optional<std::string> DropInvitation::sentence(const LibraryDrops::Invitation& invitation,
                                                    const L10n::Strings& strings) {
  if (const auto* import = std::get_if<LibraryDrops::ListCount>(&invitation)) {
    // One file has a phrase of its own; other counts go through the format that takes the number.
    if (import->count == 1) return strings.words(L10n::dropAudio);
    return strings.fill(L10n::dropAudioManyFormat, {L10n::Argument::count("count", import->count)});
  }
  if (const auto* refused = std::get_if<LibraryDrops::Refused>(&invitation))
    return strings.fill(L10n::importKindRefusedFormat, {L10n::Argument::text("name", refused->name)});
  return std::nullopt;
}

// Hides QWidget::show(), which takes no argument, so the visibility is set through setVisible()
// below.
void DropInvitation::show(const LibraryDrops::Invitation& invitation) {
  invitation_ = invitation;
  sentence_ = QString::fromStdString(sentence(invitation, strings_).value_or(""));
  // Outlines of turns and the images tab are drawn by those targets.
  setVisible(std::holds_alternative<LibraryDrops::ListCount>(invitation) ||
             std::holds_alternative<LibraryDrops::Refused>(invitation));
  // Needed when the widget is already visible: going from 2 files to 3 changes the sentence but
  // not the visibility.
  update();
}

void DropInvitation::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF area = QRectF(rect()).adjusted(8, 8, -8, -8);
  if (std::holds_alternative<LibraryDrops::ListCount>(invitation_)) {
    QPainterPath band;
    band.addRoundedRect(area, 10, 10);
    painter.fillPath(band, qColour(Palette::dropListTint, appearance_));
    strokeDropEdge(painter, band, qColour(Palette::accent, appearance_));
    const QFont font = Typography::weighted(Typography::body(), QFont::Medium);
    const QFontMetrics metrics(font);
    // Leaves 14 on the left and right and 8 above and below: a sentence 200 wide and 18 high gets
    // a pill of 228 by 34.
    const QSizeF size(metrics.horizontalAdvance(sentence_) + 28, metrics.height() + 16);
    const QRectF pill(area.center() - QPointF(size.width() / 2, size.height() / 2), size);
    paintPill(painter, pill, appearance_);
    painter.setFont(font);
    painter.setPen(qColour(Palette::label, appearance_));
    painter.drawText(pill, Qt::AlignCenter, sentence_);
    return;
  }
  // The refusal: at most 240 points wide, wrapped, never cut.
  const QFont font = Typography::callout();
  const QFontMetrics metrics(font);
  // The height of 10000 is only room to wrap into; the result is the space the wrapped words take.
  const QRect words = metrics.boundingRect(QRect(0, 0, 240, 10000), Qt::AlignHCenter | Qt::TextWordWrap, sentence_);
  // The extra 24 and 18 are twice the insets of 12 and 9 used for drawing, so the text gets back
  // the measured size and wraps the same way. Words of 240 by 36 make a pill of 264 by 54.
  const QSizeF size(words.width() + 24, words.height() + 18);
  const QRectF pill(area.center() - QPointF(size.width() / 2, size.height() / 2), size);
  paintPill(painter, pill, appearance_);
  painter.setFont(font);
  painter.setPen(qColour(Palette::librarySecondaryText, appearance_));
  painter.drawText(pill.adjusted(12, 9, -12, -9), Qt::AlignCenter | Qt::TextWordWrap, sentence_);
}

}  // namespace tallowmere::app
