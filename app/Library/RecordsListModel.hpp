#pragma once

#include <QAbstractListModel>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "app/Library/RecordRowTexts.hpp"
#include "base/UUID.hpp"
#include "base/UUIDHash.hpp"
#include "core/Library/DayGroup.hpp"
#include "core/Library/LibraryRow.hpp"
#include "core/Localization/StringsDeclaration.hpp"

namespace tallowmere::app {

// The records list as a Qt item model: one item per record, and, when the list is grouped, one
// heading item before each day's records. `update` takes the library model's rows as they are
// now and tells the view only what changed: removed and inserted runs of items, and the items
// whose values differ. A full reset happens only when records change their order, or when more
// than `runsToldApart` runs came or went at once (a search narrowing thousands of rows), which the
// view reads faster whole. A row is copied only when it comes into the list or changes: rows that
// stay are compared where they are, and rows an update removes are set aside, so that the list
// widening again (a search cleared) takes them back, their texts with them, while they are the same.
// A list emptied whole (a search that finds nothing) is shelved in its order as it was, and a list
// that fills again with the same items (the next key finds them all again) takes it back whole.
class RecordsListModel final : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role { recordIDRole = Qt::UserRole + 1, isHeadingRole };
  static constexpr std::size_t runsToldApart = 64;

  struct DayHeading {
    DayGroup::Day day;
    marlowgate::Timestamp first;
    std::int64_t count = 0;
    double length = 0;
    bool operator==(const DayHeading&) const = default;
  };
  // What tells items apart from one update to the next: a row's record, or a heading's day.
  struct Key {
    base::UUID record;  // nil for a heading
    DayGroup::Day day;  // all zero for a row
    auto operator<=>(const Key&) const = default;
  };
  struct Entry {
    Key key;
    std::variant<LibraryRow, DayHeading> value;
    bool dayHeadings = false;  // the row's date shows the time of day only
    bool operator==(const Entry& other) const {
      return key == other.key && value == other.value && dayHeadings == other.dayHeadings;
    }
  };

  explicit RecordsListModel(const L10n::Strings& strings, QObject* parent = nullptr);

  // `edited` is the library's count of row edits as the rows were read (`LibraryRecords::rowsEdited`):
  // while it has not moved since a row was last shown, the row is its record's row as it is now,
  // and is kept or taken back from those set aside without being compared. Without it every row is.
  void update(const std::vector<LibraryRow>& rows, bool dayHeadings, std::optional<std::uint64_t> edited = {});

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  const Entry& entry(int index) const { return entries_[static_cast<std::size_t>(index)].entry; }
  // Worked out when first drawn and kept until the item changes.
  const RecordRowTexts& rowTexts(int index) const;
  const DayHeadingTexts& headingTexts(int index) const;
  // The item of a record, or -1.
  int indexOf(const base::UUID& record) const;
  // How many records are listed (headings not counted).
  std::int64_t recordCount() const { return recordCount_; }

 private:
  struct Item {
    Entry entry;
    mutable std::optional<RecordRowTexts> rowTexts;
    mutable std::optional<DayHeadingTexts> headingTexts;
    std::optional<std::uint64_t> editedAt;  // set aside: the count of row edits it was last shown at
  };
  // An item of an update being made, its row still where the update's rows are.
  struct Next {
    Key key;
    const LibraryRow* row = nullptr;  // null for a heading
    DayHeading heading;
    bool dayHeadings = false;
  };
  static void entriesOf(const std::vector<LibraryRow>& rows, bool dayHeadings, std::vector<Next>& entries);
  // Whether the entry shows what `next` does; `rowsUnedited` takes a row's value as it is.
  static bool same(const Entry& entry, const Next& next, bool rowsUnedited = false);
  // Whether the items are already those of these rows.
  bool shows(const std::vector<LibraryRow>& rows, bool dayHeadings, bool rowsUnedited) const;
  // Makes the items those entries, telling the view as little as it can.
  void apply(const std::vector<Next>& next, bool rowsUnedited);
  // Removes and inserts runs of items, marking the entries of `next` it put in; false, with
  // nothing changed, when what stays has changed its order.
  bool applyRemovalsAndInsertions(const std::vector<Next>& next, std::vector<bool>& inserted);
  void replaceAll(const std::vector<Next>& next);
  void reset(const std::vector<Next>& next);
  // The item of an entry: the row set aside for it while it is the same, or a copy.
  Item itemOf(const Next& next);
  void setAside(Item&& item);
  // Whether the shelved items show those entries, so that they can be taken back whole.
  bool shelvedShows(const std::vector<Next>& next) const;
  // Sets the shelved items aside one by one, for `itemOf` to find.
  void unshelve();

  const L10n::Strings& strings_;
  std::vector<Item> entries_;
  std::vector<Next> next_;  // the entries of an update being made
  // Rows removed from the list, by record; never more than twice the most records listed at once.
  std::unordered_map<base::UUID, Item, base::UUIDHash> aside_;
  std::size_t mostListed_ = 0;
  // The items of the last list emptied whole, in its order, headings too; only while none are listed.
  std::vector<Item> shelved_;
  std::optional<std::uint64_t> shelvedEdited_;  // the count of row edits they were shown at
  std::optional<std::uint64_t> shownEdited_;    // the count of row edits the items were shown at
  std::optional<std::uint64_t> edited_;         // that of the update being made
  std::int64_t recordCount_ = 0;
};

}  // namespace tallowmere::app
