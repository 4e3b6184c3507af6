#include "app/Sharing/ShareSheetSentence.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QResizeEvent>
#include <QTextLine>
#include <QTextOption>
#include <algorithm>
#include <cmath>

namespace tallowmere::app {
namespace {

// A width to answer before the sheet has given one: the sheet's layout stretches the sentence to
// the column's width anyway.
constexpr int shareSentenceHintCharacters = 60;

}  // namespace

ShareSheetSentence::ShareSheetSentence(const QFont& font, const QColor& colour, const char* identifier, QWidget* parent)
    : QWidget(parent), colour_(colour) {
  setFont(font);
  if (identifier) setObjectName(identifier);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  QTextOption option(Qt::AlignLeft | Qt::AlignTop);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout_.setTextOption(option);
  layout_.setFont(font);
  layout_.setCacheEnabled(true);
}

const QString& ShareSheetSentence::text() const {
  makeWords();
  return text_;
}

void ShareSheetSentence::setText(const QString& text) {
  make_ = nullptr;
  wordsStale_ = false;
  if (text == text_) return;
  text_ = text;
  setAccessibleName(text_);
  forget();
  // Measured when the sheet next lays itself out or draws, once for however many keys came
  // before that; the sheet grows or shrinks with it then.
  updateGeometry();
  update();
}

void ShareSheetSentence::setWords(std::function<QString()> make) {
  make_ = std::move(make);
  wordsChanged();
}

void ShareSheetSentence::wordsChanged() {
  if (!make_) return;
  wordsStale_ = true;
  forget();
  update();
  // Whether the sheet must lay itself out again is asked with the layouts' own requests, once the
  // keys typed so far are in and before the sheet draws: a new name seldom changes a sentence's
  // height, and laying the whole sheet out at every key cost more than its words.
  if (heightAsked_) return;
  heightAsked_ = true;
  QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

void ShareSheetSentence::askForHeight() {
  heightAsked_ = false;
  // Not placed yet, or hidden: the sheet's next layout measures the sentence anyway.
  if (!isVisible() || width() <= 0 || heightForWidth(width()) != height()) {
    layoutStale_ = false;
    return updateGeometry();
  }
  // The sheet's layout may still hold this sentence's heights at other widths.
  layoutStale_ = true;
}

void ShareSheetSentence::makeWords() const {
  if (!wordsStale_) return;
  wordsStale_ = false;
  QString made = make_();
  if (made == text_) return;
  text_ = std::move(made);
  // The name a screen reader reads is part of what the words are, made with them.
  const_cast<ShareSheetSentence*>(this)->setAccessibleName(text_);
  forget();
}

void ShareSheetSentence::forget() const {
  laidOutWidth_ = -1;
  measured_.fill({});
  nextMeasured_ = 0;
}

int ShareSheetSentence::textWidth(int width) const {
  const auto margins = contentsMargins();
  return std::max(1, width - margins.left() - margins.right());
}

int ShareSheetSentence::layOut(int width) const {
  makeWords();
  if (width == laidOutWidth_) return laidOutHeight_;
  // Plain words: a line break of the text is the layout's own separator.
  layout_.setText(QString(text_).replace(QLatin1Char('\n'), QChar::LineSeparator));
  const qreal lineWidth = textWidth(width);
  qreal height = 0;
  layout_.beginLayout();
  for (QTextLine line = layout_.createLine(); line.isValid(); line = layout_.createLine()) {
    line.setLineWidth(lineWidth);
    line.setPosition({0, height});
    height += line.height();
  }
  layout_.endLayout();
  const auto margins = contentsMargins();
  laidOutWidth_ = width;
  laidOutHeight_ = static_cast<int>(std::ceil(height)) + margins.top() + margins.bottom();
  return laidOutHeight_;
}

int ShareSheetSentence::heightForWidth(int width) const {
  makeWords();
  if (width == laidOutWidth_) return laidOutHeight_;
  for (const auto& known : measured_)
    if (known.width == width) return known.height;
  // Laid out at the width asked for; the layout drawn is laid out again only if its own width
  // differs when painting.
  const int height = layOut(width);
  measured_[nextMeasured_] = {width, height};
  nextMeasured_ = (nextMeasured_ + 1) % measured_.size();
  return height;
}

QSize ShareSheetSentence::sizeHint() const {
  const int width = this->width() > 0 ? this->width()
                                      : fontMetrics().averageCharWidth() * shareSentenceHintCharacters +
                                            contentsMargins().left() + contentsMargins().right();
  return {width, heightForWidth(width)};
}

QSize ShareSheetSentence::minimumSizeHint() const {
  const auto margins = contentsMargins();
  return {margins.left() + margins.right(), fontMetrics().height() + margins.top() + margins.bottom()};
}

void ShareSheetSentence::paintEvent(QPaintEvent*) {
  layOut(width());
  QPainter painter(this);
  painter.setPen(colour_);
  const auto margins = contentsMargins();
  layout_.draw(&painter, QPointF(margins.left(), margins.top()));
}

bool ShareSheetSentence::event(QEvent* event) {
  if (event->type() == QEvent::LayoutRequest) {
    askForHeight();
    return true;
  }
  // At another width the layout would use the height it measured for the words before; it measures anew.
  if (event->type() == QEvent::Resize && layoutStale_ &&
      static_cast<QResizeEvent*>(event)->size().width() != static_cast<QResizeEvent*>(event)->oldSize().width()) {
    layoutStale_ = false;
    updateGeometry();
  }
  if (event->type() == QEvent::FontChange || event->type() == QEvent::ContentsRectChange) {
    layout_.setFont(font());
    forget();
    updateGeometry();
  }
  return QWidget::event(event);
}

}  // namespace tallowmere::app
