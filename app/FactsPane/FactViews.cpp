/*
 * Builds the small widgets that facts are shown with: a centred sentence, a headed group that
 * callers fill through its inner column, and a label with its value. All their words go through
 * the same plain-text label helper, with colours resolved for the appearance at construction. Only
 * the row reacts to its size, choosing again at each resize whether its value wraps.
 */
#include "app/FactsPane/FactViews.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "app/UI/Layouts.hpp"
#include "app/UI/PlainLabel.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/Typography.hpp"

namespace tallowmere::app {

QLabel* factWords(const QString& words, const PaletteColour& colour, Appearance appearance, QWidget* parent,
                  bool wraps) {
  return plainTextLabel(words, Typography::callout(), qColour(colour, appearance), parent, wraps);
}

FactsPaneLine::FactsPaneLine(const QString& words, Appearance appearance, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(14, 14, 14, 14);
  words_ = factWords(words, Palette::librarySecondaryText, appearance, this);
  words_->setAlignment(Qt::AlignCenter);
  words_->setObjectName("library.speakers.empty");
  words_->setAccessibleName(words);
  column->addStretch(1);
  column->addWidget(words_);
  column->addStretch(1);
}

QString FactsPaneLine::words() const { return words_->text(); }

FactsGroup::FactsGroup(const QString& heading, bool last, Appearance appearance, QWidget* parent)
    : QWidget(parent), hairline_(qColour(Palette::libraryHairline, appearance)), last_(last) {
  auto* column = columnOn(this, 2, {0, 8, 0, 8});
  auto* title = plainTextLabel(heading, Typography::weighted(Typography::subheadline(), QFont::DemiBold), this, false);
  setWordsColour(title, qColour(Palette::librarySecondaryText, appearance));
  title->setContentsMargins(0, 0, 0, 2);
  title->setAccessibleName(heading);
  column->addWidget(title);
  // A separate inner column, so that rows added later through `rows()` stay below the heading with
  // their own spacing.
  rows_ = innerColumn(2, {0, 0, 0, 0});
  column->addLayout(rows_);
  setAccessibleName(heading);
}

void FactsGroup::setLast(bool last) {
  last_ = last;
  // Only `paintEvent` reads `last_`, so a change needs a repaint but no new layout.
  update();
}

void FactsGroup::paintEvent(QPaintEvent*) {
  if (last_) return;
  QPainter(this).fillRect(QRect(0, height() - 1, width(), 1), hairline_);
}

FactRow::FactRow(const QString& label, const QString& value, const PaletteColour& colour, Appearance appearance,
                 QWidget* parent)
    : QWidget(parent) {
  auto* row = rowOn(this, 10);
  name_ = factWords(label, Palette::librarySecondaryText, appearance, this, false);
  // Held at its natural width, which `fitValue` subtracts as the label's share of the row.
  name_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  value_ = factWords(value, colour, appearance, this, false);
  value_->setAlignment(Qt::AlignRight | Qt::AlignTop);
  value_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  // Never wider than the pane gives it: while it is one line, a longer text wraps at the next resize.
  value_->setMinimumWidth(1);
  row->addWidget(name_, 0, Qt::AlignTop);
  row->addWidget(value_, 1, Qt::AlignTop);
  // Read as one phrase.
  setAccessibleName(label + ": " + value);
}

void FactRow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fitValue();
}

void FactRow::fitValue() {
  // What the label and the gap leave over: in a row 220 wide, with a label of 60 and a gap of 10,
  // a value has 150. Text of exactly 150 stays on one line; 151 wraps.
  const int room = width() - name_->sizeHint().width() - layout()->spacing();
  const bool wraps = value_->fontMetrics().horizontalAdvance(value_->text()) > room;
  // Set only on a real change, because setting it makes the label ask for a new layout, and that
  // can bring another resize back here.
  if (value_->wordWrap() != wraps) value_->setWordWrap(wraps);
}

}  // namespace tallowmere::app
