/*
 * Draws the card behind a group of settings rows and lays out the rows themselves. The constructor
 * resolves both colours once, so a card keeps the appearance it was built with; painting only
 * reuses them.
 */
#include "app/Settings/SettingsCard.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "app/UI/Layouts.hpp"
#include "app/UI/Typography.hpp"

namespace tallowmere::app::settings {

SettingsCard::SettingsCard(const Look& look, int verticalPadding, QWidget* parent)
    : QFrame(parent), fill_(look.colour(Palette::cardFill)), edge_(look.colour(Palette::separator)) {
  rows_ = columnOn(this, 0, {12, verticalPadding, 12, verticalPadding});
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
}

void SettingsCard::addRow(QWidget* row) { rows_->addWidget(row); }

void SettingsCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  // A pen 0.5 wide reaches 0.25 to either side of its path. Pulling the path in by 0.25 puts the
  // hairline's outer side exactly on the widget's edge, where it would otherwise be half clipped.
  shape.addRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 8, 8);
  painter.fillPath(shape, fill_);
  painter.setPen(QPen(edge_, 0.5));
  painter.drawPath(shape);
}

QWidget* formRow(const Look& look, const QString& label, QWidget* control) {
  auto [row, line] = rowWidget(10);
  auto* words = titleLabel(look, label);
  words->setMinimumWidth(110);
  words->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
  line->addWidget(words, 0, Qt::AlignVCenter);
  line->addWidget(control, 1);
  atLeastRowHigh(row);
  return row;
}

void atLeastRowHigh(QWidget* row) { row->setMinimumHeight(40); }

}  // namespace tallowmere::app::settings
