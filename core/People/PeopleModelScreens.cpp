/*
 * Moves between the record list, the people screen and the series screen, and ties the list's
 * filter to them. Leaving the people or series screen first ends what was going on there through
 * `endScreenActs`.
 */
#include "core/People/PeopleLibrary.hpp"
#include "core/People/PeopleModel.hpp"

namespace tallowmere {

void PeopleModel::openScreen(LibraryScreen screen) {
  // Asking for the screen already shown does nothing: no event, and no acts ended.
  if (library_.screen() == screen) return;
  if (library_.screen() != LibraryScreen::records) endScreenActs();
  library_.setScreen(screen);
  if (screen == LibraryScreen::people) {
    library_.record(PeopleUsageEvents::peopleScreenOpened());
    // A selection from an earlier visit stays; otherwise the first listed row is taken, if there
    // is one.
    if (!*selectedPerson) {
      const auto rows = peopleRows();
      if (!rows.empty()) selectedPerson.set(rows.front().id);
    }
  } else if (screen == LibraryScreen::series) {
    library_.record(PeopleUsageEvents::seriesScreenOpened());
    if (!*selectedSeries) {
      const auto rows = seriesRowsShown();
      if (!rows.empty()) selectedSeries.set(rows.front().id);
    }
  }
}

void PeopleModel::showSharing() {
  // The filter first, so that the person the screen selects on opening is one of those listed.
  peopleShow.set(PeopleShow::sharing);
  openScreen(LibraryScreen::people);
}

void PeopleModel::closeScreen() {
  if (library_.screen() == LibraryScreen::records) return;
  endScreenActs();
  library_.setScreen(LibraryScreen::records);
}

void PeopleModel::showRecords(const LibraryListFilter& filter) {
  closeScreen();
  library_.setListFilter(filter);
  // Read after the filter is set, so that the record selected is one the filter lists.
  const auto listed = library_.listedRecords();
  if (!listed.empty()) library_.selectRecord(listed.front());
}

void PeopleModel::clearListFilter() {
  library_.setListFilter(std::nullopt);
  closeScreen();
}

// Looks the name up by id at each call, so it follows a rename. Empty without a filter, and also
// when the id is no longer in the snapshot.
std::optional<std::string> PeopleModel::listFilterName() const {
  const auto filter = library_.listFilter();
  if (!filter) return std::nullopt;
  const auto& snapshot = library_.storeSnapshot();
  if (const auto* series = std::get_if<LibraryListFilter::Series>(&filter->value)) {
    for (const auto& row : snapshot.series)
      if (row.id == series->id) return row.name;
    return std::nullopt;
  }
  const auto& person = std::get<LibraryListFilter::Person>(filter->value);
  for (const auto& row : snapshot.people)
    if (row.id == person.id) return row.name;
  return std::nullopt;
}

}  // namespace tallowmere
