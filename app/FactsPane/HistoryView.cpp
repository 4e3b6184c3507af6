#include "app/FactsPane/HistoryView.hpp"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <algorithm>

#include "app/FactsPane/FactViews.hpp"
#include "app/Record/CopyLineView.hpp"
#include "app/UI/ColourMark.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/Typography.hpp"
#include "core/Formatting/DisplayFormats.hpp"
#include "core/Library/RecordFacts.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {
namespace {

// The moments stand in a column at least this wide; the copy's line below them starts under their
// dots when the column keeps that width.
constexpr int historyClockWidth = 38;
constexpr int historySpacing = 10;

// The dot beside each moment.
QWidget* historyDot(Appearance appearance, QWidget* parent) {
  return new ColourMark(qColour(Palette::librarySecondaryText, appearance), 6, ColourMark::Shape::dot, parent);
}

QWidget* historyEvent(const QString& time, const QString& words, Appearance appearance, QWidget* parent) {
  auto [line, row] = rowWidget(historySpacing, {}, parent);
  auto* clock = factWords(time, Palette::librarySecondaryText, appearance, line, false);
  clock->setFont(Typography::subheadline());
  clock->setFixedWidth(std::max(historyClockWidth, clock->sizeHint().width()));
  auto* said = factWords(words, Palette::label, appearance, line);
  // Words that wrap keep their moment and dot level with their first line, where a reader starts.
  const int firstLine = QFontMetrics(said->font()).height();
  clock->setFixedHeight(firstLine);
  auto* dot = new QWidget(line);
  auto* dotColumn = new QVBoxLayout(dot);
  dotColumn->setContentsMargins(0, std::max(0, (firstLine - 6) / 2), 0, 0);
  dotColumn->addWidget(historyDot(appearance, dot));
  dotColumn->addStretch(1);
  row->addWidget(clock, 0, Qt::AlignTop);
  row->addWidget(dot, 0, Qt::AlignTop);
  row->addWidget(said, 1);
  line->setAccessibleName(time + " " + words);
  line->setObjectName("library.history.event");
  return line;
}

// Under the line of a copy of this computer's edit, in line with the words above it.
QHBoxLayout* historyTakeBack(const L10n::Strings& strings, const ConflictCopy& conflict,
                             const std::function<void(const ConflictCopy&)>& takeBack, QWidget* parent) {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 2, 0, 6);
  row->setSpacing(0);
  // In line with the words while the pane has room; in a narrow pane the indent gives way first, so
  // the button never asks the pane to be wider or has its label cut.
  row->addSpacerItem(
      new QSpacerItem(historyClockWidth + historySpacing * 2 + 6, 0, QSizePolicy::Preferred, QSizePolicy::Minimum));
  auto* button = new QPushButton(QString::fromStdString(strings.words(L10n::historyTakeBack)), parent);
  button->setObjectName("library.history.takeBack");
  button->setAutoDefault(false);
  button->setAccessibleDescription(QString::fromStdString(conflict.fileName));
  QObject::connect(button, &QPushButton::clicked, parent, [takeBack, conflict] { takeBack(conflict); });
  row->addWidget(button, 0, Qt::AlignLeft);
  row->addStretch(1);
  return row;
}

}  // namespace

HistoryView::HistoryView(const L10n::Strings& strings, Appearance appearance, const marlowgate::Timestamp& start,
                         double length, const std::optional<CopyLine>& copy, const std::vector<ConflictCopy>& conflicts,
                         std::function<void(const ConflictCopy&)> takeBack, QWidget* parent)
    : QWidget(parent) {
  setObjectName("library.history");
  auto* column = columnOn(this, 2, {14, 8, 14, 8});
  auto* day = factWords(QString::fromStdString(DisplayFormats::dayHeading(start, strings.locale())),
                        Palette::librarySecondaryText, appearance, this);
  day->setFont(Typography::weighted(Typography::subheadline(), QFont::DemiBold));
  day->setContentsMargins(0, 0, 0, 8);
  day->setObjectName("library.history.day");
  column->addWidget(day);
  const auto at = [&](const marlowgate::Timestamp& moment) {
    return QString::fromStdString(DisplayFormats::rowTime(moment, strings.locale()));
  };
  column->addWidget(
      historyEvent(at(start), QString::fromStdString(strings.words(L10n::historyStarted)), appearance, this));
  column->addWidget(historyEvent(at(RecordFacts::finishMoment(start, length)),
                                 QString::fromStdString(strings.words(L10n::historyFinished)), appearance, this));
  // Kept in UTC; shown at this computer's time, as the person saw it happen here.
  for (const auto& conflict : conflicts) {
    column->addWidget(historyEvent(at(marlowgate::Timestamp::inLocalZone(conflict.keptAt.date())),
                                   QString::fromStdString(ConflictCopies::historyLine(strings, conflict)), appearance,
                                   this));
    if (conflict.thisComputersEdit && takeBack) column->addLayout(historyTakeBack(strings, conflict, takeBack, this));
  }
  if (copy) {
    auto* row = innerRow(historySpacing, {historyClockWidth + historySpacing, 0, 0, 0});
    row->addWidget(historyDot(appearance, this), 0, Qt::AlignVCenter);
    auto* line = new CopyLineView(strings, appearance, this);
    line->showLine(copy);
    row->addWidget(line, 1);
    column->addLayout(row);
  }
  column->addStretch(1);
}

}  // namespace tallowmere::app
