/*
 * Builds a column of facts for one series, top to bottom: a heading, a block of four figures, a
 * block of people and a block of records with a button that shows them all. Everything is read
 * from the entry in the constructor and turned into text there. The class keeps no entry and has
 * no update method, so a changed series needs a new widget.
 */
#include "app/People/SeriesFacts.hpp"

#include <QVBoxLayout>

#include "app/People/FactsBlocks.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/QtText.hpp"
#include "core/Formatting/DisplayFormats.hpp"
#include "core/Library/LibraryListFilter.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"
#include "core/People/PeopleModel.hpp"
#include "core/People/PeopleWords.hpp"

namespace tallowmere::app {

SeriesFacts::SeriesFacts(PeopleModel& model, const SeriesEntry& entry, const L10n::Strings& strings,
                         Appearance appearance, QWidget* parent)
    : QWidget(parent) {
  setObjectName("library.series.facts");
  const QString name = QString::fromStdString(entry.name);
  setAccessibleName(name);
  auto* column = columnOn(this, 8, {14, 14, 14, 14});
  const auto& locale = strings.locale();
  // A series without a first or last moment gets a dash, so its row stays in the block instead of
  // vanishing.
  auto day = [&](const std::optional<marlowgate::Timestamp>& moment) {
    return moment ? QString::fromStdString(DisplayFormats::rowDay(*moment, locale)) : QStringLiteral("–");
  };
  column->addWidget(FactsBlocks::heading(name, {}, qWords(strings, L10n::seriesFactsSubtitle), appearance, this));
  column->addWidget(FactsBlocks::facts(
      qWords(strings, L10n::peopleFactsRecords),
      {{qWords(strings, L10n::peopleFactsRecords), QString::fromStdString(strings.number(entry.records()))},
       {qWords(strings, L10n::peopleFactsTime),
        QString::fromStdString(DisplayFormats::shortLength(entry.seconds, locale))},
       {qWords(strings, L10n::peopleFactsFirst), day(entry.first)},
       {qWords(strings, L10n::peopleFactsLast), day(entry.last)}},
      appearance, this));
  std::vector<std::pair<QString, QString>> people;
  // The count here is the person's own within the series, so it can be lower than the total in the
  // figures above.
  for (const auto& person : entry.people)
    people.emplace_back(QString::fromStdString(person.name),
                        QString::fromStdString(strings.fill(
                            L10n::seriesFactsInFormat,
                            {L10n::Argument::text("records", PeopleWords::records(strings, person.count))})));
  column->addWidget(FactsBlocks::facts(qWords(strings, L10n::seriesFactsPeople), people, appearance, this));
  // The button's action outlives this constructor, so it copies the id instead of holding the
  // entry, which is only borrowed here. It does hold the model by reference, so the model must
  // outlive this widget.
  column->addWidget(FactsBlocks::records(
      model, strings, qWords(strings, L10n::seriesFactsRecords), entry.recordIDs,
      QString::fromStdString(strings.fill(L10n::seriesShowItsFormat, {L10n::Argument::text("title", entry.name)})),
      "library.series.facts.show",
      [&model, id = entry.id] { model.showRecords(LibraryListFilter{LibraryListFilter::Series{id}}); }, appearance,
      this));
  column->addStretch(1);
}

}  // namespace tallowmere::app
