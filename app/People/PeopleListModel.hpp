#pragma once

#include <QAbstractListModel>
#include <QString>
#include <map>
#include <optional>
#include <vector>

#include "base/UUID.hpp"
#include "core/Localization/StringsDeclaration.hpp"
#include "core/People/PersonEntry.hpp"
#include "core/Service/ServiceSharing.hpp"

namespace tallowmere::app {

// The people screen's rows as a Qt item model, one item per person the people model lists. A new
// list of the same people in the same order changes only the items whose entry changed; any other
// change resets the model (a find keystroke, a new order). Texts are worked out when a row is
// first drawn and kept while its entry stays the same, so a keystroke in the find box formats
// nothing for rows that are not drawn.
class PeopleListModel final : public QAbstractListModel {
  Q_OBJECT

 public:
  struct RowTexts {
    QString name, initials, line, day, records, length;
  };

  PeopleListModel(const L10n::Strings& strings, QObject* parent = nullptr);

  // `everyRecord`: the records of the library not being recorded, for the line of the user;
  // `sharing`: the every-meeting agreement with each person the account shares with.
  void update(std::vector<PersonEntry> rows, std::int64_t everyRecord,
              std::map<base::UUID, SharingAgreement> sharing = {});

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  const std::vector<PersonEntry>& entries() const { return rows_; }
  const PersonEntry& entry(int row) const { return rows_[std::size_t(row)]; }
  // The row of the person, or -1.
  int rowOf(const base::UUID& id) const;
  const RowTexts& texts(int row) const;

 private:
  const L10n::Strings& strings_;
  std::vector<PersonEntry> rows_;
  std::int64_t everyRecord_ = 0;
  std::map<base::UUID, SharingAgreement> sharing_;
  struct Kept {
    PersonEntry entry;
    std::optional<SharingAgreement> sharing;
    RowTexts texts;
  };
  mutable std::map<base::UUID, Kept> texts_;
};

}  // namespace tallowmere::app
