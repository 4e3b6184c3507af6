#include "app/Sharing/ShareMatchesModel.hpp"

#include <algorithm>
#include <cstddef>

#include "app/UI/Typography.hpp"

namespace tallowmere::app {

ShareMatchesModel::ShareMatchesModel(const ShareRecipient& recipient, QObject* parent)
    : QAbstractListModel(parent), recipient_(recipient) {}

void ShareMatchesModel::show(std::vector<int> matches) {
  if (matches == shown_) return;
  // Places are listed in order: the rows that go and the rows that come are found in one walk,
  // and the view hears of each run of them, keeping its rows, scroll place and pointer.
  if (!std::is_sorted(matches.begin(), matches.end()) || !std::is_sorted(shown_.begin(), shown_.end())) {
    beginResetModel();
    shown_ = std::move(matches);
    endResetModel();
    return;
  }
  std::size_t row = 0, next = 0;
  while (row < shown_.size() || next < matches.size()) {
    if (row < shown_.size() && next < matches.size() && shown_[row] == matches[next]) {
      ++row;
      ++next;
      continue;
    }
    // A run of rows that are no longer listed: places before the next one kept.
    std::size_t gone = row;
    while (gone < shown_.size() && (next >= matches.size() || shown_[gone] < matches[next])) ++gone;
    if (gone > row) {
      beginRemoveRows({}, int(row), int(gone - 1));
      shown_.erase(shown_.begin() + std::ptrdiff_t(row), shown_.begin() + std::ptrdiff_t(gone));
      endRemoveRows();
      continue;
    }
    // A run of new rows: places before the next one already listed.
    std::size_t come = next;
    while (come < matches.size() && (row >= shown_.size() || matches[come] < shown_[row])) ++come;
    beginInsertRows({}, int(row), int(row + (come - next) - 1));
    shown_.insert(shown_.begin() + std::ptrdiff_t(row), matches.begin() + std::ptrdiff_t(next),
                  matches.begin() + std::ptrdiff_t(come));
    endInsertRows();
    row += come - next;
    next = come;
  }
}

const ShareCandidate& ShareMatchesModel::person(int row) const { return recipient_.people()[shown_[row]]; }

int ShareMatchesModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

QVariant ShareMatchesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      return QString::fromStdString(person(index.row()).name);
    case Qt::FontRole:
      return Typography::body();
    case placeRole:
      return shown_[index.row()];
    default:
      return {};
  }
}

}  // namespace tallowmere::app
