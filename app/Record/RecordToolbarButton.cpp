/*
 * Draws a toolbar button with a mark, words and, during a recording, a clock, and passes a click
 * to one of two callbacks. The owner pushes the state in through showActivity(); words, clock and
 * size are worked out from that stored activity. sizeHint() and paintEvent() add up the same
 * widths from left to right, so a change of spacing in one needs the same change in the other.
 */
#include "app/Record/RecordToolbarButton.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>
#include <cmath>

#include "app/UI/QtColour.hpp"
#include "app/UI/RoundedBox.hpp"
#include "app/UI/Typography.hpp"
#include "core/Appearance/Palette.hpp"
#include "core/Formatting/ElapsedClock.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {

namespace {

constexpr double buttonSideRoom = 8;
constexpr double spacing = 6;
constexpr double mark = 10;

}  // namespace

RecordToolbarButton::RecordToolbarButton(const L10n::Strings& strings, Appearance appearance, QWidget* parent)
    : QAbstractButton(parent), strings_(strings), appearance_(appearance) {
  setObjectName("library.toolbar.record");
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAttribute(Qt::WA_Hover);
  connect(this, &QAbstractButton::clicked, this, [this] { press(); });
  // Until the owner tells otherwise the button is idle and disabled; this call also gives it its
  // first accessible name.
  showActivity(RecordingActivity::none(), false);
}

void RecordToolbarButton::setAppearance(Appearance appearance) {
  appearance_ = appearance;
  update();
}

void RecordToolbarButton::showActivity(const RecordingActivity& activity, bool canStart) {
  // Compared before activity_ is overwritten, because showing or hiding the clock changes the size
  // hint. The accessible name below reads words() and clock(), so it needs the new activity
  // already stored.
  const bool resized = activity.isRecordingOrPaused() != activity_.isRecordingOrPaused();
  activity_ = activity;
  canStart_ = canStart;
  // A recording under way can always be finished from here.
  setEnabled(activity.isRecordingOrPaused() || canStart);
  setAccessibleName(activity.isRecordingOrPaused()
                        ? QString::fromStdString(strings_.fill(L10n::toolbarFinishSpokenFormat,
                                                               {L10n::Argument::text("time", clock().toStdString())}))
                        : words());
  if (resized) updateGeometry();
  update();
}

QString RecordToolbarButton::words() const {
  return QString::fromStdString(
      strings_.words(activity_.isRecordingOrPaused() ? L10n::toolbarFinish : L10n::toolbarStart));
}

QString RecordToolbarButton::clock() const {
  return activity_.isRecordingOrPaused() ? QString::fromStdString(ElapsedClock::panel(activity_.elapsed)) : QString();
}

double RecordToolbarButton::clockWidth() const {
  QFontMetricsF metrics(Typography::callout());
  double widestDigit = 0;
  // Each digit counts as the widest one, so 1:11 takes the same room as 8:88; the other characters
  // keep their own width.
  for (char digit = '0'; digit <= '9'; ++digit)
    widestDigit = std::max(widestDigit, metrics.horizontalAdvance(QChar(digit)));
  const QString shown = clock();
  double width = 0;
  for (QChar c : shown) width += c.isDigit() ? widestDigit : metrics.horizontalAdvance(c);
  return std::ceil(width);
}

QSize RecordToolbarButton::sizeHint() const {
  QFontMetricsF metrics(font());
  // With words 60 wide an idle button comes to 8 + 10 + 6 + 60 + 8 = 92; a clock 40 wide adds 6 +
  // 40 and makes it 138.
  double width = buttonSideRoom + mark + spacing + metrics.horizontalAdvance(words()) + buttonSideRoom;
  if (activity_.isRecordingOrPaused()) width += spacing + clockWidth();
  const double height = std::max(metrics.height(), QFontMetricsF(Typography::callout()).height()) + 8;
  return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
}

void RecordToolbarButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (isDown() || underMouse())
    paintRoundedBox(painter, rect(), 5, qColour(isDown() ? Palette::pressedWell : Palette::libraryHover, appearance_));
  // Set after the hover box is painted, so a disabled button fades its mark and words but not the
  // box.
  painter.setOpacity(isEnabled() ? 1.0 : 0.45);
  const double middle = height() / 2.0;
  const QRectF shape(buttonSideRoom, middle - mark / 2, mark, mark);
  QPainterPath face;
  if (activity_.isRecordingOrPaused())
    face.addRoundedRect(shape, 2, 2);
  else
    face.addEllipse(shape);
  painter.fillPath(face, qColour(Palette::errorText, appearance_));

  double x = shape.right() + spacing;
  QFontMetricsF metrics(font());
  painter.setFont(font());
  painter.setPen(qColour(Palette::label, appearance_));
  const QString shown = words();
  // drawText takes the baseline: with ascent 12 and descent 4 it lies 4 below the middle, which
  // centres the text.
  painter.drawText(QPointF(x, middle + (metrics.ascent() - metrics.descent()) / 2), shown);
  if (!activity_.isRecordingOrPaused()) return;
  x += metrics.horizontalAdvance(shown) + spacing;
  const QFont callout = Typography::callout();
  QFontMetricsF calloutMetrics(callout);
  painter.setFont(callout);
  painter.setPen(qColour(Palette::librarySecondaryText, appearance_));
  painter.drawText(QPointF(x, middle + (calloutMetrics.ascent() - calloutMetrics.descent()) / 2), clock());
}

void RecordToolbarButton::press() {
  if (activity_.isRecordingOrPaused()) {
    // Without a finishRecording callback the click does nothing; it must not fall through to
    // starting a second recording.
    if (finishRecording) finishRecording();
  } else if (startRecording) {
    startRecording();
  }
}

}  // namespace tallowmere::app
