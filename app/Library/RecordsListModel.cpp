#include "app/Library/RecordsListModel.hpp"

#include <algorithm>
#include <utility>

#include "core/Localization/Strings.hpp"

namespace tallowmere::app {
namespace {

// The keys of a list of items, sorted, to ask whether a key is among them: ten thousand keys
// sort and search faster than they go into a hashed set one node at a time.
class KeySet {
 public:
  template <typename Items, typename KeyOf>
  KeySet(const Items& items, KeyOf&& keyOf) {
    keys_.reserve(items.size());
    for (const auto& item : items) keys_.push_back(keyOf(item));
    std::sort(keys_.begin(), keys_.end());
  }
  bool contains(const RecordsListModel::Key& key) const { return std::binary_search(keys_.begin(), keys_.end(), key); }
  bool hasTwice() const { return std::adjacent_find(keys_.begin(), keys_.end()) != keys_.end(); }

 private:
  std::vector<RecordsListModel::Key> keys_;
};

}  // namespace

RecordsListModel::RecordsListModel(const L10n::Strings& strings, QObject* parent)
    : QAbstractListModel(parent), strings_(strings) {}

void RecordsListModel::entriesOf(const std::vector<LibraryRow>& rows, bool dayHeadings, std::vector<Next>& entries) {
  entries.clear();
  if (!dayHeadings) {
    entries.reserve(rows.size());
    for (const auto& row : rows) entries.push_back({{row.id, {}}, &row, {}, false});
    return;
  }
  const auto groups = DayGroup::places(rows);
  entries.reserve(rows.size() + groups.size());
  for (const auto& group : groups) {
    double length = 0;
    for (std::size_t i : group.rows) length += rows[i].length;
    entries.push_back({{base::UUID{}, group.day},
                       nullptr,
                       DayHeading{group.day, rows[group.rows.front()].startedAt,
                                  static_cast<std::int64_t>(group.rows.size()), length},
                       true});
    for (std::size_t i : group.rows) entries.push_back({{rows[i].id, {}}, &rows[i], {}, true});
  }
}

bool RecordsListModel::same(const Entry& entry, const Next& next, bool rowsUnedited) {
  if (!(entry.key == next.key) || entry.dayHeadings != next.dayHeadings) return false;
  if (next.row) {
    const auto* row = std::get_if<LibraryRow>(&entry.value);
    return row && (rowsUnedited || *row == *next.row);
  }
  const auto* heading = std::get_if<DayHeading>(&entry.value);
  return heading && *heading == next.heading;
}

RecordsListModel::Item RecordsListModel::itemOf(const Next& next) {
  if (!next.row) return Item{{next.key, next.heading, next.dayHeadings}, std::nullopt, std::nullopt, std::nullopt};
  if (auto kept = aside_.find(next.key.record); kept != aside_.end()) {
    Item item = std::move(kept->second);
    aside_.erase(kept);
    const bool unedited = edited_ && item.editedAt == edited_;
    item.editedAt.reset();
    if (same(item.entry, next, unedited)) return item;
  }
  return Item{{next.key, *next.row, next.dayHeadings}, std::nullopt, std::nullopt, std::nullopt};
}

void RecordsListModel::setAside(Item&& item) {
  if (!std::holds_alternative<LibraryRow>(item.entry.value)) return;
  // Records deleted meanwhile would stay aside for ever: past that many, the rows are let go.
  if (aside_.size() >= 2 * mostListed_) aside_.clear();
  const auto record = item.entry.key.record;
  item.editedAt = shownEdited_;
  aside_.insert_or_assign(record, std::move(item));
}

bool RecordsListModel::shelvedShows(const std::vector<Next>& next) const {
  const bool unedited = edited_ && shelvedEdited_ == edited_;
  return std::ranges::equal(shelved_, next,
                            [&](const Item& item, const Next& entry) { return same(item.entry, entry, unedited); });
}

void RecordsListModel::unshelve() {
  if (shelved_.empty()) return;
  auto shelved = std::exchange(shelved_, {});
  const auto shownEdited = std::exchange(shownEdited_, shelvedEdited_);
  for (auto& item : shelved) setAside(std::move(item));
  shownEdited_ = shownEdited;
}

bool RecordsListModel::shows(const std::vector<LibraryRow>& rows, bool dayHeadings, bool rowsUnedited) const {
  // The same rows make the same day headings: only the rows are compared.
  std::size_t next = 0;
  for (const auto& item : entries_) {
    if (item.entry.dayHeadings != dayHeadings) return false;
    if (const auto* row = std::get_if<LibraryRow>(&item.entry.value)) {
      if (next == rows.size() || !(rowsUnedited ? row->id == rows[next].id : *row == rows[next])) return false;
      ++next;
    }
  }
  return next == rows.size();
}

void RecordsListModel::update(const std::vector<LibraryRow>& rows, bool dayHeadings,
                              std::optional<std::uint64_t> edited) {
  edited_ = edited;
  const bool rowsUnedited = edited && shownEdited_ == edited;
  // Most keys typed into the search leave the list as it is: nothing is made again or told.
  if (!shows(rows, dayHeadings, rowsUnedited)) {
    // The entries are made into one buffer kept between updates, emptied after each: a refill of
    // ten thousand rows does not take its memory afresh at every key.
    entriesOf(rows, dayHeadings, next_);
    recordCount_ = static_cast<std::int64_t>(rows.size());
    mostListed_ = std::max(mostListed_, rows.size());
    apply(next_, rowsUnedited);
    next_.clear();
  }
  // Every item now shows the rows as they were read at that count.
  shownEdited_ = edited;
}

void RecordsListModel::apply(const std::vector<Next>& next, bool rowsUnedited) {
  if (entries_.empty() || next.empty()) return replaceAll(next);
  unshelve();
  std::vector<bool> inserted(next.size(), false);
  if (!applyRemovalsAndInsertions(next, inserted)) return reset(next);
  // Same items in the same order now: tell the runs of items whose values changed.
  int first = -1;
  for (std::size_t index = 0; index <= next.size(); ++index) {
    const bool differs =
        index < next.size() && !inserted[index] && !same(entries_[index].entry, next[index], rowsUnedited);
    if (differs) {
      entries_[index] = itemOf(next[index]);
      if (first < 0) first = static_cast<int>(index);
    } else if (first >= 0) {
      emit dataChanged(this->index(first), this->index(static_cast<int>(index) - 1));
      first = -1;
    }
  }
}

// From no items, or to none: one run inserted or removed, nothing to match. A list emptied is
// shelved in one move, not item by item into a hashed table to be found again item by item, and
// taken back in one move when the same items are listed again.
void RecordsListModel::replaceAll(const std::vector<Next>& next) {
  if (!entries_.empty()) {
    beginRemoveRows({}, 0, static_cast<int>(entries_.size()) - 1);
    unshelve();
    shelved_ = std::exchange(entries_, {});
    shelvedEdited_ = shownEdited_;
    endRemoveRows();
  }
  if (next.empty()) return;
  beginInsertRows({}, 0, static_cast<int>(next.size()) - 1);
  if (shelvedShows(next)) {
    entries_ = std::exchange(shelved_, {});
  } else {
    unshelve();
    entries_.reserve(next.size());
    for (const auto& entry : next) entries_.push_back(itemOf(entry));
  }
  endInsertRows();
}

bool RecordsListModel::applyRemovalsAndInsertions(const std::vector<Next>& next, std::vector<bool>& inserted) {
  const KeySet nextKeys(next, [](const Next& entry) { return entry.key; });
  if (nextKeys.hasTwice()) return false;  // a key twice: no incremental answer
  const KeySet oldKeys(entries_, [](const Item& item) { return item.entry.key; });
  // Each key is looked up once: the passes below read these.
  std::vector<bool> stays(entries_.size());
  for (std::size_t i = 0; i < entries_.size(); ++i) stays[i] = nextKeys.contains(entries_[i].entry.key);
  std::vector<bool> isNew(next.size());
  for (std::size_t j = 0; j < next.size(); ++j) isNew[j] = !oldKeys.contains(next[j].key);
  // Many scattered runs, as when a search narrows or widens thousands of rows, cost the view more
  // told one by one than read again whole.
  auto runs = [](const std::vector<bool>& fresh) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < fresh.size(); ++at)
      if (fresh[at] && (at == 0 || !fresh[at - 1])) ++count;
    return count;
  };
  std::vector<bool> goes(stays.size());
  for (std::size_t i = 0; i < stays.size(); ++i) goes[i] = !stays[i];
  if (runs(goes) + runs(isNew) > runsToldApart) return false;
  // The items that stay must keep their order, or nothing is told apart: checked before any change.
  for (std::size_t i = 0, j = 0;; ++i, ++j) {
    while (i < entries_.size() && !stays[i]) ++i;
    while (j < next.size() && isNew[j]) ++j;
    if (i == entries_.size() || j == next.size()) break;
    if (!(entries_[i].entry.key == next[j].key)) return false;
  }

  // Removals, from the end so that earlier positions stay valid.
  for (int end = static_cast<int>(entries_.size()) - 1; end >= 0;) {
    if (stays[static_cast<std::size_t>(end)]) {
      --end;
      continue;
    }
    int start = end;
    while (start > 0 && !stays[static_cast<std::size_t>(start - 1)]) --start;
    beginRemoveRows({}, start, end);
    for (int index = start; index <= end; ++index) setAside(std::move(entries_[static_cast<std::size_t>(index)]));
    entries_.erase(entries_.begin() + start, entries_.begin() + end + 1);
    endRemoveRows();
    end = start - 1;
  }

  // What stays is now a subsequence of `next`, in order; insert the new runs, each at once (item
  // by item, each would move every item after it).
  std::size_t at = 0;
  for (std::size_t j = 0; j < next.size();) {
    if (!isNew[j]) {
      ++at, ++j;
      continue;
    }
    std::size_t runEnd = j;
    while (runEnd < next.size() && isNew[runEnd]) ++runEnd;
    std::vector<Item> run;
    run.reserve(runEnd - j);
    for (std::size_t k = j; k < runEnd; ++k) {
      run.push_back(itemOf(next[k]));
      inserted[k] = true;
    }
    const int count = static_cast<int>(run.size());
    beginInsertRows({}, static_cast<int>(at), static_cast<int>(at) + count - 1);
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(run.begin()),
                    std::make_move_iterator(run.end()));
    endInsertRows();
    at += run.size();
    j = runEnd;
  }
  return true;
}

