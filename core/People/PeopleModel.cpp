/*
 * Joins the library's store snapshot with the observed find texts, filter, sorts and selection to
 * give what the people and series screens show. Entries are built once per snapshot version and
 * kept, while rows are filtered and sorted from them at each call, and selection ranges are worked
 * out over those rows. The blocks read the same snapshot, together with the running flag and the
 * undo steps, to tell whether an act or an undo may start.
 */
#include "core/People/PeopleModel.hpp"

#include <algorithm>

#include "core/Formatting/StandardCollation.hpp"
#include "core/People/PeopleEntries.hpp"
#include "core/People/PeopleFind.hpp"
#include "core/People/PeopleLibrary.hpp"
#include "core/Undo/UndoManager.hpp"

namespace tallowmere {

std::shared_ptr<PeopleModel> PeopleModel::make(PeopleLibrary& library) {
  // The constructor is private, so make_shared could not reach it; the object must still be owned
  // by a shared_ptr for shared_from_this to work.
  return std::shared_ptr<PeopleModel>(new PeopleModel(library));
}

PeopleModel::PeopleModel(PeopleLibrary& library) : library_(library), notifier_(library.mainQueue()) {}

// ---- entries and rows

const std::vector<PersonEntry>& PeopleModel::personEntriesAll() {
  const auto version = library_.storeSnapshotVersion();
  if (peopleKept_.version != version) {
    // Version, list and index are replaced together, because byID holds positions in this very
    // list. A reference returned earlier sees the new content after a rebuild, so callers should
    // not keep iterators across versions.
    peopleKept_ = {version, PeopleEntries::people(library_.storeSnapshot()), {}};
    for (std::size_t i = 0; i < peopleKept_.people.size(); ++i) peopleKept_.byID.emplace(peopleKept_.people[i].id, i);
  }
  return peopleKept_.people;
}

std::optional<PersonEntry> PeopleModel::personEntry(const UUID& id) {
  // Called for its refresh alone: byID may be looked into only once it belongs to the current
  // snapshot.
  personEntriesAll();
  auto found = peopleKept_.byID.find(id);
  if (found == peopleKept_.byID.end()) return std::nullopt;
  return peopleKept_.people[found->second];
}

std::map<PeopleModel::UUID, SharingAgreement> PeopleModel::sharingAgreements() const {
  std::map<base::UUID, SharingAgreement> agreements;
  for (const auto& partner : library_.peopleYouShareWith())
    if (partner.agreement) agreements.emplace(partner.personID, *partner.agreement);
  return agreements;
}

std::vector<PersonEntry> PeopleModel::peopleRows() {
  const PeopleFind find(*peopleFind);
  std::set<UUID> sharing;
  // Filled for the sharing filter only, the one case below that reads it.
  if (*peopleShow == PeopleShow::sharing)
    for (const auto& partner : library_.peopleYouShareWith()) sharing.insert(partner.personID);
  std::vector<PersonEntry> rows;
  for (const auto& entry : personEntriesAll()) {
    if (!find.matches(entry.name)) continue;
    const bool shown = [&] {
      switch (*peopleShow) {
        case PeopleShow::everyone:
          return true;
        case PeopleShow::spoke:
          return entry.spokeIn > 0;
        case PeopleShow::onAListOnly:
          // Someone listed in 3 records who spoke in 1 of them appears under spoke and not here.
          return entry.onListIn > 0 && entry.spokeIn == 0;
        case PeopleShow::sharing:
          return sharing.contains(entry.id);
      }
      return true;
    }();
    if (shown) rows.push_back(entry);
  }
  return PeopleEntries::sorted(std::move(rows), *peopleSort, StandardCollation(library_.collationLocale()));
}

std::int64_t PeopleModel::peopleCount() const { return std::int64_t(library_.storeSnapshot().people.size()); }

std::int64_t PeopleModel::listedRecordCount() const {
  const auto& records = library_.storeSnapshot().records;
  return std::count_if(records.begin(), records.end(),
                       [](const RecordRow& r) { return r.state != RecordRow::State::recording; });
}

const std::vector<SeriesEntry>& PeopleModel::seriesEntriesAll() {
  const auto version = library_.storeSnapshotVersion();
  if (seriesVersion_ != version) {
    const auto& snapshot = library_.storeSnapshot();
    seriesKept_ = PeopleEntries::series(snapshot, snapshot.series, StandardCollation(library_.collationLocale()));
    seriesVersion_ = version;
  }
  return seriesKept_;
}

std::optional<SeriesEntry> PeopleModel::seriesEntry(const UUID& id) {
  for (const auto& entry : seriesEntriesAll())
    if (entry.id == id) return entry;
  return std::nullopt;
}

std::vector<SeriesEntry> PeopleModel::seriesRowsShown() {
  const PeopleFind find(*seriesFind);
  std::vector<SeriesEntry> rows;
  for (const auto& entry : seriesEntriesAll())
    if (find.matches(entry.name)) rows.push_back(entry);
  return PeopleEntries::sorted(std::move(rows), *seriesSort, StandardCollation(library_.collationLocale()));
}

std::optional<PeopleModel::RecordSummary> PeopleModel::recordSummary(const UUID& id) const {
  for (const auto& record : library_.storeSnapshot().records)
    if (record.id == id) return RecordSummary{record.title, record.startedAt};
  return std::nullopt;
}

// ---- selection

void PeopleModel::selectPerson(const std::optional<UUID>& id, bool extending, bool toggling) {
  if (!id) {
    selectedPeople.set({});
    personAnchor.set(std::nullopt);
    selectedPerson.set(std::nullopt);
    return;
  }
  std::vector<UUID> rows;
  for (const auto& entry : peopleRows()) rows.push_back(entry.id);
  auto listed = [&](const UUID& person) { return std::find(rows.begin(), rows.end(), person) != rows.end(); };

  std::vector<UUID> chosen;
  for (const auto& entry : selectedPeopleShown()) chosen.push_back(entry.id);
  // A single selection lives in selectedPerson alone, as selectedPeople is kept empty below two.
  // It is brought in here so that toggling a second person gives a pair; one hidden by the filter
  // is left out.
  if (chosen.empty() && *selectedPerson && listed(**selectedPerson)) chosen = {**selectedPerson};

  const auto anchor = *personAnchor ? *personAnchor : *selectedPerson;
  if (toggling) {
    if (auto at = std::find(chosen.begin(), chosen.end(), *id); at != chosen.end())
      chosen.erase(at);
    else
      chosen.push_back(*id);
    personAnchor.set(*id);
  } else if (extending && anchor && listed(*anchor) && listed(*id)) {
    // The anchor may lie on either side: with the anchor at row 4 and the click at row 1, rows 1
    // to 4 are chosen, the + 1 being there because assign's end is exclusive. The anchor is not
    // moved, so the next extension turns about the same row.
    auto from = std::find(rows.begin(), rows.end(), *anchor) - rows.begin();
    auto to = std::find(rows.begin(), rows.end(), *id) - rows.begin();
    chosen.assign(rows.begin() + std::min(from, to), rows.begin() + std::max(from, to) + 1);
  } else {
    chosen = {*id};
    personAnchor.set(*id);
  }
  selectedPeople.set(chosen.size() < 2 ? std::set<UUID>{} : std::set<UUID>(chosen.begin(), chosen.end()));
  // The clicked person becomes the selected one unless the click has just taken them out; then the
  // last one left does. Toggling B off among A, B and C selects C, and toggling off the only
  // person selects nobody.
  std::optional<UUID> now;
  if (chosen.size() == 1)
    now = chosen.front();
  else if (std::find(chosen.begin(), chosen.end(), *id) != chosen.end())
    now = *id;
  else if (!chosen.empty())
    now = chosen.back();
  selectedPerson.set(now);
}

std::vector<PersonEntry> PeopleModel::selectedPeopleShown() {
  if (selectedPeople->size() < 2) return {};
  std::vector<PersonEntry> shown;
  for (const auto& entry : peopleRows())
    if (selectedPeople->contains(entry.id)) shown.push_back(entry);
  // Counted again after filtering: of three selected people with two hidden by the find text, one
  // is left, which is no group.
  return shown.size() < 2 ? std::vector<PersonEntry>{} : shown;
}

void PeopleModel::extendPersonSelection(std::int64_t by) {
  const auto rows = peopleRows();
  if (!*selectedPerson) return;
  auto at = std::find_if(rows.begin(), rows.end(), [&](const PersonEntry& e) { return e.id == **selectedPerson; });
  if (at == rows.end()) return;
  // Stops at the ends of the list: in 10 rows, 5 down from row 8 gives row 9, and 5 up from row 2
  // gives row 0. The upper bound is at least 0, since the selected person was found in rows.
  const auto target = std::clamp<std::int64_t>((at - rows.begin()) + by, 0, std::int64_t(rows.size()) - 1);
  // Fixed before selectPerson moves selectedPerson. With no anchor set, the next call would fall
  // back on the moved row and the range would lose its starting point.
  if (!*personAnchor) personAnchor.set(*selectedPerson);
  selectPerson(rows[std::size_t(target)].id, true, false);
}

void PeopleModel::selectSeries(const std::optional<UUID>& id) { selectedSeries.set(id); }

void PeopleModel::endScreenActs() {
  renamingPerson.set(std::nullopt);
  personDraft.set("");
  selectedPeople.set({});
  personAnchor.set(std::nullopt);
  peopleLine.set(std::nullopt);
  peopleRefusal.set(std::nullopt);
  peopleSteps.set({});
  ++peopleScreenOpening;
  // Cleared along with peopleSteps, because each registered undo belongs to one of those steps.
  library_.undoManager().removeAll(undoTarget());
}

// ---- blocks

const PersonRow* PeopleModel::personRow(const UUID& id) const {
  for (const auto& row : library_.storeSnapshot().people)
    if (row.id == id) return &row;
  return nullptr;
}

std::optional<PersonActBlock> PeopleModel::personActBlocked(const UUID& person) const {
  // No block is also the answer for a person missing from the store, so it does not prove that the
  // person exists.
  if (!personRow(person)) return std::nullopt;
  if (*peopleActRunning) return PersonActBlock::running;
  return recordsBlocked(person);
}

std::optional<PersonActBlock> PeopleModel::recordsBlocked(const UUID& person) const {
  const auto& snapshot = library_.storeSnapshot();
  std::map<UUID, const RecordRow*> records;
  for (const auto& record : snapshot.records) records.emplace(record.id, &record);
  bool recording = false, away = false;
  // All links are walked before answering, so that recording wins over unreachable whatever the
  // order of the links. A link whose record is not in the snapshot blocks nothing.
  for (const auto& link : snapshot.links) {
    if (link.personID != person) continue;
    auto record = records.find(link.recordID);
    if (record == records.end()) continue;
    recording = recording || record->second->state == RecordRow::State::recording;
    away = away || record->second->availability != RecordRow::Availability::present;
  }
  if (recording) return PersonActBlock::recording;
  if (away) return PersonActBlock::unreachable;
  return std::nullopt;
}

bool PeopleModel::peopleUndoBlocked() const {
  if (peopleSteps->empty()) return false;
  const auto& records = library_.storeSnapshot().records;
  for (const auto& id : peopleSteps->back().records) {
    auto record = std::find_if(records.begin(), records.end(), [&](const RecordRow& r) { return r.id == id; });
    // A record that has left the store since the act does not hold the undo back.
    if (record == records.end()) continue;
    if (record->availability != RecordRow::Availability::present || record->state == RecordRow::State::recording)
      return true;
  }
  return false;
}

bool PeopleModel::peopleUndoRefused() const {
  if (peopleSteps->empty()) return false;
  auto& undo = library_.undoManager();
  // The window's history is shared with other actions, so its next undo is matched to the last
  // people step by action name; under another name, this refusal does not apply.
  if (!undo.canUndo() || undo.undoActionName() != peopleSteps->back().name) return false;
  return *peopleActRunning || peopleUndoBlocked();
}

// The running block sets no refusal and leaves one already shown in place.
void PeopleModel::refuse(PersonActBlock block) {
  if (block == PersonActBlock::unreachable) peopleRefusal.set(PeopleRefusal::unreachable);
  if (block == PersonActBlock::recording) peopleRefusal.set(PeopleRefusal::recording);
}

}  // namespace tallowmere
