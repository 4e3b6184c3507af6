/*
 * Draws a voice's state as a single character and runs `keep` when a named guess is clicked. Mark,
 * tooltip and colour are worked out from state_ and the hover each time they are needed, with
 * keepsName() as the shared test, so they agree on when a click is offered.
 */
#include "app/Library/StateGlyph.hpp"

#include <QMouseEvent>
#include <QPainter>

#include "app/Library/LibraryWords.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/Typography.hpp"
#include "core/Appearance/Palette.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {

StateGlyph::StateGlyph(const L10n::Strings& strings, Appearance appearance, QWidget* parent)
    : HoverTracking(parent), strings_(strings), appearance_(appearance) {
  setObjectName("library.speakers.glyph");
  setFixedSize(side, side);
  setFocusPolicy(Qt::NoFocus);
  showTip();
}

void StateGlyph::setState(const VoiceState& state) {
  if (state == state_) return;
  state_ = state;
  showTip();
  update();
}

bool StateGlyph::keepsName() const {
  const auto* guess = std::get_if<VoiceState::Suggested>(&state_.value);
  return guess && guess->name;
}

QString StateGlyph::mark() const {
  // Any state but a guess draws "!", hovered or not. A guess without a name stays "?" under the
  // pointer, since there is nothing to keep.
  if (!std::holds_alternative<VoiceState::Suggested>(state_.value)) return QStringLiteral("!");
  return hovering() && keepsName() ? QStringLiteral("✓") : QStringLiteral("?");
}

void StateGlyph::showTip() {
  const std::string tip =
      hovering() && keepsName() ? strings_.words(L10n::keepThisName) : LibraryWords::voiceState(strings_, state_);
  // Qt renders a tooltip that looks like rich text as HTML, so markup within the words is escaped
  // to show as it was typed.
  setToolTip(QString::fromStdString(tip).toHtmlEscaped());
}

void StateGlyph::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setFont(Typography::weighted(Typography::caption(), QFont::DemiBold));
  const bool keeping = hovering() && keepsName();
  painter.setPen(qColour(keeping ? Palette::label : Palette::librarySecondaryText, appearance_));
  painter.drawText(rect(), Qt::AlignCenter, mark());
}

void StateGlyph::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  // Only a guess with a name can be kept; any other click is the glyph's own and does nothing.
  if (keepsName() && keep) keep();
  // Accepting the press keeps it from travelling on to the parent widget; other buttons take
  // QWidget's own handling above.
  event->accept();
}

void StateGlyph::hoverChanged() { showTip(); }

}  // namespace tallowmere::app
