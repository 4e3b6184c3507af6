/*
 * Shows the loading mark at once and its words only when a single-shot timer runs out.
 */
#include "app/UI/BusyLine.hpp"

#include <QHBoxLayout>

#include "app/UI/Layouts.hpp"
#include "app/UI/PlainLabel.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/Typography.hpp"

namespace tallowmere::app {

BusyLine::BusyLine(const L10n::Strings& strings, platform::DesktopLook look, QWidget* parent, LoadingMark::Clock clock)
    : QWidget(parent),
      strings_(strings),
      look_(look),
      mark_(new LoadingMark(strings, 28, look, this, std::move(clock))),
      words_(new QLabel(this)) {
  auto* row = rowOn(this, 8);
  row->addWidget(mark_, 0, Qt::AlignVCenter);
  row->addWidget(words_, 1, Qt::AlignVCenter);
  words_->setObjectName("loading.words");
  words_->setTextFormat(Qt::PlainText);
  words_->setFont(Typography::callout());
  words_->hide();
  delay_.setSingleShot(true);
  delay_.setInterval(delayMilliseconds);
  connect(&delay_, &QTimer::timeout, this, [this] { showWords(); });
  setLook(look);
}

// Each call starts the wait afresh: words changed 300 ms into a wait appear at 700 ms, not 400.
// Passing none stops the timer, leaving the mark alone.
void BusyLine::setWords(std::optional<L10n::Key> words) {
  key_ = words;
  words_->hide();
  delay_.stop();
  if (key_) delay_.start();
}

void BusyLine::setLook(platform::DesktopLook look) {
  look_ = look;
  mark_->setLook(look);
  setWordsColour(words_, qColour(Palette::cardSecondaryText, look.appearance));
}

void BusyLine::showWords() {
  if (!key_) return;
  // Looked up only now, through a reference, so the strings must outlive this widget.
  words_->setText(QString::fromStdString(strings_.words(*key_)));
  words_->show();
}

}  // namespace tallowmere::app
