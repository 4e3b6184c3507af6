#include "app/Record/Transcript/SpeakerLabelsAccess.hpp"

#include <QEvent>

#include "app/Record/Transcript/TranscriptLinesView.hpp"

namespace tallowmere::app {

SpeakerLabelsAccess::SpeakerLabelsAccess(TranscriptLinesView& transcript, const L10n::Strings& strings, QWidget* parent)
    : QWidget(parent), transcript_(transcript), strings_(strings) {
  setObjectName("library.speakers.labels");
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  // It lies exactly over the transcript, wherever the layout puts that.
  transcript.installEventFilter(this);
  setGeometry(transcript.geometry());
}

bool SpeakerLabelsAccess::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &transcript_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
    setGeometry(transcript_.geometry());
    raise();
  }
  return QWidget::eventFilter(watched, event);
}

std::vector<AccessiblePart> SpeakerLabelsAccess::accessibleParts() const {
  std::vector<AccessiblePart> parts;
  const QPoint viewport = transcript_.viewport()->mapTo(&transcript_, QPoint(0, 0));
  for (auto& label : transcript_.labelsInSight()) {
    label.part.rect.translate(viewport);
    parts.push_back(std::move(label.part));
  }
  for (auto& image : transcript_.imagesInSight()) {
    image.rect.translate(viewport);
    parts.push_back(std::move(image));
  }
  return parts;
}

}  // namespace tallowmere::app
