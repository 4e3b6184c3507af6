// The records list: the listed records, their rows and day groups.
#include "core/Library/LibraryRecords.hpp"

#include <algorithm>
#include <iterator>
#include <span>
#include <tuple>
#include <utility>

#include "core/Environment/AppEnvironment.hpp"
#include "core/Formatting/StandardCollation.hpp"
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryOutput.hpp"
#include "core/Library/LibraryUsageEvents.hpp"
#include "core/Library/LinksByRecord.hpp"
#include "core/Settings/LibrarySettings.hpp"
#include "core/Settings/Settings.hpp"
#include "core/TranscriptOutput/TranscriptRenderer.hpp"

namespace tallowmere {

namespace {

using PersonKey = LibraryRowsKept::PersonKey;
using Linked = LibraryRowsKept::Linked;
using LinkedPerson = std::pair<base::UUID, std::uint32_t>;  // a record and the place of one of its people

// The people of every record, sorted by record and person, duplicates removed; a link to a person
// the snapshot lacks is left out, and of two people with one id the first counts. The links are
// taken record by record, so that only each record's few people are sorted.
Linked linkedPeople(const RecordStoreSnapshot& snapshot) {
  std::vector<const PersonRow*> people;
  people.reserve(snapshot.people.size());
  for (const auto& person : snapshot.people) people.push_back(&person);
  std::stable_sort(people.begin(), people.end(), [](const PersonRow* a, const PersonRow* b) { return a->id < b->id; });
  Linked linked;
  linked.people.reserve(people.size());
  for (const PersonRow* person : people) linked.people.push_back({person->id, person->name, person->isUser});
  const auto links = linksByRecord(snapshot.links);
  linked.links.reserve(links.size());
  for (auto link = links.begin(); link != links.end();) {
    const auto recordStart = linked.links.size();
    const base::UUID record = link->record;
    for (; link != links.end() && link->record == record; ++link) {
      auto found = std::lower_bound(linked.people.begin(), linked.people.end(), link->person,
                                    [](const PersonKey& person, const base::UUID& id) { return person.id < id; });
      if (found == linked.people.end() || found->id != link->person) continue;
      linked.links.emplace_back(record, static_cast<std::uint32_t>(found - linked.people.begin()));
    }
    // Places follow the ids, and each id has one place: sorted by place is sorted by person.
    const auto first = linked.links.begin() + static_cast<std::ptrdiff_t>(recordStart);
    std::sort(first, linked.links.end());
    linked.links.erase(std::unique(first, linked.links.end()), linked.links.end());
  }
  return linked;
}

std::span<const LinkedPerson> peopleOf(const Linked& linked, const base::UUID& record) {
  auto first = std::lower_bound(linked.links.begin(), linked.links.end(), record,
                                [](const LinkedPerson& link, const base::UUID& id) { return link.first < id; });
  auto last = first;
  while (last != linked.links.end() && last->first == record) ++last;
  return {first, last};
}

bool samePeople(const Linked& linked, std::span<const LinkedPerson> links, const std::vector<PersonKey>& keys) {
  return std::equal(links.begin(), links.end(), keys.begin(), keys.end(),
                    [&](const LinkedPerson& link, const PersonKey& key) { return linked.people[link.second] == key; });
}

// The person's own name first, then by name as a file browser orders them.
std::vector<std::string> peopleNames(std::vector<PersonKey> keys, const StandardCollation& collation) {
  std::stable_sort(keys.begin(), keys.end(), [&](const PersonKey& a, const PersonKey& b) {
    if (a.isUser != b.isUser) return a.isUser;
    return collation.less(a.name, b.name);
  });
  std::vector<std::string> names;
  names.reserve(keys.size());
  // The person's own name is shown as everywhere else: as set, or "Me" while none is set.
  for (auto& key : keys)
    names.push_back(key.isUser ? TranscriptRenderer::text(SpeakerLabel{SpeakerLabel::User{key.name}})
                               : std::move(key.name));
  return names;
}

std::vector<std::filesystem::path> stackOf(const RecordRow& row) {
  std::vector<std::filesystem::path> stack;
  if (row.availability != RecordRow::Availability::present) return stack;
  std::filesystem::path images = row.folder() / "images";
  for (const auto& image : row.imageStack) stack.push_back(images / image.fileName);
  return stack;
}

// Makes a record's row, and what it was made from, at one snapshot version.
class RowMaker {
 public:
  RowMaker(const LibraryRuntime& app, const Linked& linked, std::int64_t version)
      : app_(app), linked_(linked), version_(version) {}

