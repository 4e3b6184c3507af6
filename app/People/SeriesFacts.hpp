#pragma once

#include <QWidget>

#include "core/Appearance/Colour.hpp"
#include "core/Localization/StringsDeclaration.hpp"
#include "core/People/SeriesEntry.hpp"

namespace tallowmere {
class PeopleModel;
}  // namespace tallowmere

namespace tallowmere::app {

// The facts of the selected series: its name, how many records and how long, its first and last
// meetings, its people with the records each is in, and its first records with a link to all.
class SeriesFacts final : public QWidget {
  Q_OBJECT

 public:
  SeriesFacts(PeopleModel& model, const SeriesEntry& entry, const L10n::Strings& strings, Appearance appearance,
              QWidget* parent = nullptr);
};

}  // namespace tallowmere::app
