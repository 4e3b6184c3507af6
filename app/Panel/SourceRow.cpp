/*
 * Lays out a row with a title, three stacked lines under it (meter, note, detail) and a checkbox
 * at the end. Whether the meter is hidden doubles as the row's recording state: setLevel flips it,
 * while setNote and setDetail read it to decide whether their own label may show. The three lines
 * are built hidden, so a row given no values shows just its name and switch.
 */
#include "app/Panel/SourceRow.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/Panel/LevelMeter.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/PlainLabel.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/Typography.hpp"

namespace tallowmere::app {
namespace {

void colour(QLabel* label, const PaletteColour& colour, Appearance appearance) {
  setWordsColour(label, qColour(colour, appearance));
}

}  // namespace

SourceRow::SourceRow(Kind kind, const std::string& title, const std::string& identifier,
                     const std::string& meterIdentifier, Appearance appearance, QWidget* parent)
    : QWidget(parent), appearance_(appearance) {
  auto* row = rowOn(this, 10, {14, 4, 14, 4});
  auto* stack = innerColumn(0);
  title_ = plainTextLabel(QString::fromStdString(title), Typography::body(), this, false);
  colour(title_, Palette::label, appearance);
  meter_ = new LevelMeter(LevelMeter::Kind::level, appearance, this);
  if (kind == Kind::audio) meter_->setObjectName(QString::fromStdString(meterIdentifier));
  meter_->hide();
  note_ = plainTextLabel({}, Typography::subheadline(), this);
  colour(note_, Palette::tertiaryLabel, appearance);
  note_->hide();
  detail_ = new QLabel(this);
  if (kind == Kind::video) detail_->setObjectName(QString::fromStdString(meterIdentifier));
  detail_->setTextFormat(Qt::PlainText);
  detail_->setWordWrap(true);
  detail_->setFont(Typography::subheadline());
  detail_->hide();
  stack->addWidget(title_);
  stack->addSpacing(5);
  stack->addWidget(meter_);
  stack->addWidget(note_);
  stack->addWidget(detail_);
  row->addLayout(stack, 1);
  switch_ = new QCheckBox(this);
  switch_->setObjectName(QString::fromStdString(identifier));
  switch_->setAccessibleName(QString::fromStdString(title));
  row->addWidget(switch_, 0, Qt::AlignVCenter);
  setMinimumHeight(32);
  connect(switch_, &QCheckBox::toggled, this, [this](bool on) { emit switched(on); });
}

void SourceRow::setOn(bool on) {
  if (switch_->isChecked() == on) return;
  // Blocks QCheckBox::toggled, so a value set by code is not sent out through `switched` as if a
  // person had flipped it.
  QSignalBlocker quiet(switch_);
  switch_->setChecked(on);
}

void SourceRow::setSwitchEnabled(bool enabled) {
  if (switch_->isEnabled() == enabled) return;
  switch_->setEnabled(enabled);
  colour(title_, enabled ? Palette::label : Palette::label.withOpacity(0.45), appearance_);
}

void SourceRow::setLevel(std::optional<double> level) {
  // True when the meter is out of step: hidden with a level, or shown without one. Visibility is
  // therefore touched at the first and last level, not at each one between.
  if (meter_->isHidden() == level.has_value()) {
    meter_->setVisible(level.has_value());
    detail_->setVisible(!level && shownDetail_);
    note_->setVisible(level && !note_->text().isEmpty());
  }
  if (!level) return;
  meter_->setValue(*level);
  // 0.496 and 0.504 both round to 50, so moving between them leaves the spoken name alone.
  // shownPercent_ starts at -1, so a first level of 0 still sets it.
  const int percent = int(std::lround(std::clamp(*level, 0.0, 1.0) * 100));
  if (percent != shownPercent_ && spokenLevel) {
    shownPercent_ = percent;
    meter_->setAccessibleName(QString::fromStdString(spokenLevel(percent)));
  }
}

void SourceRow::setNote(const std::optional<std::string>& note) {
  const auto text = QString::fromStdString(note.value_or(""));
  if (note_->text() != text) note_->setText(text);
  // isVisibleTo leaves out whether the row itself is on screen, so a note set while the window is
  // closed is still marked to show.
  note_->setVisible(note && meter_->isVisibleTo(this));
}

void SourceRow::setDetail(const std::optional<PanelFacts::Detail>& detail) {
  if (detail == shownDetail_) return;
  shownDetail_ = detail;
  if (detail) {
    detail_->setText(QString::fromStdString(detail->text));
    colour(detail_, detail->isWarning ? Palette::warningText : Palette::tertiaryLabel, appearance_);
  }
  detail_->setVisible(detail && meter_->isHidden());
}

}  // namespace tallowmere::app
