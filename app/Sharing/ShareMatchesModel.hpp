#pragma once

#include <QAbstractListModel>
#include <vector>

#include "app/Sharing/ShareRecipient.hpp"

namespace tallowmere::app {

// The people of the share sheet's list as an item model: the matching places of a
// `ShareRecipient`. A new set of matches tells the view only when it differs, and then only of
// the rows that left or came.
class ShareMatchesModel final : public QAbstractListModel {
 public:
  // The person's place in the recipient's people, for a view that keeps something per person.
  static constexpr int placeRole = Qt::UserRole + 1;

  explicit ShareMatchesModel(const ShareRecipient& recipient, QObject* parent = nullptr);

  void show(std::vector<int> matches);
  const ShareCandidate& person(int row) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  const ShareRecipient& recipient_;
  std::vector<int> shown_;
};

}  // namespace tallowmere::app
