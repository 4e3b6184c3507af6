/*
 * Turns the store snapshot into the rows of the record list, and answers small questions about
 * that list. The list filter picks the records, links and people supply the names, and a merge
 * under way replaces its source records with a single row. The costly parts of a row, the sorted
 * names and the image paths, are kept between calls in `rowsKept_` and reused while the record and
 * its people stay equal. State, sender and missing seconds are worked out afresh on each call. A
 * record still being recorded is left out throughout.
 */
#include "core/Library/LibraryModel.hpp"

#include <algorithm>
#include <unordered_map>

#include "core/App/AppEnvironment.hpp"
#include "core/Formatting/StandardCollation.hpp"
#include "core/Library/LibraryUsageEvents.hpp"
#include "core/Settings/Settings.hpp"

namespace tallowmere {

namespace {

using PersonKey = LibraryRowsKept::PersonKey;

// The people of the snapshot by id (the first of two rows with one id wins) and the person keys
// of every linked record, each sorted by id without duplicates.
std::map<base::UUID, std::vector<PersonKey>> personKeysByRecord(const RecordStoreSnapshot& snapshot) {
  std::map<base::UUID, const PersonRow*> people;
  // The map points into the snapshot, so it must not outlive it. The keys made below hold copies
  // and may.
  for (const auto& person : snapshot.people) people.try_emplace(person.id, &person);
  std::map<base::UUID, std::vector<PersonKey>> byRecord;
  for (const auto& link : snapshot.links) {
    auto person = people.find(link.personID);
    if (person == people.end()) continue;
    byRecord[link.recordID].push_back(PersonKey{person->second->id, person->second->name, person->second->isUser});
  }
  for (auto& [record, keys] : byRecord) {
    // `unique` drops only neighbours, so the sort has to come first. A person linked twice, as
    // attendee and as speaker, ends up as one key. The fixed order also lets `rows` compare two
    // key lists directly, whatever order the links came in.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  }
  return byRecord;
}

// The person's own name first, then by name as a file browser orders them.
std::vector<std::string> peopleNames(std::vector<PersonKey> keys, const StandardCollation& collation) {
  // With a user named "Z" and others named "B" and "A", the result is Z, A, B. Names that collate
  // as equal keep their order by id from the sorted keys.
  std::stable_sort(keys.begin(), keys.end(), [&](const PersonKey& a, const PersonKey& b) {
    if (a.isUser != b.isUser) return a.isUser;
    return collation.less(a.name, b.name);
  });
  std::vector<std::string> names;
  names.reserve(keys.size());
  for (auto& key : keys) names.push_back(std::move(key.name));
  return names;
}

std::vector<std::filesystem::path> stackOf(const RecordRow& row) {
  std::vector<std::filesystem::path> stack;
  // Without a reachable folder there are no paths to offer, so the stack stays empty even when the
  // row lists images.
  if (row.availability != RecordRow::Availability::present) return stack;
  std::filesystem::path images = row.folder() / "images";
  for (const auto& image : row.imageStack) stack.push_back(images / image.fileName);
  return stack;
}

}  // namespace

std::vector<RecordRow> LibraryModel::listedRecords() const {
  const RecordStoreSnapshot& snapshot = app_->storeSnapshot();
  std::vector<RecordRow> listed;
  listed.reserve(snapshot.records.size());
  // Each filter passes through here, so leaving out records still being recorded is settled in one
  // place and the snapshot's order is kept.
  auto keep = [&](auto&& matches) {
    for (const auto& row : snapshot.records)
      if (row.state != RecordRow::State::recording && matches(row)) listed.push_back(row);
  };
  if (!listFilter->has_value()) {
    keep([](const RecordRow&) { return true; });
  } else if (auto series = std::get_if<LibraryListFilter::Series>(&(*listFilter)->value)) {
    keep([&](const RecordRow& row) { return row.seriesID == series->id; });
  } else {
    // Whatever is not a series is taken to be a person. `std::get` throws on another alternative,
    // so a new kind of filter needs its own branch before this one.
    const auto& person = std::get<LibraryListFilter::Person>((*listFilter)->value);
    // Collected first, so a record linked twice to the person is still listed once and the links
    // are walked only once.
    std::set<base::UUID> records;
    for (const auto& link : snapshot.links)
      if (link.personID == person.id) records.insert(link.recordID);
    keep([&](const RecordRow& row) { return records.contains(row.id); });
  }
  return listed;
}

std::vector<LibraryRow> LibraryModel::rows() {
  const RecordStoreSnapshot& snapshot = app_->storeSnapshot();
  if (rowsKept_.namesVersion != app_->storeSnapshotVersion()) {
    // Received records come and go only with a store write, which publishes a new snapshot.
    rowsKept_.receivedNames = app_->receivedNames();
    rowsKept_.namesVersion = app_->storeSnapshotVersion();
  }
  const auto& senders = rowsKept_.receivedNames;
  auto keysByRecord = personKeysByRecord(snapshot);
  std::set<base::UUID> merged;
  if (merging->has_value()) merged.insert((*merging)->sourceIDs.begin(), (*merging)->sourceIDs.end());
  // Built only when the first row needs its names sorted again. A call in which each row is reused
  // creates no collation.
  std::optional<StandardCollation> collation;

  std::vector<LibraryRow> rows;
  std::map<base::UUID, LibraryRowsKept::Entry> kept;
  for (auto& record : listedRecords()) {
    if (merged.contains(record.id)) continue;
    auto keys = keysByRecord.find(record.id);
    std::vector<PersonKey> personKeys = keys != keysByRecord.end() ? std::move(keys->second) : std::vector<PersonKey>{};
    auto old = rowsKept_.byRecord.find(record.id);
    LibraryRowsKept::Entry entry;
    // Both parts are compared because a renamed person changes the keys but not the record row.
    // Anything else that `people` or `stack` comes to depend on must be compared here too, or
    // stale values will be shown.
    if (old != rowsKept_.byRecord.end() && old->second.row == record && old->second.keys == personKeys) {
      entry = std::move(old->second);
    } else {
      if (!collation) collation.emplace(app_->collationLocale());
      entry = LibraryRowsKept::Entry{record, personKeys, peopleNames(personKeys, *collation), stackOf(record)};
    }
    LibraryRow row{.id = record.id,
                   .title = record.title,
                   .from = std::nullopt,
                   .startedAt = record.startedAt,
                   .length = record.length,
                   .state = state(record),
                   .availability = record.availability,
                   .stack = entry.stack,
                   .people = entry.people,
                   .missingSeconds = 0,
                   .audioAvailable = record.audioAvailable};
    if (auto sender = senders.find(record.id); sender != senders.end()) row.from = sender->second;
    if (row.state.is<LibraryRowState::Failed>()) row.missingSeconds = missingSeconds(record);
    rows.push_back(std::move(row));
    kept.emplace(record.id, std::move(entry));
  }
  // Only entries of rows built in this pass survive, so deleted, filtered-out and merging records
  // do not pile up. They are built again when they return to the list.
  rowsKept_.byRecord = std::move(kept);

  if (merging->has_value()) {
    const MergeProgress& merge = **merging;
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
    // Before the first row that started strictly earlier: a row of the same moment stays above it.
    auto place = std::find_if(rows.begin(), rows.end(), [&](const LibraryRow& other) {
      // Relies on the rows running from newest to oldest. With starts of 300, 200 and 100, a merge
      // that started at 200 goes in before the 100. If no row is earlier, it goes last.
      return other.startedAt.millisecondsSince1970 < merge.startedAt.millisecondsSince1970;
    });
    rows.insert(place, std::move(row));
  }
  return rows;
}

bool LibraryModel::isEmpty() const {
  // A store of a newer version is not reported as empty, however few records can be listed.
  // Otherwise the list filter counts: a filter that matches nothing gives true.
  if (app_->storeState() == AppModelStoreState::newerVersion) return false;
  return listedRecords().empty();
}

bool LibraryModel::offersStartRecording() const { return !app_->recording().isRecordingOrPaused(); }

std::optional<RecordRow> LibraryModel::listedRecord(const base::UUID& id) const {
  for (const auto& row : app_->storeSnapshot().records)
    if (row.id == id && row.state != RecordRow::State::recording) return row;
  return std::nullopt;
}

void LibraryModel::setShowsDayHeadings(bool on) {
  if (!showsDayHeadings.set(on)) return;
  settings().setShowDayHeadings(on);
  app_->environment().record(LibraryUsageEvents::dayHeadingsChanged(on));
}

}  // namespace tallowmere
