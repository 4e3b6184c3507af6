#pragma once

#include <QAbstractListModel>
#include <QString>
#include <vector>

#include "core/Localization/StringsDeclaration.hpp"
#include "core/People/SeriesEntry.hpp"

namespace tallowmere::app {

// The series screen's rows as a Qt item model, with each row's texts worked out once per entry.
class SeriesListModel final : public QAbstractListModel {
  Q_OBJECT

 public:
  struct RowTexts {
    QString name, with, last, records, length;
  };

  explicit SeriesListModel(const L10n::Strings& strings, QObject* parent = nullptr);

  void update(std::vector<SeriesEntry> rows);
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  const SeriesEntry& entry(int row) const { return rows_[std::size_t(row)]; }
  const std::vector<SeriesEntry>& entries() const { return rows_; }
  const RowTexts& texts(int row) const { return texts_[std::size_t(row)]; }

 private:
  RowTexts textsOf(const SeriesEntry& entry) const;

  const L10n::Strings& strings_;
  std::vector<SeriesEntry> rows_;
  std::vector<RowTexts> texts_;
};

}  // namespace tallowmere::app
