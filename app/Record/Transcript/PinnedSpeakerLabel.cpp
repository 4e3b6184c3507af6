#include "app/Record/Transcript/PinnedSpeakerLabel.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "app/UI/QtColour.hpp"
#include "app/UI/Typography.hpp"
#include "core/Appearance/Palette.hpp"
#include "core/Library/LibraryLines.hpp"

namespace tallowmere::app {

PinnedSpeakerLabel::PinnedSpeakerLabel(Appearance appearance, QWidget* parent)
    : QWidget(parent), appearance_(appearance) {
  setObjectName("library.transcript.pinned");
  // Clicks go on to the rows under it, as they would without the label.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFixedHeight(labelHeight());
  hide();
}

int PinnedSpeakerLabel::labelHeight() {
  return static_cast<int>(std::ceil(QFontMetricsF(Typography::libraryWordsNameFont()).height())) + 2;
}

void PinnedSpeakerLabel::setAppearance(Appearance appearance) {
  appearance_ = appearance;
  update();
}

void PinnedSpeakerLabel::showRun(const std::optional<LibraryLines::PinnedRun>& run, double wordsLeft, bool dimmed) {
  setVisible(run.has_value());
  if (!run) return;
  const QString name = speakerWords ? QString::fromStdString(speakerWords(run->turn.speaker)) : QString();
  if (name == name_ && wordsLeft == wordsLeft_ && dimmed == dimmed_) return;
  name_ = name;
  wordsLeft_ = wordsLeft;
  dimmed_ = dimmed;
  update();
}

void PinnedSpeakerLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), qColour(Palette::libraryCanvas, appearance_));
  const QFont font = Typography::libraryWordsNameFont();
  painter.setFont(font);
  painter.setPen(qColour(dimmed_ ? Palette::libraryDim : Palette::label, appearance_));
  painter.drawText(QPointF(wordsLeft_, 1 + QFontMetricsF(font).ascent()), name_);
}

}  // namespace tallowmere::app
