/*
 * Holds the listed people as a flat Qt model and keeps the formatted texts of their rows. update()
 * takes a new list and picks between a full reset and per-row change signals; texts() formats a
 * row when it is asked for and serves the kept copy afterwards. A kept copy counts only while its
 * person entry and sharing agreement both equal the current ones.
 */
#include "app/People/PeopleListModel.hpp"

#include "app/People/IdentifiedRows.hpp"
#include "app/UI/QtText.hpp"
#include "core/Formatting/DisplayFormats.hpp"
#include "core/Localization/Strings.hpp"
#include "core/Meeting/Initials.hpp"
#include "core/People/PeopleWords.hpp"

namespace tallowmere::app {

PeopleListModel::PeopleListModel(const L10n::Strings& strings, QObject* parent)
    : QAbstractListModel(parent), strings_(strings) {}

void PeopleListModel::update(std::vector<PersonEntry> rows, std::int64_t everyRecord,
                             std::map<base::UUID, SharingAgreement> sharing) {
  // A changed agreement redraws every row: there are only ever a few partners.
  const bool sharingChanged = sharing != sharing_;
  // Stored before any signal goes out, like everyRecord_ below, since a view answering a signal
  // may ask for texts at once.
  sharing_ = std::move(sharing);
  if (everyRecord != everyRecord_) {
    everyRecord_ = everyRecord;
    texts_.clear();  // the user's line may change with it
  }
  if (!sameIdsInOrder(rows, rows_)) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
  } else {
    // The ids match in order here, so row i is the same person in both lists. If only the second
    // of three entries differs and no agreement changed, one dataChanged goes out, for row 1.
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i] == rows_[i] && !sharingChanged) continue;
      rows_[i] = std::move(rows[i]);
      const auto at = index(int(i));
      emit dataChanged(at, at);
    }
  }
  // Texts of people no longer listed go, so the kept texts never outgrow the library.
  if (texts_.size() > 2 * rows_.size() + 64) texts_.clear();
}

int PeopleListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant PeopleListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= int(rows_.size())) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      return texts(index.row()).name;
    case Qt::AccessibleDescriptionRole:
      return texts(index.row()).line;
    default:
      return {};
  }
}

int PeopleListModel::rowOf(const base::UUID& id) const { return rowWithId(rows_, id); }

// The reference points into texts_, whose map nodes stay put when other rows are added. It must
// not be held across update(), which may clear the map.
const PeopleListModel::RowTexts& PeopleListModel::texts(int row) const {
  const auto& entry = rows_[std::size_t(row)];
  const auto partner = sharing_.find(entry.id);
  const auto sharing = partner == sharing_.end() ? std::nullopt : std::optional(partner->second);
  auto kept = texts_.find(entry.id);
  // everyRecord_ is not compared here although the line is made from it; that is why update() must
  // clear the map when it changes.
  if (kept != texts_.end() && kept->second.entry == entry && kept->second.sharing == sharing) return kept->second.texts;
  RowTexts t;
  const auto name = PeopleWords::name(strings_, entry);
  t.name = qText(name);
  t.initials = qText(Initials::of(name));
  t.line = qText(PeopleWords::partAndSharing(strings_, entry, everyRecord_, sharing));
  if (entry.last) t.day = qText(DisplayFormats::rowDay(*entry.last, strings_.locale()));
  t.records = qText(PeopleWords::records(strings_, entry.records()));
  t.length = QStringLiteral("· ") + qText(DisplayFormats::shortLength(entry.seconds, strings_.locale()));
  return texts_.insert_or_assign(entry.id, Kept{entry, sharing, std::move(t)}).first->second.texts;
}

}  // namespace tallowmere::app