  // Whether the row made from `made` still shows the record; checked once per snapshot version.
  bool current(LibraryRowsKept::Made& made, const RecordRow& record) const {
    if (made.checkedAt == version_) return true;
    if (!(made.record == record) || !samePeople(linked_, peopleOf(linked_, record.id), made.keys)) return false;
    made.checkedAt = version_;
    return true;
  }

  std::pair<std::unique_ptr<LibraryRowsKept::Made>, LibraryRow> operator()(const RecordRow& record) {
    ++rowsMade_;
    auto made = std::make_unique<LibraryRowsKept::Made>(record, std::vector<LibraryRowsKept::PersonKey>{}, version_);
    for (const auto& link : peopleOf(linked_, record.id)) made->keys.push_back(linked_.people[link.second]);
    if (!collation_) collation_.emplace(app_.collationLocale());
    LibraryRow row{.id = record.id,
                   .title = record.title,
                   .from = std::nullopt,
                   .startedAt = record.startedAt,
                   .length = record.length,
                   .state = {},
                   .availability = record.availability,
                   .stack = stackOf(record),
                   .people = peopleNames(made->keys, *collation_),
                   .missingSeconds = 0,
                   .audioAvailable = record.audioAvailable};
    return std::pair(std::move(made), std::move(row));
  }
  std::size_t rowsMade() const { return rowsMade_; }

