/*
 * Draws one screenshot state at a time with a fixed set of child widgets that show() fills,
 * colours and hides. The constructor makes the widgets and then calls show() itself, so the first
 * state takes the same path as later ones. show() also keeps the state for paintEvent(), which
 * draws the band behind the words during a drag.
 */
#include "app/FactsPane/ScreenshotStatusView.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QVBoxLayout>

#include "app/FactsPane/FactViews.hpp"
#include "app/Record/LinkButton.hpp"
#include "app/UI/BusyBar.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/PlainLabel.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/Typography.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Sentences/ImageSentences.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {

ScreenshotStatusView::ScreenshotStatusView(const L10n::Strings& strings, Appearance appearance, QWidget* parent)
    : QWidget(parent), strings_(strings), appearance_(appearance) {
  setObjectName("library.screenshot");
  auto* column = columnOn(this, 8);
  auto* row = innerRow(8);
  reading_ = busyBar(16, 16, this);
  words_ = factWords({}, Palette::label, appearance, this);
  undo_ = new LinkButton(QString::fromStdString(strings.words(L10n::undo)), Typography::callout(), appearance, this);
  undo_->setObjectName("library.screenshot.undo");
  // The callback is looked up at the click, so it can be set or replaced after construction.
  connect(undo_, &QPushButton::clicked, this, [this] {
    if (undo) undo();
  });
  row->addWidget(reading_);
  row->addWidget(words_, 1);
  row->addWidget(undo_, 0, Qt::AlignTop);
  column->addLayout(row);
  notKept_ = factWords(QString::fromStdString(strings.words(L10n::libraryScreenshotNotKept)),
                       Palette::librarySecondaryText, appearance, this);
  notKept_->setObjectName("screenshot.notKept");
  column->addWidget(notKept_);
  show(LibraryScreenshot{}, false);
}

// This name hides QWidget::show(), so the widget's own visibility is settled by setVisible()
// below.
void ScreenshotStatusView::show(const LibraryScreenshot& state, bool notKept) {
  using S = LibraryScreenshot;
  state_ = state;
  // The secondary colour stands for reading and for nothing found; the other states point it
  // elsewhere.
  const PaletteColour* colour = &Palette::librarySecondaryText;
  QString text;
  if (state.is<S::DragOver>()) {
    text = QString::fromStdString(strings_.words(L10n::dropOver));
    colour = &Palette::accent;
  } else if (state.is<S::Reading>()) {
    text = QString::fromStdString(strings_.words(L10n::dropReading));
  } else if (state.is<S::NothingFound>()) {
    text = QString::fromStdString(strings_.words(L10n::screenshotNone));
  } else if (const auto* added = std::get_if<S::Added>(&state.value)) {
    text = QString::fromStdString(L10n::screenshotAdded(strings_, added->count, added->skipped));
    colour = &Palette::label;
  }
  const bool drag = state.is<S::DragOver>();
  words_->setText(text);
  words_->setAlignment(drag ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
  words_->setFont(drag ? Typography::weighted(Typography::callout(), QFont::Medium) : Typography::callout());
  setWordsColour(words_, qColour(*colour, appearance_));
  reading_->setVisible(state.is<S::Reading>());
  const auto* added = std::get_if<S::Added>(&state.value);
  // Undo needs something to undo: a drop with count 0 and skipped 2 gets its sentence but no link.
  undo_->setVisible(added && added->count >= 1);
  notKept_->setVisible(added && notKept);
  // The extra 18 above and below give the drop band its height; other states take no more room
  // than their words.
  layout()->setContentsMargins(0, drag ? 18 : 0, 0, drag ? 18 : 0);
  setVisible(!state.is<S::Rest>());
  update();
}

QString ScreenshotStatusView::words() const { return words_->text(); }
// isHidden() reads the label's own flag, so the answer holds even while the view or its window is
// not on screen.
bool ScreenshotStatusView::saysNotKept() const { return !notKept_->isHidden(); }

void ScreenshotStatusView::paintEvent(QPaintEvent*) {
  if (!state_.is<LibraryScreenshot::DragOver>()) return;
  // The drop band: a tinted rounded card with a dashed accent edge.
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Half a pixel in on each side keeps the one-pixel edge whole: at width 100 the line runs along
  // 0.5 and 99.5 and covers 0 to 100.
  const QRectF band = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setBrush(qColour(Palette::accentTint10, appearance_));
  QPen pen(qColour(Palette::accent, appearance_), 1);
  // Dashes are measured in pen widths, here 5 drawn and 4 left open.
  pen.setDashPattern({5, 4});
  painter.setPen(pen);
  painter.drawRoundedRect(band, 7, 7);
}

}  // namespace tallowmere::app
