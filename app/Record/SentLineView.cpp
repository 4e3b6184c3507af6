/*
 * Builds one line of words with a withdraw link beside it and a failure message below, on a
 * painted rounded background. The constructor leaves the words empty and the failure hidden;
 * showLine fills in both, taking its sentence from the static words function. Clicks go out
 * through the withdraw callback, and setAppearance recolours the children.
 */
#include "app/Record/SentLineView.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "app/Record/LinkButton.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/PlainLabel.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/Typography.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Sentences/SharingSentences.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {

// Chooses among three sentences: without a route only the name is filled in, and an offline line
// is worded as such only when its route is known.
std::string SentLineView::words(const L10n::Strings& strings, const SentLine& line) {
  using L10n::Argument;
  // Whether the service was reachable only matters once the route is known.
  if (!line.via) return strings.fill(L10n::shareLineSentFormat, {Argument::text("name", line.name)});
  return strings.fill(
      line.offline ? L10n::shareLineOfflineFormat : L10n::shareLineSentViaFormat,
      {Argument::text("name", line.name), Argument::text("channel", L10n::shareVia(strings, *line.via))});
}

SentLineView::SentLineView(const L10n::Strings& strings, Appearance appearance, QWidget* parent)
    : QWidget(parent), strings_(strings), appearance_(appearance) {
  setObjectName("library.share.line");
  auto* column = columnOn(this, 4, {8, 6, 8, 6});
  auto* row = innerRow(6, {0, 0, 0, 0});
  words_ = new QLabel(this);
  words_->setObjectName("library.share.line.words");
  // The sentence contains a name, so any markup characters in it must show literally instead of
  // being read as rich text.
  words_->setTextFormat(Qt::PlainText);
  // A long name wraps onto further lines rather than being cut off.
  words_->setWordWrap(true);
  words_->setFont(Typography::callout());
  withdraw_ = new LinkButton(QString::fromStdString(strings.words(L10n::shareWithdraw)), Typography::callout(),
                             appearance, this);
  withdraw_->setObjectName("library.share.line.withdraw");
  connect(withdraw_, &QPushButton::clicked, this, [this] {
    // The callback is looked up at click time, so it can be assigned after construction; while it
    // is empty a click does nothing.
    if (withdraw) withdraw();
  });
  row->addWidget(words_, 1, Qt::AlignTop);
  row->addWidget(withdraw_, 0, Qt::AlignTop);
  column->addLayout(row);
  failed_ =
      plainTextLabel(QString::fromStdString(strings.words(L10n::shareWithdrawFailed)), Typography::callout(), this);
  failed_->setObjectName("library.share.line.withdrawFailed");
  failed_->hide();
  column->addWidget(failed_);
  // This has to come last, because it colours the labels and the link, which must exist by then.
  setAppearance(appearance);
}

void SentLineView::setAppearance(Appearance appearance) {
  appearance_ = appearance;
  setWordsColour(words_, qColour(Palette::label, appearance));
  setWordsColour(failed_, qColour(Palette::errorText, appearance));
  withdraw_->setAppearance(appearance);
}

void SentLineView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath well;
  well.addRoundedRect(QRectF(rect()), 6, 6);
  painter.fillPath(well, qColour(Palette::libraryWell, appearance_));
}

// Sets the failure message both ways, so showing a line with the default argument also clears a
// failure shown earlier.
void SentLineView::showLine(const SentLine& line, bool withdrawFailed) {
  words_->setText(QString::fromStdString(words(strings_, line)));
  failed_->setVisible(withdrawFailed);
}

}  // namespace tallowmere::app