 private:
  const LibraryRuntime& app_;
  const Linked& linked_;
  std::int64_t version_;
  std::optional<StandardCollation> collation_;
  std::size_t rowsMade_ = 0;
};

// Records came, went or moved: rows are found again by id among those listed and those set
// aside, and only changed ones made anew; the rows no longer listed are set aside. Each kept row
// moves once, and what it was made from not at all (it is held by pointer): a store row is large,
// and ten thousand of them moved into memory not touched before was most of a key's time.
void regather(LibraryRowsKept& kept, const std::vector<const RecordRow*>& listed, RowMaker& make) {
  // Where each kept row is: listed (at its index) or set aside (at its index past the listed).
  const std::size_t listedBefore = kept.made.size();
  std::vector<std::pair<base::UUID, std::size_t>> before;
  before.reserve(listedBefore + kept.aside.size());
  for (std::size_t i = 0; i < listedBefore; ++i) before.emplace_back(kept.made[i]->record.id, i);
  for (std::size_t i = 0; i < kept.aside.size(); ++i)
    before.emplace_back(kept.aside[i].made->record.id, listedBefore + i);
  std::sort(before.begin(), before.end());
  std::vector<bool> taken(before.size(), false);
  auto madeAt = [&](std::size_t at) -> std::unique_ptr<LibraryRowsKept::Made>& {
    return at < listedBefore ? kept.made[at] : kept.aside[at - listedBefore].made;
  };
  auto rowAt = [&](std::size_t at) -> LibraryRow& {
    return at < listedBefore ? kept.rows[at] : kept.aside[at - listedBefore].row;
  };

  std::vector<std::unique_ptr<LibraryRowsKept::Made>> made;
  std::vector<LibraryRow> rows;
  made.reserve(listed.size());
  rows.reserve(listed.size());
  for (const RecordRow* record : listed) {
    auto old = std::lower_bound(before.begin(), before.end(), std::pair(record->id, std::size_t(0)));
    const bool found = old != before.end() && old->first == record->id && !taken[old->second];
    if (found) taken[old->second] = true;  // made again when it changed: the old row goes
    if (found && make.current(*madeAt(old->second), *record)) {
      made.push_back(std::move(madeAt(old->second)));
      rows.push_back(std::move(rowAt(old->second)));
    } else {
      auto [newMade, newRow] = make(*record);
      made.push_back(std::move(newMade));
      rows.push_back(std::move(newRow));
    }
  }
  std::vector<LibraryRowsKept::Aside> aside;
  aside.reserve(before.size() - std::min(before.size(), listed.size()));
  for (std::size_t at = 0; at < taken.size(); ++at)
    if (!taken[at]) aside.push_back({std::move(madeAt(at)), std::move(rowAt(at))});
  kept.made = std::move(made);
  kept.rows = std::move(rows);
  kept.aside = std::move(aside);
  kept.groupsAreCurrent = false;
}

// `regather` where the rows move as one block, as a search that finds nothing and the next key's
// that finds every record again move them: none listed now, every row goes aside in its order; or
// none listed before, and the records listed now are, in their order, the first of those set
// aside (as they went), each taken back as it is or made again when it changed. False, with
// nothing moved, for any other change. Ten thousand rows move as a block without their ids
// sorted to find each one again.
bool regatherWhole(LibraryRowsKept& kept, const std::vector<const RecordRow*>& listed, RowMaker& make) {
  if (listed.empty()) {
    std::vector<LibraryRowsKept::Aside> aside;
    aside.reserve(kept.made.size() + kept.aside.size());
    for (std::size_t i = 0; i < kept.made.size(); ++i)
      aside.push_back({std::move(kept.made[i]), std::move(kept.rows[i])});
    std::move(kept.aside.begin(), kept.aside.end(), std::back_inserter(aside));
    kept.made.clear();
    kept.rows.clear();
    kept.aside = std::move(aside);
    kept.groupsAreCurrent = false;
    return true;
  }
  if (!kept.made.empty() || listed.size() > kept.aside.size() ||
      !std::equal(listed.begin(), listed.end(), kept.aside.begin(),
                  [](const RecordRow* record, const LibraryRowsKept::Aside& aside) {
                    return record->id == aside.made->record.id;
                  }))
    return false;
  kept.made.reserve(listed.size());
  kept.rows.reserve(listed.size());
  for (std::size_t i = 0; i < listed.size(); ++i) {
    auto& aside = kept.aside[i];
    if (make.current(*aside.made, *listed[i])) {
      kept.made.push_back(std::move(aside.made));
      kept.rows.push_back(std::move(aside.row));
    } else {
      auto [newMade, newRow] = make(*listed[i]);
      kept.made.push_back(std::move(newMade));
      kept.rows.push_back(std::move(newRow));
    }
  }
  kept.aside.erase(kept.aside.begin(), kept.aside.begin() + static_cast<std::ptrdiff_t>(listed.size()));
  kept.groupsAreCurrent = false;
  return true;
}

// Rows set aside for records the store no longer has are dropped with the snapshot that lost them.
void dropDeletedAside(std::vector<LibraryRowsKept::Aside>& aside, const RecordStoreSnapshot& snapshot) {
  if (aside.empty()) return;
  std::vector<base::UUID> ids;
  ids.reserve(snapshot.records.size());
  for (const auto& record : snapshot.records) ids.push_back(record.id);
  std::sort(ids.begin(), ids.end());
  std::erase_if(aside, [&](const LibraryRowsKept::Aside& kept) {
    return !std::binary_search(ids.begin(), ids.end(), kept.made->record.id);
  });
}

// The row of the record a merge under way makes, before the first row that started strictly
// earlier: a row of the same moment stays above it.
void withMergingRow(std::vector<LibraryRow>& rows, const MergeProgress& merge) {
  LibraryRow row{.id = merge.mergedID,
                 .title = merge.title,
                 .from = std::nullopt,
                 .startedAt = merge.startedAt,
                 .length = merge.length,
                 .state = {LibraryRowState::Merging{merge.joined, static_cast<std::int64_t>(merge.sourceIDs.size())}},
                 .availability = RecordRow::Availability::present,
                 .stack = {},
                 .people = {},
                 .missingSeconds = 0,
                 .audioAvailable = true};
  auto place = std::find_if(rows.begin(), rows.end(), [&](const LibraryRow& other) {
    return other.startedAt.millisecondsSince1970 < merge.startedAt.millisecondsSince1970;
  });
  rows.insert(place, std::move(row));
}

}  // namespace

LibraryRecords::LibraryRecords(LibraryModel& model, LibraryPartHost& host)
    : LibraryPart(model, host),
      listFilter{model.changeNotifier()},
      searchText{model.changeNotifier()},
      showsDayHeadings{model.changeNotifier(), false} {}

std::vector<const RecordRow*> LibraryRecords::listedRecordsIn(const RecordStoreSnapshot& snapshot) const {
  std::vector<const RecordRow*> listed;
  listed.reserve(snapshot.records.size());
  auto keep = [&](auto&& matches) {
    for (const auto& row : snapshot.records)
      if (row.state != RecordRow::State::recording && matches(row)) listed.push_back(&row);
  };
  if (!listFilter->has_value()) {
    keep([](const RecordRow&) { return true; });
  } else if (auto series = std::get_if<LibraryListFilter::Series>(&(*listFilter)->value)) {
    keep([&](const RecordRow& row) { return row.seriesID == series->id; });
  } else {
    const auto& person = std::get<LibraryListFilter::Person>((*listFilter)->value);
    std::set<base::UUID> records;
    for (const auto& link : snapshot.links)
      if (link.personID == person.id) records.insert(link.recordID);
    keep([&](const RecordRow& row) { return records.contains(row.id); });
  }
  return listed;
}

std::vector<RecordRow> LibraryRecords::listedRecords() const {
  std::vector<RecordRow> listed;
  for (const RecordRow* row : listedRecordsIn(model_.app().storeSnapshot())) listed.push_back(*row);
  return listed;
}

std::size_t LibraryRecords::listedCount() const { return listedRecordsIn(model_.app().storeSnapshot()).size(); }

const std::vector<LibraryRow>& LibraryRecords::rows() {
  LibraryRowsKept& kept = rowsKept_;
  const RecordStoreSnapshot& snapshot = model_.app().storeSnapshot();
  const std::int64_t version = model_.app().storeSnapshotVersion();
  if (kept.version != version) {
    // Received records and links change only with a store write, which publishes a new snapshot.
    kept.receivedNames = model_.app().receivedNames();
    kept.linked = linkedPeople(snapshot);
    kept.version = version;
    // Folded now, as the window reads the new snapshot's rows, not as the next key's answer comes:
    // the first key after a first launch's listing would wait for every record's words.
    if (search_.isIndexed()) search_.index(snapshot, version);
    dropDeletedAside(kept.aside, snapshot);
  }
  std::set<base::UUID> merged;
  if (model_.output().merging->has_value())
    merged.insert((*model_.output().merging)->sourceIDs.begin(), (*model_.output().merging)->sourceIDs.end());
  const auto& found = searchFound();
  std::vector<const RecordRow*> listed;
  for (const auto& record : listedRecordsIn(snapshot))
    if (!merged.contains(record->id) && (!found || found->contains(record->id))) listed.push_back(record);

  RowMaker make{model_.app(), kept.linked, version};
  const std::size_t changedBefore = kept.changed.size();
  bool regathered = false;
  const bool sameRecords =
      listed.size() == kept.made.size() &&
      std::equal(listed.begin(), listed.end(), kept.made.begin(),
                 [](const RecordRow* record, const auto& made) { return record->id == made->record.id; });
  if (sameRecords) {
    for (std::size_t i = 0; i < listed.size(); ++i) {
      if (make.current(*kept.made[i], *listed[i])) continue;
      std::tie(kept.made[i], kept.rows[i]) = make(*listed[i]);
      kept.changed.push_back(i);
    }
  } else {
    if (!regatherWhole(kept, listed, make)) regather(kept, listed, make);
    regathered = true;
  }
  refreshRowStates(kept);
  if (make.rowsMade() > 0 || kept.changed.size() != changedBefore) ++kept.edits;
  if (regathered || kept.changed.size() != changedBefore) ++kept.generation;
  // Rows read without their groups: past this many changes the groups are made afresh anyway.
  if (kept.changed.size() > kept.rows.size()) {
    kept.changed.clear();
    kept.groupsAreCurrent = false;
  }

  if (!model_.output().merging->has_value()) return kept.rows;
  // The merging row moves on with the merge.
  ++kept.generation;
  ++kept.edits;
  kept.shown = kept.rows;
  withMergingRow(kept.shown, **model_.output().merging);
  return kept.shown;
}

std::uint64_t LibraryRecords::rowsGeneration() const { return rowsKept_.generation; }

std::uint64_t LibraryRecords::rowsEdited() const { return rowsKept_.edits; }

// What changes without a store write: the state (the queue, the imports, the allowance), the
// missing seconds and the sender.
void LibraryRecords::refreshRowStates(LibraryRowsKept& kept) {
  for (std::size_t i = 0; i < kept.rows.size(); ++i) {
    const RecordRow& record = kept.made[i]->record;
    LibraryRow& row = kept.rows[i];
    bool changed = false;
    if (auto now = state(record); row.state != now) {
      row.state = std::move(now);
      changed = true;
    }
    double missing = row.state.is<LibraryRowState::Failed>() ? missingSeconds(record) : 0;
    if (row.missingSeconds != missing) {
      row.missingSeconds = missing;
      changed = true;
    }
    auto sender = kept.receivedNames.find(record.id);
    if (sender == kept.receivedNames.end() ? row.from.has_value() : row.from != sender->second) {
      row.from = sender == kept.receivedNames.end() ? std::nullopt : std::optional(sender->second);
      changed = true;
    }
    if (changed) kept.changed.push_back(i);
  }
}

const std::vector<DayGroup>& LibraryRecords::dayGroups() {
  LibraryRowsKept& kept = rowsKept_;
  const auto& shown = rows();
  auto regroup = [&] {
    kept.groups = DayGroup::group(shown);
    kept.placeOf.clear();
    kept.changed.clear();
    // A merging row is not one of the kept rows: the next read groups afresh.
    kept.groupsAreCurrent = !model_.output().merging->has_value();
    if (!kept.groupsAreCurrent) return;
    std::map<std::string, std::size_t> groupOf;
    for (std::size_t g = 0; g < kept.groups.size(); ++g) groupOf.emplace(kept.groups[g].id(), g);
    std::vector<std::size_t> filled(kept.groups.size(), 0);
    for (const auto& row : kept.rows) {
      std::size_t g = groupOf.at(DayGroup::idOf(DayGroup::dayOf(row.startedAt)));
      kept.placeOf.emplace_back(g, filled[g]++);
    }
  };
  if (!kept.groupsAreCurrent) {
    regroup();
    return kept.groups;
  }
  // The same records in the same order: a changed row takes its old place unless its day moved.
  for (std::size_t i : kept.changed) {
    auto [g, k] = kept.placeOf[i];
    DayGroup& group = kept.groups[g];
    if (DayGroup::dayOf(kept.rows[i].startedAt) != group.day) {
      regroup();
      return kept.groups;
    }
    group.rows[k] = kept.rows[i];
    group.first = group.rows.front().startedAt;
  }
  kept.changed.clear();
  return kept.groups;
}

bool LibraryRecords::isEmpty() const {
  if (model_.app().storeState() == AppModelStoreState::newerVersion) return false;
  // Asked on every refresh: without a filter the first record not being recorded answers.
  if (!listFilter->has_value())
    return std::ranges::none_of(model_.app().storeSnapshot().records,
                                [](const RecordRow& row) { return row.state != RecordRow::State::recording; });
  return listedRecordsIn(model_.app().storeSnapshot()).empty();
}

bool LibraryRecords::offersStartRecording() const { return !model_.app().recording().isRecordingOrPaused(); }

std::optional<RecordRow> LibraryRecords::listedRecord(const base::UUID& id) const {
  for (const auto& row : model_.app().storeSnapshot().records)
    if (row.id == id && row.state != RecordRow::State::recording) return row;
  return std::nullopt;
}

void LibraryRecords::setShowsDayHeadings(bool on) {
  if (!showsDayHeadings.set(on)) return;
  host_.settings().library().setShowDayHeadings(on);
  model_.app().environment().record(LibraryUsageEvents::dayHeadingsChanged(on));
}

}  // namespace tallowmere