void RecordsListModel::reset(const std::vector<Next>& next) {
  beginResetModel();
  unshelve();
  // Every row shown goes aside first: those listed again are taken back where they are the same.
  for (auto& item : entries_) setAside(std::move(item));
  entries_.clear();
  entries_.reserve(next.size());
  for (const auto& entry : next) entries_.push_back(itemOf(entry));
  endResetModel();
}

int RecordsListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

Qt::ItemFlags RecordsListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::ItemIsDropEnabled;
  if (std::holds_alternative<DayHeading>(entry(index.row()).value)) return Qt::ItemIsEnabled;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
}

QVariant RecordsListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const auto& value = entry(index.row()).value;
  const bool heading = std::holds_alternative<DayHeading>(value);
  switch (role) {
    case isHeadingRole:
      return heading;
    case recordIDRole:
      return heading ? QVariant() : QVariant(QString::fromStdString(std::get<LibraryRow>(value).id.text()));
    case Qt::DisplayRole:
      return QString::fromStdString(heading ? headingTexts(index.row()).whole() : rowTexts(index.row()).title);
    case Qt::AccessibleTextRole:
      return QString::fromStdString(heading ? headingTexts(index.row()).whole() : rowTexts(index.row()).spoken);
    default:
      return {};
  }
}

const RecordRowTexts& RecordsListModel::rowTexts(int index) const {
  const auto& item = entries_[static_cast<std::size_t>(index)];
  if (!item.rowTexts)
    item.rowTexts = RecordRowTexts::of(std::get<LibraryRow>(item.entry.value), item.entry.dayHeadings, strings_);
  return *item.rowTexts;
}

const DayHeadingTexts& RecordsListModel::headingTexts(int index) const {
  const auto& item = entries_[static_cast<std::size_t>(index)];
  if (!item.headingTexts) {
    const auto& heading = std::get<DayHeading>(item.entry.value);
    item.headingTexts = DayHeadingTexts::of(heading.first, heading.count, heading.length, strings_);
  }
  return *item.headingTexts;
}

int RecordsListModel::indexOf(const base::UUID& record) const {
  for (std::size_t index = 0; index < entries_.size(); ++index)
    if (entries_[index].entry.key.record == record) return static_cast<int>(index);
  return -1;
}

}  // namespace tallowmere::app
