#include "app/Sharing/ShareMatchesModel.hpp"

#include "app/UI/Typography.hpp"

namespace tallowmere::app {

ShareMatchesModel::ShareMatchesModel(const ShareRecipient& recipient, QObject* parent)
    : QAbstractListModel(parent), recipient_(recipient) {}

void ShareMatchesModel::show(std::vector<int> matches) {
  if (matches == shown_) return;
  beginResetModel();
  shown_ = std::move(matches);
  endResetModel();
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
