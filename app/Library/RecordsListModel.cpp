#include "app/Library/RecordsListModel.hpp"

#include <unordered_set>

#include "core/Localization/Strings.hpp"

namespace tallowmere::app {
namespace {

std::string headingKey(const DayGroup::Day& day) { return "day " + DayGroup::idOf(day); }

}  // namespace

RecordsListModel::RecordsListModel(const L10n::Strings& strings, QObject* parent)
    : QAbstractListModel(parent), strings_(strings) {}

std::vector<RecordsListModel::Entry> RecordsListModel::entriesOf(const std::vector<LibraryRow>& rows,
                                                                 bool dayHeadings) {
  std::vector<Entry> entries;
  if (!dayHeadings) {
    entries.reserve(rows.size());
    for (const auto& row : rows) entries.push_back({row.id.text(), row, false});
    return entries;
  }
  for (auto& group : DayGroup::group(rows)) {
    entries.push_back({headingKey(group.day),
                       DayHeading{group.day, group.first, static_cast<std::int64_t>(group.rows.size()), group.length()},
                       true});
    for (auto& row : group.rows) entries.push_back({row.id.text(), std::move(row), true});
  }
  return entries;
}

bool RecordsListModel::shows(const std::vector<LibraryRow>& rows, bool dayHeadings) const {
  // The same rows make the same day headings: only the rows are compared.
  std::size_t next = 0;
  for (const auto& item : entries_) {
    if (item.entry.dayHeadings != dayHeadings) return false;
    if (const auto* row = std::get_if<LibraryRow>(&item.entry.value)) {
      if (next == rows.size() || !(*row == rows[next])) return false;
      ++next;
    }
  }
  return next == rows.size();
}

void RecordsListModel::update(const std::vector<LibraryRow>& rows, bool dayHeadings) {
  // Most keys typed into the search leave the list as it is: nothing is made again or told.
  if (shows(rows, dayHeadings)) return;
  auto next = entriesOf(rows, dayHeadings);
  recordCount_ = static_cast<std::int64_t>(rows.size());
  if (!applyRemovalsAndInsertions(next)) {
    reset(std::move(next));
    return;
  }
  // Same items in the same order now: tell the runs of items whose values changed.
  int first = -1;
  for (int index = 0; index <= static_cast<int>(next.size()); ++index) {
    const bool differs = index < static_cast<int>(next.size()) &&
                         !(entries_[static_cast<std::size_t>(index)].entry == next[static_cast<std::size_t>(index)]);
    if (differs) {
      auto& item = entries_[static_cast<std::size_t>(index)];
      item = Item{std::move(next[static_cast<std::size_t>(index)]), std::nullopt, std::nullopt};
      if (first < 0) first = index;
    } else if (first >= 0) {
      emit dataChanged(this->index(first), this->index(index - 1));
      first = -1;
    }
  }
}

bool RecordsListModel::applyRemovalsAndInsertions(std::vector<Entry>& next) {
  std::unordered_set<std::string> nextKeys, oldKeys;
  for (const auto& entry : next) nextKeys.insert(entry.key);
  for (const auto& item : entries_) oldKeys.insert(item.entry.key);
  if (nextKeys.size() != next.size()) return false;  // a key twice: no incremental answer
  // Many scattered runs, as when a search narrows or widens thousands of rows, cost the view more
  // told one by one than read again whole.
  auto runs = [](const auto& items, auto&& isNew) {
    std::size_t count = 0;
    bool inRun = false;
    for (const auto& item : items) {
      const bool fresh = isNew(item);
      if (fresh && !inRun) ++count;
      inRun = fresh;
    }
    return count;
  };
  const std::size_t removals = runs(entries_, [&](const Item& item) { return !nextKeys.contains(item.entry.key); });
  const std::size_t insertions = runs(next, [&](const Entry& entry) { return !oldKeys.contains(entry.key); });
  if (removals + insertions > runsToldApart) return false;

  // Removals, from the end so that earlier positions stay valid.
  for (int end = static_cast<int>(entries_.size()) - 1; end >= 0;) {
    if (nextKeys.contains(entries_[static_cast<std::size_t>(end)].entry.key)) {
      --end;
      continue;
    }
    int start = end;
    while (start > 0 && !nextKeys.contains(entries_[static_cast<std::size_t>(start - 1)].entry.key)) --start;
    beginRemoveRows({}, start, end);
    entries_.erase(entries_.begin() + start, entries_.begin() + end + 1);
    endRemoveRows();
    end = start - 1;
  }

  // What stays is now a subsequence of `next` unless something moved; insert the new runs.
  std::size_t at = 0;
  for (std::size_t j = 0; j < next.size();) {
    if (at < entries_.size() && entries_[at].entry.key == next[j].key) {
      ++at, ++j;
      continue;
    }
    if (oldKeys.contains(next[j].key)) return false;  // an item that stays came out of order
    std::size_t runEnd = j;
    while (runEnd < next.size() && !oldKeys.contains(next[runEnd].key)) ++runEnd;
    const int count = static_cast<int>(runEnd - j);
    beginInsertRows({}, static_cast<int>(at), static_cast<int>(at) + count - 1);
    for (std::size_t k = j; k < runEnd; ++k)
      entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(at + (k - j)),
                      Item{next[k], std::nullopt, std::nullopt});
    endInsertRows();
    at += static_cast<std::size_t>(count);
    j = runEnd;
  }
  return entries_.size() == next.size();
}

void RecordsListModel::reset(std::vector<Entry> next) {
  beginResetModel();
  entries_.clear();
  entries_.reserve(next.size());
  for (auto& entry : next) entries_.push_back(Item{std::move(entry), std::nullopt, std::nullopt});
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
  const auto key = record.text();
  for (std::size_t index = 0; index < entries_.size(); ++index)
    if (entries_[index].entry.key == key) return static_cast<int>(index);
  return -1;
}

}  // namespace tallowmere::app
