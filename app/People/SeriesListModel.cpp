/*
 * Holds the series rows for the list view, with the display texts of each row prepared beside it
 * at the same index. New rows come in through update, which either resets the whole model or
 * refreshes single rows. The view's painting reads the prepared texts directly, while data serves
 * the name and the people to Qt and to accessibility tools.
 */
#include "app/People/SeriesListModel.hpp"

#include "app/People/IdentifiedRows.hpp"
#include "core/Formatting/DisplayFormats.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"
#include "core/People/PeopleWords.hpp"

namespace tallowmere::app {

SeriesListModel::SeriesListModel(const L10n::Strings& strings, QObject* parent)
    : QAbstractListModel(parent), strings_(strings) {}

SeriesListModel::RowTexts SeriesListModel::textsOf(const SeriesEntry& entry) const {
  RowTexts t;
  t.name = QString::fromStdString(entry.name);
  t.with = QString::fromStdString(PeopleWords::seriesWith(strings_, entry));
  // An entry without a last moment keeps an empty text, which the row painting takes as a sign to
  // draw nothing there.
  if (entry.last)
    t.last = QString::fromStdString(
        strings_.fill(L10n::seriesLastFormat,
                      {L10n::Argument::text("date", DisplayFormats::rowDay(*entry.last, strings_.locale()))}));
  t.records = QString::fromStdString(PeopleWords::records(strings_, entry.records()));
  t.length =
      QStringLiteral("· ") + QString::fromStdString(DisplayFormats::shortLength(entry.seconds, strings_.locale()));
  return t;
}

void SeriesListModel::update(std::vector<SeriesEntry> rows) {
  // A reset makes the view drop its scroll position and indexes, so it is kept for when rows come,
  // go or move. Past this branch both lists have the same ids at the same places, which lets the
  // loop below index rows_ by position.
  if (!sameIdsInOrder(rows, rows_)) {
    beginResetModel();
    rows_ = std::move(rows);
    texts_.clear();
    for (const auto& entry : rows_) texts_.push_back(textsOf(entry));
    endResetModel();
    return;
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // The last moment is compared besides the entry itself, so a row whose entries compare equal
    // still gets new texts when only that moment differs.
    if (rows[i] == rows_[i] && rows[i].last == rows_[i].last) continue;
    rows_[i] = std::move(rows[i]);
    texts_[i] = textsOf(rows_[i]);
    emit dataChanged(index(int(i)), index(int(i)));
  }
}

// A flat list: a valid parent is a row, and rows have no children.
int SeriesListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant SeriesListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= int(rows_.size())) return {};
  if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return texts(index.row()).name;
  if (role == Qt::AccessibleDescriptionRole) return texts(index.row()).with;
  return {};
}

}  // namespace tallowmere::app
